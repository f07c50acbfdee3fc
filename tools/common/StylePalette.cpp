// The tools' looks: the light palette, and the terminal's 16-colour approximations of it.
#include "tools/common/StylePalette.h"

#include "host/StyleNames.h"

namespace brindle::tools {

namespace {

constexpr std::string_view kAnsi[kStyleCount] = {
    "",     // default
    "3;32", // comment
    "3;92", // documentation comment
    "1;34", // keyword
    "31",   // string
    "36",   // number
    "33",   // operator
    "1;33", // function
    "1;36", // type
    "35",   // preprocessor
    "94",   // variable
    "1;96", // constant
    "90",   // punctuation
    "1;31", // tag
};

std::size_t indexOf(int style) {
    const auto index = static_cast<unsigned>(style);
    return index < static_cast<unsigned>(kStyleCount) ? index : 0;
}

} // namespace

const StyleLook& styleLook(int style) {
    return palette(PaletteKind::Light).styles[indexOf(style)];
}

std::string_view ansiParameters(int style) {
    return kAnsi[indexOf(style)];
}

} // namespace brindle::tools
