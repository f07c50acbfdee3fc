// The default look of the fourteen styles, shared by every tool that shows them: the Notepad++
// style file, the HTML page and the terminal.
#pragma once

#include <string_view>

namespace brindle::tools {

// How the Notepad++ style file writes a font style.
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2 };

// One style's look: text colour as RRGGBB (on a white background), font style, and the ANSI
// select-graphic-rendition parameters that show it in a terminal (empty: the terminal's own).
struct StyleLook {
    std::string_view foreground;
    FontStyle fontStyle;
    std::string_view ansi;
};

inline constexpr std::string_view kBackground = "FFFFFF";

// The look of a style number; numbers outside 0..13 look like style 0.
const StyleLook& styleLook(int style);

} // namespace brindle::tools
