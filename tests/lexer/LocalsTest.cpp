// Local scopes: owners of definitions, the order of scopes, resolution of references and the
// restyling of spans, on plain captures; the indexed search against the plain one; and the
// captures a locals query gives on real grammars.
#include "lexer/passes/Locals.h"
#include "lexer/passes/LocalsPlainSearch.h"

#include "catalog/GrammarCatalog.h"
#include "grammar/Grammar.h"
#include "grammar/TreeSitterHandles.h"
#include "lexer/LexerTestSupport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

// Checks how local scopes are built from captures and how references then take the style of their
// definitions. Captures come from hand-made lists, from a seeded generator or from locals queries
// run on parsed text. They go first through a build step, which assigns definitions to scopes, and
// then through a resolve step, which rewrites the styles of highlight spans. The spans must be
// filled between the two, because resolving reads a definition's style from the spans over its
// range. Most rule tables and the random and generated inputs run through both an indexed and a
// plain search, and the last tests run a whole lexer and compare style codes.
LocalCapture scope(std::uint32_t start, std::uint32_t end, bool inherits = true) {
    return {LocalCaptureKind::scope, start, end, inherits};
}
LocalCapture definition(std::uint32_t start, std::uint32_t end) {
    return {LocalCaptureKind::definition, start, end};
}
LocalCapture reference(std::uint32_t start, std::uint32_t end) {
    return {LocalCaptureKind::reference, start, end};
}

// The two searches behind the locals passes: the one the lexer runs, on the nesting of the
// scopes, and the plain one it is held to.
struct Search {
    const char* name;
    // Reads the captures in the order given, and that order matters: a definition can only go to a
    // scope that came earlier in the list.
    Locals (*build)(std::span<const LocalCapture>, std::string_view);
    // Takes the locals as non-const because resolving writes to them too: each definition's style
    // is stored in its entry, and the tests below read it back from there.
    void (*resolve)(Locals&, std::span<HighlightSpan>);
};
const Search kIndexed{"indexed", buildLocals, resolveLocals};
const Search kPlain{"plain", buildLocalsPlainly, resolveLocalsPlainly};

// The range of the n-th occurrence (from 0) of a word in the text.
struct At {
    std::uint32_t start;
    std::uint32_t end;
};
// Matches plain substrings, not whole words, so the word and its occurrence number must be chosen
// with the entire text in mind. In kFn below, "fn" is found at 2, 13 and 19, so at(kFn, "fn", 1)
// gives [13,15).
At at(const std::string& text, const std::string& word, int occurrence = 0) {
    std::size_t position = text.find(word);
    for (int skipped = 0; skipped < occurrence; ++skipped)
        position = text.find(word, position + 1);
    // A non-fatal check, since gtest's ASSERT macros can only be used in functions that return
    // void.
    EXPECT_NE(position, std::string::npos) << word << " #" << occurrence;
    return {static_cast<std::uint32_t>(position),
            static_cast<std::uint32_t>(position + word.size())};
}
LocalCapture definition(At range) {
    return definition(range.start, range.end);
}
LocalCapture reference(At range) {
    return reference(range.start, range.end);
}

// "[start,end) name name ..." per scope in the order of Locals::scopes.
std::vector<std::string> describeScopes(const Locals& locals) {
    std::vector<std::string> lines;
    for (const LocalScope& scope : locals.scopes) {
        // A scope that does not inherit gets a "!" after its range, and each definition is written
        // as its name, "@" and its start. So "[2,8)! e@4" is a non-inheriting scope that owns the
        // e at byte 4, and an empty definition at byte 5 shows as a bare "@5".
        std::string line = "[" + std::to_string(scope.start) + "," + std::to_string(scope.end) +
                           ")" + (scope.inherits ? "" : "!");
        // Keeps the order in which the scope lists its definitions. Expectations rely on it,
        // because the first listed definition that qualifies decides a reference.
        for (const LocalDefinition& item : locals.definitionsOf(scope))
            line += " " + std::string(item.name) + "@" + std::to_string(item.start);
        lines.push_back(line);
    }
    return lines;
}

// --- Owners and the order of scopes -----------------------------------------------------------

struct OwnerCase {
    const char* what;
    std::string text;
    // The list order is the collection order, so moving an entry can change which scope owns a
    // definition.
    std::vector<LocalCapture> captures;
    std::vector<std::string> expected; // describeScopes
    // gtest finds this overload by argument-dependent lookup and prints the row's description
    // instead of its raw bytes.
    friend void PrintTo(const OwnerCase& row, std::ostream* out) { *out << row.what; }
};

class OwnerTest : public testing::TestWithParam<OwnerCase> {};

// Ownership follows three rules: the scope must hold the whole definition, must come before it in
// the list, and must be the shortest such scope. Among equally short ones the first collected
// wins. Both searches have to give the same scopes in the same order.
TEST_P(OwnerTest, DefinitionsGoToTheSmallestScopeCollectedBeforeThem) {
    const OwnerCase& row = GetParam();
    for (const Search& search : {kIndexed, kPlain}) {
        const Locals locals = search.build(row.captures, row.text);
        EXPECT_EQ(describeScopes(locals), row.expected) << row.what << " (" << search.name << ")";
    }
}

