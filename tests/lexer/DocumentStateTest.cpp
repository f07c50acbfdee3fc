// The editing state of a document: the edit found between two texts, and incremental passes
// that must give the styles of a fresh pass over the whole text, checked over random edit
// sequences in every language of the pack.
#include "lexer/DocumentState.h"
#include "catalog/GrammarCatalog.h"
#include "lexer/LexerTestSupport.h"
#include "lexer/passes/ByteRange.h"
#include "support/PackCatalogTest.h"
#include "tools/common/HostDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace brindle {

// Ranges print as [start, end) in messages.
void PrintTo(const ByteRange& range, std::ostream* out) {
    *out << "[" << range.start << ", " << range.end << ")";
}

} // namespace brindle

namespace brindle::test {
namespace {

struct EditCase {
    const char* what;
    std::string before;
    std::string after;
    TextEdit edit;
    friend void PrintTo(const EditCase& row, std::ostream* out) { *out << row.what; }
};

class FindEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(FindEditTest, FindsTheCommonPrefixAndSuffix) {
    const EditCase& row = GetParam();
    const TextEdit edit = findEdit(row.before, row.after);
    EXPECT_EQ(edit.start, row.edit.start);
    EXPECT_EQ(edit.oldEnd, row.edit.oldEnd);
    EXPECT_EQ(edit.newEnd, row.edit.newEnd);
    // Replacing the old stretch by the new one gives the new text back.
    std::string rebuilt = row.before;
    rebuilt.replace(edit.start, edit.oldEnd - edit.start,
                    row.after.substr(edit.start, edit.newEnd - edit.start));
    EXPECT_EQ(rebuilt, row.after);
}

const std::string kLong(1000, 'a');

INSTANTIATE_TEST_SUITE_P(
    Edits, FindEditTest,
    testing::Values(
        EditCase{"equal texts", "abc", "abc", {3, 3, 3}},
        EditCase{"an insertion", "abcd", "abXcd", {2, 2, 3}},
        EditCase{"a deletion", "abXcd", "abcd", {2, 3, 2}},
        EditCase{"a replacement", "abXcd", "abYZcd", {2, 3, 4}},
        EditCase{"at the start", "bc", "abc", {0, 0, 1}},
        EditCase{"at the end", "ab", "abc", {2, 2, 3}},
        // The suffix never reaches into the prefix: "aa" to "aaa" is an
        // insertion after both a's, not an overlap.
        EditCase{"a repeated byte", "aa", "aaa", {2, 2, 3}},
        EditCase{"from empty", "", "xy", {0, 0, 2}}, EditCase{"to empty", "xy", "", {0, 2, 0}},
        EditCase{"inside long equal runs", kLong + "x" + kLong, kLong + kLong, {1000, 1001, 1000}},
        EditCase{"a change past a block", kLong + "x", kLong + "y", {1000, 1001, 1001}}));

TEST(TextEditTest, MapsOffsetsAcrossTheEdit) {
    const TextEdit edit{10, 14, 12}; // four bytes at 10 became two
    EXPECT_EQ(edit.toNew(5, false), 5u);
    EXPECT_EQ(edit.toNew(10, true), 10u);
    EXPECT_EQ(edit.toNew(12, false), 10u) << "inside the replaced bytes, a start goes to 10";
    EXPECT_EQ(edit.toNew(12, true), 12u) << "and an end to the end of the replacement";
    EXPECT_EQ(edit.toNew(14, false), 12u);
    EXPECT_EQ(edit.toNew(20, false), 18u);
    EXPECT_EQ(edit.toOld(18, true), 20u);
    EXPECT_EQ(edit.toOld(11, false), 10u);
    EXPECT_EQ(edit.toOld(11, true), 14u);
    EXPECT_EQ(edit.rangeToNew({8, 20}), (ByteRange{8, 18}));
}

TEST(MergeRangesTest, JoinsOverlappingAndTouchingRangesAndDropsEmptyOnes) {
    std::vector<ByteRange> ranges{{20, 30}, {5, 10}, {9, 12}, {12, 14}, {40, 40}, {25, 26}};
    mergeRanges(ranges);
    EXPECT_EQ(ranges, (std::vector<ByteRange>{{5, 14}, {20, 30}}));
}

struct StretchCase {
    const char* what;
    ByteRange range;
    std::vector<ByteRange> scopes;
    std::uint32_t stretch;
    std::vector<ByteRange> stretches;
    friend void PrintTo(const StretchCase& row, std::ostream* out) { *out << row.what; }
};

class SplitIntoStretchesTest : public testing::TestWithParam<StretchCase> {};

TEST_P(SplitIntoStretchesTest, CutsEveryStretchOutsideTheScopes) {
    const StretchCase& row = GetParam();
    std::vector<ByteRange> stretches{{1, 2}};
    splitIntoStretches(row.range, row.scopes, row.stretch, stretches);
    stretches.erase(stretches.begin());
    EXPECT_EQ(stretches, row.stretches) << "appended after what the list held";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitIntoStretchesTest,
    testing::Values(
        StretchCase{"no scopes", {0, 25}, {}, 10, {{0, 10}, {10, 20}, {20, 25}}},
        StretchCase{"a range inside one stretch", {3, 8}, {}, 10, {{3, 8}}},
        StretchCase{"an empty range", {8, 8}, {}, 10, {}},
        StretchCase{"a stretch of 0 counts as 1", {0, 3}, {}, 0, {{0, 1}, {1, 2}, {2, 3}}},
        StretchCase{"a cut inside a scope moves to its end",
                    {0, 30},
                    {{8, 14}},
                    10,
                    {{0, 14}, {14, 24}, {24, 30}}},
        StretchCase{
            "a scope ending at a cut moves nothing", {0, 20}, {{5, 10}}, 10, {{0, 10}, {10, 20}}},
        StretchCase{"a scope starting at a cut moves nothing",
                    {0, 30},
                    {{10, 15}},
                    10,
                    {{0, 10}, {10, 20}, {20, 30}}},
        StretchCase{"scopes longer than a stretch, back to back",
                    {0, 40},
                    {{2, 25}, {25, 33}},
                    10,
                    {{0, 25}, {25, 35}, {35, 40}}},
        StretchCase{"a scope reaching the range's end ends the last stretch",
                    {100, 130},
                    {{95, 99}, {105, 130}},
                    10,
                    {{100, 130}}}),
    [](const testing::TestParamInfo<StretchCase>& row) {
        return "case" + std::to_string(row.index);
    });

// Whether two trees have the same nodes: type, range and shape, in pre-order.
bool sameTree(const TSTree* a, const TSTree* b) {
    TreeCursor left(ts_tree_root_node(a));
    TreeCursor right(ts_tree_root_node(b));
    for (;;) {
        const TSNode x = ts_tree_cursor_current_node(left.get());
        const TSNode y = ts_tree_cursor_current_node(right.get());
        if (ts_node_symbol(x) != ts_node_symbol(y) ||
            ts_node_start_byte(x) != ts_node_start_byte(y) ||
            ts_node_end_byte(x) != ts_node_end_byte(y) ||
            ts_node_is_missing(x) != ts_node_is_missing(y))
            return false;
        const bool downLeft = ts_tree_cursor_goto_first_child(left.get());
        if (downLeft != ts_tree_cursor_goto_first_child(right.get()))
            return false;
        if (downLeft)
            continue;
        for (;;) {
            const bool nextLeft = ts_tree_cursor_goto_next_sibling(left.get());
            if (nextLeft != ts_tree_cursor_goto_next_sibling(right.get()))
                return false;
            if (nextLeft)
                break;
            const bool upLeft = ts_tree_cursor_goto_parent(left.get());
            if (upLeft != ts_tree_cursor_goto_parent(right.get()))
                return false;
            if (!upLeft)
                return true;
        }
    }
}

// The first byte at which two style strings differ, for messages.
std::string firstDifference(const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(int(a[i])) + " vs " +
                   std::to_string(int(b[i]));
    }
    return a.size() == b.size() ? "none" : "length";
}

// The styles a state's kept ones must equal after an edit: a fresh pass's where the incremental
// parse gave the tree a fresh parse gives, else a whole-text pass over the incremental tree (the
// runtime's error recovery can give another tree).
std::string expectedStyles(DocumentState& state, const DocumentState& fresh) {
    return sameTree(state.syntaxTree(), fresh.syntaxTree()) ? std::string(fresh.styles())
                                                            : state.paintWhole();
}

// Random edits of the kinds typing makes: bytes typed one at a time, openers that change the
// meaning of the rest of the file (a quote, a bracket, a comment opener), lines deleted,
// stretches copied from elsewhere, and undoing the edit before.
class EditSequence {
public:
    explicit EditSequence(std::string text, unsigned seed)
        : text_(std::move(text)), random_(seed) {}

