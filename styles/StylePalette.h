// The two palettes of Brindle's fourteen styles, one for light and one for dark backgrounds,
// shared by the Notepad++ style file, the HTML page and the terminal themes; and the contrast
// measure that proves each style readable on its palette's background.
#pragma once

#include "host/StyleNames.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brindle {

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

// The font style bits of the Notepad++ style file (1 bold, 2 italic).
enum class FontStyle : std::uint8_t { Normal = 0, Bold = 1, Italic = 2 };

// One style's look: its text colour and font style. The background is the palette's.
struct StyleLook {
    Rgb foreground;
    FontStyle fontStyle;
};

enum class PaletteKind { Light, Dark };

// Fields:
//   kind        which background the palette is made for.
//   name        "light" or "dark", as the tools' options spell it.
//   background  the default background the contrast is measured against: white for light; for
//               dark a mid-dark grey, so that every darker theme background reads at least as
//               well.
//   styles      the look of style 0..13; style 0 is the default text colour.
// Every style's foreground has a contrast of at least kMinimumContrast against background.
// The font styles are the same in both palettes: a switch of palette changes colours only.
struct Palette {
    PaletteKind kind;
    std::string_view name;
    Rgb background;
    std::array<StyleLook, kStyleCount> styles;
};

// The contrast every style keeps against its palette's background (the WCAG figure for text).
inline constexpr double kMinimumContrast = 4.5;

// The palette for a background kind. Lives as long as the program.
const Palette& palette(PaletteKind kind);

// The contrast ratio of two colours, 1 to 21, by the WCAG 2 definition of relative luminance.
double contrastRatio(Rgb first, Rgb second);

// The colour as six upper-case hexadecimal digits, "RRGGBB", as the style file writes it.
std::string rgbText(Rgb colour);

// Six hexadecimal digits of either case (nothing else) as a colour; nullopt otherwise.
std::optional<Rgb> parseRgb(std::string_view text);

} // namespace brindle