// Most texts are the letters a to j, so a name also tells its offset: d is byte 3. In the first
// row [3,4) is held by scopes of length 4, 10 and 2, and the one of length 2 owns it although it
// came last. In the crossing row [0,6) has length 6 and [3,10) length 7, so e at 4 goes to the
// former. Both ends of a scope count as inside for an empty definition: [5,5) lies in [0,5) and in
// [5,8), and the shorter [5,8) takes it.
INSTANTIATE_TEST_SUITE_P(
    Rules, OwnerTest,
    testing::Values(
        OwnerCase{"the innermost holder owns, whatever order the scopes came in",
                  "abcdefghij",
                  {scope(2, 6), scope(0, 10), scope(3, 5), definition(3, 4)},
                  {"[0,10)", "[2,6)", "[3,5) d@3"}},
        OwnerCase{"a definition exactly the size of a scope belongs to it",
                  "abcdefghij",
                  {scope(0, 10), scope(4, 6), definition(4, 6)},
                  {"[0,10)", "[4,6) ef@4"}},
        OwnerCase{"of scopes of one range the first collected owns; they keep collection order",
                  "abcdefghij",
                  {scope(2, 8, false), scope(2, 8, true), definition(4, 5)},
                  {"[2,8)! e@4", "[2,8)"}},
        OwnerCase{"only scopes collected before the definition count",
                  "abcdefghij",
                  {scope(0, 10), definition(4, 5), scope(3, 6), definition(4, 5)},
                  {"[0,10) e@4", "[3,6) e@4"}},
        OwnerCase{"a definition before every scope that holds it is dropped",
                  "abcdefghij",
                  {definition(4, 5), scope(0, 10), definition(1, 2)},
                  {"[0,10) b@1"}},
        OwnerCase{"a definition outside every scope is dropped",
                  "abcdefghij",
                  {scope(0, 4), scope(6, 10), definition(3, 7), definition(8, 9)},
                  {"[0,4)", "[6,10) i@8"}},
        OwnerCase{"definitions that do not lie inside the text are ignored",
                  "abcdefghij",
                  {scope(0, 100), definition(9, 11), definition(10, 10), definition(50, 51),
                   definition(9, 10)},
                  {"[0,100) j@9"}},
        OwnerCase{"scopes are kept unchecked against the text",
                  "abc",
                  {scope(50, 60), scope(0, 3)},
                  {"[0,3)", "[50,60)"}},
        OwnerCase{"sorted by start, then by length",
                  "abcdefghij",
                  {scope(4, 10), scope(0, 10), scope(4, 5), scope(0, 2), scope(7, 7)},
                  {"[0,2)", "[0,10)", "[4,5)", "[4,10)", "[7,7)"}},
        OwnerCase{"crossing scopes: the smaller holder owns",
                  "abcdefghij",
                  {scope(0, 6), scope(3, 10), definition(4, 5), definition(1, 2), definition(7, 8)},
                  {"[0,6) e@4 b@1", "[3,10) h@7"}},
        OwnerCase{"crossing scopes of equal length: the first collected owns",
                  "abcdefghij",
                  {scope(3, 9), scope(1, 7), definition(4, 5)},
                  {"[1,7)", "[3,9) e@4"}},
        OwnerCase{"an empty definition where two scopes touch: the smaller one",
                  "abcdefghij",
                  {scope(0, 5), scope(5, 8), scope(0, 10), definition(5, 5)},
                  {"[0,5)", "[0,10)", "[5,8) @5"}},
        OwnerCase{"an empty definition inside an empty scope",
                  "abcdefghij",
                  {scope(0, 10), scope(5, 5), definition(5, 5), definition(5, 6)},
                  {"[0,10) f@5", "[5,5) @5"}},
        OwnerCase{"definitions of one scope keep collection order",
                  "abcdefghij",
                  {scope(0, 10), definition(7, 8), definition(1, 2), definition(7, 8)},
                  {"[0,10) h@7 b@1 h@7"}}));

TEST(LocalsTest, ReferencesOutsideTheTextAreIgnoredAndTheRestKeepTheirOrder) {
    const std::string text = "abcdefghij";
    // The text has ten bytes. [9,11) runs past its end and [40,41) lies wholly beyond it, so both
    // are dropped. An empty reference at 4 is kept, but one at 10 is not, because a capture must
    // start before the end of the text even when it is empty.
    const Locals locals =
        buildLocals(std::vector<LocalCapture>{reference(8, 9), reference(9, 11), reference(10, 10),
                                              reference(2, 4), reference(4, 4), reference(40, 41)},
                    text);
    std::vector<std::string> names;
    // The references are not sorted by position: i at 8 stays ahead of cd at 2, as collected.
    for (const LocalReference& item : locals.references)
        names.push_back(std::string(item.name) + "@" + std::to_string(item.start));
    EXPECT_EQ(names, (std::vector<std::string>{"i@8", "cd@2", "@4"}));
}

// --- Resolution and restyling -----------------------------------------------------------------

constexpr std::uint8_t kDefault = 0;

// A whole pass over plain data: definitions get the styles given for their ranges, and every
// reference range carries one span of style 0; the result is the style of each reference
// span, "-" where it stayed 0.
struct ResolveCase {
    const char* what;
    std::string text;
    std::vector<LocalCapture> captures;
    // A definition captured above but missing here gets no styled span, which is how a row sets up
    // a definition that resolution has to pass over.
    std::vector<std::pair<At, std::uint8_t>> definitionStyles;
    std::string expected; // one character per reference span
    friend void PrintTo(const ResolveCase& row, std::ostream* out) { *out << row.what; }
};

// Spans of a highlights pattern that paints the given ranges, one pattern above the one that
// paints every reference, so that it wins where both capture one range.
void appendDefinitionSpans(const RangeStyles& styles, std::vector<HighlightSpan>& spans) {
    // A key holds the start in its upper 32 bits and the end in its lower 32, so the shift yields
    // the start and the narrowing cast the end. The map's iteration order is unspecified, but that
    // does no harm here, since each range occurs once.
    for (const auto& [key, style] : styles)
        spans.push_back(
            {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key), style, 1, 1});
}

