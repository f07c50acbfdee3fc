// Folding: the editor's lines of a text, levels from fold candidates, candidates from real
// trees and folds queries (against a plain reading of the rule), and Fold on a recording
// document.
#include "lexer/passes/Folding.h"

#include "grammar/QueryCompiler.h"
#include "lexer/FoldReference.h"
#include "lexer/GrammarLookup.h"
#include "lexer/LexerTestSupport.h"
#include "support/PluginFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

// Added to a level it marks the line as a header: H + 1025 is a header that itself lies inside one
// fold, as 1024 is the level outside all folds.
constexpr int H = kFoldHeaderFlag;

// --- The editor's lines ---------------------------------------------------------------------

struct LinesCase {
    const char* what;
    std::string text;
    std::vector<std::uint32_t> starts;
};

class LineTableTest : public testing::TestWithParam<LinesCase> {};

// Checks both directions: the table of starts, and the search from a position back to its line.
// Line starts are the positions where a search off by one would answer with the line before.
TEST_P(LineTableTest, LinesEndAtLfCrAndCrLf) {
    const LinesCase& row = GetParam();
    const LineTable lines(row.text);
    EXPECT_EQ(std::vector<std::uint32_t>(lines.starts().begin(), lines.starts().end()), row.starts)
        << row.what;
    for (std::uint32_t line = 0; line < row.starts.size(); ++line)
        EXPECT_EQ(lines.lineOf(row.starts[line]), line) << row.what;
    EXPECT_EQ(lines.lineOf(static_cast<std::uint32_t>(row.text.size()) + 5), row.starts.size() - 1)
        << "past the end: the last line";
}

INSTANTIATE_TEST_SUITE_P(Texts, LineTableTest,
                         testing::Values(LinesCase{"empty", "", {0}},
                                         LinesCase{"no line end", "abc", {0}},
                                         LinesCase{"LF", "a\nb\n", {0, 2, 4}},
                                         LinesCase{"CR", "a\rb\r", {0, 2, 4}},
                                         LinesCase{"CRLF", "a\r\nb\r\n", {0, 3, 6}},
                                         LinesCase{"mixed", "a\r\n\rb\n\n\r", {0, 3, 4, 6, 7, 8}},
                                         LinesCase{"CR at the very end", "a\r", {0, 2}}));

struct FoldOfCase {
    const char* what;
    std::string text;
    // The range is half open, [start, end), as the byte ranges of syntax nodes are.
    std::uint32_t start;
    std::uint32_t end;
    // Empty when the range does not reach from one line to a later one after its trailing blanks
    // are cut.
    std::optional<FoldCandidate> expected;
};

class FoldOfTest : public testing::TestWithParam<FoldOfCase> {};

// The end is moved back over blanks and line ends, while the start is taken as given. A node that
// swallows the line break after it must not pull the next line into its fold.
TEST_P(FoldOfTest, LastLineIsThatOfTheLastNonBlankByte) {
    const FoldOfCase& row = GetParam();
    EXPECT_EQ(LineTable(row.text).foldOf(row.start, row.end), row.expected) << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, FoldOfTest,
    testing::Values(FoldOfCase{"one line", "abc\ndef\n", 0, 3, std::nullopt},
                    FoldOfCase{"ends with its line break", "abc\ndef\n", 0, 4, std::nullopt},
                    FoldOfCase{"ends after blank lines and indentation", "abc\n \t\n\r\n  def", 0,
                               11, std::nullopt},
                    FoldOfCase{"reaches a byte of the next line", "abc\n \t\n\r\n  def", 0, 12,
                               FoldCandidate{0, 3}},
                    FoldOfCase{"two lines", "ab\ncd\n", 0, 5, FoldCandidate{0, 1}},
                    FoldOfCase{"trailing blanks on the last line", "ab\ncd  \n\n", 1, 9,
                               FoldCandidate{0, 1}},
                    FoldOfCase{"CR only", "a\rb\rc", 0, 3, FoldCandidate{0, 1}},
                    FoldOfCase{"starts on a blank", "a\n\nb\nc", 1, 5, FoldCandidate{0, 2}},
                    FoldOfCase{"only blanks", "\n \n\t\n", 0, 5, std::nullopt},
                    FoldOfCase{"empty", "ab\ncd", 2, 2, std::nullopt},
                    FoldOfCase{"cut at the end of the text", "ab\ncd", 0, 500, FoldCandidate{0, 1}},
                    FoldOfCase{"starts past the end", "ab\ncd", 9, 12, std::nullopt}));

// --- The lines kept up to date through edits ---------------------------------------------

// The text with CR, LF and tab written out, for messages.
std::string shown(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// The edited lines equal those made afresh from text: the starts, the fold of every range
// of a short text (of every range from its start or to its end in a long one; the first that
// differs is named), and every field.
void expectFreshLines(const LineTable& edited, std::string_view text, const std::string& what) {
    // The table built from the whole text is the measure: whatever route the edits took, the
    // edited table must not be distinguishable from it.
    const LineTable fresh(text);
    EXPECT_EQ(std::vector<std::uint32_t>(edited.starts().begin(), edited.starts().end()),
              std::vector<std::uint32_t>(fresh.starts().begin(), fresh.starts().end()))
        << what;
    const auto length = static_cast<std::uint32_t>(text.size());
    // The number of ranges grows with the square of the length. At 64 bytes that is some two
    // thousand, while the pasted text of 12003 bytes would need over seventy million.
    const bool everyRange = length <= 64;
    bool same = true;
    for (std::uint32_t start = 0; start <= length && same; ++start) {
        // The condition reads as (everyRange || start == 0) ? start : length + 1. In a long text
        // start 0 is thus tried with all ends, and the other starts with one end. Ends run to
        // length + 1, one byte past the text, so the cut at the end is covered too.
        for (std::uint32_t end = everyRange || start == 0 ? start : length + 1;
             end <= length + 1 && same; ++end) {
            // The flag also stops both loops, so one wrong table gives one message instead of
            // thousands.
            same = edited.foldOf(start, end) == fresh.foldOf(start, end);
            EXPECT_TRUE(same) << what << ": the fold of [" << start << ", " << end << ")";
        }
    }
    EXPECT_TRUE(edited == fresh) << what;
}

// bytes [start, oldEnd) of the text replaced by `with`.
struct Replacement {
    // Positions refer to the text as it stands just before this replacement, not to the text the
    // case began with.
    std::uint32_t start;
    std::uint32_t oldEnd;
    std::string with;
};

// Applies the replacement to text and to the lines of text.
void replace(std::string& text, LineTable& lines, const Replacement& step) {
    // The order matters: edit is given the text as it is after the change, while the lines still
    // describe the one before. The three numbers are the start, the old end and the new end.
    // Typing CR at 1 in "ab\ncd" passes {1, 1, 2} with "a\rb\ncd".
    text.replace(step.start, step.oldEnd - step.start, step.with);
    lines.edit({step.start, step.oldEnd, static_cast<std::uint32_t>(step.start + step.with.size())},
               text);
}

struct LinesEditCase {
    const char* what;
    std::string text;
    // Applied one after another to the same table, so each step starts from a table that was
    // itself made by edits.
    std::vector<Replacement> steps;
};

void PrintTo(const LinesEditCase& row, std::ostream* out) {
    *out << row.what;
}

class LineTableEditTest : public testing::TestWithParam<LinesEditCase> {};

// The comparison runs after each step, not just at the end, because a later edit could hide a
// wrong state in between. The message shows the text with its line ends written out.
TEST_P(LineTableEditTest, EditedLinesEqualFreshOnes) {
    const LinesEditCase& row = GetParam();
    std::string text = row.text;
    LineTable lines(text);
    for (std::size_t step = 0; step < row.steps.size(); ++step) {
        // Changes text and lines together; they must stay in step, or the comparison below would
        // be made against the wrong text.
        replace(text, lines, row.steps[step]);
        expectFreshLines(lines, text,
                         std::string(row.what) + ", step " + std::to_string(step) + ": " +
                             shown(text));
    }
}

std::string manyLines(std::size_t count, const std::string& line) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += line;
    return text;
}

