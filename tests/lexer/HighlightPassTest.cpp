// The highlighting pass: ordering and painting of spans, collecting them from a query, and
// Lex on a recording document with grammars of the pack.
#include "lexer/passes/HighlightPass.h"

#include "host/StyleNames.h"
#include "lexer/LexerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

// --- Ordering and painting -------------------------------------------------------------------

struct PaintCase {
    // Names the row in reports only; no check reads it.
    const char* what;
    std::vector<HighlightSpan> spans; // in collection order
    // The painted range is half-open, from `from` up to but not including `to`, and the buffer
    // handed to the painter holds just those bytes: its index 0 stands for byte `from` of the
    // text.
    std::uint32_t from;
    std::uint32_t to;
    const char* expected; // styleCodes of the range
    // GoogleTest finds this friend by argument-dependent lookup when it prints a parameter, so a
    // failing row shows its description instead of a dump of the struct's bytes.
    friend void PrintTo(const PaintCase& row, std::ostream* out) { *out << row.what; }
};

// For a span of the host text the priority is the pattern index itself, so the two sort keys
// cannot disagree; rows built with this helper test start first, then pattern.
HighlightSpan host(std::uint32_t start, std::uint32_t end, std::uint8_t style,
                   std::uint32_t pattern) {
    return {start, end, style, pattern, pattern};
}

// Every injected span has the same priority, so among injected spans of one start the pattern
// index alone decides. That is why the pattern is stored apart from the priority.
HighlightSpan injected(std::uint32_t start, std::uint32_t end, std::uint8_t style,
                       std::uint32_t pattern) {
    return {start, end, style, kInjectedPriority, pattern};
}

class PaintSpansTest : public testing::TestWithParam<PaintCase> {};

// Sorts the row's spans, paints the wanted range and compares one code per byte. A style above 9
// shows as a hexadecimal letter, so 10 appears as "a" and each byte stays one character.
TEST_P(PaintSpansTest, EachByteTakesTheCoveringSpanThatSortsLast) {
    const PaintCase& row = GetParam();
    // The parameter is const and sortSpans works in place, so the row's spans are copied first.
    std::vector<HighlightSpan> spans = row.spans;
    sortSpans(spans);
    // Filled with a value that no row uses as a style, so a "0" in the expected text has to be
    // written by paintSpans; a byte it skipped would keep 0x55 and fail the row.
    std::string out(row.to - row.from, '\x55');
    paintSpans(spans, row.from, row.to, out.data());
    EXPECT_EQ(styleCodes(out), row.expected) << row.what;
}

// The rows give spans in an order that often differs from the sorted one. In the second row, (5,
// 8, style 10) comes first but sorts after (0, 12, style 7) because 5 > 0; style 7 is painted over
// all 12 bytes, then style 10 over bytes 5 to 7, giving "77777aaa7777". The third row swaps the
// pattern numbers and expects the same text, which shows that the start outranks the pattern.
INSTANTIATE_TEST_SUITE_P(
    Rules, PaintSpansTest,
    testing::Values(PaintCase{"bytes no span covers stay 0", {host(2, 4, 3, 0)}, 0, 6, "003300"},
                    PaintCase{"a nested span wins by its later start, whatever the patterns",
                              {host(5, 8, 10, 2), host(0, 12, 7, 5)},
                              0,
                              12,
                              "77777aaa7777"},
                    PaintCase{"the same, patterns the other way round",
                              {host(0, 12, 7, 2), host(5, 8, 10, 5)},
                              0,
                              12,
                              "77777aaa7777"},
                    PaintCase{"equal start: the later pattern paints its whole range last",
                              {host(0, 10, 4, 5), host(0, 3, 8, 2)},
                              0,
                              10,
                              "4444444444"},
                    PaintCase{"equal start: a shorter later pattern keeps only its own bytes",
                              {host(0, 10, 4, 2), host(0, 3, 8, 5)},
                              0,
                              10,
                              "8884444444"},
                    PaintCase{"style 0 blanks an enclosing span that starts earlier",
                              {host(0, 10, 7, 0), host(2, 5, 0, 1)},
                              0,
                              10,
                              "7700077777"},
                    PaintCase{"an injected span beats host spans of the same start",
                              {injected(0, 4, 4, 0), host(0, 6, 7, 9)},
                              0,
                              6,
                              "444477"},
                    PaintCase{"a host span that starts later paints over an injected one",
                              {host(2, 3, 7, 0), injected(0, 5, 4, 0)},
                              0,
                              5,
                              "44744"},
                    PaintCase{"injected spans of one start are ordered by their own pattern",
                              {injected(0, 4, 5, 3), injected(0, 4, 8, 1)},
                              0,
                              4,
                              "5555"},
                    PaintCase{"spans equal on every key keep their collection order",
                              {host(0, 4, 5, 1), host(0, 2, 8, 1), host(0, 4, 3, 1)},
                              0,
                              4,
                              "3333"},
                    PaintCase{"spans crossing both ends are painted only inside the range",
                              {host(0, 5, 7, 0), host(5, 12, 4, 0), host(1, 11, 3, 1)},
                              3,
                              9,
                              "334444"},
                    PaintCase{"clipped spans still paint in order at the range edges",
                              {host(0, 5, 7, 0), host(4, 12, 4, 0)},
                              3,
                              9,
                              "744444"},
                    PaintCase{"spans wholly outside the range change nothing",
                              {host(0, 3, 7, 0), host(9, 12, 4, 0)},
                              3,
                              9,
                              "000000"}));