std::string resolvedStyles(const ResolveCase& row, const Search& search) {
    Locals locals = search.build(row.captures, row.text);
    std::vector<HighlightSpan> spans;
    // One span per captured reference, in capture order, so that the characters of the expected
    // string line up with the references of the row.
    for (const LocalCapture& capture : row.captures) {
        if (capture.kind == LocalCaptureKind::reference)
            spans.push_back({capture.start, capture.end, kDefault, 0, 0});
    }
    // Remembered before the definition spans are appended: only the spans below this index belong
    // to references and are reported.
    const std::size_t referenceSpans = spans.size();
    RangeStyles definitionStyles;
    for (const auto& [range, style] : row.definitionStyles)
        definitionStyles[rangeKey(range.start, range.end)] = style;
    // Has to happen before resolving, which learns a definition's style from the spans over its
    // exact range.
    appendDefinitionSpans(definitionStyles, spans);
    search.resolve(locals, spans);
    std::string out;
    // Style 1 becomes "a", so style 7 becomes "a" + 6 = "g". A span still at the default style
    // becomes "-".
    for (std::size_t index = 0; index < referenceSpans; ++index)
        out +=
            spans[index].style == kDefault ? '-' : static_cast<char>('a' + spans[index].style - 1);
    return out;
}

class ResolveTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, ReferencesTakeTheStyleOfTheirDefinition) {
    const ResolveCase& row = GetParam();
    EXPECT_EQ(resolvedStyles(row, kIndexed), row.expected) << row.what;
    EXPECT_EQ(resolvedStyles(row, kPlain), row.expected) << row.what << " (plain)";
}

// Styles as letters in the expectations: 1 = a, 2 = b, ...
const std::string kFn = "{ fn x; { x; fn; } fn; }";
// Fourteen bytes, with x at 2, 5, 8 and 11.
const std::string kTwice = "{ x; x; x; x }";
// Twenty-two bytes. The middle block is [4,20) and the inner one [10,18); x stands at 2, 6 and 12,
// and y at 8 and 15.
const std::string kNest = "{ x { x y { x; y } } }";

// Smaller scopes are searched first, and scopes of equal length by their start. Within a scope the
// first listed definition counts that has the same name, a style, and a start not after the
// reference. In the row expecting "cf" the definitions are listed at 8, 2 and 5. For the reference
// at 5 the one at 8 comes too late, so the one at 2 gives style 3, or "c"; for the reference at 11
// the one at 8 qualifies and gives style 6, or "f". In the crossing row [2,12) is searched before
// [6,16), which gives style 2, or "b".
INSTANTIATE_TEST_SUITE_P(
    Rules, ResolveTest,
    testing::Values(
        ResolveCase{"a name used after its definition, in the scope and inner ones",
                    kFn,
                    {scope(0, 24), scope(7, 18), definition(at(kFn, "fn")),
                     reference(at(kFn, "fn", 1)), reference(at(kFn, "fn", 2))},
                    {{at(kFn, "fn"), 7}},
                    "gg"},
        ResolveCase{"a use before the definition is not resolved by it",
                    kTwice,
                    {scope(0, 14), reference(at(kTwice, "x", 0)), definition(at(kTwice, "x", 1)),
                     reference(at(kTwice, "x", 2))},
                    {{at(kTwice, "x", 1), 3}},
                    "-c"},
        ResolveCase{"of two qualifying definitions in one scope the first listed decides",
                    kTwice,
                    {scope(0, 14), definition(at(kTwice, "x", 0)), definition(at(kTwice, "x", 1)),
                     reference(at(kTwice, "x", 2))},
                    {{at(kTwice, "x", 0), 3}, {at(kTwice, "x", 1), 5}},
                    "c"},
        ResolveCase{"the first listed counts even when a later-listed one starts earlier",
                    kTwice,
                    {scope(0, 14), definition(at(kTwice, "x", 2)), definition(at(kTwice, "x", 0)),
                     definition(at(kTwice, "x", 1)), reference(at(kTwice, "x", 1)),
                     reference(at(kTwice, "x", 3))},
                    {{at(kTwice, "x", 0), 3}, {at(kTwice, "x", 1), 5}, {at(kTwice, "x", 2), 6}},
                    "cf"},
        ResolveCase{"a definition without a style is passed over, here for an outer one",
                    kNest,
                    {scope(0, 22), scope(4, 20), definition(at(kNest, "x", 0)),
                     definition(at(kNest, "x", 1)), reference(at(kNest, "x", 2))},
                    {{at(kNest, "x", 0), 2}},
                    "b"},
        ResolveCase{"the inner definition shadows the outer one",
                    kNest,
                    {scope(0, 22), scope(4, 20), definition(at(kNest, "x", 0)),
                     definition(at(kNest, "x", 1)), reference(at(kNest, "x", 2))},
                    {{at(kNest, "x", 0), 2}, {at(kNest, "x", 1), 4}},
                    "d"},
        ResolveCase{"a scope that does not inherit hides outer definitions, not its own",
                    kNest,
                    {scope(0, 22), scope(4, 20, false), definition(at(kNest, "x", 0)),
                     definition(at(kNest, "y", 0)), reference(at(kNest, "x", 2)),
                     reference(at(kNest, "y", 1))},
                    {{at(kNest, "x", 0), 2}, {at(kNest, "y", 0), 4}},
                    "-d"},
        ResolveCase{"below a scope that does not inherit, its own definitions are still found",
                    kNest,
                    {scope(0, 22), scope(4, 20, false), scope(10, 18),
                     definition(at(kNest, "x", 0)), definition(at(kNest, "y", 0)),
                     reference(at(kNest, "x", 2)), reference(at(kNest, "y", 1))},
                    {{at(kNest, "x", 0), 2}, {at(kNest, "y", 0), 4}},
                    "-d"},
        ResolveCase{"names differ by case",
                    "{ Foo foo }",
                    {scope(0, 11), definition(2, 5), reference(6, 9)},
                    {{{2, 5}, 3}},
                    "-"},
        ResolveCase{"names are compared with their whole length",
                    "{ foo fo foox }",
                    {scope(0, 15), definition(2, 5), reference(6, 8), reference(9, 13)},
                    {{{2, 5}, 3}},
                    "--"},
        ResolveCase{"a node that is both definition and reference resolves to itself",
                    "{ x }",
                    {scope(0, 5), definition(2, 3), reference(2, 3)},
                    {{{2, 3}, 9}},
                    "i"},
        ResolveCase{"a reference outside every scope stays alone",
                    "x { x } x",
                    {scope(2, 7), definition(4, 5), reference(0, 1), reference(8, 9)},
                    {{{4, 5}, 3}},
                    "--"},
        ResolveCase{"equal scopes are searched in collection order: the first finds its own",
                    kNest,
                    {scope(0, 22), definition(at(kNest, "x", 0)), scope(4, 20, true),
                     definition(at(kNest, "x", 1)), scope(4, 20, false),
                     reference(at(kNest, "x", 2))},
                    {{at(kNest, "x", 0), 2}, {at(kNest, "x", 1), 4}},
                    "d"},
        ResolveCase{"crossing scopes of equal length are searched by start",
                    "x x x x x x x x x x",
                    {scope(0, 19), scope(6, 16), scope(2, 12), definition(8, 9), definition(4, 5),
                     reference(10, 11)},
                    {{{4, 5}, 2}, {{8, 9}, 5}},
                    "b"},
        ResolveCase{
            "an empty reference where scopes touch: both hold it, by start",
            "{ x }{ x }",
            {scope(5, 10), scope(0, 5), definition(3, 3), definition(5, 5), reference(5, 5)},
            {{{3, 3}, 2}, {{5, 5}, 5}},
            "b"}));