    const std::string& next() {
        const std::size_t size = text_.size();
        std::uniform_int_distribution<int> kind(0, 9);
        const int choice = kind(random_);
        if (choice == 0 && !history_.empty()) {
            text_ = history_.back();
            history_.pop_back();
            return text_;
        }
        history_.push_back(text_);
        const std::size_t at = position(size);
        static const char* const kTyped[] = {
            "\"", "'", "(", ")", "{",        "}",   "[",     "]",  "/*",   "*/",
            "//", "#", "<", ">", "<!--",     "--",  "`",     "\n", " ",    "x",
            "1",  ";", ",", "=", "function", "if ", "end\n", "\t", "\r\n", "-- "};
        switch (choice) {
        case 1:
        case 2:
        case 3: {
            std::uniform_int_distribution<std::size_t> which(0, std::size(kTyped) - 1);
            text_.insert(at, kTyped[which(random_)]);
            break;
        }
        case 4:
        case 5: {
            const std::size_t count = std::min<std::size_t>(size - at, 1 + random_() % 12);
            text_.erase(at, count);
            break;
        }
        case 6: {
            // A whole line goes.
            const std::size_t lineStart = text_.rfind('\n', at == 0 ? 0 : at - 1);
            const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
            const std::size_t lineEnd = text_.find('\n', at);
            const std::size_t to = lineEnd == std::string::npos ? size : lineEnd + 1;
            text_.erase(from, to - from);
            break;
        }
        case 7: {
            // A stretch from elsewhere pasted here.
            const std::size_t from = position(size);
            const std::size_t count = std::min<std::size_t>(size - from, random_() % 80);
            text_.insert(at, text_.substr(from, count));
            break;
        }
        default: {
            // One byte replaced.
            if (at < size)
                text_[at] = "abz0({\"'"[random_() % 8];
            break;
        }
        }
        return text_;
    }

private:
    std::size_t position(std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size)(random_);
    }

