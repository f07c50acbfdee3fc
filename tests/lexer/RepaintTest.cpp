// Deciding what a lexer writes to the editor: the requested range, and before it whatever the
// new whole-document result changed where the lexer last wrote. Styles are spelt one character
// per byte.
#include "lexer/passes/Repaint.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace brindle {
namespace {

// Each row runs through the same two steps: the spelt record and the fresh styles go to the
// planner, then the planned write is recorded and the record is spelt back as text. Checking both
// shows that the range is right and that the next plan starts from the right knowledge. The fold
// level tests further down repeat this with one integer a line instead of one character a byte,
// and with a list of lines instead of a single range.
struct StyleCase {
    const char* what;
    std::string painted; // the lexer's record; '-' marks bytes it does not know
    std::string fresh;
    // startPos is included and endPos is not: 2 and 6 over "11223344" cover bytes 2 to 5, "2233".
    std::uint32_t startPos;
    std::uint32_t endPos;
    // The start may lie before startPos, but the end equals endPos in every row.
    StyleWrite write;
    // The record after the write: known bytes, '-' elsewhere.
    std::string after;
    // GoogleTest finds this by argument-dependent lookup and prints the row's description for a
    // parameter instead of dumping its bytes.
    friend void PrintTo(const StyleCase& row, std::ostream* out) { *out << row.what; }
};

// The record holds one unbroken span, from the first to the last character that is not '-'. A '-'
// between known bytes would therefore count as a style, so rows put them only at the ends.
PaintedStyles paintedFrom(const std::string& spelt) {
    PaintedStyles painted;
    painted.styles = spelt;
    const std::size_t first = spelt.find_first_not_of('-');
    // With nothing known, start and end keep their defaults. Going on would cast npos into start
    // and wrap last + 1 to 0.
    if (first == std::string::npos)
        return painted;
    const std::size_t last = spelt.find_last_not_of('-');
    painted.start = static_cast<std::uint32_t>(first);
    // One past the last known byte: "1100----" gives start 0 and end 4.
    painted.end = static_cast<std::uint32_t>(last + 1);
    return painted;
}

// Only bytes inside the span are read, so whatever styles still holds outside it cannot affect a
// comparison. The size must reach painted.end, because the loop writes up to there.
std::string spell(const PaintedStyles& painted, std::size_t size) {
    std::string spelt(size, '-');
    for (std::size_t i = painted.start; i < painted.end; ++i)
        spelt[i] = painted.styles[i];
    return spelt;
}

class StyleWriteTest : public testing::TestWithParam<StyleCase> {};

TEST_P(StyleWriteTest, StartsAtTheFirstChangedKnownByteAndEndsAtTheRequestEnd) {
    const StyleCase& row = GetParam();
    PaintedStyles painted = paintedFrom(row.painted);
    // Planning has to come before recording, which replaces the knowledge the plan compares
    // against. For "1100----" and a request of 4 to 8, bytes 0 and 1 agree with "11223344" and
    // byte 2 does not, so the write is 2 to 8.
    const StyleWrite write = planStyleWrite(painted, row.fresh, row.startPos, row.endPos);
    EXPECT_EQ(write.start, row.write.start);
    EXPECT_EQ(write.end, row.write.end);
    recordStyleWrite(painted, row.fresh, write);
    EXPECT_EQ(spell(painted, row.after.size()), row.after);
}

// The record stays one span, which decides the gap rows. With "00------" and a request from 4,
// bytes 2 and 3 are unknown, so the write stays at 4 to 8 although byte 0 changed, and the old
// bytes are dropped: "----3344". Known bytes after the write's end are dropped too.
INSTANTIATE_TEST_SUITE_P(
    Cases, StyleWriteTest,
    testing::Values(
        StyleCase{
            "nothing known: the range alone", "--------", "11223344", 2, 6, {2, 6}, "--2233--"},
        StyleCase{
            "nothing before the range changed", "1122----", "11223344", 4, 8, {4, 8}, "11223344"},
        StyleCase{"a change before the range starts the write there",
                  "1100----",
                  "11223344",
                  4,
                  8,
                  {2, 8},
                  "11223344"},
        StyleCase{"the first byte changed", "0122----", "11223344", 4, 6, {0, 6}, "112233--"},
        StyleCase{
            "only the first changed byte counts", "1012----", "11223344", 4, 6, {1, 6}, "112233--"},
        StyleCase{"bytes known beyond the start are restyled anyway",
                  "11000000",
                  "11223344",
                  3,
                  5,
                  {2, 5},
                  "11223---"},
        StyleCase{"a request from the start compares nothing",
                  "00000000",
                  "11223344",
                  0,
                  8,
                  {0, 8},
                  "11223344"},
        StyleCase{"known bytes that end before the start are not bridged",
                  "00------",
                  "11223344",
                  4,
                  8,
                  {4, 8},
                  "----3344"},
        StyleCase{"known bytes that begin after the start are replaced",
                  "----0000",
                  "11223344",
                  2,
                  4,
                  {2, 4},
                  "--22----"},
        StyleCase{"known bytes from the middle reaching the start",
                  "--00----",
                  "11223344",
                  4,
                  6,
                  {2, 6},
                  "--2233--"},
        StyleCase{
            "an empty request after a change", "1100----", "11223344", 4, 4, {2, 4}, "1122----"},
        StyleCase{"an empty request with nothing known",
                  "--------",
                  "11223344",
                  4,
                  4,
                  {4, 4},
                  "--------"},
        StyleCase{
            "a record longer than the new text", "1100000000", "11223", 3, 5, {2, 5}, "11223-----"},
        StyleCase{"a record shorter than the new text",
                  "11",
                  "1122334455",
                  2,
                  10,
                  {2, 10},
                  "1122334455"}));

// A request the editor never makes (a range past the styles, or one ending before it starts)
// is a caller's fault: where preconditions are checked it stops the process at once, naming
// the condition, instead of reading past the styles.
#if defined(BRINDLE_ASSERTIONS) && BRINDLE_ASSERTIONS
TEST(StyleWriteDeathTest, ABrokenPreconditionStopsAtOnce) {
    const PaintedStyles painted = paintedFrom("1234");
    // 2 <= 9 holds by itself; the end lies past the four styles. EXPECT_DEATH runs the call in a
    // child process, so the next check still runs.
    EXPECT_DEATH(planStyleWrite(painted, "1234", 2, 9), "precondition failed: startPos <= endPos");
    EXPECT_DEATH(planStyleWrite(painted, "1234", 3, 1), "precondition failed");
}
#endif

TEST(StyleWrite, ForgettingKeepsOnlyWhatLiesBeforeThePosition) {
    PaintedStyles painted = paintedFrom("--123456");
    // The span 2 to 8 is cut to 2 to 5.
    forgetStylesFrom(painted, 5);
    EXPECT_EQ(spell(painted, 8), "--123---");
    // A position past the known end must not stretch the span back to bytes already forgotten.
    forgetStylesFrom(painted, 7);
    EXPECT_EQ(spell(painted, 8), "--123---");
    // The position equals the span's start, so nothing is left.
    forgetStylesFrom(painted, 2);
    EXPECT_EQ(spell(painted, 8), "--------");
    // Nothing known: a later request compares nothing.
    EXPECT_EQ(planStyleWrite(painted, "99999999", 6, 8), (StyleWrite{6, 8}));
}

struct LevelCase {
    const char* what;
    std::vector<int> painted; // -1: a line the lexer does not know
    std::vector<int> fresh;
    std::size_t firstLine;
    std::size_t lastLine;
    // Ascending and possibly with gaps, since unchanged lines between changed ones are left out.
    std::vector<std::size_t> lines;
    std::vector<int> after; // -1 where nothing is known
    friend void PrintTo(const LevelCase& row, std::ostream* out) { *out << row.what; }
};

// Trims the -1 entries at both ends; one between known lines would stay inside the span.
PaintedLevels levelsFrom(const std::vector<int>& spelt) {
    PaintedLevels painted;
    painted.levels = spelt;
    std::size_t first = 0;
    while (first < spelt.size() && spelt[first] < 0)
        ++first;
    std::size_t end = spelt.size();
    while (end > first && spelt[end - 1] < 0)
        --end;
    // When every line is -1, first has reached the size and equals end, so the record keeps its
    // defaults.
    if (first < end) {
        painted.first = first;
        painted.end = end;
    }
    return painted;
}

std::vector<int> spell(const PaintedLevels& painted, std::size_t size) {
    std::vector<int> spelt(size, -1);
    // The check against size keeps a record longer than the expected vector from writing past
    // spelt.
    for (std::size_t line = painted.first; line < painted.end && line < size; ++line)
        spelt[line] = painted.levels[line];
    return spelt;
}

class LevelWriteTest : public testing::TestWithParam<LevelCase> {};

TEST_P(LevelWriteTest, SetsTheChangedKnownLinesBeforeTheRangeAndTheWholeRange) {
    const LevelCase& row = GetParam();
    PaintedLevels painted = levelsFrom(row.painted);
    const std::vector<std::size_t> lines =
        planLevelWrites(painted, row.fresh, row.firstLine, row.lastLine);
    EXPECT_EQ(lines, row.lines);
    recordLevelWrites(painted, row.fresh, lines, row.firstLine, row.lastLine);
    EXPECT_EQ(spell(painted, row.after.size()), row.after);
}

// Combined by bitwise or, so 1024 | H is 9216: a line that only gains or loses the flag counts as
// changed.
constexpr int H = 8192; // the header flag

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelWriteTest,
    testing::Values(LevelCase{"nothing known: the range alone",
                              {-1, -1, -1, -1},
                              {1024, 1025, 1025, 1024},
                              1,
                              2,
                              {1, 2},
                              {-1, 1025, 1025, -1}},
                    LevelCase{"a line above becomes a header",
                              {1024, 1024, -1, -1},
                              {1024, 1024 | H, 1025, 1024},
                              2,
                              3,
                              {1, 2, 3},
                              {1024, 1024 | H, 1025, 1024}},
                    LevelCase{
                        "a fold several lines up ends: each changed line, not the ones between",
                        {1024 | H, 1025, 1025, 1025, -1},
                        {1024, 1024, 1025, 1024, 1024},
                        4,
                        4,
                        {0, 1, 3, 4},
                        {1024, 1024, 1025, 1024, 1024}},
                    LevelCase{"nothing above changed",
                              {1024 | H, 1025, -1},
                              {1024 | H, 1025, 1024},
                              2,
                              2,
                              {2},
                              {1024 | H, 1025, 1024}},
                    LevelCase{"lines known beyond the range are dropped",
                              {1024, 1024, 1024, 1024},
                              {1024 | H, 1025, 1025, 1024},
                              1,
                              1,
                              {0, 1},
                              {1024 | H, 1025, -1, -1}},
                    LevelCase{"known lines ending before the range are not compared",
                              {1024, -1, -1, -1},
                              {1024 | H, 1025, 1025, 1024},
                              2,
                              3,
                              {2, 3},
                              {-1, -1, 1025, 1024}},
                    LevelCase{"a range from line 0 compares nothing",
                              {1025, 1025},
                              {1024, 1024},
                              0,
                              1,
                              {0, 1},
                              {1024, 1024}}));

} // namespace
} // namespace brindle