TEST(LocalsTest, RestyleOnlySpansOfTheExactReferenceRange) {
    const std::string text = "{ x; x.y; }";
    Locals locals = buildLocals(
        std::vector<LocalCapture>{scope(0, 11), definition(2, 3), reference(5, 6)}, text);
    std::vector<HighlightSpan> spans{
        {2, 3, 7, 0, 0},  // the definition
        {5, 6, 0, 0, 0},  // the reference
        {5, 6, 10, 4, 4}, // another pattern over the same range
        {5, 8, 3, 2, 2},  // a span that merely holds the reference
        {4, 6, 3, 2, 2},  // one that overlaps it
    };
    // The definition at [2,3) has style 7. Both spans over exactly [5,6) take it, whatever their
    // pattern and earlier style, while [5,8) and [4,6) keep style 3 although they cover the same
    // byte.
    resolveLocals(locals, spans);
    std::vector<int> styles;
    for (const HighlightSpan& span : spans)
        styles.push_back(span.style);
    EXPECT_EQ(styles, (std::vector<int>{7, 7, 7, 3, 3}));
    ASSERT_EQ(locals.definitions.size(), 1u);
    EXPECT_EQ(locals.definitions[0].style, 7);
}

TEST(LocalsTest, ADefinitionTakesTheStyleItIsPaintedWith) {
    // Two patterns capture the definition; the later pattern paints last whatever order the
    // cursor delivered them in, and so decides the definition's style.
    const std::string text = "{ f; f; f; }";
    for (const bool laterPatternFirst : {true, false}) {
        Locals locals =
            buildLocals(std::vector<LocalCapture>{scope(0, 12), definition(2, 3), reference(2, 3),
                                                  reference(5, 6), reference(8, 9)},
                        text);
        // The second reference starts out with style 3 from a pattern of its own, to show that
        // resolution replaces a style already set and does not only fill in the default.
        std::vector<HighlightSpan> spans{{5, 6, 0, 0, 0}, {8, 9, 3, 2, 2}};
        const HighlightSpan early{2, 3, 6, 1, 1}; // a generic pattern
        const HighlightSpan late{2, 3, 7, 4, 4};  // a later, more particular one
        spans.push_back(laterPatternFirst ? late : early);
        spans.push_back(laterPatternFirst ? early : late);
        // The pattern numbers decide, not the places in the list: pattern 4 beats pattern 1, so
        // the definition's style is 7 and not 6 in both rounds. As the definition is captured as a
        // reference too, its early span is also rewritten from 6 to 7.
        resolveLocals(locals, spans);
        EXPECT_EQ(locals.definitions[0].style, 7);
        EXPECT_EQ(spans[0].style, 7);
        EXPECT_EQ(spans[1].style, 7) << "a reference of another pattern changes alike";
        EXPECT_EQ(spans[2].style, 7) << "the definition is its own reference: unchanged on screen";
        EXPECT_EQ(spans[3].style, 7);
    }
}

TEST(LocalsTest, DeepNestingNeitherExhaustsTheStackNorTakesQuadraticTime) {
    // 100 000 nested scopes; the outermost defines o, the innermost defines i 100 000 times;
    // at the bottom one reference to each.
    constexpr std::uint32_t depth = 100000;
    // The eight extra bytes keep the innermost scope wide enough. Its range is [99999,100009),
    // which holds the four names at 100000, 100002, 100004 and 100006.
    std::string text(2 * depth + 8, ' ');
    std::vector<LocalCapture> captures;
    for (std::uint32_t level = 0; level < depth; ++level)
        captures.push_back(scope(level, 2 * depth + 8 - level));
    text[depth] = 'o';
    text[depth + 2] = 'i';
    text[depth + 4] = 'o';
    text[depth + 6] = 'i';
    // Inserted right behind the outermost scope, the only one collected by then. Every deeper
    // scope also holds this range, but they come later in the list, so the outermost scope owns o.
    captures.insert(captures.begin() + 1, definition(depth, depth + 1));
    // These follow all the scopes, so each copy goes to the innermost one. The lookup of o then
    // starts in a scope with 100 000 definitions of another name and has to reach the outermost of
    // 100 000 scopes.
    for (std::uint32_t level = 0; level < depth; ++level)
        captures.push_back(definition(depth + 2, depth + 3));
    captures.push_back(reference(depth + 4, depth + 5));
    captures.push_back(reference(depth + 6, depth + 7));

    Locals locals = buildLocals(captures, text);
    ASSERT_EQ(locals.scopes.size(), depth);
    // Scopes are sorted by start and each level starts one byte after the one around it, so index
    // 0 is the outermost and depth - 1 the innermost.
    EXPECT_EQ(locals.definitionsOf(locals.scopes[0]).size(), 1u);
    EXPECT_EQ(locals.definitionsOf(locals.scopes[depth - 1]).size(), depth);
    // The two references come first with style 0. The definition spans give o style 3 and i style
    // 5, which the references must then show.
    std::vector<HighlightSpan> spans{{depth + 4, depth + 5, 0, 0, 0},
                                     {depth + 6, depth + 7, 0, 0, 0},
                                     {depth, depth + 1, 3, 0, 0},
                                     {depth + 2, depth + 3, 5, 0, 0}};
    resolveLocals(locals, spans);
    EXPECT_EQ(spans[0].style, 3);
    EXPECT_EQ(spans[1].style, 5);
}

