// The light and dark palettes and the WCAG contrast measure.
#include "styles/StylePalette.h"

#include <cmath>

namespace brindle {

namespace {

// Tuned for white: every colour keeps 5 : 1 or more, so an off-white theme still reads.
constexpr Palette kLight = {PaletteKind::Light,
                            "light",
                            0xFFFFFF,
                            {{
                                {0x000000, FontStyle::Normal}, // default
                                {0x007A00, FontStyle::Italic}, // comment
                                {0x2F6F4F, FontStyle::Italic}, // documentation comment
                                {0x0000FF, FontStyle::Bold},   // keyword
                                {0xA31515, FontStyle::Normal}, // string
                                {0x07704A, FontStyle::Normal}, // number
                                {0xA04F00, FontStyle::Normal}, // operator
                                {0x795E26, FontStyle::Normal}, // function
                                {0x1F6F87, FontStyle::Normal}, // type
                                {0xAF00DB, FontStyle::Normal}, // preprocessor
                                {0x001080, FontStyle::Normal}, // variable
                                {0x0063AA, FontStyle::Bold},   // constant
                                {0x5F5F5F, FontStyle::Normal}, // punctuation
                                {0x800000, FontStyle::Bold},   // tag
                            }}};

// Measured against 3F3F3F, lighter than the usual dark backgrounds (1E1E1E to 3F3F3F): a
// colour readable there is more readable on any darker one.
constexpr Palette kDark = {PaletteKind::Dark,
                           "dark",
                           0x3F3F3F,
                           {{
                               {0xDCDCCC, FontStyle::Normal}, // default
                               {0x8FC78F, FontStyle::Italic}, // comment
                               {0x9ACFB0, FontStyle::Italic}, // documentation comment
                               {0x82B1FF, FontStyle::Bold},   // keyword
                               {0xF2A478, FontStyle::Normal}, // string
                               {0xB5E3A0, FontStyle::Normal}, // number
                               {0xE6C07B, FontStyle::Normal}, // operator
                               {0xF0DFA0, FontStyle::Normal}, // function
                               {0x7EDCCF, FontStyle::Normal}, // type
                               {0xE0A3F0, FontStyle::Normal}, // preprocessor
                               {0xA9D4FF, FontStyle::Normal}, // variable
                               {0x8CC8FF, FontStyle::Bold},   // constant
                               {0xC0C0C0, FontStyle::Normal}, // punctuation
                               {0xFF9E9E, FontStyle::Bold},   // tag
                           }}};

double channelLuminance(Rgb channel) {
    const double value = static_cast<double>(channel & 0xFF) / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(Rgb colour) {
    return 0.2126 * channelLuminance(colour >> 16) + 0.7152 * channelLuminance(colour >> 8) +
           0.0722 * channelLuminance(colour);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

const Palette& palette(PaletteKind kind) {
    return kind == PaletteKind::Dark ? kDark : kLight;
}

double contrastRatio(Rgb first, Rgb second) {
    const double a = relativeLuminance(first) + 0.05;
    const double b = relativeLuminance(second) + 0.05;
    return a > b ? a / b : b / a;
}

std::string rgbText(Rgb colour) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(6, '0');
    for (int i = 5; i >= 0; --i, colour >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[colour & 0xF];
    return text;
}

std::optional<Rgb> parseRgb(std::string_view text) {
    if (text.size() != 6)
        return std::nullopt;
    Rgb colour = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        colour = colour << 4 | static_cast<Rgb>(digit);
    }
    return colour;
}

} // namespace brindle
