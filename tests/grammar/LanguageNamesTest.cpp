// Narrow and wide language names, and lexer names.
#include "grammar/LanguageNames.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

TEST(LanguageNames, NarrowKeepsTheLowEightBitsOfEachUnit) {
    struct Case {
        std::u16string wide;
        std::string narrow;
    };
    const Case cases[] = {
        {u"python", "python"},
        {u"c-sharp", "c-sharp"},
        {u"", ""},
        {u"\u00E9", "\xE9"},
        {u"\u0141x", "Ax"},                          // U+0141: low byte 0x41
        {u"\uFF2E", "\x2E"},                         // fullwidth N: low byte is a full stop
        {u"\xD83D\xDE00", std::string("\x3D\0", 2)}, // surrogates one by one, no UTF-8
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrowName(c.wide), c.narrow);
}

// Every byte widens to the unit of the same value (no sign extension of bytes above 0x7F), and
// narrowing brings it back.
TEST(LanguageNames, WidenMapsEveryByteToTheSameValueAndBack) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    const std::u16string wide = widenName(all);
    ASSERT_EQ(wide.size(), all.size());
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(wide[static_cast<std::size_t>(byte)], static_cast<char16_t>(byte));
    EXPECT_EQ(narrowName(wide), all);
    EXPECT_EQ(widenName(""), u"");
}

TEST(LanguageNames, LexerNameIsThePrefixAndTheNameUnchanged) {
    EXPECT_EQ(kLexerNamePrefix, "treesitter.");
    EXPECT_EQ(kLexerNamePrefix.size(), 11u);
    EXPECT_EQ(makeLexerName("python"), "treesitter.python");
    EXPECT_EQ(makeLexerName("c-sharp"), "treesitter.c-sharp");
    EXPECT_EQ(makeLexerName(""), "treesitter.");
    EXPECT_EQ(makeLexerName("Mixed.Case \xE9"), "treesitter.Mixed.Case \xE9");
}

} // namespace
} // namespace brindle::test