// --- The indexed search against the plain one -------------------------------------------------

// Everything resolution decides, for comparing two searches.
struct Outcome {
    std::vector<std::string> scopes;
    // Holds the final style of every span, the references first and then the definitions, so a
    // search that wrongly restyles a definition is noticed too.
    std::vector<int> styles;
    bool operator==(const Outcome&) const = default;
};

Outcome outcome(std::span<const LocalCapture> captures, const std::string& text,
                const RangeStyles& rangeStyles, const Search& search) {
    Locals locals = search.build(captures, text);
    std::vector<HighlightSpan> spans;
    // Made from the references the build step kept, not from the raw captures. If one search
    // dropped a reference that the other kept, the two style lists would differ in length and the
    // comparison would fail.
    for (const LocalReference& item : locals.references)
        spans.push_back({item.start, item.end, 0, 0, 0});
    // Both searches are given the same unchanged map, so it is walked in the same order and the
    // styles can be compared index by index.
    appendDefinitionSpans(rangeStyles, spans);
    search.resolve(locals, spans);
    Outcome result{describeScopes(locals), {}};
    for (const HighlightSpan& span : spans)
        result.styles.push_back(span.style);
    return result;
}

// Random captures over a small alphabet: scopes as a random bracket structure (or, when
// `crossing`, any ranges), definitions and references of one-letter names at random places,
// all interleaved in a random delivery order.
void randomCase(std::mt19937& random, bool crossing, std::string& text,
                std::vector<LocalCapture>& captures, RangeStyles& rangeStyles) {
    // Gives 20 to 79 bytes. With so short a text and only five different letters, equal names and
    // overlapping scopes are frequent.
    const std::uint32_t length = 20 + random() % 60;
    text.assign(length, ' ');
    for (char& byte : text)
        byte = static_cast<char>("abcAB"[random() % 5]);
    captures.clear();
    rangeStyles.clear();
    const int scopeCount = 1 + static_cast<int>(random() % 14);
    // Not used as a stack: it collects the ranges made so far, and any of them may be drawn as a
    // parent. It starts with the whole text so that the first draw has something to pick.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{0, length}};
    for (int index = 0; index < scopeCount; ++index) {
        // These two draws are made in both modes and replaced below when ranges must not cross.
        // The end may equal the start, so empty scopes occur as well.
        std::uint32_t start = random() % (length + 1);
        std::uint32_t end = start + random() % (length + 1 - start);
        if (!crossing) {
            // Pick a range inside a random earlier scope and disjoint from nothing: nested or
            // equal ranges only come from splitting a parent.
            const auto parent = stack[random() % stack.size()];
            // Both ends stay within the parent. For a parent [4,10) the span is 6, so the start
            // falls in 4 to 10 and the end between that start and 10. An empty parent yields the
            // same empty range.
            const std::uint32_t span = parent.second - parent.first;
            start = parent.first + (span ? random() % (span + 1) : 0);
            end = start + (parent.second - start ? random() % (parent.second - start + 1) : 0);
            // About one range in four repeats its parent exactly, which brings up scopes of equal
            // range, where collection order has to decide.
            if (random() % 4 == 0) {
                start = parent.first;
                end = parent.second;
            }
            stack.push_back({start, end});
        }
        captures.push_back(scope(start, end, random() % 5 != 0));
    }
    if (!crossing) {
        // Bracket structure: drop scopes that would cross an earlier one.
        std::vector<LocalCapture> kept;
        // Two children of one parent are drawn independently and can therefore cross each other,
        // so nesting has to be enforced afterwards.
        for (const LocalCapture& item : captures) {
            bool crosses = false;
            for (const LocalCapture& other : kept) {
                // With [2,8) kept, [5,10) overlaps it without nesting and is dropped. [8,10) only
                // touches it, since 8 < 8 is false, and stays.
                const bool overlap = item.start < other.end && other.start < item.end;
                const bool nested = (other.start <= item.start && item.end <= other.end) ||
                                    (item.start <= other.start && other.end <= item.end);
                crosses = crosses || (overlap && !nested);
            }
            if (!crosses)
                kept.push_back(item);
        }
        captures = kept;
    }
    const int nameCount = 5 + static_cast<int>(random() % 30);
    for (int index = 0; index < nameCount; ++index) {
        // Reaches up to one byte past the end of the text, so that some captures lie outside it
        // and both searches have to ignore them.
        const std::uint32_t start = random() % (length + 2);
        // About one name in eight is empty; the others are a single byte long.
        const std::uint32_t end = start + (random() % 8 == 0 ? 0 : 1);
        const bool isDefinition = random() % 2 == 0;
        captures.push_back(isDefinition ? definition(start, end) : reference(start, end));
        // About a third of the definitions add no style here, so that searches also have to pass
        // over unstyled ones. The styles run from 1 to 13 and so cannot be mistaken for the
        // default 0.
        if (isDefinition && random() % 3 != 0)
            rangeStyles[rangeKey(start, end)] = static_cast<std::uint8_t>(1 + random() % 13);
    }
    // Mixes the kinds, so that definitions can arrive before the scopes that hold them. The
    // standard does not fix how std::shuffle uses the generator, so the same seed may give other
    // orders with another standard library.
    std::shuffle(captures.begin(), captures.end(), random);
}