// Many cases change a line end without touching both of its bytes: LF typed after a lone CR turns
// two line ends into one, and a byte typed between CR and LF turns one into two. In the pasting
// case 3000 lines of 4 bytes go in at 1, so deleting [1, 12001) brings back "a\nb". In the last
// case 10000 bytes shrink to "x\nx\n\n", 5 bytes.
INSTANTIATE_TEST_SUITE_P(
    Edits, LineTableEditTest,
    testing::Values(
        LinesEditCase{"a line end typed inside a line", "abc\ndef", {{1, 1, "\n"}}},
        LinesEditCase{"a line end deleted joins two lines", "ab\n  cd\n", {{2, 3, ""}}},
        LinesEditCase{"CR typed, then LF after it", "ab\ncd", {{1, 1, "\r"}, {2, 2, "\n"}}},
        LinesEditCase{"LF typed after a lone CR makes a CRLF", "a\r b", {{2, 2, "\n"}}},
        LinesEditCase{"the LF of a CRLF deleted leaves a lone CR", "a\r\nb\r\n", {{2, 3, ""}}},
        LinesEditCase{"the CR of a CRLF deleted", "a\r\nb", {{1, 2, ""}}},
        LinesEditCase{"a byte typed between CR and LF splits them", "a\r\nb", {{2, 2, "x"}}},
        LinesEditCase{"a CR replacing the byte before a kept LF", "ab\ncd", {{1, 2, "\r"}}},
        LinesEditCase{"a CR at the very end, then LF", "ab", {{2, 2, "\r"}, {3, 3, "\n"}}},
        LinesEditCase{"edits at 0", "  x\ny", {{0, 0, "a"}, {0, 1, ""}, {0, 0, "\n"}}},
        LinesEditCase{"edits at the end", "ab\n", {{3, 3, "c"}, {3, 4, ""}, {2, 3, ""}}},
        LinesEditCase{
            "the text emptied, then filled", "ab\n\ncd\r", {{0, 7, ""}, {0, 0, "a\r\n b"}}},
        LinesEditCase{"the first solid byte deleted: the next one is on the same line",
                      "ab c\nd",
                      {{0, 1, ""}, {0, 1, ""}, {0, 1, ""}}},
        LinesEditCase{
            "indentation edited before a kept solid byte", "  \t x\n", {{0, 1, ""}, {1, 1, "\t"}}},
        LinesEditCase{"blank lines after the edit point back before it",
                      "a\nb\n\n \n\t\nc\n",
                      {{2, 3, ""}, {0, 1, " "}, {0, 1, "z"}}},
        LinesEditCase{"a solid byte typed in a run of blank lines",
                      "a\n\n\n\n\nb",
                      {{3, 3, "x"}, {3, 4, ""}}},
        LinesEditCase{"a line end typed in a run of blank lines", "a\n\n \n\nb", {{3, 3, "\n"}}},
        LinesEditCase{"several lines replaced by others", "a\nb\nc\nd", {{1, 6, "\r\r\nX \n"}}},
        LinesEditCase{"a replacement changing no length", "a\nb\n\nc", {{2, 3, " "}, {2, 3, "\n"}}},
        LinesEditCase{"many lines pasted, then deleted",
                      "a\nb",
                      {{1, 1, manyLines(3000, " x\r\n")}, {1, 12001, ""}}},
        LinesEditCase{"most of a long text deleted", manyLines(5000, "x\n"), {{3, 9999, "\n"}}}));

// The numbers of an edit can disagree with the table or with the text. The table must then come
// out as if built from the new text, rather than be patched with positions that do not exist.
TEST(LineTableEditTest, AnEditThatDoesNotFitTheLinesMakesThemAfresh) {
    LineTable lines("abc");
    const std::string text = "x\n y";
    // The table knows 3 bytes, so an edit that starts at 5 and ends at 9 lies outside it.
    lines.edit({5, 9, 2}, text);
    expectFreshLines(lines, text, "past the old end");
    // The text before has 4 bytes. Taking out 1 and putting in 3 would leave 6, but the new text
    // has 2.
    lines.edit({0, 1, 3}, "ab");
    expectFreshLines(lines, "ab", "a length that does not add up");
}

// Random edits over texts of solid bytes, blanks and every kind of line end, each compared
// with lines made afresh.
TEST(LineTableEditTest, RandomEditsKeepTheLinesOfAFreshBuild) {
    // The seed is fixed, so a failing step comes back on the next run with the same standard
    // library.
    std::mt19937 random(20261221);
    // Gives a number from 0 to bound - 1. The bound must not be 0, as bound - 1 would wrap to the
    // largest value; hence the size + 1 below for a text that may be empty.
    const auto below = [&random](std::size_t bound) {
        return static_cast<std::uint32_t>(
            std::uniform_int_distribution<std::size_t>(0, bound - 1)(random));
    };
    // One solid byte is enough, since lines depend just on whether a byte is solid, blank or part
    // of a line end. So small a set makes CR and LF meet often.
    const std::string_view bytes = "a \t\r\n";
    std::string text;
    // A table made without a text stands for the empty text, and the first edit is applied to it.
    LineTable lines;
    for (int step = 0; step < 20000; ++step) {
        const std::string before = text;
        // The text's length is a possible start too, so edits at the very end are among those
        // tried.
        const std::uint32_t start = below(text.size() + 1);
        // Long texts lose more than they gain, so they stay short.
        const std::uint32_t removed = std::min<std::uint32_t>(
            below(text.size() > 40 ? 8 : 4), static_cast<std::uint32_t>(text.size()) - start);
        std::string with;
        // Up to 4 bytes go in, 2 on average. Up to 3 come out of a short text, but up to 7, 3.5 on
        // average, of one over 40 bytes.
        for (std::uint32_t count = below(5); count > 0; --count)
            with += bytes[below(bytes.size())];
        replace(text, lines, {start, start + removed, with});
        // Stops at the first difference, because the following steps build on this table and would
        // fail as well.
        ASSERT_TRUE(lines == LineTable(text))
            << "step " << step << ": [" << start << ", " << start + removed << ") of "
            << shown(before) << " became " << shown(with);
        // The editor's edit between the texts too, which is the shortest replacement.
        if (step % 7 == 0) {
            // Needs a table of the text before the step, as lines has already moved on. The edit
            // found by comparing two texts may lie elsewhere than the one made: an "a" typed
            // before another "a" looks the same as one typed after it.
            LineTable again(before);
            again.edit(findEdit(before, text), text);
            ASSERT_TRUE(again == LineTable(text)) << "found edit, step " << step;
        }
    }
}