    std::string text_;
    std::vector<std::string> history_;
    std::mt19937 random_;
};

// A catalogue over the grammar pack, shared by the tests of a suite.
using PackTest = PackCatalogTest<>;

class DocumentStateEditsTest : public PackTest, public testing::WithParamInterface<PackSample> {};

// After every edit the kept styles equal those of a fresh state over the new text whenever the
// incremental parse gave the tree a fresh parse gives; when the runtime's tree differs (its
// error recovery can), they equal a whole-text pass over the incremental tree.
TEST_P(DocumentStateEditsTest, EveryEditGivesTheStylesOfAWholePass) {
    const PackSample& sample = GetParam();
    const Grammar* grammar = catalog->getGrammar(sample.language);
    ASSERT_NE(grammar, nullptr);
    const std::string original = readFile(sample.path);
    ASSERT_FALSE(original.empty());

    constexpr int kSequences = 6;
    constexpr int kSteps = 60;
    int differingTrees = 0;
    int steps = 0;
    std::size_t paintedBytes = 0;
    std::size_t textBytes = 0;
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        DocumentState state(grammar, catalog);
        ASSERT_TRUE(state.update(original));
        EditSequence edits(original, 1000u * static_cast<unsigned>(sequence) + 7u);
        for (int step = 0; step < kSteps; ++step) {
            const std::string& text = edits.next();
            if (text.empty())
                continue;
            ++steps;
            ASSERT_TRUE(state.update(text));
            DocumentState fresh(grammar, catalog);
            ASSERT_TRUE(fresh.update(text));
            const std::string kept(state.styles());
            for (const ByteRange& range : state.lastUpdate().painted)
                paintedBytes += range.end - range.start;
            textBytes += text.size();
            if (sameTree(state.syntaxTree(), fresh.syntaxTree())) {
                ASSERT_EQ(kept, std::string(fresh.styles()))
                    << "sequence " << sequence << " step " << step << ", first difference at "
                    << firstDifference(kept, std::string(fresh.styles()));
                ASSERT_EQ(state.foldLevels(), fresh.foldLevels())
                    << "sequence " << sequence << " step " << step;
            } else {
                ++differingTrees;
                const std::string whole = state.paintWhole();
                ASSERT_EQ(kept, whole) << "sequence " << sequence << " step " << step
                                       << ", first difference at " << firstDifference(kept, whole);
            }
        }
    }
    // How often the runtime's incremental tree differed from a fresh parse.
    std::printf("%s: incremental tree differed from a fresh parse in %d of %d edits; "
                "%.1f %% of the bytes painted again\n",
                sample.path.filename().string().c_str(), differingTrees, steps,
                100.0 * static_cast<double>(paintedBytes) / static_cast<double>(textBytes));
}

// An edit after one whose incremental tree differed from a fresh parse: the new tree equals a
// fresh one again, but the runtime's changed ranges miss the `return` at 833 that had been a
// keyword and is now an identifier inside an error node whose bytes only moved. The styles
// there must follow the new tree all the same, whether the pass comes in the call that parsed
// or waits for later calls that work out what changed a part each. (The 41st and 42nd edits of
// this sequence.)
TEST_F(PackTest, AnEditAfterADifferingTreeRepaintsWhatChangedInsideErrorNodes) {
    const Grammar* grammar = catalog->getGrammar("javascript");
    ASSERT_NE(grammar, nullptr);
    const std::string original = readFile(kSourceDir / "tests/examples/javascript/events.js");
    ASSERT_FALSE(original.empty());
    for (const bool inSlices : {false, true}) {
        SCOPED_TRACE(inSlices ? "in slices, the pass waiting" : "in one call");
        DocumentState state(grammar, catalog);
        ASSERT_TRUE(state.update(original));
        EditSequence edits(original, 7087u);
        bool differed = false;
        bool waited = false;
        for (int step = 0; step < 42; ++step) {
            const std::string& text = edits.next();
            if (inSlices) {
                DocumentState::Progress progress;
                while ((progress = state.advance(text, 1, false)) ==
                       DocumentState::Progress::pending)
                    waited = waited || state.passWaits();
                ASSERT_EQ(progress, DocumentState::Progress::ready);
                const auto length = static_cast<std::uint32_t>(text.size());
                ASSERT_EQ(state.paintTo(length, length, 0), length);
            } else {
                ASSERT_TRUE(state.update(text));
            }
            DocumentState fresh(grammar, catalog);
            ASSERT_TRUE(fresh.update(text));
            if (!sameTree(state.syntaxTree(), fresh.syntaxTree())) {
                differed = true;
                continue;
            }
            const std::string kept(state.styles());
            ASSERT_EQ(kept, std::string(fresh.styles()))
                << "step " << step << ", first difference at "
                << firstDifference(kept, std::string(fresh.styles()));
        }
        EXPECT_TRUE(differed) << "the sequence must pass through a tree that differs";
        EXPECT_EQ(waited, inSlices);
    }
}