TEST(LocalsSearchTest, IndexedAgreesWithTheScanOnRandomCaptures) {
    // A fixed seed makes a run repeatable. All rounds draw from this one generator, so a failing
    // round can only be reproduced by running the rounds before it as well.
    std::mt19937 random(20240611);
    std::string text;
    std::vector<LocalCapture> captures;
    RangeStyles rangeStyles;
    for (int round = 0; round < 4000; ++round) {
        // Every fourth round uses freely crossing scopes; the other three use nested or disjoint
        // ones.
        const bool crossing = round % 4 == 3;
        randomCase(random, crossing, text, captures, rangeStyles);
        // Stops at the first disagreement and names its round.
        ASSERT_EQ(outcome(captures, text, rangeStyles, kIndexed),
                  outcome(captures, text, rangeStyles, kPlain))
            << "round " << round;
    }
}

// --- Real grammars ---------------------------------------------------------------------------

QueryPtr compileQuery(const Grammar& grammar, std::string_view source) {
    std::uint32_t errorOffset = 0;
    TSQueryError error = TSQueryErrorNone;
    QueryPtr query(ts_query_new(grammar.language, source.data(),
                                static_cast<std::uint32_t>(source.size()), &errorOffset, &error));
    // A query that does not compile is reported as a failure here and returned as null.
    EXPECT_TRUE(query) << "test query does not compile at byte " << errorOffset;
    return query;
}