// --- Levels from candidates -----------------------------------------------------------------

struct LevelsCase {
    const char* what;
    // Pairs of first and last line, both counted from 0. Order and repetition are free, and a pair
    // may reach past the last line.
    std::vector<FoldCandidate> candidates;
    // Sets the number of levels that come out, whatever lines the candidates name.
    std::size_t lineCount;
    std::vector<int> expected;
};

class FoldLevelsTest : public testing::TestWithParam<LevelsCase> {};

TEST_P(FoldLevelsTest, LevelsCountTheFoldsAroundEachLine) {
    const LevelsCase& row = GetParam();
    // The vector starts with a stale value, which must be gone afterwards. In the case without
    // lines the result has to be empty, not {77}.
    std::vector<int> levels = {77};
    foldLevels(row.candidates, row.lineCount, levels);
    EXPECT_EQ(levels, row.expected) << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, FoldLevelsTest,
    testing::Values(
        // function f(a) { / if (a) { / g(); / } / return a; / } / h(); / (empty)
        LevelsCase{"a function holding an if",
                   {{0, 5}, {0, 5}, {1, 3}, {1, 3}},
                   8,
                   {H + 1024, H + 1025, 1026, 1026, 1025, 1025, 1024, 1024}},
        LevelsCase{"the same candidates in another order, repeated",
                   {{1, 3}, {0, 5}, {1, 3}, {0, 5}, {1, 2}},
                   8,
                   {H + 1024, H + 1025, 1026, 1026, 1025, 1025, 1024, 1024}},
        LevelsCase{"folds of one first line count once, the longest one reaching",
                   {{0, 1}, {0, 3}, {0, 2}},
                   5,
                   {H + 1024, 1025, 1025, 1025, 1024}},
        LevelsCase{"} else {: a fold starting where another ends",
                   {{0, 6}, {1, 5}, {1, 3}, {3, 5}},
                   8,
                   {H + 1024, H + 1025, 1026, H + 1026, 1027, 1027, 1025, 1024}},
        LevelsCase{"a fold inside another ending on the same line",
                   {{0, 3}, {2, 3}},
                   4,
                   {H + 1024, 1025, H + 1025, 1026}},
        LevelsCase{"one-line candidates and reversed ones are no folds",
                   {{1, 1}, {3, 2}},
                   4,
                   {1024, 1024, 1024, 1024}},
        LevelsCase{"last lines past the end are cut", {{1, 90}, {3, 9}}, 3, {1024, H + 1024, 1025}},
        LevelsCase{"first lines past the end are ignored", {{5, 9}}, 3, {1024, 1024, 1024}},
        LevelsCase{"no lines", {{0, 2}}, 0, {}}));

TEST(FoldLevelsTest, NestingBeyondTheLevelRangeIsCountedUpTo3071) {
    // 4000 folds on lines 0-3999, each reaching line 8000 - its first line.
    std::vector<FoldCandidate> candidates;
    for (std::uint32_t line = 0; line < 4000; ++line)
        candidates.push_back({line, 8000 - line});
    std::vector<int> levels;
    foldLevels(candidates, 8002, levels);
    EXPECT_EQ(levels[0], H + 1024);
    EXPECT_EQ(levels[3070], H + 4094);
    EXPECT_EQ(levels[3071], 4095) << "no header: the next line is no deeper";
    EXPECT_EQ(levels[3999], 4095);
    EXPECT_EQ(levels[4000], 4095);
    EXPECT_EQ(levels[7999], 1024 + 2);
    EXPECT_EQ(levels[8000], 1024 + 1);
    EXPECT_EQ(levels[8001], 1024);
}

// --- Documents ------------------------------------------------------------------------------

// The pack's grammars by language name, loaded once, for lexers to find injected languages.
class PackLookup final : public GrammarLookup {
public:
    // Loads on the first request and keeps the result under the name, so later requests get the
    // same object. The pointer stays owned by the map, which means the lookup must outlive the
    // lexers that use it.
    const Grammar* getGrammar(std::string_view languageName) override {
        // The name is widened one character at a time below, which is right for the plain ASCII
        // names used here.
        const std::string name(languageName);
        auto found = grammars_.find(name);
        if (found == grammars_.end())
            found =
                grammars_.emplace(name, loadPackGrammar(std::u16string(name.begin(), name.end())))
                    .first;
        return found->second.get();
    }

    // The grammar with its folds query taken away, so that every node is a candidate.
    Grammar* generic(std::string_view languageName) {
        // Called for its side effect, so that the entry exists before it is taken from the map to
        // be changed.
        getGrammar(languageName);
        Grammar* grammar = grammars_[std::string(languageName)].get();
        // This changes the grammar kept in the map, not a copy. Whoever already holds a pointer to
        // it sees the change, and a later getGrammar with the same name returns it without a query
        // until one is set again.
        grammar->foldsQuery.reset();
        // Not const, unlike the result of getGrammar, so that a test can put a folds query of its
        // own in place.
        return grammar;
    }

private:
    std::map<std::string, std::unique_ptr<Grammar>> grammars_;
};

// Runs a new lexer over the whole text as the editor would and returns one level for each line.
// Each call has its own document and lexer, so nothing carries over between calls except the
// grammar.
std::vector<int> foldWhole(const Grammar* grammar, const std::string& text,
                           GrammarLookup* lookup = nullptr) {
    RecordingDocument document(text);
    const LexerPtr lexer(new TreeSitterILexer(grammar, lookup));
    const auto length = static_cast<Position>(text.size());
    // Lex must come first: Fold works from the trees that Lex kept and sets nothing without them.
    lexer->Lex(0, length, 0, &document);
    lexer->Fold(0, length, 0, &document);
    return document.levels();
}

