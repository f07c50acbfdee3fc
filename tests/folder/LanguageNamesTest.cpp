// Narrow and wide language names, the name rule, printable names and lexer names.
#include "folder/LanguageNames.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// Narrowing decodes UTF-16 to UTF-8: no unit is cut to its low byte, so no name becomes
// another (U+0163 is not "c", U+0141 not "A").
TEST(LanguageNames, NarrowAndWideAreUtf8AndUtf16) {
    struct Case {
        std::u16string wide;
        std::string narrow;
    };
    const Case cases[] = {
        {u"python", "python"},
        {u"c-sharp", "c-sharp"},
        {u"", ""},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u0163", "\xC5\xA3"},
        {u"\u0141x", "\xC5\x81x"},
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"}, // a pair is one character
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(narrowName(c.wide), c.narrow);
        EXPECT_EQ(widenName(c.narrow), c.wide);
    }
    // A POSIX file name's byte that is not UTF-8 survives the round trip.
    EXPECT_EQ(narrowName(widenName("\xE9t\xFF")), "\xE9t\xFF");
}

TEST(LanguageNames, TheNameRuleTakesWhatAnEntryFunctionNameCanEndWith) {
    const std::u16string accepted[] = {u"json", u"c-sharp", u"c_sharp", u"Lua",
                                       u"x",    u"C99",     u"_",       u"-"};
    for (const std::u16string& name : accepted) {
        EXPECT_TRUE(isGrammarName(name)) << narrowName(name);
        EXPECT_EQ(grammarNameProblem(name), "");
    }
    const std::u16string refused[] = {
        u"",        u"\u00E9", u"\u0163", u"\u0141", u"\uFF2E", // low bytes E9, 'c', 'A', '.'
        u"my lang", u"a.b",    u"a+b",    u"\t",     u"\x7F",         std::u16string(u"a\0b", 3),
        u"../x",    u"x\\y",   u"c:x",    u"\xDCE9", u"\xD83D\xDE00",
    };
    for (const std::u16string& name : refused) {
        EXPECT_FALSE(isGrammarName(name)) << printableName(narrowName(name));
        EXPECT_NE(grammarNameProblem(name).find("refused"), std::string::npos);
    }
}

TEST(LanguageNames, PrintableNamesEscapeControlsAndBytesThatAreNotUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"json", "json"},
        {"\xC3\xA9", "\xC3\xA9"}, // printable letters stay
        {"a\tb\nc", "a\\x09b\\x0Ac"},
        {"\x1B[31m", "\\x1B[31m"}, // no terminal escape gets through
        {"\x7F", "\\x7F"},
        {"\xC2\x85", "\\x85"},      // U+0085, a C1 control
        {"\xFF\xFE", "\\xFF\\xFE"}, // not UTF-8
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {std::string("a\0", 2), "a\\x00"},
    };
    for (const auto& [name, printable] : cases)
        EXPECT_EQ(printableName(name), printable) << printable;
}

TEST(LanguageNames, LexerNameIsThePrefixAndTheNameUnchanged) {
    EXPECT_EQ(kLexerNamePrefix, "treesitter.");
    EXPECT_EQ(kLexerNamePrefix.size(), 11u);
    EXPECT_EQ(makeLexerName("python"), "treesitter.python");
    EXPECT_EQ(makeLexerName("c-sharp"), "treesitter.c-sharp");
    EXPECT_EQ(makeLexerName(""), "treesitter.");
    EXPECT_EQ(makeLexerName("Mixed.Case \xC3\xA9"), "treesitter.Mixed.Case \xC3\xA9");
}

} // namespace
} // namespace brindle::test
