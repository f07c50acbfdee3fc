// Query runs over a byte range that go below the children of the node they start from: the
// matches must be those of one run from that node: for every query of the pack; for queries
// whose patterns reach the root, a wildcard's parent, siblings, fields and supertypes; with every
// node of a tree taken as the start.
#include "lexer/passes/QueryParts.h"
#include "lexer/passes/HighlightPass.h"
#include "lexer/passes/QueryBudget.h"

#include "lexer/LexerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace brindle::test {
namespace {

// One match as the runtime gives it: its pattern and each capture's id, node and bytes.
struct Match {
    std::uint32_t pattern = 0;
    std::vector<std::tuple<std::uint32_t, const void*, std::uint32_t, std::uint32_t>> captures;
    friend bool operator<(const Match& a, const Match& b) {
        return std::tie(a.pattern, a.captures) < std::tie(b.pattern, b.captures);
    }
    friend bool operator==(const Match& a, const Match& b) = default;
    friend void PrintTo(const Match& match, std::ostream* out) {
        *out << "pattern " << match.pattern << ":";
        for (const auto& [index, id, start, end] : match.captures)
            *out << " @" << index << " " << start << "-" << end;
    }
};

Match matchOf(const TSQueryMatch& match) {
    Match out;
    out.pattern = match.pattern_index;
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
        const TSNode node = match.captures[i].node;
        out.captures.emplace_back(match.captures[i].index, node.id, ts_node_start_byte(node),
                                  ts_node_end_byte(node));
    }
    return out;
}

// The matches of one run of the runtime from `node`, limited to `range`, sorted.
std::vector<Match> runFromNode(const TSQuery* query, TSNode node, ByteRange range) {
    const QueryCursorPtr cursor = newQueryCursor();
    ts_query_cursor_set_byte_range(cursor.get(), range.start, range.end);
    ts_query_cursor_exec(cursor.get(), query, node);
    std::vector<Match> matches;
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match))
        matches.push_back(matchOf(match));
    std::sort(matches.begin(), matches.end());
    return matches;
}

// The matches of the lexer's run (CursorBudget) from `node` over `range`, sorted; `childRuns`
// counts the runs it went below children in.
std::vector<Match> meteredRun(const TSQuery* query, TSNode node, ByteRange range,
                              std::size_t& childRuns) {
    const QueryCursorPtr cursor = newQueryCursor();
    CursorBudget budget;
    budget.exec(cursor.get(), query, node, ts_node_end_byte(node), nullptr, std::nullopt, range);
    std::vector<Match> matches;
    TSQueryMatch match;
    while (budget.next(match))
        matches.push_back(matchOf(match));
    budget.finish();
    childRuns += budget.childRuns();
    EXPECT_FALSE(budget.exhausted());
    std::sort(matches.begin(), matches.end());
    return matches;
}