// Swaps bytes one for one, so lengths and line counts stay the same and the levels of the LF text
// still hold. The text must have no CRLF, which would become two line ends.
std::string crOnly(std::string text) {
    std::replace(text.begin(), text.end(), '\n', '\r');
    return text;
}

struct DocumentCase {
    const char* what;
    // The name under which the pack holds the grammar, as passed to the lookup.
    const char* language;
    std::string text;
    // One level for each line, counting the empty line after a final line end.
    std::vector<int> expected;
};

class FoldDocumentRuleTest : public testing::TestWithParam<DocumentCase> {};

// Every node a candidate: no folds query for any language.
TEST_P(FoldDocumentRuleTest, EveryNodeIsACandidate) {
    const DocumentCase& row = GetParam();
    PackLookup lookup;
    // The languages that may be injected lose their queries as well. Otherwise the script in the
    // HTML case would fold by JavaScript's own query and not by the rule tested here.
    for (const char* language : {"html", "javascript", "css", "jsdoc", "python", "c", "lua"})
        lookup.generic(language);
    EXPECT_EQ(foldWhole(lookup.generic(row.language), row.text, &lookup), row.expected) << row.what;
}

const std::string kJavaScriptExample =
    "function f(a) {\n  if (a) {\n    g();\n  }\n  return a;\n}\nh();\n";

INSTANTIATE_TEST_SUITE_P(
    Rules, FoldDocumentRuleTest,
    testing::Values(
        DocumentCase{"a function holding an if",
                     "javascript",
                     kJavaScriptExample,
                     {H + 1024, H + 1025, 1026, 1026, 1025, 1025, 1024, 1024}},
        DocumentCase{"the same with CRLF",
                     "javascript",
                     "function f(a) {\r\n  if (a) {\r\n    g();\r\n  }\r\n  return a;\r\n}\r\nh();"
                     "\r\n",
                     {H + 1024, H + 1025, 1026, 1026, 1025, 1025, 1024, 1024}},
        DocumentCase{"a list over two lines",
                     "python",
                     "x = [1,\n     2]\ny = 3\n",
                     {H + 1024, 1025, 1024, 1024}},
        DocumentCase{"the same with CR only",
                     "python",
                     crOnly("x = [1,\n     2]\ny = 3\n"),
                     {H + 1024, 1025, 1024, 1024}},
        DocumentCase{"mixed line ends",
                     "python",
                     "a = [\r\n1,\r2,\n3]\n",
                     {H + 1024, 1025, 1025, 1025, 1024}},
        DocumentCase{"a one-line statement before another line",
                     "python",
                     "stock = [Item(\"tea\", 3.5), Item(\"cup\", 7)]\nprint(stock)\n",
                     {1024, 1024, 1024}},
        DocumentCase{"a function before a module-level statement",
                     "python",
                     "def label(self):\n    return self.name\nprint(len(y))\n",
                     {H + 1024, 1025, 1024, 1024}},
        DocumentCase{"nodes that end after their line break",
                     "c",
                     "/* A ring buffer of bytes. */\n#include <a.h>\n#define N 4\nint x;\n",
                     {1024, 1024, 1024, 1024, 1024}},
        DocumentCase{"} else {",
                     "c",
                     "int f(int a) {\n  if (a) {\n    g();\n  } else {\n    h();\n  }\n}\n",
                     {H + 1024, H + 1025, 1026, H + 1026, 1027, 1027, 1025, 1024}},
        DocumentCase{"a multi-line comment",
                     "c",
                     "int x;\n/* a\n b\n c */\nint y;\n",
                     {1024, H + 1024, 1025, 1025, 1024, 1024}},
        DocumentCase{"CR only: a block starting inside its line gives its own header",
                     "lua",
                     crOnly("local x = 1\nif x then\n  print(x)\n  print(x)\nend\n"),
                     {1024, H + 1024, H + 1025, 1026, 1025, 1024}},
        DocumentCase{"an HTML page whose script holds a function",
                     "html",
                     "<script>\nfunction f() {\n  return 1;\n}\n</script>\n",
                     {H + 1024, H + 1025, 1026, 1026, 1025, 1024}}));

TEST(FoldQueryTest, AFoldsQueryChoosesTheCandidates) {
    PackLookup lookup;
    const Grammar* python = lookup.generic("python");
    const std::string text = "def f():\n    if x:\n        y()\n\ndef g():\n    pass\n";
    // Without a folds query the if and the block starting on its line fold too.
    EXPECT_EQ(foldWhole(python, text),
              (std::vector<int>{H + 1024, H + 1025, 1026, 1024, H + 1024, 1025, 1024}));

    struct Row {
        const char* what;
        const char* query;
        std::vector<int> expected;
    };
    const std::vector<Row> rows = {
        {"functions only",
         "(function_definition) @fold",
         {H + 1024, 1025, 1025, 1024, H + 1024, 1025, 1024}},
        {"other captures are ignored",
         "(function_definition) @fold (if_statement) @if",
         {H + 1024, 1025, 1025, 1024, H + 1024, 1025, 1024}},
        {"predicates hold",
         "((function_definition name: (identifier) @n) @fold (#eq? @n \"g\"))",
         {1024, 1024, 1024, 1024, H + 1024, 1025, 1024}},
        {"no fold capture: nothing folds",
         "(function_definition) @function",
         {1024, 1024, 1024, 1024, 1024, 1024, 1024}},
        {"a capture below its match's root",
         "(function_definition body: (block) @fold)",
         {1024, H + 1024, 1025, 1024, 1024, 1024, 1024}},
        {"the root", "(module) @fold", {H + 1024, 1025, 1025, 1025, 1025, 1025, 1024}},
        {"@nofold alone: every node folds but those it captures",
         "(function_definition) @nofold",
         {1024, H + 1024, 1025, 1024, 1024, 1024, 1024}},
        {"@nofold with a predicate; what lies inside still folds",
         "((function_definition name: (identifier) @n) @nofold (#eq? @n \"f\"))",
         {1024, H + 1024, 1025, 1024, H + 1024, 1025, 1024}},
        {"a pattern of siblings, which has no single root",
         "((function_definition) @fold . (function_definition))",
         {H + 1024, 1025, 1025, 1024, 1024, 1024, 1024}},
    };
    for (const Row& row : rows) {
        // The same object in each round, with the query of the round before dropped.
        Grammar* grammar = lookup.generic("python");
        grammar->foldsQuery = compileQuery(grammar->language, row.query);
        // Must stop here: a null query means that all nodes are candidates, and the levels below
        // would then be compared under the wrong rule.
        ASSERT_TRUE(grammar->foldsQuery) << row.what;
        EXPECT_EQ(foldWhole(grammar, text), row.expected) << row.what;
        // Both ways of running a query are taken: at each fold node, or over the whole tree.
        EXPECT_EQ(FoldQuery(grammar->foldsQuery.get()).rooted,
                  std::string_view(row.what).find("no single root") == std::string_view::npos)
            << row.what;
    }
}

