// The look of the fourteen styles in the tools' outputs: the light palette (shared with the
// Notepad++ style file) for the HTML page, and the ANSI parameters for the terminal.
#pragma once

#include "styles/StylePalette.h"

#include <string_view>

namespace brindle::tools {

// The light palette's look of a style number; numbers outside 0..13 look like style 0.
const StyleLook& styleLook(int style);

// The light palette's background.
inline constexpr Rgb kBackground = 0xFFFFFF;

// The ANSI select-graphic-rendition parameters that show a style in a terminal (empty: the
// terminal's own colours); numbers outside 0..13 get style 0's.
std::string_view ansiParameters(int style);

} // namespace brindle::tools