// The null output pointer is the check: with from equal to to there are no bytes to write, so any
// write through it would crash the test. The span covers byte 4 on purpose, so only the empty
// range can stop the painting.
TEST(PaintSpansTest, AnEmptyRangeTouchesNothing) {
    const std::vector<HighlightSpan> spans = {host(0, 10, 7, 0)};
    paintSpans(spans, 4, 4, nullptr);
}

// The order std::stable_sort gives: the one order a stable sort by the three keys can give.
std::vector<HighlightSpan> stablySorted(std::vector<HighlightSpan> spans) {
    // The comparison returns false both ways for spans equal on start, priority and pattern, and a
    // stable sort then leaves them in collection order. End and style must stay out of it, or such
    // ties would be reordered.
    std::stable_sort(spans.begin(), spans.end(),
                     [](const HighlightSpan& a, const HighlightSpan& b) {
                         if (a.start != b.start)
                             return a.start < b.start;
                         if (a.priority != b.priority)
                             return a.priority < b.priority;
                         return a.patternIndex < b.patternIndex;
                     });
    return spans;
}

// Spans as "start:priority:pattern:style" items; style tells apart spans equal on the keys.
std::string keysOf(const std::vector<HighlightSpan>& spans) {
    // Turns a list into text so that two orders can be compared at once and a mismatch can be read
    // in the failure message. The end is left out because it is no sort key.
    std::string list;
    for (const HighlightSpan& span : spans)
        list += std::to_string(span.start) + ":" + std::to_string(span.priority) + ":" +
                std::to_string(span.patternIndex) + ":" + std::to_string(span.style) + " ";
    return list;
}

// Compares sortSpans with std::stable_sort on generated lists. Stability matters to painting: of
// two spans equal on all keys, the one collected later has to paint last.
TEST(SortSpans, GivesTheStableOrderWhateverTheDisorder) {
    // Shapes of collection order: in order, a few places out, far out, reversed, host spans
    // followed by injected ones over the same bytes, and random; with many spans equal on all
    // three keys, whose styles number them in collection order.
    std::uint32_t seed = 12345;
    // A linear congruential generator on 32-bit unsigned arithmetic, which wraps without undefined
    // behaviour. The low 8 bits are shifted out because the low bits of such a generator repeat
    // after short periods. The fixed seed gives the same lists on every run; bound must not be 0.
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int shape = 0; shape < 6; ++shape) {
        // The sizes include the lists with nothing to order (0 and 1) and the smallest that can be
        // out of order (2).
        for (const std::size_t count : {0u, 1u, 2u, 33u, 34u, 200u, 5000u}) {
            std::vector<HighlightSpan> spans;
            for (std::size_t i = 0; i < count; ++i) {
                // Three neighbours in a row share a start: i = 6, 7 and 8 all give 2. With only
                // three pattern numbers to draw from, many of them tie on every key.
                std::uint32_t start = static_cast<std::uint32_t>(i / 3);
                // About one span in four moves back by at most 4. The test for start > 5 keeps the
                // unsigned subtraction from wrapping below 0.
                if (shape == 1 && next(4) == 0)
                    start = start > 5 ? start - next(5) : start;
                // About one span in fifty gets a start anywhere from 0 to count, so a few spans
                // lie far from their place while the rest stay in order.
                if (shape == 2 && next(50) == 0)
                    start = next(static_cast<std::uint32_t>(count) + 1);
                // Starts fall as i grows. With count 200 they run from 66 down to 0, still in
                // groups that share a start.
                if (shape == 3)
                    start = static_cast<std::uint32_t>(count - i) / 3;
                // Only 40 different starts, so in the list of 5000 each is shared by many spans
                // that were collected far apart.
                if (shape == 5)
                    start = next(40);
                // The second half starts again from 0 with two spans to a start, so it overlaps
                // the first. With count 200 the host spans start at 0 to 33 and the injected ones
                // at 0 to 49: two sorted runs that have to be merged.
                const bool isInjected = shape == 4 && i >= count / 2;
                if (isInjected)
                    start = static_cast<std::uint32_t>(i - count / 2) / 2;
                const std::uint32_t pattern = next(3);
                // The length is 1 to 9 bytes, so no span is empty. The style is the position
                // modulo 251, which fits its byte and lets neighbours that tie on all keys be told
                // apart.
                spans.push_back({start, start + 1 + next(9), static_cast<std::uint8_t>(i % 251),
                                 isInjected ? kInjectedPriority : pattern, pattern});
            }
            // Taken before the next line, which reorders the list in place; the reference has to
            // start from the collection order.
            const std::vector<HighlightSpan> expected = stablySorted(spans);
            sortSpans(spans);
            EXPECT_EQ(keysOf(spans), keysOf(expected)) << "shape " << shape << ", " << count;
        }
    }
}

// --- Collecting spans from a query ---------------------------------------------------------