// A folds file that cannot be used must not cost the user the grammar. Loading succeeds all the
// same, and folding falls back to taking all nodes.
TEST(FoldQueryTest, AFoldsQueryFileIsLoadedAndOneThatDoesNotCompileCountsAsAbsent) {
    const std::string text = "def f():\n    if x:\n        y()\n";
    struct Row {
        const char* what;
        // Without a value no file is written.
        std::optional<std::string> file;
        bool loaded;
        std::vector<int> expected;
    };
    const std::vector<Row> rows = {
        {"present", "(function_definition) @fold\n", true, {H + 1024, 1025, 1025, 1024}},
        {"absent", std::nullopt, false, {H + 1024, H + 1025, 1026, 1024}},
        {"broken", "(function_definition @fold\n", false, {H + 1024, H + 1025, 1026, 1024}},
        {"unknown node", "(no_such_node) @fold\n", false, {H + 1024, H + 1025, 1026, 1024}},
    };
    for (const Row& row : rows) {
        // A new folder in each round, so the file of one row is not found by the next.
        PluginFolder folder;
        // The row "absent" relies on this bringing in the grammar without a folds query.
        folder.addPackGrammar("python");
        if (row.file)
            folder.writeGrammarFile("python-folds.scm", *row.file);
        Grammar grammar;
        // Asserted for the broken queries too: load reports success and the query alone is
        // missing.
        ASSERT_TRUE(grammar.load(widePath(folder.grammars()), u"python")) << row.what;
        EXPECT_EQ(grammar.foldsQuery != nullptr, row.loaded) << row.what;
        EXPECT_EQ(foldWhole(&grammar, text), row.expected) << row.what;
    }
}

TEST(FoldInjectionTest, InjectedTreesUseTheirOwnFoldsQueryAndFoldNeverParses) {
    PackLookup lookup;
    const Grammar* html = lookup.generic("html");
    Grammar* javascript = lookup.generic("javascript");
    // The injected language gets a query and the outer one has none, so the levels show which rule
    // was applied to which tree.
    javascript->foldsQuery = compileQuery(javascript->language, "(if_statement) @fold");
    ASSERT_TRUE(javascript->foldsQuery);
    const std::string text =
        "<script>\nfunction f() {\n  if (a) {\n    b();\n  }\n}\n</script>\n<p>x</p>\n";
    EXPECT_EQ(foldWhole(html, text, &lookup),
              (std::vector<int>{H + 1024, 1025, H + 1025, 1026, 1026, 1025, 1025, 1024, 1024}));

    // Fold asks the document for lines only; the injected trees are those Lex kept.
    RecordingDocument document(text);
    const LexerPtr lexer(new TreeSitterILexer(html, &lookup));
    lexer->Lex(0, static_cast<Position>(text.size()), 0, &document);
    // Drops what Lex recorded, so the loop below sees the calls of Fold alone.
    document.clearCalls();
    lexer->Fold(0, static_cast<Position>(text.size()), 0, &document);
    // Any request for the text itself would show up under another name and fail.
    for (const std::string& operation : document.operations())
        EXPECT_TRUE(operation == "Length" || operation == "LineFromPosition" ||
                    operation == "SetLevel")
            << operation;
}

// --- The pack's folds queries ---------------------------------------------------------------

TEST(PackFoldsTest, EveryFoldsQueryOfThePackCompiles) {
    // Counted so that the test cannot pass by finding no files at all.
    int queries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kGrammarDir)) {
        const std::string file = entry.path().filename().string();
        if (!file.ends_with("-folds.scm"))
            continue;
        ++queries;
        // The language is the file name without its ending: "python-folds.scm" gives "python".
        const std::string language = file.substr(0, file.size() - std::strlen("-folds.scm"));
        const auto grammar = loadPackGrammar(std::u16string(language.begin(), language.end()));
        ASSERT_TRUE(grammar) << language;
        // Checked without stopping, so one run names all the queries that fail. A query that does
        // not compile is otherwise silent, since the grammar loads without it.
        EXPECT_TRUE(grammar->foldsQuery) << file << " does not compile";
    }
    EXPECT_GT(queries, 0) << "the pack's folds queries were not found";
}

// A class of its own lets the same kind of case run under a second rule, as GoogleTest ties the
// cases to the test by the class name.
class PackFoldsDocumentTest : public testing::TestWithParam<DocumentCase> {};

// The pack's folds queries leave out the nodes that start inside a line (blocks, block
// mappings, CSS blocks), which would give that line a header of its own.
TEST_P(PackFoldsDocumentTest, TheFoldsQueryGivesOneHeaderAConstruct) {
    const DocumentCase& row = GetParam();
    // A new lookup for each case, so the grammars come with the queries of the pack and not with
    // one a test has removed or replaced.
    PackLookup lookup;
    EXPECT_EQ(foldWhole(lookup.getGrammar(row.language), row.text, &lookup), row.expected)
        << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Queries, PackFoldsDocumentTest,
    testing::Values(DocumentCase{"a decorated TypeScript class folds at its class line",
                                 "typescript",
                                 "@sealed\nclass A {\n  x = 1;\n}\n",
                                 {1024, H + 1024, 1025, 1025, 1024}},
                    DocumentCase{"a decorated JavaScript class folds at its class line",
                                 "javascript",
                                 "@sealed\nclass A {\n  x = 1;\n}\n",
                                 {1024, H + 1024, 1025, 1025, 1024}},
                    DocumentCase{"an annotated Java method folds at the line of its name",
                                 "java",
                                 "class A {\n  @Override\n  public void f() {\n    g();\n  }\n}\n",
                                 {H + 1024, 1025, H + 1025, 1026, 1026, 1025, 1024}},
                    DocumentCase{"a C++ template folds at the line of its class",
                                 "cpp",
                                 "template <typename T>\nclass A {\n  T x;\n};\n",
                                 {1024, H + 1024, 1025, 1025, 1024}},
                    DocumentCase{"Python: if, elif and else",
                                 "python",
                                 "if a:\n    b()\nelif c:\n    d()\nelse:\n    e()\n",
                                 {H + 1024, 1025, H + 1025, 1026, H + 1025, 1026, 1024}},
                    DocumentCase{"Python: a class body is no fold of its own",
                                 "python",
                                 "class A:\n    x = 1\n    def f(self):\n        pass\n",
                                 {H + 1024, 1025, H + 1025, 1026, 1024}},
                    DocumentCase{"Python: a decorated definition",
                                 "python",
                                 "@d\ndef f():\n    pass\n",
                                 {1024, H + 1024, 1025, 1024}},
                    DocumentCase{"Python: try, except and finally",
                                 "python",
                                 "try:\n    a()\nexcept E:\n    b()\nfinally:\n    c()\n",
                                 {H + 1024, 1025, H + 1025, 1026, H + 1025, 1026, 1024}},
                    DocumentCase{"Lua: a function body is no fold of its own",
                                 "lua",
                                 "function f()\n  a()\n  b()\nend\n",
                                 {H + 1024, 1025, 1025, 1025, 1024}},
                    DocumentCase{"Lua: if and else",
                                 "lua",
                                 "if a then\n  b()\nelse\n  c()\nend\n",
                                 {H + 1024, 1025, H + 1025, 1026, 1025, 1024}},
                    DocumentCase{"YAML: a key folds its mapping",
                                 "yaml",
                                 "a:\n  b: 1\n  c: 2\nd: 3\n",
                                 {H + 1024, 1025, 1025, 1024, 1024}},
                    DocumentCase{"YAML: an item of a sequence",
                                 "yaml",
                                 "- a: 1\n  b: 2\n- c\n",
                                 {H + 1024, 1025, 1024, 1024}},
                    DocumentCase{"CSS: selectors over two lines",
                                 "css",
                                 "a,\nb {\n  c: d;\n}\n",
                                 {H + 1024, 1025, 1025, 1025, 1024}},
                    DocumentCase{"HTML: a style element with its own CSS folds",
                                 "html",
                                 "<style>\na,\nb {\n  c: d;\n}\n</style>\n",
                                 {H + 1024, H + 1025, 1026, 1026, 1026, 1025, 1024}},
                    DocumentCase{"JavaScript: a documentation comment folds whole",
                                 "javascript",
                                 "/**\n * one\n * two\n */\nf();\n",
                                 {H + 1024, 1025, 1025, 1025, 1024, 1024}}));

