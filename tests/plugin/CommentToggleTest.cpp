// Comment toggling over text. Each case writes the selection into the text: '^' is the anchor
// and '|' the caret (a bare '|' is a caret without a selection); the expected text carries the
// selection afterwards the same way.
#include "plugin/CommentToggle.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

constexpr CommentMarkers kPython{"#", "", ""};
constexpr CommentMarkers kC{"//", "/*", "*/"};
constexpr CommentMarkers kHtml{"", "<!--", "-->"};
constexpr CommentMarkers kLua{"--", "--[[", "]]"};
constexpr CommentMarkers kJson{"", "", ""};

struct Marked {
    std::string text;
    TextSelection selection;
};

Marked unmarked(std::string_view marked) {
    Marked out;
    std::optional<std::size_t> anchor, caret;
    for (char c : marked) {
        if (c == '^')
            anchor = out.text.size();
        else if (c == '|')
            caret = out.text.size();
        else
            out.text += c;
    }
    const std::size_t at = caret.value_or(0);
    out.selection = {anchor.value_or(at), at};
    return out;
}

std::string marked(std::string text, TextSelection selection) {
    if (selection.anchor == selection.caret)
        return text.insert(selection.caret, "|");
    // The later mark first, so that the earlier offset stays right.
    if (selection.anchor > selection.caret)
        return text.insert(selection.anchor, "^").insert(selection.caret, "|");
    return text.insert(selection.caret, "|").insert(selection.anchor, "^");
}

struct ToggleCase {
    const char* name;
    CommentMarkers markers;
    const char* before;
    const char* after; // null: nothing to do
    // Whether toggling the result again gives the text back: not after removing markers
    // written some other way ("#x"), nor after unwrapping a block in a line-comment language.
    bool inverse = true;
};

void PrintTo(const ToggleCase& c, std::ostream* out) {
    *out << c.name;
}

class CommentToggleCases : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(CommentToggleCases, TogglesAndKeepsTheSelection) {
    const ToggleCase& c = GetParam();
    const Marked before = unmarked(c.before);
    const std::optional<CommentToggle> toggle =
        toggleComment(before.text, before.selection, c.markers);
    if (c.after == nullptr) {
        EXPECT_FALSE(toggle.has_value());
        return;
    }
    ASSERT_TRUE(toggle.has_value());
    for (std::size_t i = 1; i < toggle->edits.size(); ++i)
        EXPECT_GE(toggle->edits[i].start, toggle->edits[i - 1].start + toggle->edits[i - 1].length);
    const std::string after = appliedEdits(before.text, toggle->edits);
    EXPECT_EQ(marked(after, toggle->selection), c.after);
    if (!c.inverse)
        return;
    // Toggling again gives the text back (the selection may have grown over the markers).
    const std::optional<CommentToggle> again = toggleComment(after, toggle->selection, c.markers);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(appliedEdits(after, again->edits), before.text);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommentToggleCases,
    ::testing::Values(
        ToggleCase{"CaretLineGetsTheMarkerAfterItsIndentation", kPython, "if x:\n    y = |1\n",
                   "if x:\n    # y = |1\n"},
        ToggleCase{"CaretAtLineStartFollowsTheText", kPython, "|x = 1", "# |x = 1"},
        ToggleCase{"CommentedLineLosesMarkerAndOneSpace", kPython, "    # y = |1\n",
                   "    y = |1\n"},
        ToggleCase{"MarkerWithoutSpaceIsRemovedAlone", kPython, "#|y\n", "|y\n", false},
        ToggleCase{"OnlyOneSpaceGoesWithTheMarker", kPython, "#   |y\n", "  |y\n", false},
        ToggleCase{"LinesShareTheLeastIndentation", kC, "^int f() {\n    return 1;\n}\n|",
                   "^// int f() {\n//     return 1;\n// }\n|"},
        ToggleCase{"SelectionEndingAtALineStartLeavesThatLineOut", kPython, "^a\nb\n|c\n",
                   "^# a\n# b\n|c\n"},
        ToggleCase{"BackwardSelectionStaysBackward", kPython, "|a\nb^\n", "|# a\n# b^\n"},
        ToggleCase{"BlankLinesInsideAreLeftAlone", kPython, "^  a\n\n  b|\n", "^  # a\n\n  # b|\n"},
        ToggleCase{"MixedLinesAreAllCommented", kPython, "^# a\nb|", "^# # a\n# b|"},
        ToggleCase{"AllCommentedLinesAreUncommented", kPython, "^  # a\n\n  #b|", "^  a\n\n  b|",
                   false},
        ToggleCase{"CarriageReturnsStay", kC, "^a\r\n  b|\r\n", "^// a\r\n//   b|\r\n"},
        ToggleCase{"BlankCaretLineGetsTheMarker", kPython, "a\n  |\nb", "a\n  # |\nb"},
        ToggleCase{"EmptyDocument", kPython, "|", "# |"},
        ToggleCase{"TabIndentation", kLua, "\t\t|x()\n", "\t\t-- |x()\n"}));

