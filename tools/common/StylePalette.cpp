// The default palette: readable dark colours on white, each style told apart from the others.
#include "tools/common/StylePalette.h"

#include "host/StyleNames.h"

namespace brindle::tools {

namespace {

constexpr StyleLook kLooks[kStyleCount] = {
    {"000000", FontStyle::Normal, ""},     // default
    {"008000", FontStyle::Italic, "3;32"}, // comment
    {"3F7F5F", FontStyle::Italic, "3;92"}, // documentation comment
    {"0000FF", FontStyle::Bold, "1;34"},   // keyword
    {"A31515", FontStyle::Normal, "31"},   // string
    {"098658", FontStyle::Normal, "36"},   // number
    {"B35900", FontStyle::Normal, "33"},   // operator
    {"795E26", FontStyle::Normal, "1;33"}, // function
    {"267F99", FontStyle::Normal, "1;36"}, // type
    {"AF00DB", FontStyle::Normal, "35"},   // preprocessor
    {"001080", FontStyle::Normal, "94"},   // variable
    {"0070C1", FontStyle::Bold, "1;96"},   // constant
    {"5F5F5F", FontStyle::Normal, "90"},   // punctuation
    {"800000", FontStyle::Bold, "1;31"},   // tag
};

} // namespace

const StyleLook& styleLook(int style) {
    const auto index = static_cast<unsigned>(style);
    return kLooks[index < static_cast<unsigned>(kStyleCount) ? index : 0];
}

} // namespace brindle::tools