// Folds looked for only as far as requests reach, and painting only as far as a request asks:
// along a sequence of edits, each followed by a request for the lines around a random line (as
// the editor asks for its screen), the levels up to that line and the styles up to its end equal
// a fresh pass, while the rest waits.
TEST_P(DocumentStateEditsTest, RequestsOfAPrefixGiveAFreshPassOverIt) {
    const PackSample& sample = GetParam();
    const Grammar* grammar = catalog->getGrammar(sample.language);
    ASSERT_NE(grammar, nullptr);
    const std::string original = readFile(sample.path);
    DocumentState state(grammar, catalog);
    ASSERT_EQ(state.advance(original, UINT64_MAX), DocumentState::Progress::ready);
    EditSequence edits(original, 977u);
    std::mt19937 random(31);
    for (int step = 0; step < 40; ++step) {
        const std::string& text = edits.next();
        if (text.empty())
            continue;
        ASSERT_EQ(state.advance(text, UINT64_MAX), DocumentState::Progress::ready);
        DocumentState fresh(grammar, catalog);
        ASSERT_TRUE(fresh.update(text));
        if (!sameTree(state.syntaxTree(), fresh.syntaxTree()))
            continue;
        const std::vector<int>& whole = fresh.foldLevels();
        const std::size_t line = random() % whole.size();
        const std::vector<int>& levels = state.foldLevelsTo(line);
        ASSERT_GE(levels.size(), line + 1);
        ASSERT_TRUE(std::equal(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(line) + 1,
                               levels.begin()))
            << "step " << step << ", line " << line;
        const auto end = static_cast<std::uint32_t>(random() % (text.size() + 1));
        ASSERT_EQ(state.paintTo(end, end, UINT64_MAX), end);
        ASSERT_EQ(std::string(state.styles().substr(0, end)),
                  std::string(fresh.styles().substr(0, end)))
            << "step " << step << ", first difference at "
            << firstDifference(std::string(state.styles().substr(0, end)),
                               std::string(fresh.styles().substr(0, end)));
    }
}

// The same sequence through a lexer, driven as the editor drives it: after each edit, calls
// from the edited line until the editor counts the document styled. Where the incremental tree
// differed from a fresh parse, the lexer's check against one (made while the editor keeps
// calling) puts the fresh tree in its place and repaints what differs: after every step the
// editor's buffers equal a fresh pass, and the lexer's tree a fresh parse.
TEST_F(PackTest, ATreeThatDiffersFromAFreshParseIsReplacedOnceTheEditorIsIdle) {
    const Grammar* grammar = catalog->getGrammar("javascript");
    ASSERT_NE(grammar, nullptr);
    const std::string original = readFile(kSourceDir / "tests/examples/javascript/events.js");
    ASSERT_FALSE(original.empty());
    tools::HostDocument document(original);
    LexerPtr lexer(catalog->createLexer("treesitter.javascript"));
    ASSERT_NE(lexer, nullptr);
    tools::styleAsEditor(*lexer, document, 0, document.Length());
    EditSequence edits(original, 7087u);
    auto* lexerOf = static_cast<TreeSitterILexer*>(lexer.get());
    // The sequence passes through a tree that differs from a fresh parse (the test above).
    for (int step = 0; step < 42; ++step) {
        const std::string previous = document.text();
        const std::string& text = edits.next();
        const TextEdit edit = findEdit(previous, text);
        document.deleteText(edit.start, edit.oldEnd - edit.start);
        document.insertText(edit.start,
                            std::string_view(text).substr(edit.start, edit.newEnd - edit.start));
        ASSERT_EQ(document.text(), text);
        if (text.empty())
            continue;
        const Position from = document.LineStart(document.LineFromPosition(edit.start));
        tools::styleAsEditor(*lexer, document, from, document.Length());
        DocumentState fresh(grammar, catalog);
        ASSERT_TRUE(fresh.update(text));
        ASSERT_TRUE(sameTree(lexerOf->syntaxTree(), fresh.syntaxTree())) << "step " << step;
        ASSERT_EQ(document.styles(), std::string(fresh.styles()))
            << "step " << step << ", first difference at "
            << firstDifference(document.styles(), std::string(fresh.styles()));
        ASSERT_EQ(document.levels(), fresh.foldLevels()) << "step " << step;
    }
}