struct Collected {
    // Kept in the order the query delivered them; a test that needs them sorted sorts them itself.
    std::vector<HighlightSpan> spans;
    // The style of the last span of each exact range, in collection order.
    RangeStyles rangeStyles;
};

// Parses the text and runs the grammar's highlights query once with a newly prepared query. The
// check inside is an EXPECT because GoogleTest's ASSERT macros can be used only in functions that
// return void. Spans are copies of offsets and styles, so the result stays usable after the tree
// is gone.
Collected collect(const Grammar& grammar, const std::string& text, SpanOrigin origin = {}) {
    const TreePtr tree = parse(grammar, text);
    const CaptureStyleMap map;
    PreparedQuery query(grammar.highlightsQuery.get(), map);
    Collected result;
    EXPECT_TRUE(collectHighlights(query, ts_tree_root_node(tree.get()), text.data(),
                                  static_cast<uint32_t>(text.size()), origin, result.spans));
    // Assigning through operator[] overwrites, so for a range captured more than once the last
    // span delivered decides the style.
    for (const HighlightSpan& span : result.spans)
        result.rangeStyles[rangeKey(span.start, span.end)] = span.style;
    return result;
}

// The number is captured by two patterns, and both spans have to survive collection: choosing
// between them is left to sorting and painting. The identifier is captured once, by the third
// pattern.
TEST(CollectHighlightsTest, OneSpanPerCaptureWithThePatternIndexAsPriority) {
    // "int y = 7;": primitive_type 0-3, identifier 4-5, number_literal 8-9.
    const auto grammar = grammarWithHighlights(u"c", R"(
        (number_literal) @number
        (primitive_type) @type.builtin
        (init_declarator declarator: (identifier) @property value: (number_literal) @constant)
    )");
    ASSERT_TRUE(grammar);
    Collected result = collect(*grammar, "int y = 7;");

    // A copy is sorted, because the last part of the test needs result.spans in delivery order.
    std::vector<HighlightSpan> spans = result.spans;
    sortSpans(spans);
    // Each row is start, end, style, priority. The two rows for bytes 8 to 9 share a start, so the
    // smaller priority comes first: pattern 0 before pattern 2, which would paint the constant
    // style last.
    const std::vector<std::tuple<uint32_t, uint32_t, int, uint32_t>> expected = {
        {0, 3, SCE_TS_TYPE, 1},
        {4, 5, SCE_TS_VARIABLE, 2},
        {8, 9, SCE_TS_NUMBER, 0},
        {8, 9, SCE_TS_CONSTANT, 2},
    };
    ASSERT_EQ(spans.size(), expected.size());
    // The style is converted to int for the tuple, which also makes a failure print it as a number
    // and not as a character.
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(
            std::make_tuple(spans[i].start, spans[i].end, int{spans[i].style}, spans[i].priority),
            expected[i])
            << "span " << i;
        // Outside an injection the priority is the pattern index, so the two fields have to agree.
        EXPECT_EQ(spans[i].patternIndex, spans[i].priority);
    }

    // Each range maps to the style of its last capture in delivery order.
    ASSERT_EQ(result.rangeStyles.size(), 3u);
    // Four spans give three entries, since two of them share the range 8 to 9. The search from the
    // back finds the last span delivered for each range, without assuming which of the two
    // patterns the cursor delivers first.
    for (const HighlightSpan& span : result.spans) {
        const auto last = std::find_if(
            result.spans.rbegin(), result.spans.rend(), [&](const HighlightSpan& other) {
                return other.start == span.start && other.end == span.end;
            });
        EXPECT_EQ(result.rangeStyles.at(rangeKey(span.start, span.end)), last->style);
    }
}

// The same text as if it stood at byte 100 of a host document: "int" at 0 to 3 becomes 100 to 103
// and "7" at 8 to 9 becomes 108 to 109. The pattern index keeps its own value under the raised
// priority, since it still has to order the injected spans among themselves.
TEST(CollectHighlightsTest, InjectedOriginShiftsSpansAndRaisesTheirPriority) {
    const auto grammar = grammarWithHighlights(u"c", "(number_literal) @number\n"
                                                     "(primitive_type) @type");
    ASSERT_TRUE(grammar);
    Collected result = collect(*grammar, "int y = 7;", SpanOrigin{100, true});
    // After sorting, the type comes first although its pattern is the second of the query (index
    // 1), because the smaller start wins over the pattern.
    sortSpans(result.spans);
    ASSERT_EQ(result.spans.size(), 2u);
    EXPECT_EQ(result.spans[0].start, 100u);
    EXPECT_EQ(result.spans[0].end, 103u);
    EXPECT_EQ(result.spans[0].priority, kInjectedPriority);
    EXPECT_EQ(result.spans[0].patternIndex, 1u);
    EXPECT_EQ(result.spans[1].start, 108u);
    EXPECT_EQ(result.spans[1].end, 109u);
    EXPECT_EQ(result.spans[1].patternIndex, 0u);
}

