// Capture names to style numbers: the fixed table, the dotted-prefix fallback, and the styles of
// a compiled query's captures.
#include "lexer/CaptureStyleMap.h"

#include "grammar/Grammar.h"
#include "host/StyleNames.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace brindle::test {
namespace {

// Checks how dotted capture names become style numbers, first one name at a time and then for
// whole compiled queries. A hand-written table of names and styles drives the exact look-ups, and
// a second test counts that table so that a slip in it shows up by itself. Another list covers
// names that the table lacks, which fall back to a shorter prefix or to the default style. The
// last two tests compile or load queries and compare the vector of styles, indexed by capture id,
// with the single look-ups.
struct Row {
    const char* name;
    int style;
};

// The table as the highlighter's users know it, written out independently of the code.
constexpr Row kExpectedTable[] = {
    {"keyword", SCE_TS_KEYWORD},
    {"keyword.function", SCE_TS_KEYWORD},
    {"keyword.operator", SCE_TS_KEYWORD},
    {"keyword.import", SCE_TS_KEYWORD},
    {"keyword.type", SCE_TS_KEYWORD},
    {"keyword.modifier", SCE_TS_KEYWORD},
    {"keyword.repeat", SCE_TS_KEYWORD},
    {"keyword.return", SCE_TS_KEYWORD},
    {"keyword.conditional", SCE_TS_KEYWORD},
    {"keyword.exception", SCE_TS_KEYWORD},
    {"keyword.coroutine", SCE_TS_KEYWORD},
    {"keyword.directive", SCE_TS_PREPROCESSOR},
    {"include", SCE_TS_KEYWORD},
    {"repeat", SCE_TS_KEYWORD},
    {"conditional", SCE_TS_KEYWORD},
    {"exception", SCE_TS_KEYWORD},
    {"function", SCE_TS_FUNCTION},
    {"function.call", SCE_TS_FUNCTION},
    {"function.builtin", SCE_TS_FUNCTION},
    {"function.macro", SCE_TS_FUNCTION},
    {"method", SCE_TS_FUNCTION},
    {"method.call", SCE_TS_FUNCTION},
    {"constructor", SCE_TS_FUNCTION},
    {"comment", SCE_TS_COMMENT},
    {"comment.documentation", SCE_TS_COMMENTDOC},
    {"string", SCE_TS_STRING},
    {"string.documentation", SCE_TS_STRING},
    {"string.regex", SCE_TS_STRING},
    {"string.escape", SCE_TS_STRING},
    {"string.special", SCE_TS_STRING},
    {"character", SCE_TS_STRING},
    {"character.special", SCE_TS_STRING},
    {"number", SCE_TS_NUMBER},
    {"number.float", SCE_TS_NUMBER},
    {"float", SCE_TS_NUMBER},
    {"boolean", SCE_TS_NUMBER},
    {"operator", SCE_TS_OPERATOR},
    {"punctuation", SCE_TS_PUNCTUATION},
    {"punctuation.bracket", SCE_TS_PUNCTUATION},
    {"punctuation.delimiter", SCE_TS_PUNCTUATION},
    {"punctuation.special", SCE_TS_PUNCTUATION},
    {"preproc", SCE_TS_PREPROCESSOR},
    {"define", SCE_TS_PREPROCESSOR},
    {"attribute", SCE_TS_PREPROCESSOR},
    {"attribute.builtin", SCE_TS_PREPROCESSOR},
    {"type", SCE_TS_TYPE},
    {"type.builtin", SCE_TS_TYPE},
    {"type.definition", SCE_TS_TYPE},
    {"type.qualifier", SCE_TS_TYPE},
    {"storageclass", SCE_TS_TYPE},
    {"variable", SCE_TS_DEFAULT},
    {"variable.builtin", SCE_TS_VARIABLE},
    {"variable.parameter", SCE_TS_DEFAULT},
    {"variable.member", SCE_TS_VARIABLE},
    {"property", SCE_TS_VARIABLE},
    {"field", SCE_TS_VARIABLE},
    {"constant", SCE_TS_CONSTANT},
    {"constant.builtin", SCE_TS_CONSTANT},
    {"constant.macro", SCE_TS_CONSTANT},
    {"module", SCE_TS_TYPE},
    {"namespace", SCE_TS_TYPE},
    {"label", SCE_TS_VARIABLE},
    {"tag", SCE_TS_TAG},
    {"tag.attribute", SCE_TS_VARIABLE},
    {"tag.delimiter", SCE_TS_PUNCTUATION},
};

// A name that stands in the table must win over its own prefix. For example, keyword.directive is
// a preprocessor style although keyword alone is a keyword style, so a look-up that cut the name
// too early would fail here.
TEST(CaptureStyleMap, EveryTableNameGivesItsOwnStyle) {
    const CaptureStyleMap map;
    for (const Row& row : kExpectedTable)
        EXPECT_EQ(map.styleFor(row.name), row.style) << row.name;
}

// The expected table itself: 65 distinct names, spread over the styles as published.
TEST(CaptureStyleMap, ExpectedTableHasThePublishedShape) {
    // Insertion reports whether the name was new, so a repeated row is named in the failure
    // instead of only making the total wrong.
    std::set<std::string> names;
    // The braces start every counter at zero; the increments below rely on that.
    std::array<int, kStyleCount> perStyle{};
    for (const Row& row : kExpectedTable) {
        EXPECT_TRUE(names.insert(row.name).second) << "duplicate " << row.name;
        // Both bounds are fatal checks because the style is used as an array index just below, and
        // a value outside the range would write past the counters.
        ASSERT_GE(row.style, 0);
        ASSERT_LT(row.style, kStyleCount);
        ++perStyle[static_cast<std::size_t>(row.style)];
    }
    EXPECT_EQ(names.size(), 65u);
    // The position in this array is the style number, so reordering the style constants breaks the
    // comparison even if the table stays the same. The 15 is the keyword style: eleven names that
    // begin with keyword, plus include, repeat, conditional and exception. The counts add up to
    // 65.
    const std::array<int, kStyleCount> published = {2, 1, 1, 15, 7, 4, 1, 7, 7, 5, 6, 3, 5, 1};
    EXPECT_EQ(perStyle, published);
}

// The look-up tries the full name, then drops what follows the last dot and tries again until a
// name matches or no dot is left. So variable.other.member becomes variable.other, then variable,
// and gets the default style; it never reaches variable.member, because a middle component is not
// skipped.
TEST(CaptureStyleMap, FallbackCutsTheLastDottedComponent) {
    struct Case {
        std::string_view name;
        int style;
    };
    // Stray dots follow the same rule: "keyword..x" is cut to "keyword." and then to "keyword",
    // while ".keyword" is cut to an empty name and gets the default style. The shortened views at
    // the end cover "keyword", "comment.d" and "const"; the second still finds comment by its dot,
    // and the third has no dot to cut.
    const Case cases[] = {
        {"keyword.function.builtin", SCE_TS_KEYWORD},      // through keyword.function
        {"keyword.directive.define", SCE_TS_PREPROCESSOR}, // the longer prefix wins
        {"comment.documentation.x", SCE_TS_COMMENTDOC},
        {"comment.line", SCE_TS_COMMENT},
        {"string.special.url", SCE_TS_STRING},
        {"punctuation.bracket.curly", SCE_TS_PUNCTUATION},
        {"variable.other", SCE_TS_DEFAULT},
        {"variable.other.member", SCE_TS_DEFAULT},
        {"variable.builtin.this", SCE_TS_VARIABLE},
        {"variable.member.x.y.z", SCE_TS_VARIABLE},
        {"markup.heading", SCE_TS_DEFAULT},
        {"markup", SCE_TS_DEFAULT},
        {"", SCE_TS_DEFAULT},
        {".", SCE_TS_DEFAULT},
        {"..", SCE_TS_DEFAULT},
        {"keyword.", SCE_TS_KEYWORD},
        {".keyword", SCE_TS_DEFAULT},
        {"keyword..x", SCE_TS_KEYWORD},
        {"keyword...", SCE_TS_KEYWORD},
        {"x.keyword", SCE_TS_DEFAULT}, // only trailing components are cut
        {"Keyword", SCE_TS_DEFAULT},
        {"KEYWORD.function", SCE_TS_DEFAULT},
        {"keyword ", SCE_TS_DEFAULT},
        {"tag", SCE_TS_TAG},
        {"tag.attribute", SCE_TS_VARIABLE},
        {"tag.delimiter", SCE_TS_PUNCTUATION},
        {"tag.name", SCE_TS_TAG},
        {"tag.attribute.name", SCE_TS_VARIABLE},
        {"_keyword", SCE_TS_DEFAULT},
        // A view that stops inside a table name looks up only what it covers.
        {std::string_view("keyword.function", 7), SCE_TS_KEYWORD},
        {std::string_view("comment.documentation", 9), SCE_TS_COMMENT},
        {std::string_view("constant", 5), SCE_TS_DEFAULT},
    };
    const CaptureStyleMap map;
    for (const Case& c : cases)
        EXPECT_EQ(map.styleFor(c.name), c.style) << '"' << c.name << '"';
}

// The capture ids of a compiled query map to the styles of their names, in id order.
TEST(CaptureStyleMap, StylesForQueryFollowCaptureIds) {
    Grammar grammar;
    ASSERT_TRUE(grammar.load(widePath(kGrammarDir), u"json"));
    // Four distinct names appear in five patterns. Ids are given in order of first appearance, so
    // the last pattern reuses id 0 and the expected vector has four entries.
    const std::string source = "(string) @string.special.url\n"
                               "(number) @markup.heading\n"
                               "(null) @constant.builtin\n"
                               "(pair key: (_) @keyword.function.builtin)\n"
                               "(true) @string.special.url\n"; // a repeated name: one id
    uint32_t errorOffset = 0;
    TSQueryError errorType = TSQueryErrorNone;
    // The source is passed with its byte length, and a failed compilation returns null and fills
    // in the error type and offset, which the check below prints.
    const QueryPtr query(ts_query_new(grammar.language, source.data(),
                                      static_cast<uint32_t>(source.size()), &errorOffset,
                                      &errorType));
    ASSERT_NE(query, nullptr) << errorType << " at " << errorOffset;

    const CaptureStyleMap map;
    const std::vector<std::uint8_t> expected = {SCE_TS_STRING, SCE_TS_DEFAULT, SCE_TS_CONSTANT,
                                                SCE_TS_KEYWORD};
    EXPECT_EQ(map.stylesForQuery(query.get()), expected);
    // A null query is accepted and gives an empty vector, so a caller without a query needs no
    // special case.
    EXPECT_TRUE(map.stylesForQuery(nullptr).empty());
}

// Over the real queries of the pack, every capture id gets the style of its name.
TEST(CaptureStyleMap, StylesForPackQueriesMatchStyleFor) {
    const CaptureStyleMap map;
    for (const char16_t* language : {u"python", u"javascript", u"html", u"lua", u"rust"}) {
        Grammar grammar;
        ASSERT_TRUE(grammar.load(widePath(kGrammarDir), language));
        ASSERT_NE(grammar.highlightsQuery, nullptr);
        const TSQuery* query = grammar.highlightsQuery.get();
        const std::vector<std::uint8_t> styles = map.stylesForQuery(query);
        // The sizes must agree before the loop, which takes its bound from the vector and would
        // otherwise pass over missing ids without a word.
        ASSERT_EQ(styles.size(), ts_query_capture_count(query));
        for (uint32_t id = 0; id < styles.size(); ++id) {
            uint32_t length = 0;
            const char* name = ts_query_capture_name_for_id(query, id, &length);
            // The name goes in with the length the query reports, so the expected style comes from
            // the same look-up that the earlier tests pin down.
            EXPECT_EQ(styles[id], map.styleFor(std::string_view(name, length))) << name;
            EXPECT_LT(styles[id], kStyleCount);
        }
    }
}

} // namespace
} // namespace brindle::test
