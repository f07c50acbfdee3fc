// The colours brindle gives each style in a terminal, as select-graphic-rendition parameters.
#pragma once

#include "tools/brindle/CommandLine.h"

#include <cstdint>
#include <string>

namespace brindle::tools {

// How many colours the terminal shows: its own sixteen, the 256 of xterm, or 24-bit colour.
enum class ColourDepth { Sixteen, Palette256, TrueColour };

// The depth a theme is shown in: ansi is always the terminal's sixteen colours; light and dark
// are 24-bit where COLORTERM (the value given) is "truecolor" or "24bit", else 256 colours.
ColourDepth depthFor(Theme theme, const char* colorTerm);

// The parameters of a style ("1;35", "38;2;0;0;255"), empty for the terminal's own text
// colour. Styles outside 0..13 look like style 0.
std::string styleParameters(Theme theme, ColourDepth depth, int style);

// The xterm 256-colour index nearest to a colour (of the 6x6x6 cube and the grey ramp).
int nearest256(std::uint32_t rgb);

} // namespace brindle::tools