// --- Real trees against the rule read plainly -----------------------------------------------

std::string numberedLines(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + std::to_string(i) + "\n";
    return text;
}

// Appends every sample of the golden-file test, as (language, text).
void appendSamples(std::vector<std::pair<std::string, std::string>>& cases) {
    for (const auto& folder :
         std::filesystem::directory_iterator(kSourceDir / "tests" / "examples")) {
        // The folder's name is taken as the language, so it must be the name of a grammar in the
        // pack.
        const std::string language = folder.path().filename().string();
        for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
            const std::string extension = file.path().extension().string();
            // Files with these two endings lie beside the samples and are not source text to be
            // parsed.
            if (extension != ".golden" && extension != ".new")
                cases.push_back({language, readFile(file.path())});
        }
    }
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(FoldReferenceTest, LevelsMatchThePlainRuleOnRealTrees) {
    // The texts are broken in awkward places on purpose: several nodes start on one line, nodes
    // end in the middle of a line, and line ends are mixed. No levels are written down, because
    // the plain rule works them out.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"python", "import os\n\nclass A:\n    \"\"\"Doc\n    string.\"\"\"\n\n    def f(self, "
                   "x):\n        if x:\n            return [y for y in x]\n        return None\n"},
        {"c", "#include <a.h>\n/* one\n   two */\nint main(void)\n{\n    if (1) {\n        "
              "return 2;\n    } else {\n  x;\n}\n}\n"},
        {"json", "{\"a\": [1,\n  2, {\"b\":\n  null}],\n \"c\": \"d\"}\n"},
        {"json", "[" + numberedLines("1, ", 300) + "2]"},
        {"python", numberedLines("x = ", 400)},
        {"html", "<html>\n<body>\n  <p>one\n  <b>two</b></p>\n<script>\nlet x = 1;\n</script>\n"},
        {"yaml", "a:\n  - b\n  - c: d\n    e: |\n      text\n      more\n"},
        {"lua", "local function f(x)\r  if x then\r    return {1, 2,\r      3}\r  end\rend\r"},
        {"javascript", "const o = {a: 1, b() { return this.a; },\n  c: `x${y}`};\nclass K "
                       "{ #p = 2; get q() {\r\n  return /re/g.test(o.c); } }\n"},
        {"rust", "fn main() {\n    let v: Vec<u8> = vec![1, 2];\n    match v.len() { 0 => "
                 "{}\n        n => println!(\"{n}\"), }\n}\n"},
        {"css", "a > b:hover, c { color: #fff;\n  margin: calc(1px + 2em) 0; }\n@media "
                "(x) {\n  d { e: f } }\n"},
        // Error recovery gives hidden and error nodes.
        {"python", "def (:\n  ]]] else\n\tclass 'x\n  return ((\n"},
        // Long runs of siblings on one line, which the walk leaves at once, with folds after
        // them on the same line, inside them, and in runs that end with the line.
        {"json", "[" + repeated("1, ", 40) + "{\"a\": [\n1,\n2]}, " + repeated("3, ", 40) + "[\n" +
                     repeated("4, ", 40) + "\n5]]\n"},
        {"json", "[[" + repeated("1, ", 30) + "1], [\n2]]\n"},
        {"c", repeated("int a; ", 50) + "int f(void) {\n  " + repeated("x++; ", 50) +
                  "if (y) {\n  z;\n  }\n}" + repeated(" int b;", 50) + "\n"},
        {"javascript", repeated("let v = f(1, \"s\"); ", 60) + "function g() {\n  " +
                           repeated("h(); ", 40) + "\n  return [\n1];\n}\n" +
                           repeated("k(); ", 30)},
        // Lines the editor breaks at a carriage return alone, which the runtime's rows do not.
        {"lua", repeated("a = 1 ", 40) + "function f(x)\r" + repeated("b = 2 ", 40) +
                    "if x then\r return 1\r end\rend\r"},
    };
    // And every sample of the golden-file test.
    const std::size_t written = cases.size();
    appendSamples(cases);
    // Without this a wrong folder would go unnoticed, the test passing on the short list above
    // alone.
    ASSERT_GT(cases.size(), written) << "the samples were not found";
    PackLookup lookup;
    for (const auto& [language, text] : cases) {
        // The pack's folds query where it has one, and every node as candidate.
        for (const bool generic : {false, true}) {
            const Grammar* grammar =
                generic ? lookup.generic(language) : lookup.getGrammar(language);
            ASSERT_TRUE(grammar);
            // The reference needs a tree of its own, as the one inside the lexer is not reachable
            // from here.
            const TreePtr tree = parse(*grammar, text);
            ASSERT_TRUE(tree);
            ReferenceFolds reference(text);
            // Offset 0, since the tree covers the whole text. The query is the one the lexer will
            // use, so both sides pick from the same candidates.
            reference.add({ts_tree_root_node(tree.get()), 0, grammar->foldsQuery.get()});
            // No lookup is passed and the reference is given just the main tree, so injected
            // languages are left out on both sides.
            EXPECT_EQ(foldWhole(grammar, text), reference.levels())
                << language << (generic ? " (every node) " : " ") << text.substr(0, 40);
        }
    }
}