// A span with equal start and end covers no byte, so it could paint nothing. The test first shows
// that the query reaches such a node, as otherwise an empty result would prove nothing.
TEST(CollectHighlightsTest, CapturesOfEmptyNodesAddNothing) {
    // The parser inserts the missing ';' as a node of no length.
    const auto grammar = grammarWithHighlights(u"c", "\";\" @punctuation.delimiter");
    ASSERT_TRUE(grammar);
    const std::string text = "int x = 1\n";

    // The query does capture that node: the pass is what leaves it out.
    const TreePtr tree = parse(*grammar, text);
    // A bare cursor is used here, without collectHighlights, so the matches are seen before the
    // pass filters them.
    const QueryCursorPtr cursor(ts_query_cursor_new());
    ts_query_cursor_exec(cursor.get(), grammar->highlightsQuery.get(),
                         ts_tree_root_node(tree.get()));
    TSQueryMatch match;
    ASSERT_TRUE(ts_query_cursor_next_match(cursor.get(), &match));
    ASSERT_EQ(match.capture_count, 1u);
    // Equal offsets show that the captured ';' is the inserted one; the text itself holds no
    // semicolon.
    EXPECT_EQ(ts_node_start_byte(match.captures[0].node), ts_node_end_byte(match.captures[0].node));

    const Collected result = collect(*grammar, text);
    EXPECT_TRUE(result.spans.empty());
    EXPECT_TRUE(result.rangeStyles.empty());
    EXPECT_EQ(styleCodes(styleWhole(grammar.get(), text)), "0000000000");
}