// Ranges over a text: every line, windows of several widths, single bytes, empty ranges at line
// starts, and from a byte to the end.
std::vector<ByteRange> rangesOver(std::string_view text) {
    std::vector<ByteRange> ranges;
    const auto length = static_cast<std::uint32_t>(text.size());
    std::uint32_t lineStart = 0;
    for (std::uint32_t at = 0; at <= length; ++at) {
        if (at == length || text[at] == '\n') {
            ranges.push_back({lineStart, at + 1});
            ranges.push_back({lineStart, lineStart});
            lineStart = at + 1;
        }
    }
    for (const std::uint32_t width : {1u, 7u, 64u, 500u}) {
        for (std::uint32_t at = 0; at < length; at += width * 3 + 5)
            ranges.push_back({at, at + width});
    }
    for (std::uint32_t at = 0; at < length; at += length / 5 + 1)
        ranges.push_back({at, UINT32_MAX});
    return ranges;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// --- Every query of the pack -----------------------------------------------------------------

class PackQueryRunsTest : public testing::TestWithParam<PackSample> {};

// The sample three times over (YAML: three documents), so that the root has many children, and
// the same with its last third cut off in the middle, so that its tree has errors.
TEST_P(PackQueryRunsTest, RunsOverRangesFindTheMatchesOfARunFromTheRoot) {
    const PackSample& sample = GetParam();
    const auto grammar =
        loadPackGrammar(std::u16string(sample.language.begin(), sample.language.end()));
    ASSERT_TRUE(grammar);
    const std::string one = readFile(sample.path);
    const std::string between = sample.language == "yaml" ? "\n---\n" : "\n";
    const std::string whole = one + between + one + between + one;
    std::size_t childRuns = 0;
    for (const std::string& text : {whole, whole.substr(0, whole.size() - one.size() / 2)}) {
        const TreePtr tree = parse(*grammar, text);
        ASSERT_TRUE(tree);
        const TSNode root = ts_tree_root_node(tree.get());
        for (const TSQuery* query : {grammar->highlightsQuery.get(), grammar->localsQuery.get(),
                                     grammar->injectionsQuery.get(), grammar->foldsQuery.get()}) {
            if (query == nullptr)
                continue;
            for (const ByteRange& range : rangesOver(text)) {
                const std::vector<Match> found = meteredRun(query, root, range, childRuns);
                ASSERT_EQ(found, runFromNode(query, root, range))
                    << "range " << range.start << "-" << range.end;
            }
        }
    }
    // Languages without supertypes have roots whose children the runs go below.
    if (sample.language == "yaml" || sample.language == "css" || sample.language == "html") {
        if (CursorBudget::kStartBelowRoot) {
            EXPECT_GT(childRuns, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pack, PackQueryRunsTest, testing::ValuesIn(packSamples()),
                         [](const testing::TestParamInfo<PackSample>& row) {
                             std::string name =
                                 row.param.language + "_" + row.param.path.stem().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

// --- Patterns the runs below children must not miss ------------------------------------------

struct ShapeCase {
    const char* what;
    const char16_t* language;
    const char* text;
    const char* query;
    bool belowRootsChildren; // whether runs from the root over parts of the text go below its
                             // children
    friend void PrintTo(const ShapeCase& row, std::ostream* out) { *out << row.what; }
};

// Three YAML documents under the stream, the middle one a mapping with nested keys, and
// comments between and inside them.
constexpr const char* kDocuments = "# head\n"
                                   "a: 1\n"
                                   "---\n"
                                   "b:\n"
                                   "  c: [x, y] # inside\n"
                                   "  d: {e: 2}\n"
                                   "# between\n"
                                   "---\n"
                                   "- f\n"
                                   "- 'g'\n";

class QueryShapeTest : public testing::TestWithParam<ShapeCase> {};

// Every node of the tree is taken as the start of a run, over the range of each of its
// children, the first and last byte of each, and the bytes between two children.
TEST_P(QueryShapeTest, EveryStartNodeAndRangeFindsTheMatchesOfOneRun) {
    const ShapeCase& row = GetParam();
    const auto grammar = grammarWithHighlights(row.language, row.query);
    ASSERT_TRUE(grammar);
    const std::string text = row.text;
    const TreePtr tree = parse(*grammar, text);
    ASSERT_TRUE(tree);
    const TSQuery* query = grammar->highlightsQuery.get();
    std::size_t childRuns = 0;
    std::size_t rootsChildRuns = 0;
    std::vector<TSNode> nodes{ts_tree_root_node(tree.get())};
    for (std::size_t next = 0; next < nodes.size(); ++next) {
        const TSNode node = nodes[next];
        const std::uint32_t count = ts_node_child_count(node);
        std::vector<ByteRange> ranges;
        for (std::uint32_t i = 0; i < count; ++i) {
            const TSNode child = ts_node_child(node, i);
            nodes.push_back(child);
            const std::uint32_t start = ts_node_start_byte(child);
            const std::uint32_t end = ts_node_end_byte(child);
            ranges.push_back({start, end});
            ranges.push_back({start, start + 1});
            ranges.push_back({end - std::min(end, 1u), end});
            if (i + 1 < count)
                ranges.push_back({start, ts_node_start_byte(ts_node_child(node, i + 1)) + 1});
        }
        for (const ByteRange& range : ranges) {
            const std::vector<Match> found = meteredRun(query, node, range, childRuns);
            ASSERT_EQ(found, runFromNode(query, node, range))
                << row.what << ": from " << ts_node_type(node) << " at " << ts_node_start_byte(node)
                << ", range " << range.start << "-" << range.end;
        }
        if (next == 0)
            rootsChildRuns = childRuns;
    }
    if (CursorBudget::kStartBelowRoot) {
        EXPECT_EQ(rootsChildRuns > 0, row.belowRootsChildren) << row.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, QueryShapeTest,
    testing::Values(
        ShapeCase{"nodes of their own", u"yaml", kDocuments,
                  "(plain_scalar) @a (comment) @b (flow_pair) @c", true},
        ShapeCase{"a pattern rooted at the root: run from it after all", u"yaml", kDocuments,
                  "(stream (document) @d) (plain_scalar) @a", false},
        ShapeCase{"a wildcard root matches the root too", u"yaml", kDocuments,
                  "(_) @any (plain_scalar) @a", false},
        ShapeCase{"a wildcard's child: its parent may be the start", u"yaml", kDocuments,
                  "(_ (block_node) @b) (plain_scalar) @a", false},
        ShapeCase{"siblings at the top of a pattern", u"yaml", kDocuments,
                  "((document) @a . (document) @b) (plain_scalar) @c", false},
        ShapeCase{"a field at the top of a pattern", u"yaml", kDocuments,
                  "key: (flow_node) @k value: (_) @v (plain_scalar) @a", true},
        ShapeCase{"a supertype at the top of a pattern", u"json",
                  "[1, {\"a\": [true, null]}, \"s\"]\n{\"b\": 2}\n3\n",
                  "(_value) @v (_value/object) @o (pair) @p", false},
        ShapeCase{"a supertype of a language that lists its subtypes", u"go",
                  "package p\n\nfunc f(a int) int {\n\tb := a + 1\n\tif b > 2 {\n\t\treturn b\n"
                  "\t}\n\tg(b)\n\treturn 0\n}\n",
                  "(_statement) @s (_simple_statement/expression_statement) @e (identifier) @i",
                  true},
        ShapeCase{"comments among declarations, in a language of supertypes", u"c",
                  "int a; /* one */ int f(void) { return 1; /* two */ }\n"
                  "// three\nstruct s { int x; /* four */ };\n",
                  "(comment) @c (identifier) @i (primitive_type) @t", true}));

// --- The budget of a run that goes below children ---------------------------------------------

TEST(QueryPartsBudgetTest, ARunBelowChildrenStopsWhenItsAllowanceIsSpentAndTheNextStopsAtOnce) {
    const auto grammar = loadPackGrammar(u"yaml");
    ASSERT_TRUE(grammar);
    std::string text;
    for (int document = 0; document < 400; ++document)
        text += "a: 1\nb: [x, 'y']\n---\n";
    const TreePtr tree = parse(*grammar, text);
    ASSERT_TRUE(tree);
    const TSNode root = ts_tree_root_node(tree.get());
    const TSQuery* query = grammar->highlightsQuery.get();
    const ByteRange range{1, static_cast<std::uint32_t>(text.size() - 1)};
    std::size_t childRuns = 0;
    const std::vector<Match> all = meteredRun(query, root, range, childRuns);
    if (!CursorBudget::kStartBelowRoot)
        GTEST_SKIP() << "runs start at the root";
    ASSERT_GT(childRuns, 1u);

    // The allowance of a text of 100 bytes is a small part of what the whole run needs.
    QueryAllowance allowance;
    allowance.start(100);
    const QueryCursorPtr cursor = newQueryCursor();
    CursorBudget budget;
    budget.exec(cursor.get(), query, root, 100, &allowance, std::nullopt, range);
    std::vector<Match> found;
    TSQueryMatch match;
    while (budget.next(match))
        found.push_back(matchOf(match));
    budget.finish();
    EXPECT_TRUE(budget.exhausted());
    EXPECT_TRUE(allowance.spent());
    EXPECT_GT(budget.childRuns(), 0u);
    EXPECT_LT(found.size(), all.size());
    std::sort(found.begin(), found.end());
    EXPECT_TRUE(std::includes(all.begin(), all.end(), found.begin(), found.end()));

    budget.exec(cursor.get(), query, root, 100, &allowance, std::nullopt, range);
    EXPECT_FALSE(budget.next(match));
    budget.finish();
}

} // namespace
} // namespace brindle::test