TEST(LocalsQueryTest, OnlyTheExactNamesCountAndPredicatesDoNotFilter) {
    const auto grammar = loadPackGrammar(u"javascript");
    // Neither predicate can hold: no identifier is empty and no parameter is called "never". The
    // captures are expected all the same.
    const QueryPtr query = compileQuery(*grammar, R"(
        ((statement_block) @local.scope (#set! local.scope-inherits "false"))
        ((function_declaration) @local.scope (#set! local.scope-inherits "no"))
        ((arrow_function) @local.scope (#set! local.scope-inherits "False"))
        ((program) @local.scope (#set! local.scope-inherits))
        (variable_declarator name: (identifier) @local.definition.var)
        ((formal_parameters (identifier) @local.definition) (#eq? @local.definition "never"))
        ((identifier) @local.reference (#match? @local.reference "^$"))
        ((identifier) @local.referenced)
    )");
    const LocalsQuery locals(query.get());
    const std::string text = "function f(a, b) { let c = a; { b; } } const g = (d) => d;";
    const TreePtr tree = parse(*grammar, text);
    std::vector<LocalCapture> captures;
    gatherLocalCaptures(locals, ts_tree_root_node(tree.get()), captures);

    std::vector<std::string> seen;
    // The expected scopes are the program and the function, which both start at 0, the blocks at
    // 17 and 30, and the arrow function at 49. The definitions are the three parameters; c and g
    // are captured only under the longer name and do not count.
    for (const LocalCapture& capture : captures) {
        const std::string piece = text.substr(capture.start, capture.end - capture.start);
        switch (capture.kind) {
        case LocalCaptureKind::scope:
            seen.push_back("scope " + std::to_string(capture.start));
            break;
        case LocalCaptureKind::definition:
            seen.push_back("definition " + piece);
            break;
        case LocalCaptureKind::reference:
            seen.push_back("reference " + piece);
            break;
        case LocalCaptureKind::other:
            // No expected entry has this text, so a capture that came through under an unknown
            // name would fail the comparison.
            seen.push_back("other");
            break;
        }
    }
    // Sorted because the order of delivery is not being tested here, only which captures come
    // through.
    std::sort(seen.begin(), seen.end());
    // Predicates do not filter; local.definition.var and local.referenced are not ours.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "definition a", "definition b", "definition d", "reference a",
                        "reference a", "reference b", "reference b", "reference c", "reference d",
                        "reference d", "reference f", "reference g", "scope 0", "scope 0",
                        "scope 17", "scope 30", "scope 49"}));
}

TEST(LocalsQueryTest, OnlyFalseStopsInheriting) {
    const auto grammar = loadPackGrammar(u"javascript");
    const QueryPtr query = compileQuery(*grammar, R"(
        ((statement_block) @local.scope (#set! local.scope-inherits "false"))
        ((function_declaration) @local.scope (#set! local.scope-inherits "no"))
        ((arrow_function) @local.scope (#set! local.scope-inherits "False"))
        ((program) @local.scope (#set! local.scope-inherits))
        ((class_body) @local.scope (#set! local.scope-inherits "false ") (#set! other "false"))
        ((formal_parameters) @local.scope (#set! other "x") (#set! local.scope-inherits "false"))
    )");
    const LocalsQuery locals(query.get());
    // One entry per pattern, in source order. Only the exact value "false" under the exact key
    // turns inheriting off: a capital letter, a trailing space, a missing value or another key
    // leaves it on, and another directive in the same pattern does not interfere.
    EXPECT_EQ(locals.inheritsByPattern, (std::vector<bool>{false, true, true, true, true, false}));
}

TEST(LocalsQueryTest, ThePackQueriesInheritEverywhere) {
    for (const std::u16string language : {u"javascript", u"lua"}) {
        const auto grammar = loadPackGrammar(language);
        // Without a locals query there would be nothing to inspect, so the test stops here before
        // the pointer is used.
        ASSERT_TRUE(grammar->localsQuery);
        const LocalsQuery locals(grammar->localsQuery.get());
        EXPECT_TRUE(std::count(locals.captureKinds.begin(), locals.captureKinds.end(),
                               LocalCaptureKind::scope) == 1);
        EXPECT_TRUE(std::all_of(locals.inheritsByPattern.begin(), locals.inheritsByPattern.end(),
                                [](bool inherits) { return inherits; }));
    }
}

// Lua with nested functions, loops and blocks, made long enough to have many scopes.
std::string generatedLua(int functions) {
    std::string text = "local total = 0\n";
    // The text is only parsed and never run, so Lua's limit of 200 local variables per function
    // does not matter for the 300 functions made below.
    for (int index = 0; index < functions; ++index) {
        const std::string n = std::to_string(index);
        text += "local function f" + n + "(a, b" + n + ")\n  local x = a + total\n";
        text += "  for i = 1, b" + n + " do\n    if i > x then\n      local y = i * a\n";
        // Half the index names a function defined earlier, or for index 0 the function itself, so
        // the call refers to a definition that precedes it.
        text += "      x = y + f" + std::to_string(index / 2) + "(i, x)\n    end\n  end\n";
        text += "  while x > 0 do local z = x; x = z - 1 end\n  return function(c) return c + x + "
                "a end\n";
        text += "end\ntotal = total + f" + n + "(1, 2)(3)\n";
    }
    return text;
}

// JavaScript in the same manner, with block scopes, closures and shadowing.
std::string generatedJavaScript(int functions) {
    std::string text = "let total = 0;\n";
    for (int index = 0; index < functions; ++index) {
        const std::string n = std::to_string(index);
        text += "function f" + n + "(a, b" + n + ") {\n  let x = a + total;\n";
        text += "  for (let i = 0; i < b" + n + "; i++) {\n    if (i > x) {\n";
        text += "      const y = i * a;\n      x = y + f" + std::to_string(index / 2) +
                "(i, x);\n    }\n  }\n";
        // The x of this block shadows the function's x only up to the closing brace; the x in the
        // closure that follows is the outer one again.
        text += "  { let x = b" + n + "; total += x; }\n";
        text += "  const g = (c) => c + x + a;\n  return g;\n}\n";
        text += "total = total + f" + n + "(1, 2)(3);\n";
    }
    return text;
}

TEST(LocalsSearchTest, IndexedAgreesWithTheScanOnRealFiles) {
    struct Source {
        std::u16string language;
        std::string text;
    };
    std::vector<Source> sources{{u"lua", generatedLua(300)},
                                {u"javascript", generatedJavaScript(300)}};
    for (const char* file : {"tree-sitter-javascript/grammar.js", "tree-sitter-rust/grammar.js",
                             "tree-sitter-c/grammar.js", "tree-sitter-python/grammar.js"})
        sources.push_back({u"javascript", readFile(kSourceDir / "node_modules" / file)});
    for (const Source& source : sources) {
        // On an empty text both searches would trivially agree.
        ASSERT_FALSE(source.text.empty());
        const auto grammar = loadPackGrammar(source.language);
        const LocalsQuery locals(grammar->localsQuery.get());
        const TreePtr tree = parse(*grammar, source.text);
        std::vector<LocalCapture> captures;
        gatherLocalCaptures(locals, ts_tree_root_node(tree.get()), captures);
        // Styles for most definitions, so that some references pass over unstyled ones.
        RangeStyles rangeStyles;
        for (const LocalCapture& capture : captures) {
            // Definitions whose start is divisible by 5 stay unstyled. The others get a style from
            // 1 to 13 that depends on their position, so choosing a wrong definition usually shows
            // up as a different style.
            if (capture.kind == LocalCaptureKind::definition && capture.start % 5 != 0)
                rangeStyles[rangeKey(capture.start, capture.end)] =
                    static_cast<std::uint8_t>(1 + capture.start % 13);
        }
        const Outcome indexed = outcome(captures, source.text, rangeStyles, kIndexed);
        EXPECT_EQ(indexed, outcome(captures, source.text, rangeStyles, kPlain));
        // Guards against two searches that agree only because nothing is styled. The count covers
        // definition spans as well as references.
        EXPECT_GT(std::count_if(indexed.styles.begin(), indexed.styles.end(),
                                [](int style) { return style != 0; }),
                  10);
    }
}

// --- Whole passes -----------------------------------------------------------------------------

// The codes of the bytes of `part` (its n-th occurrence) within the styles of `text`.
std::string codesOf(const std::string& codes, const std::string& text, const std::string& part,
                    int occurrence = 0) {
    const At range = at(text, part, occurrence);
    // The codes have one character per byte of the text, so a range found in the text applies to
    // them unchanged.
    return codes.substr(range.start, range.end - range.start);
}

std::string codesWhole(const Grammar* grammar, const std::string& text) {
    return styleCodes(styleWhole(grammar, text));
}

TEST(LocalsPass, AReferenceTakesTheStyleOfItsDefinition) {
    // The definition is captured as function, the later reference only as variable.
    const auto javascript = loadPackGrammar(u"javascript");
    const std::string text = "function main() {\n  const add = (a, b) => a + b;\n"
                             "  const op = add;\n  return op;\n}\n";
    const std::string codes = codesWhole(javascript.get(), text);
    // Occurrence 0 is the definition and occurrence 1 the use in the next statement. Code 7 is the
    // function style, lent by the definition.
    EXPECT_EQ(codesOf(codes, text, "add", 1), "777");
    EXPECT_EQ(codesOf(codes, text, "op", 1), "00") << "op's definition is a plain variable";

    // A separate copy of the grammar, since its locals query is removed. The same word then keeps
    // code 0, which shows that the 7 above comes from the locals pass.
    const auto withoutLocals = loadPackGrammar(u"javascript");
    withoutLocals->localsQuery.reset();
    EXPECT_EQ(codesOf(codesWhole(withoutLocals.get(), text), text, "add", 1), "000");
}

TEST(LocalsPass, LuaFunctionsKeepTheirStyleAndLendItToReferences) {
    const auto lua = loadPackGrammar(u"lua");
    const auto withoutLocals = loadPackGrammar(u"lua");
    withoutLocals->localsQuery.reset();
    const std::string text = "local add = function(a, b) return a + b end\nlocal op = add\n"
                             "function g() return op end\n";
    const std::string codes = codesWhole(lua.get(), text);
    const std::string plain = codesWhole(withoutLocals.get(), text);
    EXPECT_EQ(codesOf(codes, text, "add", 1), "777");
    EXPECT_EQ(codesOf(plain, text, "add", 1), "000");
    // The name of a declared function is its own definition and its own reference, and is
    // captured both as a variable and as a function; it stays painted as the function.
    EXPECT_EQ(codesOf(codes, text, "g"), "7");
    // Searching from byte 20 skips the definition of add at 6 and finds the use at 55. Apart from
    // those three bytes, the result with locals must equal the one without.
    EXPECT_EQ(codes, plain.substr(0, text.find("add", 20)) + "777" +
                         plain.substr(text.find("add", 20) + 3));
}

TEST(LocalsPass, AParameterUsedInTheBodyIsPaintedLikeItsDefinition) {
    // The pack's queries paint parameters like any variable; a highlights query of the test's
    // own paints them as types (over the variable of the earlier pattern), with the pack's
    // locals query.
    const auto javascript =
        grammarWithHighlights(u"javascript", "(identifier) @variable\n"
                                             "(formal_parameters (identifier) @type)\n");
    // The helper above dropped the pack's locals query along with its highlights, so it has to be
    // compiled again for the same language.
    javascript->localsQuery =
        compileQuery(*javascript, readFile(kGrammarDir / "javascript-locals.scm"));
    ASSERT_TRUE(javascript->localsQuery);
    const std::string text = "function f(p, Q) {\n  return p + q + Q;\n}\np;\n";
    const std::string codes = codesWhole(javascript.get(), text);
    // Code 8 is the type style, which only the parameter list gives directly. A use in the body
    // can get it only by resolving to the parameter.
    EXPECT_EQ(codesOf(codes, text, "p", 1), "8");
    EXPECT_EQ(codesOf(codes, text, "q"), "0") << "a name differing in case";
    EXPECT_EQ(codesOf(codes, text, "Q", 1), "8");
    EXPECT_EQ(codesOf(codes, text, "p", 2), "0") << "outside the function";
}

TEST(LocalsPass, AReferenceUnderFourThousandBlocksFindsTheParameter) {
    // As deep as a document is styled (deeper ones show plain), the scopes nested one in another.
    const auto javascript =
        grammarWithHighlights(u"javascript", "(identifier) @variable\n"
                                             "(formal_parameters (identifier) @type)\n");
    javascript->localsQuery =
        compileQuery(*javascript, readFile(kGrammarDir / "javascript-locals.scm"));
    constexpr std::size_t depth = 4000;
    // The use of a stands inside 4000 nested blocks and the function body, so its definition lies
    // outside all of them. The expected 8 also shows that text at this depth is still styled.
    const std::string text =
        "function f(a) {\n" + std::string(depth, '{') + " a; " + std::string(depth, '}') + "\n}\n";
    const std::string codes = codesWhole(javascript.get(), text);
    EXPECT_EQ(codesOf(codes, text, "a", 1), "8");
}

TEST(LocalsPass, AUseBeforeTheDefinitionIsNotResolved) {
    const auto javascript = loadPackGrammar(u"javascript");
    const std::string text = "{\n  late;\n  const late = () => 1;\n  late;\n}\n";
    const std::string codes = codesWhole(javascript.get(), text);
    // Occurrence 0 stands before the const, occurrence 1 is the definition itself and occurrence 2
    // follows it. All of them lie in one block, so position alone makes the difference.
    EXPECT_EQ(codesOf(codes, text, "late", 0), "0000");
    EXPECT_EQ(codesOf(codes, text, "late", 2), "7777");
}

TEST(LocalsPass, AScopeThatDoesNotInheritHidesOuterDefinitions) {
    // A locals query of the test's own; its predicates do not filter.
    const std::string text = "{ const g = () => 1; { g; const h = () => 2; h; } g; }\n";
    for (const char* inherits : {"false", "true"}) {
        SCOPED_TRACE(inherits);
        const auto javascript = loadPackGrammar(u"javascript");
        // Replaces the pack's locals query. The pattern matches both blocks, so the outer one gets
        // the same inherits value as the inner one.
        javascript->localsQuery = compileQuery(
            *javascript, std::string("((statement_block) @local.scope\n"
                                     " (#set! local.scope-inherits \"") +
                             inherits +
                             "\"))\n"
                             "(variable_declarator name: (identifier) @local.definition)\n"
                             "((identifier) @local.reference (#eq? @local.reference \"zz\"))\n");
        const std::string codes = codesWhole(javascript.get(), text);
        // The inner block does not define g, so this use depends on whether the search may go on
        // to the outer block: 7 if the inner block inherits, 0 if not.
        EXPECT_EQ(codesOf(codes, text, "g", 1), std::string(inherits) == "false" ? "0" : "7");
        EXPECT_EQ(codesOf(codes, text, "h", 1), "7") << "its own definitions are found";
        // The last g stands directly in the outer block, which owns the definition, so it is found
        // with either value.
        EXPECT_EQ(codesOf(codes, text, "g", 2), "7");
    }
}

TEST(LocalsPass, InjectedSpansAreNeverRestyled) {
    // Every identifier injects JavaScript into itself: the injected span of g has the
    // reference's exact range and paints last, with the injected query's own style.
    const auto javascript = loadPackGrammar(u"javascript");
    const std::string text = "{ const g = () => 1; g; }\n";
    // The baseline without injections: the locals pass gives the use of g the function style of
    // its definition.
    EXPECT_EQ(codesOf(codesWhole(javascript.get(), text), text, "g", 1), "7");

    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(kPluginPath));
    javascript->injectionsQuery =
        compileQuery(*javascript, R"(((expression_statement (identifier) @injection.content)
                                      (#set! injection.self "yes")))");
    RecordingDocument document(text);
    // Built directly because makeLexer passes no catalog. The temporary lexer lives until the end
    // of the statement, so it is released only after Lex has returned, and the styles are then
    // read from the document.
    LexerPtr(new TreeSitterILexer(javascript.get(), &catalog))
        ->Lex(0, static_cast<Position>(text.size()), 0, &document);
    // The same word that had code 7 above now has 0: the injected span paints over the resolved
    // one and takes no style from the definition outside it.
    EXPECT_EQ(codesOf(styleCodes(document.styles()), text, "g", 1), "0");
}

} // namespace
} // namespace brindle::test