// The predicate looks only at the name, yet the type captured in the same match has to go too. In
// the painted text bytes 0 to 6 are therefore 0, while bytes 7 to 9 show the type as 8 and byte 11
// shows the name as "a".
TEST(CollectHighlightsTest, AFailedPredicateDropsTheWholeMatch) {
    // Both captures of the first declaration go with its failed predicate; the second
    // declaration keeps both. "int x; int y;": 0-3 int, 4 x, 7-10 int, 11 y.
    const auto grammar = grammarWithHighlights(u"c", R"(
        ((declaration type: (primitive_type) @type declarator: (identifier) @property)
         (#eq? @property "y"))
    )");
    ASSERT_TRUE(grammar);
    const std::string text = "int x; int y;";
    const Collected result = collect(*grammar, text);
    ASSERT_EQ(result.spans.size(), 2u);
    // Looked up by exact range: the first "int" and "x" must have no entry at all, not an entry
    // with style 0, which would blank an enclosing span.
    EXPECT_EQ(result.rangeStyles.count(rangeKey(0, 3)), 0u);
    EXPECT_EQ(result.rangeStyles.count(rangeKey(4, 5)), 0u);
    EXPECT_EQ(styleCodes(styleWhole(grammar.get(), text)), "00000008880a0");
}

// Guards the state a prepared query carries between runs; a leftover from one text would show as
// extra or missing spans in the next.
TEST(CollectHighlightsTest, ARunOnAReusedQueryGivesTheSpansOfAFreshOne) {
    // A prepared query keeps its cursor from run to run. Runs over trees of other sizes and
    // shapes, one after another (a large one between small ones, a broken one, an empty one),
    // must each give what the same run on a newly prepared query gives.
    const auto grammar = loadPackGrammar(u"javascript");
    ASSERT_TRUE(grammar);
    std::string large;
    while (large.size() < 50000)
        large += "class A extends B { m(x) { return `t${x}` + /r+/.test(CONST_NAME); } }\n";
    const std::string texts[] = {
        "let a = 1;", large, "function (", "", "A.b(c, [d, {e}])", large.substr(0, 30000), "x"};
    const CaptureStyleMap map;
    PreparedQuery reused(grammar->highlightsQuery.get(), map);
    // The order of the texts matters, because each run follows one of another size: the small "let
    // a = 1;" comes before the text of 50000 bytes or more, and the empty text comes right after a
    // broken one.
    for (const std::string& text : texts) {
        const TreePtr tree = parse(*grammar, text);
        ASSERT_TRUE(tree);
        const auto length = static_cast<std::uint32_t>(text.size());
        // A new list for each run, so the comparison covers the spans of this text only.
        std::vector<HighlightSpan> again;
        ASSERT_TRUE(collectHighlights(reused, ts_tree_root_node(tree.get()), text.data(), length,
                                      {}, again));
        // Prepared inside the loop, so it has no earlier run behind it and serves as the reference
        // for the reused one.
        PreparedQuery fresh(grammar->highlightsQuery.get(), map);
        std::vector<HighlightSpan> first;
        ASSERT_TRUE(collectHighlights(fresh, ts_tree_root_node(tree.get()), text.data(), length, {},
                                      first));
        // Compared unsorted, so the delivery order has to match as well as the set of spans. Only
        // the first 20 bytes of the text go into the message, since one of the texts is very long.
        EXPECT_EQ(keysOf(again), keysOf(first)) << text.substr(0, 20);
    }
}

// --- Lex on a document ------------------------------------------------------------------------

// Byte map of the Python sample below:
//   0-3 "def", 4-7 "foo", 7-10 "(a)", 10 ":", 16-22 "return", 23-29 call "bar(a)",
//   23-26 "bar", 27-28 "a", 29 "\n".
const std::string kPythonSample = "def foo(a):\n    return bar(a)\n";

// One row is one query over the same sample, so the expected texts can be compared with each other
// byte by byte.
struct QueryCase {
    const char* what;
    const char* query;
    const char* expected; // styleCodes of kPythonSample
    friend void PrintTo(const QueryCase& row, std::ostream* out) { *out << row.what; }
};

class LexPaintingTest : public testing::TestWithParam<QueryCase> {};

// Runs the whole way from query source to styled document, where the rules of the painting table
// above have to hold for spans that a real parse produces.
TEST_P(LexPaintingTest, PaintsTheWholeDocumentByTheRules) {
    const QueryCase& row = GetParam();
    const auto grammar = grammarWithHighlights(u"python", row.query);
    ASSERT_TRUE(grammar);
    EXPECT_EQ(styleCodes(styleWhole(grammar.get(), kPythonSample)), row.expected) << row.what;
}

// In the second row the function covers bytes 0 to 28 and paints 7; the identifiers at 4, 8, 23
// and 27 start later and paint "a" over it. Byte 29, the line end, lies outside the function and
// stays 0. In the two rows on equal starts, "bar" (23 to 26) and its call (23 to 29) both begin at
// 23, so only the pattern order decides: the call listed last covers all six bytes, while the name
// listed last keeps its three.
INSTANTIATE_TEST_SUITE_P(
    Queries, LexPaintingTest,
    testing::Values(QueryCase{"captured tokens take their style, the rest 0",
                              "\"def\" @keyword \"return\" @keyword",
                              "333000000000000033333300000000"},
                    QueryCase{"a nested capture wins by its later start",
                              "(function_definition) @function (identifier) @property",
                              "7777aaa7a77777777777777aaa7a70"},
                    QueryCase{"a nested capture wins also from an earlier pattern",
                              "(identifier) @property (function_definition) @function",
                              "7777aaa7a77777777777777aaa7a70"},
                    QueryCase{"an unknown capture name paints 0 over an enclosing capture",
                              "(function_definition) @function (identifier) @spell",
                              "777700070777777777777770007070"},
                    QueryCase{"equal start: the later pattern paints its whole range",
                              "(call function: (identifier) @type) (call) @function",
                              "000000000000000000000007777770"},
                    QueryCase{"equal start: a shorter later pattern keeps its own bytes",
                              "(call) @function (call function: (identifier) @type)",
                              "000000000000000000000008887770"},
                    QueryCase{"a query that matches nothing paints 0", "(class_definition) @type",
                              "000000000000000000000000000000"}));

using Calls = std::vector<RecordingDocument::Call>;

// Builds one expected entry of the document's call log; a call without arguments, such as Length,
// needs only its name.
RecordingDocument::Call call(std::string operation, std::vector<std::int64_t> arguments = {}) {
    return {std::move(operation), std::move(arguments)};
}

// Shares one Python grammar among the tests of a suite, so it is not loaded again for each test.
// Tests only read it; one that has to change a grammar loads its own.
class LexDocumentTest : public testing::Test {
protected:
    // release() hands ownership to the bare pointer, which TearDownTestSuite deletes. GoogleTest
    // runs the pair once for each suite, and the suites derived from this fixture use the same
    // static pointer one after another, so it is set back to null in between.
    static void SetUpTestSuite() { python = loadPackGrammar(u"python").release(); }
    static void TearDownTestSuite() {
        delete python;
        python = nullptr;
    }
    // Lexers are made from this pointer, so it has to outlive them; they are locals of the tests
    // and are gone before the suite is torn down.
    static Grammar* python;
};

Grammar* LexDocumentTest::python = nullptr;

// A request to Lex and its visible effect: the calls logged and the half-open range of bytes that
// receive a style. An empty styled range is written as 0, 0.
struct RangeCase {
    const char* what;
    PositionU start;
    Position length;
    Calls expected; // after Length and BufferPointer
    std::size_t styledFrom;
    std::size_t styledTo;
    friend void PrintTo(const RangeCase& row, std::ostream* out) { *out << row.what; }
};

class LexRangeTest : public LexDocumentTest, public testing::WithParamInterface<RangeCase> {};

// Styles the whole sample once as the reference, then asks a new lexer for a part. Inside the
// range each byte must equal the reference, even where the range cuts a span; outside it each byte
// must keep the unstyled mark.
TEST_P(LexRangeTest, WritesExactlyTheRangeCutAtTheEnd) {
    const RangeCase& row = GetParam();
    const std::string whole = styleWhole(python, kPythonSample); // 30 bytes
    // Without this the check below would be empty: if the mark also occurred as a style, an
    // untouched byte could not be told from a styled one.
    ASSERT_EQ(whole.find(RecordingDocument::kUnstyled), std::string::npos);

    RecordingDocument document(kPythonSample);
    makeLexer(python)->Lex(row.start, row.length, 0, &document);

    // These two calls come first in every row, also in the one that styles nothing, because the
    // range can be judged only once the length is known.
    Calls expected = {call("Length"), call("BufferPointer")};
    expected.insert(expected.end(), row.expected.begin(), row.expected.end());
    EXPECT_EQ(document.calls(), expected);
    for (std::size_t i = 0; i < kPythonSample.size(); ++i) {
        const bool inside = i >= row.styledFrom && i < row.styledTo;
        EXPECT_EQ(document.styles()[i], inside ? whole[i] : RecordingDocument::kUnstyled)
            << "byte " << i;
    }
}

// The sample has 30 bytes. A request for 1000 bytes from 10 is cut to 30 - 10 = 20. A start of 30
// is still valid and logs a SetStyles of 0 bytes, whereas a start of 31 lies past the end and logs
// no styling call at all.
INSTANTIATE_TEST_SUITE_P(
    Ranges, LexRangeTest,
    testing::Values(RangeCase{"the whole document",
                              0,
                              30,
                              {call("StartStyling", {0}), call("SetStyles", {30})},
                              0,
                              30},
                    RangeCase{"a middle range cutting spans at both ends",
                              5,
                              20,
                              {call("StartStyling", {5}), call("SetStyles", {20})},
                              5,
                              25},
                    RangeCase{"a range past the end is cut at the end",
                              10,
                              1000,
                              {call("StartStyling", {10}), call("SetStyles", {20})},
                              10,
                              30},
                    RangeCase{"an empty range inside the document",
                              7,
                              0,
                              {call("StartStyling", {7}), call("SetStyles", {0})},
                              0,
                              0},
                    RangeCase{"a range starting at the end",
                              30,
                              0,
                              {call("StartStyling", {30}), call("SetStyles", {0})},
                              0,
                              0},
                    RangeCase{"a range starting at the end and running past it",
                              30,
                              5,
                              {call("StartStyling", {30}), call("SetStyles", {0})},
                              0,
                              0},
                    RangeCase{"a start beyond the end styles nothing", 31, 5, {}, 0, 0}));

// One lexer goes through all the steps, so their order matters: the empty document is tried first
// with no tree to keep, then again once a tree exists.
TEST_F(LexDocumentTest, PreconditionsEndThePassBeforeAnythingIsWritten) {
    const LexerPtr lexer = makeLexer(python);

    RecordingDocument empty("");
    lexer->Lex(0, 0, 0, &empty);
    EXPECT_EQ(empty.calls(), (Calls{call("Length"), call("BufferPointer")}));
    EXPECT_EQ(lexer->syntaxTree(), nullptr) << "an empty document builds no tree";

    RecordingDocument first(kPythonSample);
    lexer->Lex(0, 30, 0, &first);
    // The address is kept only to compare it later; the tree belongs to the lexer.
    const TSTree* tree = lexer->syntaxTree();
    ASSERT_NE(tree, nullptr);

    RecordingDocument noBuffer("x = 1\n");
    // The document still reports its length of 6 bytes but gives no buffer, so the pass has to
    // stop after asking for it and leave all six bytes unstyled.
    noBuffer.setNullBuffer(true);
    lexer->Lex(0, 6, 0, &noBuffer);
    EXPECT_EQ(noBuffer.calls(), (Calls{call("Length"), call("BufferPointer")}));
    EXPECT_EQ(styleCodes(noBuffer.styles()), "......");
    EXPECT_EQ(lexer->syntaxTree(), tree) << "a null buffer keeps the earlier tree";

    lexer->Lex(0, 0, 0, &empty);
    EXPECT_EQ(lexer->syntaxTree(), tree) << "an empty document keeps the earlier tree";
}

// Without the query there is nothing to paint, so the pass must end before it asks even for the
// length. The grammar is loaded separately because the reset would otherwise spoil the one the
// suite shares.
TEST_F(LexDocumentTest, AGrammarWithoutHighlightsQueryIsNeverAskedAnything) {
    auto grammar = loadPackGrammar(u"python");
    ASSERT_TRUE(grammar);
    grammar->highlightsQuery.reset();
    RecordingDocument document(kPythonSample);
    makeLexer(grammar.get())->Lex(0, 30, 0, &document);
    EXPECT_TRUE(document.calls().empty());
}

TEST_F(LexDocumentTest, AFailedParseWritesNothingAndLeavesNoTree) {
    // A parser whose language the runtime refused parses nothing. The refused language comes
    // from a fixture; the highlights query from the real grammar. abi16 outlives json.
    Grammar abi16;
    ASSERT_TRUE(abi16.load(widePath(kFixtureDir), u"abi16"));
    auto json = loadPackGrammar(u"json");
    ASSERT_TRUE(json);
    // From here on the grammar has a working query but a language that cannot parse, so only the
    // parse can fail. The lexer is made after the swap.
    json->language = abi16.language;

    RecordingDocument document("[1, 2]");
    const LexerPtr lexer = makeLexer(json.get());
    lexer->Lex(0, 6, 0, &document);
    // The text was fetched, as a parse needs it, but no styling call follows, so the bytes keep
    // their unstyled mark.
    EXPECT_EQ(document.calls(), (Calls{call("Length"), call("BufferPointer")}));
    EXPECT_EQ(lexer->syntaxTree(), nullptr);
    EXPECT_EQ(styleCodes(document.styles()), "......");
}

// The third argument of Lex is the style before the range. It is 0 in the first pass and 7 in the
// second, and must not show in the result, since each style comes from the tree.
TEST_F(LexDocumentTest, StylingAgainGivesTheSameStylesWhateverTheInitialStyle) {
    const LexerPtr lexer = makeLexer(python);
    RecordingDocument document(kPythonSample);
    lexer->Lex(0, 30, 0, &document);
    // A copy, because the second pass writes into the same document.
    const std::string first = document.styles();
    lexer->Lex(0, 30, 7, &document);
    EXPECT_EQ(document.styles(), first);
    EXPECT_EQ(first, styleWhole(python, kPythonSample));
}

// The identity of a tree's nodes: the id of the root's first child lies in node memory that
// copies of a tree share. A copy holds the old nodes alive, so a tree parsed anew can never
// show the same id, even when it reuses the old tree's memory.
const void* nodesId(const TSTree* tree) {
    // Needs a root with at least one child; for a root without children the runtime returns a null
    // node, whose id is null for every such tree. The samples compared here all have one.
    return ts_node_child(ts_tree_root_node(tree), 0).id;
}

TEST_F(LexDocumentTest, UnchangedTextIsStyledWithoutParsingAgain) {
    const LexerPtr lexer = makeLexer(python);
    RecordingDocument first(kPythonSample);
    lexer->Lex(0, 30, 0, &first);
    // Held until the end of the test so that the old nodes stay allocated; without it, a new tree
    // could land at the same address and look like the old one.
    const TreePtr before(ts_tree_copy(lexer->syntaxTree()));

    // Another buffer with the same bytes, styled in two pieces.
    RecordingDocument again(kPythonSample);
    // Two requests that meet at byte 12 and together cover all 30 bytes. The second must continue
    // from the kept result, so the node identity is checked after both.
    lexer->Lex(0, 12, 0, &again);
    lexer->Lex(12, 18, 0, &again);
    EXPECT_EQ(nodesId(lexer->syntaxTree()), nodesId(before.get()));
    EXPECT_EQ(again.styles(), first.styles());
    // Saving the parse does not save the calls: each request still asks for the length and the
    // buffer, because the lexer has to see the text to know that it is unchanged.
    EXPECT_EQ(again.calls(),
              (Calls{call("Length"), call("BufferPointer"), call("StartStyling", {0}),
                     call("SetStyles", {12}), call("Length"), call("BufferPointer"),
                     call("StartStyling", {12}), call("SetStyles", {18})}));
}

struct ChangeCase {
    const char* what;
    std::string text; // differs from kPythonSample
    friend void PrintTo(const ChangeCase& row, std::ostream* out) { *out << row.what; }
};

class LexChangeTest : public LexDocumentTest, public testing::WithParamInterface<ChangeCase> {};

// Uses one lexer for both texts, so anything wrongly kept from the first would show in the second.
// The identity check catches a tree that was not rebuilt, also where the styles happen to agree.
TEST_P(LexChangeTest, AnyChangedByteGivesAFreshPass) {
    const ChangeCase& row = GetParam();
    const LexerPtr lexer = makeLexer(python);
    RecordingDocument first(kPythonSample);
    lexer->Lex(0, 30, 0, &first);
    // Copied while the lexer still holds the first tree; after the next Lex it would be too late.
    const TreePtr before(ts_tree_copy(lexer->syntaxTree()));

    RecordingDocument changed(row.text);
    const auto length = static_cast<Position>(row.text.size());
    lexer->Lex(0, length, 0, &changed);
    EXPECT_NE(nodesId(lexer->syntaxTree()), nodesId(before.get()));
    // The reference comes from styleWhole on the new text alone, with nothing of the old text
    // behind it.
    EXPECT_EQ(changed.styles(), styleWhole(python, row.text));

    // Styling the changed text again is served from what its own pass kept.
    RecordingDocument changedAgain(row.text);
    lexer->Lex(0, length, 0, &changedAgain);
    EXPECT_EQ(changedAgain.styles(), changed.styles());
}

// The first three texts keep the length of 30, so a lexer that compared only lengths would miss
// them. The last two contain the whole old text or are a prefix of it, so comparing only the
// common bytes would miss those.
INSTANTIATE_TEST_SUITE_P(
    Changes, LexChangeTest,
    testing::Values(ChangeCase{"first byte", "xef foo(a):\n    return bar(a)\n"},
                    ChangeCase{"a byte in the middle", "def foo(a):\n    return bar(b)\n"},
                    ChangeCase{"a byte that changes no style", "def foo(a):\n    return bar(a)\t"},
                    ChangeCase{"a byte more", "def foo(a):\n    return bar(a)\n\n"},
                    ChangeCase{"a byte less", "def foo(a):\n    return bar(a)"}));

// If both texts had the same styles, a lexer that went on serving the old ones would still pass
// the style check in that row.
TEST_F(LexDocumentTest, AChangedByteChangesTheStyles) {
    // Guards the table above: its first change must be visible in the styles.
    EXPECT_NE(styleWhole(python, "xef foo(a):\n    return bar(a)\n"),
              styleWhole(python, kPythonSample));
}

// --- Bad input ------------------------------------------------------------------------------

std::string repeatTo(const std::string& piece, std::size_t size) {
    std::string text;
    // The loop stops at the first length that reaches size, so the text overshoots by less than
    // one piece and this reserve covers it. The text ends on a whole piece; an empty piece would
    // never end the loop.
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

// Bytes of every value, from a fixed seed so that a failure can be reproduced.
std::string noise(std::size_t size) {
    std::string text(size, '\0');
    // A xorshift generator: it must not start at 0, because shifts and exclusive-ors of 0 give 0
    // for ever.
    std::uint32_t state = 0x2545F491u;
    for (char& byte : text) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Takes the top 8 of the 32 bits, so any byte value can come up, including NUL and bytes
        // that are not valid UTF-8.
        byte = static_cast<char>(state >> 24);
    }
    return text;
}

std::string singleLineJson() {
    // Gives [0,"s",1,"s", and so on up to 49999, closed by a final 0 so that no comma is left
    // hanging. That is nearly 489000 bytes without a line end, long enough for the branch that
    // styles in several calls.
    std::string text = "[";
    for (int i = 0; i < 50000; ++i)
        text += std::to_string(i) + ",\"s\",";
    return text + "0]";
}

struct BadInputCase {
    const char* what;
    const char16_t* language;
    // A std::string and not a char pointer, because some documents contain NUL bytes, at which a C
    // string would end.
    std::string text;
    friend void PrintTo(const BadInputCase& row, std::ostream* out) { *out << row.what; }
};

class BadInputTest : public testing::TestWithParam<BadInputCase> {};

// Styles what the tree gives: one SetStyles over the whole range, every byte written once with
// a style of the table; folding then gives every line a level within the host's range.
TEST_P(BadInputTest, StylesEveryByteOnceAndFoldsEveryLine) {
    const BadInputCase& row = GetParam();
    const auto grammar = loadPackGrammar(row.language);
    ASSERT_TRUE(grammar);
    RecordingDocument document(row.text);
    const auto length = static_cast<Position>(row.text.size());
    const LexerPtr lexer = makeLexer(grammar.get());
    // A request for the whole of a short document is done in one call; a long one may be
    // styled over several, each from where the styles end, as the editor goes on.
    if (length < (64 << 10)) {
        // The limit is 65536 bytes and the comparison is strict, so the noise documents of exactly
        // 1 << 16 bytes already take the other branch.
        lexer->Lex(0, length, 0, &document);
        EXPECT_EQ(document.calls(),
                  (Calls{call("Length"), call("BufferPointer"), call("StartStyling", {0}),
                         call("SetStyles", {length})}));
    } else {
        // The number of calls is not fixed on this path, so only the place where the styles end is
        // checked, and then the bytes themselves.
        tools::styleAsEditor(*lexer, document, 0, length);
        EXPECT_EQ(document.styledEnd(), length);
    }
    const std::string& styles = document.styles();
    // The cast matters where char is signed: a byte of 0x80 or more would become negative there
    // and could pass as smaller than the count.
    EXPECT_TRUE(std::all_of(styles.begin(), styles.end(), [](char style) {
        return static_cast<unsigned char>(style) < kStyleCount;
    })) << "a style outside 0..13, or a byte never written";

    // Drops the calls made by styling, so the count below covers folding alone.
    document.clearCalls();
    lexer->Fold(0, length, 0, &document);
    ASSERT_FALSE(document.calls().empty());
    // Three calls of its own plus one for each line, so a line that is skipped or set twice
    // changes the total.
    EXPECT_EQ(document.calls().size(), 3 + static_cast<std::size_t>(document.lineCount()));
    // Only the low 12 bits and the bit 8192 may be set. A level of 9216, which is 1024 + 8192,
    // passes; 5120, which is 1024 + 4096, fails because bit 4096 is outside the mask.
    for (const int level : document.levels()) {
        EXPECT_GE(level, 1024);
        EXPECT_LE(level & 4095, 4095);
        EXPECT_EQ(level & ~(4095 | 8192), 0);
    }
}

// The text with NUL bytes is built with its length, 14, because a plain literal would be cut at
// the first NUL. The noise generator always starts from the same state, so the four noise rows
// give the same bytes to four different grammars.
INSTANTIATE_TEST_SUITE_P(
    Documents, BadInputTest,
    testing::Values(
        BadInputCase{"syntax errors", u"python", "def (:\n  ]]] else\n\tclass 'x\n  return ((\n"},
        BadInputCase{"NUL bytes", u"python", std::string("x = '\0\0'\n\0# \0\n", 14)},
        BadInputCase{"invalid UTF-8", u"javascript",
                     "let s = '\xff\xfe\xc3';\n// \x80\xbf\xc0\xaf\n/\xed\xa0\x80/g;\n"},
        BadInputCase{"CRLF line ends", u"c", "int main(void)\r\n{\r\n  return 0;\r\n}\r\n"},
        BadInputCase{"lone CR line ends", u"lua", "local x = 1\rif x then\r  print(x)\rend\r"},
        BadInputCase{"a single long line", u"json", singleLineJson()},
        BadInputCase{"1 MB of Python", u"python",
                     repeatTo("class A(B):\n    def f(self, x=\"s\"):  # c\n        return "
                              "[x ** 2 for x in range(10) if x]\n\n",
                              1 << 20)},
        BadInputCase{"noise as HTML", u"html", noise(1 << 16)},
        BadInputCase{"noise as YAML", u"yaml", noise(1 << 16)},
        BadInputCase{"noise as Rust", u"rust", noise(1 << 16)},
        BadInputCase{"noise as CSS", u"css", noise(1 << 16)},
        BadInputCase{"an unterminated comment", u"c", "int x; /* never closed\n\n\n"},
        BadInputCase{"a single byte", u"json", "{"}));

} // namespace
} // namespace brindle::test