// A fresh pass paints a stretch at a time; stretches of a few bytes, cut anywhere the locals
// allow, give the styles of one stretch over the whole text.
TEST_P(DocumentStateEditsTest, StretchesPaintAsOneStretch) {
    const PackSample& sample = GetParam();
    const Grammar* grammar = catalog->getGrammar(sample.language);
    ASSERT_NE(grammar, nullptr);
    const std::string text = readFile(sample.path);
    DocumentState whole(grammar, catalog, UINT32_MAX);
    ASSERT_TRUE(whole.update(text));
    for (const std::uint32_t stretch : {1u, 7u, 64u}) {
        DocumentState pieces(grammar, catalog, stretch);
        ASSERT_TRUE(pieces.update(text));
        EXPECT_EQ(pieces.styles(), whole.styles()) << "stretches of " << stretch;
    }
}

// Edits repaint what they reach a stretch at a time too: along a sequence of edits, a state that
// paints a few bytes at a time keeps the styles of one that paints each range whole.
TEST_P(DocumentStateEditsTest, EditsPaintInStretchesAsInOne) {
    const PackSample& sample = GetParam();
    const Grammar* grammar = catalog->getGrammar(sample.language);
    ASSERT_NE(grammar, nullptr);
    const std::string original = readFile(sample.path);
    DocumentState whole(grammar, catalog, UINT32_MAX);
    DocumentState pieces(grammar, catalog, 16);
    ASSERT_TRUE(whole.update(original));
    ASSERT_TRUE(pieces.update(original));
    EditSequence edits(original, 4242u);
    for (int step = 0; step < 40; ++step) {
        const std::string& text = edits.next();
        if (text.empty())
            continue;
        ASSERT_TRUE(whole.update(text));
        ASSERT_TRUE(pieces.update(text));
        ASSERT_EQ(std::string(pieces.styles()), std::string(whole.styles()))
            << "step " << step << ", first difference at "
            << firstDifference(std::string(pieces.styles()), std::string(whole.styles()));
    }
}

// A state that keeps the resolution of every painted range (and one that also paints a few
// bytes at a time, so that what it keeps is often replaced, and one for which every changed
// stretch longer than a byte is long, so that what it keeps inside them goes and comes by a run
// over them) gives the styles of a fresh pass after every edit, as one that never keeps it does.
TEST_P(DocumentStateEditsTest, KeptResolutionsGiveTheStylesOfAWholePass) {
    const PackSample& sample = GetParam();
    const Grammar* grammar = catalog->getGrammar(sample.language);
    ASSERT_NE(grammar, nullptr);
    const std::string original = readFile(sample.path);
    struct Variant {
        std::optional<std::uint32_t> stretch;
        bool longStretches;
    };
    for (const Variant variant :
         {Variant{std::nullopt, false}, Variant{64, false}, Variant{std::nullopt, true}}) {
        const std::optional<std::uint32_t> stretch = variant.stretch;
        for (unsigned sequence = 0; sequence < 3; ++sequence) {
            DocumentState state(grammar, catalog, stretch);
            state.keepLocalsFrom(1);
            if (variant.longStretches)
                state.runWholeStretchesUpTo(1);
            ASSERT_TRUE(state.update(original));
            EditSequence edits(original, 77u + sequence);
            for (int step = 0; step < 60; ++step) {
                const std::string& text = edits.next();
                if (text.empty())
                    continue;
                ASSERT_TRUE(state.update(text));
                const std::string kept(state.styles());
                DocumentState fresh(grammar, catalog);
                ASSERT_TRUE(fresh.update(text));
                const std::string expected = expectedStyles(state, fresh);
                ASSERT_EQ(kept, expected)
                    << "sequence " << sequence << " step " << step
                    << (stretch ? ", stretches of 64" : "")
                    << (variant.longStretches ? ", long stretches" : "") << ", first difference at "
                    << firstDifference(kept, expected);
            }
        }
    }
}

// The bytes to paint again after an edit, found by query runs over the first and last bytes of
// each changed stretch (and the stretch painted whole, its injection sites looked for when it is
// painted or folded), are those a run over each stretch finds: along random edits, such a state
// gives the styles and fold levels of a fresh pass.
TEST_P(DocumentStateEditsTest, RunsOverTheEndsOfChangedStretchesFindWhatRunsOverThemFind) {
    const PackSample& sample = GetParam();
    const Grammar* grammar = catalog->getGrammar(sample.language);
    ASSERT_NE(grammar, nullptr);
    const std::string original = readFile(sample.path);
    for (unsigned sequence = 0; sequence < 3; ++sequence) {
        DocumentState state(grammar, catalog);
        state.runWholeStretchesUpTo(1);
        ASSERT_TRUE(state.update(original));
        EditSequence edits(original, 313u + sequence);
        for (int step = 0; step < 60; ++step) {
            const std::string& text = edits.next();
            if (text.empty())
                continue;
            ASSERT_TRUE(state.update(text));
            const std::string kept(state.styles());
            DocumentState fresh(grammar, catalog);
            ASSERT_TRUE(fresh.update(text));
            const std::string expected = expectedStyles(state, fresh);
            ASSERT_EQ(kept, expected)
                << "sequence " << sequence << " step " << step << ", first difference at "
                << firstDifference(kept, expected);
            if (sameTree(state.syntaxTree(), fresh.syntaxTree())) {
                ASSERT_EQ(state.foldLevels(), fresh.foldLevels())
                    << "sequence " << sequence << " step " << step;
            }
        }
    }
}

