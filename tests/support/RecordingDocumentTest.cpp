// The recording layer over the shared document: each call a lexer makes is recorded once, in
// order, and answered as the shared document (and the editor) answers it.
#include "support/RecordingDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle::test {
namespace {

using Call = RecordingDocument::Call;

// A call the shared document answers by way of its own lines or length is still one call: the
// layer records what its caller asked, never the document's work behind it.
TEST(RecordingDocument, RecordsEachCallOnceInOrder) {
    RecordingDocument document("  a\r\n\tb\n");
    char bytes[3] = {};
    EXPECT_EQ(document.GetLineIndentation(1), 8);
    document.GetCharRange(bytes, 1, 3);
    EXPECT_EQ(std::string(bytes, 3), " a\r");
    EXPECT_EQ(document.LineEnd(0), 3);
    document.StartStyling(1);
    EXPECT_TRUE(document.SetStyles(2, "\1\2"));
    EXPECT_EQ(document.calls(), (std::vector<Call>{{"GetLineIndentation", {1}},
                                                   {"GetCharRange", {1, 3}},
                                                   {"LineEnd", {0}},
                                                   {"StartStyling", {1}},
                                                   {"SetStyles", {2}}}));
    document.clearCalls();
    EXPECT_TRUE(document.calls().empty());
}

// What the editor's document answers: interface version 2, line ends not part of LineEnd, and
// here a sentinel for every byte and line no lexer wrote.
TEST(RecordingDocument, AnswersAsTheEditorsDocument) {
    RecordingDocument document("ab\r\ncd\re\n");
    EXPECT_EQ(document.Version(), 2);
    ASSERT_EQ(document.lineCount(), 4);
    const Position ends[] = {2, 6, 8, 9};
    for (Position line = 0; line < 4; ++line)
        EXPECT_EQ(document.LineEnd(line), ends[line]) << line;
    EXPECT_EQ(document.styles(), std::string(9, RecordingDocument::kUnstyled));
    EXPECT_EQ(document.levels(), std::vector<int>(4, RecordingDocument::kNoLevel));
    EXPECT_EQ(document.GetLevel(2), RecordingDocument::kNoLevel);
    document.setNullBuffer(true);
    EXPECT_EQ(document.BufferPointer(), nullptr);
    document.setNullBuffer(false);
    EXPECT_STREQ(document.BufferPointer(), "ab\r\ncd\re\n");
}

} // namespace
} // namespace brindle::test
