// The user extensions of the style file: read per language, written in place.
#include "plugin/UserExtensions.h"

#include "styles/StyleFile.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

using Extensions = std::map<std::string, std::string>;

// Runs style file text through a reader, which maps each language to its ext value, and a writer,
// which returns the text with new values put in. The map's keys are lexer names without their
// "treesitter." prefix, and both functions give an empty optional for text they do not accept.
TEST(UserExtensions, ReadAndWrittenInPlace) {
    std::string file = styleFileText({"c", "python"}, {});
    // A user's own extension for C, set in the Style Configurator.
    const std::string cType = "<LexerType name=\"treesitter.c\" desc=\"C (Tree-sitter)\" ext=\"\"";
    // Without this check, a changed template would make find return npos and replace throw.
    ASSERT_NE(file.find(cType), std::string::npos);
    file.replace(file.find(cType), cType.size(),
                 "<LexerType name=\"treesitter.c\" desc=\"C (Tree-sitter)\" ext=\"c inc\"");
    EXPECT_EQ(userExtensions(file), (Extensions{{"c", "c inc"}, {"python", ""}}));

    // The file has no lexer for lua, so its entry is dropped rather than added, as the map read
    // back shows.
    const std::optional<std::string> written =
        styleFileWithUserExtensions(file, {{"python", "py pyw"}, {"c", ""}, {"lua", "lua"}});
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(userExtensions(*written), (Extensions{{"c", ""}, {"python", "py pyw"}}));
    // Only the two values changed: writing the old ones back gives the file back.
    EXPECT_EQ(styleFileWithUserExtensions(*written, {{"python", ""}, {"c", "c inc"}}), file);
}

TEST(UserExtensions, MissingAttributeIsAddedAndOddValuesEscaped) {
    const std::string file = "<NotepadPlus><LexerStyles>"
                             "<LexerType name=\"treesitter.go\" desc=\"Go\"/>"
                             "<LexerType name=\"python\" ext=\"py\"/>"
                             "</LexerStyles></NotepadPlus>";
    // The plain "python" lexer lacks the prefix: it is not listed here, and the "no" given for it
    // below is not written.
    EXPECT_EQ(userExtensions(file), (Extensions{{"go", ""}}));
    const std::optional<std::string> written =
        styleFileWithUserExtensions(file, {{"go", "go \"x\""}, {"python", "no"}});
    ASSERT_TRUE(written.has_value());
    // The new ext goes right after name, and its quotes become &quot; so they cannot end the
    // attribute early. Reading it back undoes the escaping.
    EXPECT_EQ(*written, "<NotepadPlus><LexerStyles>"
                        "<LexerType name=\"treesitter.go\" ext=\"go &quot;x&quot;\" desc=\"Go\"/>"
                        "<LexerType name=\"python\" ext=\"py\"/>"
                        "</LexerStyles></NotepadPlus>");
    EXPECT_EQ(userExtensions(*written), (Extensions{{"go", "go \"x\""}}));
}

TEST(UserExtensions, WhatIsNotAStyleFileIsLeftAlone) {
    // Empty text, an unclosed root and a well-formed document with another root are all refused.
    for (const char* text : {"", "<NotepadPlus>", "<Other/>"}) {
        EXPECT_FALSE(userExtensions(text).has_value()) << text;
        EXPECT_FALSE(styleFileWithUserExtensions(text, {{"c", "c"}}).has_value()) << text;
    }
}

} // namespace
} // namespace brindle::test
