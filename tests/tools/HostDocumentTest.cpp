// The host programs' document: lines as the editor counts them, styles and levels kept within
// the document, the UTF-8 character operations, the marks of unwritten bytes and lines, and the
// record of misuse.
#include "tools/common/HostDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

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

// Edits move the styles and levels with the text as the editor moves them, and move the styled
// end back to the edit.
TEST(HostDocument, EditsMoveStylesLevelsAndTheStyledEndAsTheEditorDoes) {
    constexpr int H = kFoldLevelHeaderFlag;
    HostDocument document("ab\ncd\nef\n");
    document.StartStyling(0);
    document.SetStyles(9, "\1\1\1\2\2\2\3\3\3");
    for (Position line = 0; line < 4; ++line)
        document.SetLevel(line, 1024 + static_cast<int>(line));
    EXPECT_EQ(document.styledEnd(), 9);

    // Two lines inserted in line 0: new bytes style 0, the new lines the level of line 1.
    document.insertText(1, "x\ny\n");
    EXPECT_EQ(document.text(), "ax\ny\nb\ncd\nef\n");
    EXPECT_EQ(document.styles(), std::string("\1\0\0\0\0\1\1\2\2\2\3\3\3", 13));
    EXPECT_EQ(document.levels(), (std::vector<int>{1024, 1025, 1025, 1025, 1026, 1027}));
    EXPECT_EQ(document.styledEnd(), 1);

    // Removing them again: the removed lines' header flag goes to the line above.
    document.SetLevel(1, 1025 | H);
    document.StartStyling(13);
    document.deleteText(2, 3);
    EXPECT_EQ(document.text(), "axb\ncd\nef\n");
    EXPECT_EQ(document.styles(), std::string("\1\0\1\1\2\2\2\3\3\3", 10));
    EXPECT_EQ(document.levels(), (std::vector<int>{1024 | H, 1025, 1026, 1027}));
    EXPECT_EQ(document.styledEnd(), 2);
    EXPECT_EQ(document.LineStart(1), 4);

    // An edit after the styled end leaves it where it is.
    document.insertText(9, "g");
    EXPECT_EQ(document.styledEnd(), 2);

    // Clearing: style 0 and the base level everywhere, the styled end at the document end.
    document.clearStylesAndLevels();
    EXPECT_EQ(document.styles(), std::string(11, '\0'));
    EXPECT_EQ(document.levels(), std::vector<int>(4, kFoldLevelBase));
    EXPECT_EQ(document.styledEnd(), 11);
    EXPECT_TRUE(document.faults().empty());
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

TEST(HostDocument, UnwrittenBytesAndLinesKeepTheMarksTheHostChose) {
    const InitialMarks sentinels{static_cast<char>(0xFF), -1};
    HostDocument document("ab\ncd", sentinels);
    EXPECT_EQ(document.styles(), std::string(5, '\xFF'));
    EXPECT_EQ(document.levels(), (std::vector<int>{-1, -1}));
    document.StartStyling(1);
    EXPECT_TRUE(document.SetStyles(2, "\0\5"));
    // A written 0 is told apart from an unwritten byte.
    EXPECT_EQ(document.styles(), std::string("\xFF\0\5\xFF\xFF", 5));
    EXPECT_EQ(document.SetLevel(0, kFoldLevelBase), -1);
    EXPECT_EQ(document.levels(), (std::vector<int>{kFoldLevelBase, -1}));
    // A line that does not exist answers the unwritten level, as the default document answers
    // the base level.
    EXPECT_EQ(document.GetLevel(7), -1);
    EXPECT_EQ(HostDocument("x").GetLevel(7), kFoldLevelBase);
    EXPECT_TRUE(document.faults().empty());
}

TEST(HostDocument, TheCallsOfAWellBehavedLexerRecordNoFault) {
    HostDocument document("ab\r\ncd\n");
    const Position length = document.Length();
    ASSERT_NE(document.BufferPointer(), nullptr);
    // The whole document, then a piece from a line start, then the empty write at the very end.
    document.StartStyling(0);
    EXPECT_TRUE(document.SetStyles(length, std::string(7, '\2').c_str()));
    document.StartStyling(4);
    EXPECT_TRUE(document.SetStyles(3, "\3\3\3"));
    document.StartStyling(length);
    EXPECT_TRUE(document.SetStyles(0, nullptr));
    EXPECT_TRUE(document.SetStyleFor(0, 1));
    for (Position line = document.LineFromPosition(0); line <= document.LineFromPosition(length);
         ++line)
        document.SetLevel(line, kFoldLevelBase | kFoldLevelHeaderFlag);
    char buffer[7];
    document.GetCharRange(buffer, 0, length);
    EXPECT_EQ(document.styles(), std::string("\2\2\2\2\3\3\3", 7));
    EXPECT_TRUE(document.faults().empty()) << document.faults().front();
}

TEST(HostDocument, MisuseIsRecordedAndAnsweredAsTheEditorWould) {
    struct Case {
        const char* what;
        std::function<void(HostDocument&)> call;
        std::string fault;  // the one line recorded
        std::string styles; // afterwards, of the document "abcdef" styled 0 throughout
    };
    const std::string clean(6, '\0');
    const Case cases[] = {
        {"a write past the end is clipped",
         [](HostDocument& d) {
             d.StartStyling(4);
             EXPECT_TRUE(d.SetStyles(3, "\1\2\3"));
         },
         "SetStyles(3) at 4 beyond the document end", std::string("\0\0\0\0\1\2", 6)},
        {"a fill past the end is clipped",
         [](HostDocument& d) {
             d.StartStyling(5);
             EXPECT_TRUE(d.SetStyleFor(4, 9));
         },
         "SetStyleFor(4) at 5 beyond the document end", std::string("\0\0\0\0\0\x09", 6)},
        {"a huge length does not wrap around",
         [](HostDocument& d) {
             d.StartStyling(5);
             EXPECT_TRUE(d.SetStyleFor(std::numeric_limits<Position>::max(), 9));
         },
         "SetStyleFor(" + std::to_string(std::numeric_limits<Position>::max()) +
             ") at 5 beyond the document end",
         std::string("\0\0\0\0\0\x09", 6)},
        {"styling from before the start begins at 0",
         [](HostDocument& d) {
             d.StartStyling(-3);
             EXPECT_TRUE(d.SetStyles(2, "\4\4"));
         },
         "StartStyling(-3) outside the document", std::string("\4\4\0\0\0\0", 6)},
        {"styling from past the end writes nothing",
         [](HostDocument& d) {
             d.StartStyling(9);
             EXPECT_TRUE(d.SetStyles(0, ""));
         },
         "StartStyling(9) outside the document", clean},
        {"SetStyles without a buffer",
         [](HostDocument& d) { EXPECT_FALSE(d.SetStyles(2, nullptr)); },
         "SetStyles without a buffer", clean},
        {"a negative length", [](HostDocument& d) { EXPECT_FALSE(d.SetStyleFor(-1, 1)); },
         "SetStyleFor(-1)", clean},
        {"a level past the last line",
         [](HostDocument& d) {
             EXPECT_EQ(d.SetLevel(1, 0x401), kFoldLevelBase);
             EXPECT_EQ(d.levels(), (std::vector<int>{kFoldLevelBase}));
         },
         "SetLevel(1) beyond the last line", clean},
        {"a read past the end",
         [](HostDocument& d) {
             char buffer[3];
             d.GetCharRange(buffer, 5, 3);
             EXPECT_EQ(std::string(buffer, 3), std::string("f\0\0", 3));
         },
         "GetCharRange(5, 3)", clean},
        {"an error status", [](HostDocument& d) { d.SetErrorStatus(2); }, "SetErrorStatus(2)",
         clean},
        {"an indicator", [](HostDocument& d) { d.DecorationSetCurrentIndicator(8); },
         "DecorationSetCurrentIndicator(8)", clean},
        {"a decoration", [](HostDocument& d) { d.DecorationFillRange(1, 1, 2); },
         "DecorationFillRange(1, 1, 2)", clean},
        {"a lexer state change past the end", [](HostDocument& d) { d.ChangeLexerState(2, 9); },
         "ChangeLexerState(2, 9)", clean},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostDocument document("abcdef");
        c.call(document);
        EXPECT_EQ(document.faults(), std::vector<std::string>{c.fault});
        EXPECT_EQ(document.styles(), c.styles);
    }
}

TEST(HostDocument, FaultsAccumulateInOrderAndStylingGoesOnAfterAClippedWrite) {
    HostDocument document("abc");
    document.StartStyling(1);
    EXPECT_TRUE(document.SetStyles(4, "\1\1\1\1"));
    // The styling position stopped at the end, so the next write is past it too.
    EXPECT_TRUE(document.SetStyleFor(1, 2));
    document.SetErrorStatus(1);
    EXPECT_EQ(document.faults(),
              (std::vector<std::string>{"SetStyles(4) at 1 beyond the document end",
                                        "SetStyleFor(1) at 3 beyond the document end",
                                        "SetErrorStatus(1)"}));
    EXPECT_EQ(document.styles(), std::string("\0\1\1", 3));
}

} // namespace

} // namespace brindle::tools