// A walk limited to a range finds exactly the folds of the nodes that overlap it, in the order
// the whole walk finds them: the nodes before the range, after it, or ending at its start are
// skipped, never a node reaching into it.
TEST(FoldRangeTest, ARangedWalkFindsTheFoldsOfTheNodesOverlappingTheRange) {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"json", "[" + numberedLines("1, ", 300) + "2]"},
        {"json", "[1,\n[2,\n3],\n\n[4,\n5]]\n"},
        {"python", "def (:\n  ]]] else\n\tclass 'x\n  return ((\n"},
    };
    appendSamples(cases);
    PackLookup lookup;
    for (const auto& [language, text] : cases) {
        const Grammar* grammar = lookup.getGrammar(language);
        ASSERT_TRUE(grammar);
        const TreePtr tree = parse(*grammar, text);
        ASSERT_TRUE(tree);
        const TSNode root = ts_tree_root_node(tree.get());
        const LineTable lines(text);
        std::vector<FoldCandidate> all;
        std::vector<ByteRange> allNodes;
        // The whole walk, with an empty range argument, is the measure for the limited ones. Entry
        // i of allNodes is the byte range of the node that gave entry i of all, which is what lets
        // the loop below filter the two together.
        collectFoldCandidates(root, 0, text, lines, nullptr, all, {}, &allNodes);
        const auto length = static_cast<std::uint32_t>(text.size());
        // Ranges at the start, inside, at the end, empty, and on every node's ends.
        std::vector<ByteRange> ranges = {{0, 1},
                                         {0, length / 3},
                                         {length / 3, length / 2},
                                         {length / 2, length / 2},
                                         {length / 2, length / 2 + 1},
                                         {length - 1, length},
                                         {length - 1, UINT32_MAX},
                                         {length, UINT32_MAX}};
        // Every seventh node is enough to place ranges throughout the text without trying three
        // ranges for each node.
        for (std::size_t i = 0; i < allNodes.size(); i += 7) {
            // The node's first byte alone: the node must be found.
            ranges.push_back({allNodes[i].start, allNodes[i].start + 1});
            // Starts exactly where the node ends, so this node must be skipped, though others
            // around it may reach further.
            ranges.push_back({allNodes[i].end, allNodes[i].end + 2});
            // The node's last byte: the node must be found. The check keeps an end of 0 from
            // wrapping to the largest number.
            if (allNodes[i].end > 0)
                ranges.push_back({allNodes[i].end - 1, allNodes[i].end});
        }
        for (const ByteRange& range : ranges) {
            std::vector<FoldCandidate> expected;
            std::vector<ByteRange> expectedNodes;
            for (std::size_t i = 0; i < all.size(); ++i) {
                // Both ranges are half open, so touching is not overlapping. For an empty range at
                // p this still accepts the nodes that start before p and end after it.
                if (allNodes[i].start < range.end && allNodes[i].end > range.start) {
                    expected.push_back(all[i]);
                    expectedNodes.push_back(allNodes[i]);
                }
            }
            std::vector<FoldCandidate> found;
            std::vector<ByteRange> foundNodes;
            collectFoldCandidates(root, 0, text, lines, nullptr, found, range, &foundNodes);
            // Compares order as well as content, and stops at the first range that differs.
            ASSERT_EQ(found, expected) << language << " [" << range.start << ", " << range.end
                                       << ") of " << text.substr(0, 40);
            ASSERT_EQ(foundNodes, expectedNodes) << language;
        }
    }
}

// --- Fold on a document ---------------------------------------------------------------------

using Calls = std::vector<RecordingDocument::Call>;

// Builds a call in the form the document records, so that a whole sequence can be compared at
// once.
RecordingDocument::Call call(std::string operation, std::vector<std::int64_t> arguments = {}) {
    return {std::move(operation), std::move(arguments)};
}

class FoldDocumentTest : public testing::Test {
protected:
    // The folds query is taken away, so the levels in these tests do not depend on what the pack's
    // query captures.
    void SetUp() override { python = lookup.generic("python"); }

    PackLookup lookup;
    const Grammar* python = nullptr;
};

// Lines: 0 "def", 1 "return", 2 "", 3 "y", 4 "".
const std::string kFunction = "def f(x):\n    return x\n\ny = 1\n";

TEST_F(FoldDocumentTest, SetsOneLevelPerLineOfTheRangeInOrder) {
    RecordingDocument document(kFunction);
    const LexerPtr lexer = makeLexer(python);
    // The text has 30 bytes: 10, 13, 1 and 6 for its four lines. The lines therefore start at 0,
    // 10, 23, 24 and 30.
    lexer->Lex(0, 30, 0, &document);
    document.clearCalls();
    lexer->Fold(0, 30, 0, &document);
    const auto length = static_cast<std::int64_t>(kFunction.size());
    EXPECT_EQ(document.calls(),
              (Calls{call("Length"), call("LineFromPosition", {0}),
                     call("LineFromPosition", {length}), call("SetLevel", {0, H + 1024}),
                     call("SetLevel", {1, 1025}), call("SetLevel", {2, 1024}),
                     call("SetLevel", {3, 1024}), call("SetLevel", {4, 1024})}));
}

TEST_F(FoldDocumentTest, ARangeTouchesOnlyItsLinesAndIsCutAtTheEnd) {
    RecordingDocument document(kFunction);
    const LexerPtr lexer = makeLexer(python);
    lexer->Lex(0, 30, 0, &document);

    // From inside line 1 to the start of line 3: lines 1 to 3, the end line included.
    lexer->Fold(12, 12, 0, &document);
    // Marks lines whose level was not set, here 0 and 4.
    constexpr int N = RecordingDocument::kNoLevel;
    EXPECT_EQ(document.levels(), (std::vector<int>{N, 1025, 1024, 1024, N}));

    document.clearCalls();
    // The end would be 1024 and must be cut to 30. Call 2 is the second question for a line, after
    // Length and the line of the start, and shows the position that was really asked for.
    lexer->Fold(24, 1000, 0, &document);
    EXPECT_EQ(document.calls()[2], call("LineFromPosition", {30}));
    EXPECT_EQ(document.levels().back(), 1024) << "the last line belongs to the clipped range";
}