// Injection sites are looked for when a request reaches their bytes: levels asked for before any
// paint still take the folds of the sites on their lines, and a paint of part of the text knows
// every site reaching into it.
TEST_F(PackTest, SitesAreLookedForWhereRequestsReach) {
    const Grammar* grammar = catalog->getGrammar("html");
    ASSERT_NE(grammar, nullptr);
    std::string text = "<p>one</p>\n";
    for (int index = 0; index < 40; ++index)
        text += "<script>\nfunction f" + std::to_string(index) +
                "() {\n  return [\n    1,\n  ];\n}\n</script>\n<p>text</p>\n";
    DocumentState whole(grammar, catalog);
    ASSERT_TRUE(whole.update(text));

    DocumentState folding(grammar, catalog);
    ASSERT_EQ(folding.advance(text, UINT64_MAX), DocumentState::Progress::ready);
    EXPECT_EQ(folding.foldLevels(), whole.foldLevels());

    DocumentState painting(grammar, catalog);
    ASSERT_EQ(painting.advance(text, UINT64_MAX), DocumentState::Progress::ready);
    const auto middle = static_cast<std::uint32_t>(text.size() / 2);
    const std::uint32_t exact = painting.paintTo(middle + 40, middle, 0);
    ASSERT_GT(exact, middle);
    EXPECT_EQ(std::string(painting.styles()).substr(middle, exact - middle),
              std::string(whole.styles()).substr(middle, exact - middle));
}

// A whole-file scope (a Lua chunk) with its resolution kept: an edit that changes no scope and
// adds no definition in conflict with another repaints only what it touches, and one that does
// still gives a fresh pass's styles.
TEST_F(PackTest, AKeptResolutionSparesRepaintingAWholeFileScope) {
    const Grammar* grammar = catalog->getGrammar("lua");
    ASSERT_NE(grammar, nullptr);
    std::string text;
    for (int index = 0; index < 400; ++index) {
        const std::string n = std::to_string(index);
        text += "local g" + n + " = " + n + "\nh" + n + " = function() end\nfunction f" + n +
                "(a)\n  return a + g" + n + " + 1\nend\n";
    }
    ASSERT_GT(text.size(), DocumentState::kKeptLocalsBytes);
    DocumentState state(grammar, catalog);
    ASSERT_TRUE(state.update(text));
    ASSERT_TRUE(state.keptLocalsRange().has_value());

    struct Step {
        const char* what;
        std::string from;
        std::string to;
        bool small;
    };
    const std::vector<Step> steps = {
        {"a digit typed in an expression", "return a + g200 + 1", "return a + g200 + 17", true},
        {"a reference renamed", "return a + g201 + 1", "return a + g2011 + 1", true},
        {"a reference to a parameter typed", "return a + g202 + 1", "return a + a + g202 + 1",
         true},
        // The reference resolves to the function defined far before it, and takes its style.
        {"a reference to a function typed", "return a + g205 + 1", "return a + h5 + 1", true},
        // The chunk defines h203 as a function further on: which of the two definitions its
        // references take is known only to a run over the whole chunk.
        {"a definition renamed to a name defined in another style", "local g203 = 203",
         "local h203 = 203", false},
        {"a definition added", "return a + g204 + 1", "local q = 1 return a + q + 1", true},
    };
    for (const Step& step : steps) {
        const std::size_t at = text.find(step.from);
        ASSERT_NE(at, std::string::npos) << step.what;
        text.replace(at, step.from.size(), step.to);
        ASSERT_TRUE(state.update(text)) << step.what;
        std::size_t painted = 0;
        for (const ByteRange& range : state.lastUpdate().painted)
            painted += range.end - range.start;
        if (step.small) {
            EXPECT_LT(painted, 200u) << step.what;
            EXPECT_TRUE(state.keptLocalsRange().has_value()) << step.what;
        }
        DocumentState fresh(grammar, catalog);
        ASSERT_TRUE(fresh.update(text));
        ASSERT_EQ(std::string(state.styles()), std::string(fresh.styles()))
            << step.what << ", first difference at "
            << firstDifference(std::string(state.styles()), std::string(fresh.styles()));
    }
}