INSTANTIATE_TEST_SUITE_P(
    Blocks, CommentToggleCases,
    ::testing::Values(
        ToggleCase{"CaretLineIsWrappedWithoutItsIndentation", kHtml, "  <p>|a</p>  \n",
                   "  <!-- <p>|a</p> -->  \n"},
        ToggleCase{"WrappedCaretLineIsUnwrapped", kHtml, "  <!-- <p>|a</p> -->\n", "  <p>|a</p>\n"},
        ToggleCase{"WholeLinesSelectionIsOneBlock", kHtml, "^<p>a</p>\n<p>b</p>\n|",
                   "^<!-- <p>a</p>\n<p>b</p> -->\n|"},
        ToggleCase{"PartOfALine", kHtml, "<p>^a|</p>", "<p>^<!-- a -->|</p>"},
        ToggleCase{"BlankLineGetsAnEmptyCommentAroundTheCaret", kHtml, "a\n  |\n",
                   "a\n  <!-- | -->\n"},
        ToggleCase{"SelectedBlockCommentIsUnwrappedInALineCommentLanguage", kC,
                   "x = ^/* 1 */| + 2;", "x = ^1| + 2;", false},
        // Its line marker is a prefix of its block start; a selected block still unwraps.
        ToggleCase{"LuaBlockComment", kLua, "^--[[ a\nb ]]|", "^a\nb|", false},
        ToggleCase{"LuaBlockCommentOnTheCaretLine", kLua, "  --[[ |x ]]\n", "  |x\n", false},
        ToggleCase{"LuaLineCommentStillRemoved", kLua, "  -- |x\n", "  |x\n"}));

INSTANTIATE_TEST_SUITE_P(
    NothingToDo, CommentToggleCases,
    ::testing::Values(
        ToggleCase{"NoMarkers", kJson, "{|}", nullptr},
        // Wrapping would end the new comment at the old one's end and leave "b" as markup.
        ToggleCase{"BlockEndInsideTheStretch", kHtml, "^<!-- a --> b|", nullptr}));

// Two separate block comments are not one: the lines are commented, not unwrapped into code.
TEST(CommentToggle, TwoBlockCommentsAreNotOne) {
    const Marked before = unmarked("^/* a */\nint x;\n/* b */|");
    const std::optional<CommentToggle> toggle = toggleComment(before.text, before.selection, kC);
    ASSERT_TRUE(toggle.has_value());
    EXPECT_EQ(appliedEdits(before.text, toggle->edits), "// /* a */\n// int x;\n// /* b */");
}

TEST(CommentToggle, SelectionOutsideTheTextDoesNothing) {
    EXPECT_FALSE(toggleComment("abc", {0, 4}, kC).has_value());
    EXPECT_FALSE(toggleComment("abc", {9, 9}, kC).has_value());
}

TEST(CommentToggle, LanguagePositionIsWhereTheMarkerGoes) {
    struct Case {
        const char* text;
        std::size_t expected;
    };
    for (const Case& c : {Case{"  <p>|", 2}, Case{"a\n    |x", 6}, Case{"  ab|c", 2},
                          Case{"  a^bc|", 3}, Case{"a\n  |\n", 4}, Case{"^  x\n  y|", 2}}) {
        const Marked text = unmarked(c.text);
        EXPECT_EQ(commentLanguagePosition(text.text, text.selection), c.expected) << c.text;
    }
}

} // namespace
} // namespace brindle::test