// The editor never passes a negative length, nor a start past the end. Such a request styles
// nothing and sets no level; a start at the end with a length of zero or more is the last line.
TEST_F(FoldDocumentTest, NegativeLengthsAndStartsPastTheEndStyleAndFoldNothing) {
    const auto length = static_cast<Position>(kFunction.size()); // 30, lines 0-4
    struct Row {
        PositionU start;
        Position length;
        std::optional<std::pair<Position, Position>> styled; // [from, to)
        // First and last line, both included, unlike the styled bytes above.
        std::optional<std::pair<Position, Position>> folded; // lines
    };
    const std::vector<Row> rows = {
        {0, -1, std::nullopt, std::nullopt},
        {0, LLONG_MIN, std::nullopt, std::nullopt},
        {5, -1, std::nullopt, std::nullopt},
        {5, LLONG_MIN, std::nullopt, std::nullopt},
        {static_cast<PositionU>(length), -1, std::nullopt, std::nullopt},
        {static_cast<PositionU>(length) + 3, -1, std::nullopt, std::nullopt},
        {0, length, std::pair<Position, Position>{0, length}, std::pair<Position, Position>{0, 4}},
        {5, 8, std::pair<Position, Position>{5, 13}, std::pair<Position, Position>{0, 1}},
        {5, LLONG_MAX, std::pair<Position, Position>{5, length},
         std::pair<Position, Position>{0, 4}},
        {static_cast<PositionU>(length), 0, std::pair<Position, Position>{length, length},
         std::pair<Position, Position>{4, 4}},
        {static_cast<PositionU>(length) + 3, 5, std::nullopt, std::nullopt},
        {ULLONG_MAX, 5, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "start " << row.start << " length " << row.length);
        // New for each row, so no styles, levels or tree remain from the row before.
        RecordingDocument document(kFunction);
        const LexerPtr lexer = makeLexer(python);
        lexer->Lex(row.start, row.length, 0, &document);
        const std::string styles = document.styles();
        for (Position at = 0; at < length; ++at) {
            const bool inside = row.styled && at >= row.styled->first && at < row.styled->second;
            EXPECT_EQ(styles[static_cast<std::size_t>(at)] != RecordingDocument::kUnstyled, inside)
                << "byte " << at;
        }
        const auto operations = document.operations();
        // A start at the end with length 0 still makes one call, though it styles no byte. The
        // refused requests make none.
        EXPECT_EQ(std::count(operations.begin(), operations.end(), "SetStyles"),
                  row.styled ? 1 : 0);

        // In the refused rows Fold gets the same bad range as Lex, and no line may be touched.
        lexer->Fold(row.start, row.length, 0, &document);
        for (Position line = 0; line < 5; ++line) {
            const bool inside =
                row.folded && line >= row.folded->first && line <= row.folded->second;
            EXPECT_EQ(document.levels()[static_cast<std::size_t>(line)] !=
                          RecordingDocument::kNoLevel,
                      inside)
                << "line " << line;
        }
    }
}

TEST_F(FoldDocumentTest, AbsurdLineNumbersFromTheHostAreClampedToTheDocumentsLines) {
    for (const Position answer : {Position{100000000}, Position{LLONG_MAX}, Position{5}}) {
        RecordingDocument document(kFunction);
        const LexerPtr lexer = makeLexer(python);
        lexer->Lex(0, 30, 0, &document);
        // Set after Lex, so the odd answers reach Fold alone.
        document.setLineAnswer(answer);
        document.clearCalls();
        lexer->Fold(0, 30, 0, &document);
        const auto operations = document.operations();
        EXPECT_EQ(std::count(operations.begin(), operations.end(), "SetLevel"), 1) << answer;
        EXPECT_EQ(document.levels().back(), 1024) << answer;
    }
}

TEST_F(FoldDocumentTest, NothingIsAskedWhenFoldingIsOffOrThereIsNoTree) {
    const LexerPtr lexer = makeLexer(python);
    RecordingDocument document(kFunction);
    // Before any Lex there is no tree to fold by, and the document is not even asked for its
    // length.
    lexer->Fold(0, 30, 0, &document);
    EXPECT_TRUE(document.calls().empty()) << "no tree yet";

    lexer->Lex(0, 30, 0, &document);
    lexer->Fold(0, 30, 0, &document);
    // Kept to show that switching folding off leaves the levels already set as they are, rather
    // than resetting them.
    const std::vector<int> levels = document.levels();
    lexer->PropertySet("fold", "0");
    document.clearCalls();
    RecordingDocument other("x = 1\n");
    lexer->Fold(0, 30, 0, &document);
    // A document this lexer has not styled is left alone in the same way.
    lexer->Fold(0, 6, 0, &other);
    EXPECT_TRUE(document.calls().empty());
    EXPECT_TRUE(other.calls().empty());
    EXPECT_EQ(document.levels(), levels) << "levels set earlier stay";
}

TEST_F(FoldDocumentTest, FoldingFollowsTheTreeOfTheLatestText) {
    // One lexer for both texts, so the tree of the first is there to be mistaken for that of the
    // second.
    const LexerPtr lexer = makeLexer(python);
    RecordingDocument first(kFunction);
    lexer->Lex(0, 30, 0, &first);
    lexer->Fold(0, 30, 0, &first);

    const std::string changed = "if a:\n    if b:\n        c()\n";
    RecordingDocument second(changed);
    // The new text has 28 bytes, so the length of 30 is also cut at the end here.
    lexer->Lex(0, 30, 0, &second);
    lexer->Fold(0, 30, 0, &second);
    // A lexer that has seen nothing but the changed text is the measure.
    EXPECT_EQ(second.levels(), foldWhole(python, changed));
}

TEST(FoldDeepDocumentTest, AHundredThousandNestedArraysFoldWithoutRecursion) {
    // Deep enough that a walk calling itself once for each level could use up the stack.
    constexpr int kNesting = 100000;
    std::string text;
    for (int i = 0; i < kNesting; ++i)
        text += "[\n";
    for (int i = 0; i < kNesting; ++i)
        text += "]\n";
    const auto grammar = loadPackGrammar(u"json");
    ASSERT_TRUE(grammar);
    // The folding passes themselves: a lexer shows a text this deep plain.
    const TreePtr tree = parse(*grammar, text);
    ASSERT_NE(tree, nullptr);
    const LineTable lines(text);
    std::vector<FoldCandidate> candidates;
    // A null query makes all nodes candidates, and each array spans its opening and closing line.
    collectFoldCandidates(ts_tree_root_node(tree.get()), 0, text, lines, nullptr, candidates);
    std::vector<int> levels;
    foldLevels(candidates, lines.count(), levels);

    // Line k opens the array of nesting k + 1, which closes on line 2 * kNesting - 1 - k.
    ASSERT_EQ(levels.size(), 2u * kNesting + 1);
    EXPECT_EQ(levels[0], H + 1024);
    EXPECT_EQ(levels[3070], H + 4094);
    EXPECT_EQ(levels[3071], 4095);
    // The line that opens the innermost array. It lies in 99999 folds, but it and the next line
    // are both capped, so it is no header.
    EXPECT_EQ(levels[kNesting - 1], 4095);
    // Here the outermost two arrays are still open, the second closing on this very line. The
    // count has to come down from its true height of 100000, not from the cap.
    EXPECT_EQ(levels[2 * kNesting - 2], 1024 + 2);
    EXPECT_EQ(levels[2 * kNesting - 1], 1024 + 1);
    // The empty line after the last line end lies outside all arrays.
    EXPECT_EQ(levels.back(), 1024);
}

} // namespace
} // namespace brindle::test