// A parse in slices pauses where a parse in one call does, whatever the slices: the runtime
// resumes a paused parse differently where its error recovery holds several versions of the
// stack, and a text must get one tree however its calls fall. (A comment left open near the
// start of 200 KB of C: slices that ended by the bytes the lexer read gave another tree. A quote
// opened among CSS rules: slices end by what the runtime asks of the heap there.)
TEST_F(PackTest, AParseInSlicesGivesTheTreeOfAParseInOneCall) {
    struct Case {
        const char* language;
        const char* unit;
        const char* opener;
    };
    for (const Case& row :
         {Case{"c", "int f(int a) { return a + 1; }\n", "/*"},
          Case{"css", ".grid > a:hover {\n  font: 16px \"Helvetica\";\n}\n", "\""}}) {
        const Grammar* grammar = catalog->getGrammar(row.language);
        ASSERT_NE(grammar, nullptr);
        std::string text;
        while (text.size() < 200'000)
            text += row.unit;
        text.insert(3100, row.opener);
        DocumentState whole(grammar, catalog);
        ASSERT_EQ(whole.advance(text, UINT64_MAX), DocumentState::Progress::ready);
        for (const std::uint64_t slice : {1ull, 7ull, 300ull, 1000ull}) {
            DocumentState sliced(grammar, catalog);
            int calls = 0;
            while (sliced.advance(text, slice) == DocumentState::Progress::pending)
                ++calls;
            EXPECT_GT(calls, 0) << row.language << ", slices of " << slice;
            EXPECT_TRUE(sameTree(sliced.syntaxTree(), whole.syntaxTree()))
                << row.language << ", slices of " << slice;
        }
    }
}

// An opener typed near the start of a long text changes the meaning of everything after it; the
// bytes to paint again are found from the ends of that long stretch alone, and the folds of the
// nodes inside it are looked for when a request reaches them. Typing it, typing on far inside
// what it changed, and taking it out again give the styles and fold levels of a fresh pass
// each time.
struct OpenerCase {
    const char* language;
    const char* unit;
    const char* opener;
    friend void PrintTo(const OpenerCase& row, std::ostream* out) {
        *out << row.language << " " << row.opener;
    }
};

class LongStretchTest : public PackTest, public testing::WithParamInterface<OpenerCase> {};

TEST_P(LongStretchTest, AnOpenerOverALongTextGivesAFreshPass) {
    const OpenerCase& row = GetParam();
    const Grammar* grammar = catalog->getGrammar(row.language);
    ASSERT_NE(grammar, nullptr);
    std::string original;
    while (original.size() < 96 * 1024)
        original += row.unit;
    DocumentState state(grammar, catalog);
    ASSERT_TRUE(state.update(original));
    // Every line's fold level known before the edits.
    state.foldLevels();
    std::string text = original;
    const std::size_t at = std::string(row.unit).size() * 3 + 1;
    text.insert(at, row.opener);
    // Then a unit typed in the middle of what the opener changed, before any request reached it.
    std::string typed = text;
    const std::size_t middle = typed.find('\n', typed.size() / 2) + 1;
    typed.insert(middle, row.unit);
    const auto lineOf = [](const std::string& of, std::size_t offset) {
        return static_cast<std::size_t>(std::count(of.begin(), of.begin() + offset, '\n'));
    };
    struct Step {
        const char* what;
        const std::string* text;
        std::size_t screenLine;
    };
    for (const Step& step : {Step{"typed", &text, lineOf(text, at)},
                             Step{"typed in the middle", &typed, lineOf(typed, middle)},
                             Step{"taken out", &original, lineOf(original, at)}}) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(state.update(*step.text));
        DocumentState fresh(grammar, catalog);
        ASSERT_TRUE(fresh.update(*step.text));
        const std::string kept(state.styles());
        const std::string expected = expectedStyles(state, fresh);
        ASSERT_EQ(kept, expected) << "first difference at " << firstDifference(kept, expected);
        if (!sameTree(state.syntaxTree(), fresh.syntaxTree()))
            continue;
        // The folds of a screen from the edited line, then of every line.
        const std::size_t lastLine = step.screenLine + 60;
        const std::vector<int> screen = state.foldLevelsTo(lastLine);
        const std::vector<int>& all = fresh.foldLevels();
        ASSERT_GT(all.size(), lastLine);
        for (std::size_t line = 0; line <= lastLine; ++line)
            ASSERT_EQ(screen[line], all[line]) << "line " << line << " of the screen's request";
        ASSERT_EQ(state.foldLevels(), all);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Openers, LongStretchTest,
    testing::Values(
        OpenerCase{"rust", "fn f(a: u32) -> u32 {\n    let s = \"x\";\n    a + 1\n}\n", "\""},
        OpenerCase{"rust", "fn f(a: u32) -> u32 {\n    let s = \"x\";\n    a + 1\n}\n", "/*"},
        OpenerCase{"c", "int f(int a) {\n    return a + 1; /* one */\n}\n", "/*"},
        OpenerCase{"java", "class A {\n  int f(int a) {\n    return a + 1;\n  }\n}\n", "/*"},
        OpenerCase{"go", "func f(a int) int {\n\treturn a + 1\n}\n", "/*"},
        OpenerCase{"python", "def f(a):\n    return a + 1  # one\n", "'''"},
        OpenerCase{"javascript", "function f(a) {\n  const s = `x${a}`;\n  return a + 1;\n}\n",
                   "`"},
        OpenerCase{"lua", "local function f(a)\n  local s = 'x'\n  return a + 1\nend\n", "--[["},
        OpenerCase{"html", "<p class=\"a\">one\n<b>two</b></p>\n<script>\nlet a = 1;\n</script>\n",
                   "<!--"},
        OpenerCase{"yaml", "key: value\nlist:\n  - 'one'\n  - two\n", "\""}),
    [](const testing::TestParamInfo<OpenerCase>& row) {
        return std::string(row.param.language) + "_" + std::to_string(row.index);
    });

// Edits whose effect reaches bytes far from them, one per way that can happen.
struct ReachCase {
    const char* what;
    const char* language;
    std::string before;
    std::string after;
    friend void PrintTo(const ReachCase& row, std::ostream* out) { *out << row.what; }
};

class DocumentStateReachTest : public PackTest, public testing::WithParamInterface<ReachCase> {};

TEST_P(DocumentStateReachTest, AnEditRepaintsWhatItChangesFarAway) {
    const ReachCase& row = GetParam();
    const Grammar* grammar = catalog->getGrammar(row.language);
    ASSERT_NE(grammar, nullptr);
    // Once resolving each painted range afresh, once keeping the resolution of every one.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "resolution kept" : "resolution not kept");
        DocumentState state(grammar, catalog);
        if (keep)
            state.keepLocalsFrom(1);
        ASSERT_TRUE(state.update(row.before));
        ASSERT_TRUE(state.update(row.after));
        EXPECT_TRUE(state.lastUpdate().incremental);
        DocumentState fresh(grammar, catalog);
        ASSERT_TRUE(fresh.update(row.after));
        ASSERT_TRUE(sameTree(state.syntaxTree(), fresh.syntaxTree()));
        EXPECT_EQ(styleCodes(state.styles()), styleCodes(fresh.styles()));
        // And back again.
        ASSERT_TRUE(state.update(row.before));
        DocumentState freshBefore(grammar, catalog);
        ASSERT_TRUE(freshBefore.update(row.before));
        EXPECT_EQ(styleCodes(state.styles()), styleCodes(freshBefore.styles()));
        EXPECT_NE(styleCodes(freshBefore.styles()), styleCodes(fresh.styles()))
            << "the case must change some style";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentStateReachTest,
    testing::Values(
        // The definition stops being a function: its later references in the scope follow.
        ReachCase{"a definition's style", "javascript",
                  "function outer() {\n  const helper = () => 1;\n  let x = 2;\n"
                  "  return helper;\n}\n",
                  "function outer() {\n  const helper = 1;\n  let x = 2;\n"
                  "  return helper;\n}\n"},
        // Renaming the definition leaves its references unresolved.
        ReachCase{"a definition's name", "javascript",
                  "function outer() {\n  const helper = () => 1;\n  let x = 2;\n"
                  "  return helper;\n}\n",
                  "function outer() {\n  const helpers = () => 1;\n  let x = 2;\n"
                  "  return helper;\n}\n"},
        // A reference in an inner scope resolves through the outer one.
        ReachCase{"a definition seen from an inner scope", "javascript",
                  "function outer() {\n  const helper = () => 1;\n  function inner() {\n"
                  "    return helper;\n  }\n}\n",
                  "function outer() {\n  const helper = 1;\n  function inner() {\n"
                  "    return helper;\n  }\n}\n"},
        // A quote opens a string that runs to the end.
        ReachCase{"an opened string", "python", "x = 1\ny = 2\nz = [3]\n",
                  "x = '1\ny = 2\nz = [3]\n"},
        // An injected site's language changes with a byte far before its content.
        ReachCase{"a site's text", "html", "<p>a</p>\n<script>\nlet a = 1;\n</script>\n",
                  "<p>a</p>\n<script>\nlet a = 1;/*\n</script>\n"},
        // In a Lua chunk every assignment defines a name the rest of the file sees.
        ReachCase{"a chunk's definition renamed", "lua",
                  "x = function() end\nlocal y = 1\nprint(x, y)\n",
                  "z = function() end\nlocal y = 1\nprint(x, y)\n"},
        ReachCase{"a chunk's definition that stops being a function", "lua",
                  "x = function() end\nlocal y = 1\nprint(x, y)\n",
                  "x = 2\nlocal y = 1\nprint(x, y)\n"},
        ReachCase{"a site that goes", "html", "<p>a</p>\n<script>\nlet a = 1;\n</script>\n",
                  "<p>a</p>\n<scrip>\nlet a = 1;\n</script>\n"}));

INSTANTIATE_TEST_SUITE_P(Pack, DocumentStateEditsTest, testing::ValuesIn(packSamples()),
                         [](const testing::TestParamInfo<PackSample>& row) {
                             // A language may have several examples: named by file too.
                             std::string name =
                                 row.param.language + "_" + row.param.path.stem().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
} // namespace brindle::test
