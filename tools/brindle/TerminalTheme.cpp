// The terminal themes: the sixteen-colour one of brindle's own and the two palettes of the
// Notepad++ style file.
#include "tools/brindle/TerminalTheme.h"

#include "host/StyleNames.h"
#include "styles/StylePalette.h"

#include <cstring>

namespace brindle::tools {

namespace {

// The terminal's own colours, chosen to read on light and on dark backgrounds alike: no
// yellow or white (unreadable on light terminals), no blue without bold (too dark on black),
// no bright black (the background itself in some dark schemes).
constexpr const char* kAnsi[kStyleCount] = {
    "",     // default
    "3;32", // comment: green, italic
    "3;32", // documentation comment
    "1;35", // keyword: bold magenta
    "31",   // string: red
    "36",   // number: cyan
    "",     // operator: the text colour
    "1;34", // function: bold blue
    "1;36", // type: bold cyan
    "35",   // preprocessor: magenta
    "",     // variable: the text colour
    "1;31", // constant: bold red
    "",     // punctuation: the text colour
    "1;34", // tag: bold blue
};

int channel(std::uint32_t rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

} // namespace

ColourDepth depthFor(Theme theme, const char* colorTerm) {
    if (theme == Theme::Ansi)
        return ColourDepth::Sixteen;
    if (colorTerm != nullptr &&
        (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0))
        return ColourDepth::TrueColour;
    return ColourDepth::Palette256;
}

int nearest256(std::uint32_t rgb) {
    const int r = channel(rgb, 16), g = channel(rgb, 8), b = channel(rgb, 0);
    // The cube's levels are 0, 95, 135, 175, 215, 255.
    const auto level = [](int value) {
        return value < 48 ? 0 : value < 115 ? 1 : (value - 35) / 40;
    };
    const auto levelValue = [](int index) { return index == 0 ? 0 : 55 + 40 * index; };
    const int ri = level(r), gi = level(g), bi = level(b);
    const auto distance = [&](int x, int y, int z) {
        return (x - r) * (x - r) + (y - g) * (y - g) + (z - b) * (z - b);
    };
    const int cube = 16 + 36 * ri + 6 * gi + bi;
    const int cubeDistance = distance(levelValue(ri), levelValue(gi), levelValue(bi));
    // The grey ramp: 232 + i is 8 + 10 i.
    const int average = (r + g + b) / 3;
    const int greyIndex = average > 238 ? 23 : average < 8 ? 0 : (average - 8) / 10;
    const int grey = 8 + 10 * greyIndex;
    return distance(grey, grey, grey) < cubeDistance ? 232 + greyIndex : cube;
}

std::string styleParameters(Theme theme, ColourDepth depth, int style) {
    const auto index = static_cast<unsigned>(style);
    const int at = index < static_cast<unsigned>(kStyleCount) ? style : 0;
    if (theme == Theme::Ansi || depth == ColourDepth::Sixteen)
        return kAnsi[at];
    // Default text keeps the terminal's own colour: the theme is chosen for the terminal's
    // background, and plain text needs no escape around it.
    if (at == 0)
        return {};
    const Palette& colours =
        palette(theme == Theme::Light ? PaletteKind::Light : PaletteKind::Dark);
    const StyleLook& look = colours.styles[static_cast<std::size_t>(at)];
    std::string parameters;
    if (look.fontStyle == FontStyle::Bold)
        parameters += "1;";
    else if (look.fontStyle == FontStyle::Italic)
        parameters += "3;";
    if (depth == ColourDepth::TrueColour) {
        parameters += "38;2;" + std::to_string(channel(look.foreground, 16)) + ";" +
                      std::to_string(channel(look.foreground, 8)) + ";" +
                      std::to_string(channel(look.foreground, 0));
    } else {
        parameters += "38;5;" + std::to_string(nearest256(look.foreground));
    }
    return parameters;
}

} // namespace brindle::tools
