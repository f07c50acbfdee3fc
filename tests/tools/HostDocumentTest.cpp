// The command-line host's document: lines as the editor counts them, styles and levels kept
// within the document, and the UTF-8 character operations.
#include "tools/brindle/HostDocument.h"

#include <gtest/gtest.h>

namespace brindle::tools {

namespace {

TEST(HostDocument, LinesEndAfterLfAfterCrAndAfterCrlf) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Position> starts; // of every line
        std::vector<Position> ends;   // LineEnd of every line
    };
    const Case cases[] = {
        {"empty", "", {0}, {0}},
        {"no line end", "ab", {0}, {2}},
        {"LF", "a\nb\n", {0, 2, 4}, {1, 3, 4}},
        {"CRLF is one line end", "a\r\nb", {0, 3}, {1, 4}},
        {"lone CR", "a\rb\r", {0, 2, 4}, {1, 3, 4}},
        {"LF CR is two", "a\n\rb", {0, 2, 3}, {1, 2, 4}},
        {"mixed", "x\r\n\ny\rz", {0, 3, 4, 6}, {1, 3, 5, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostDocument document(c.text);
        ASSERT_EQ(document.lineCount(), static_cast<Position>(c.starts.size()));
        for (std::size_t line = 0; line < c.starts.size(); ++line) {
            const auto l = static_cast<Position>(line);
            EXPECT_EQ(document.LineStart(l), c.starts[line]) << "line " << line;
            EXPECT_EQ(document.LineEnd(l), c.ends[line]) << "line " << line;
            // Every byte of the line, its line end included, belongs to it.
            const Position next = line + 1 < c.starts.size()
                                      ? c.starts[line + 1]
                                      : static_cast<Position>(c.text.size()) + 1;
            for (Position at = c.starts[line]; at < next; ++at)
                EXPECT_EQ(document.LineFromPosition(at), l) << "position " << at;
        }
        // Out of range: before the start is line 0, beyond the end the last line.
        EXPECT_EQ(document.LineFromPosition(-5), 0);
        EXPECT_EQ(document.LineFromPosition(1000), document.lineCount() - 1);
        EXPECT_EQ(document.LineStart(document.lineCount()), document.Length());
    }
}

TEST(HostDocument, StylesStartAtZeroAndStayInsideTheDocument) {
    HostDocument document("abcdef");
    EXPECT_EQ(document.styles(), std::string(6, '\0'));
    document.StartStyling(2);
    EXPECT_TRUE(document.SetStyles(2, "\3\4"));
    EXPECT_TRUE(document.SetStyleFor(1, 7)); // continues where SetStyles stopped
    EXPECT_EQ(document.styles(), std::string("\0\0\3\4\7\0", 6));
    document.StartStyling(4);
    EXPECT_TRUE(document.SetStyles(5, "\1\1\1\1\1")); // cut at the document end
    EXPECT_EQ(document.styles(), std::string("\0\0\3\4\1\1", 6));
    EXPECT_FALSE(document.SetStyles(-1, "\1"));
    EXPECT_FALSE(document.SetStyles(1, nullptr));
    EXPECT_EQ(document.StyleAt(3), 4);
    EXPECT_EQ(document.StyleAt(6), 0);
    EXPECT_EQ(document.StyleAt(-1), 0);
}

TEST(HostDocument, LevelsAndLineStatesPerLine) {
    HostDocument document("a\nb");
    EXPECT_EQ(document.levels(), (std::vector<int>{kFoldLevelBase, kFoldLevelBase}));
    EXPECT_EQ(document.SetLevel(1, 0x2401), kFoldLevelBase);
    EXPECT_EQ(document.GetLevel(1), 0x2401);
    // Lines that do not exist are neither stored nor grown.
    document.SetLevel(2, 0x401);
    document.SetLevel(-1, 0x401);
    EXPECT_EQ(document.levels(), (std::vector<int>{kFoldLevelBase, 0x2401}));
    EXPECT_EQ(document.SetLineState(0, 9), 0);
    EXPECT_EQ(document.GetLineState(0), 9);
    EXPECT_EQ(document.GetLineState(5), 0);
}

TEST(HostDocument, TextThroughBufferAndCharRange) {
    HostDocument document("hello");
    EXPECT_STREQ(document.BufferPointer(), "hello");
    char buffer[4] = {'?', '?', '?', '?'};
    document.GetCharRange(buffer, 3, 4); // the bytes past the end read as NUL
    EXPECT_EQ(std::string(buffer, 4), std::string("lo\0\0", 4));
    EXPECT_EQ(document.CodePage(), 65001);
    EXPECT_FALSE(document.IsDBCSLeadByte('\xC3'));
}

TEST(HostDocument, IndentationCountsSpacesAndTabStops) {
    HostDocument document("    a\n\tb\n  \tc\n\n");
    EXPECT_EQ(document.GetLineIndentation(0), 4);
    EXPECT_EQ(document.GetLineIndentation(1), 8);
    EXPECT_EQ(document.GetLineIndentation(2), 8);
    EXPECT_EQ(document.GetLineIndentation(3), 0);
    EXPECT_EQ(document.GetLineIndentation(9), 0);
}

TEST(HostDocument, CharactersAreUtf8WithStrayBytesAlone) {
    // a, é (2 bytes), € (3), 😀 (4), a stray continuation byte, an over-long '/', a truncated é.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80\xC0\xAF\xC3";
    HostDocument document(text);
    struct Case {
        Position position;
        int character;
        Position width;
    };
    const Case cases[] = {{0, 'a', 1},   {1, 0xE9, 2},  {3, 0x20AC, 3}, {6, 0x1F600, 4},
                          {10, 0x80, 1}, {11, 0xC0, 1}, {12, 0xAF, 1},  {13, 0xC3, 1},
                          {2, 0xA9, 1},  {14, 0, 0},    {-1, 0, 0}};
    for (const Case& c : cases) {
        Position width = -1;
        EXPECT_EQ(document.GetCharacterAndWidth(c.position, &width), c.character) << c.position;
        EXPECT_EQ(width, c.width) << c.position;
    }
    // Stepping by characters visits the starts of the characters above, both ways.
    const std::vector<Position> starts = {0, 1, 3, 6, 10, 11, 12, 13, 14};
    for (std::size_t i = 0; i < starts.size(); ++i) {
        for (std::size_t j = 0; j < starts.size(); ++j) {
            const auto offset = static_cast<Position>(j) - static_cast<Position>(i);
            EXPECT_EQ(document.GetRelativePosition(starts[i], offset), starts[j])
                << starts[i] << " by " << offset;
        }
    }
    EXPECT_EQ(document.GetRelativePosition(0, -1), -1);
    EXPECT_EQ(document.GetRelativePosition(14, 1), -1);
}

} // namespace

} // namespace brindle::tools
