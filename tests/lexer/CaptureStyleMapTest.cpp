// Capture names to style numbers: properties of the table, the dotted-prefix fallback, the
// capture names of the pack, and the styles of a compiled query's captures.
#include "lexer/passes/CaptureStyleMap.h"

#include "folder/PackLanguages.h"
#include "grammar/Grammar.h"
#include "host/StyleNames.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace brindle::test {
namespace {

// The names of the pack's highlights queries that no row matches, each painted in the default
// style, and why. A name is listed here only while the pack uses it and no row matches it.
struct UnstyledName {
    const char* name;
    const char* why;
};
constexpr UnstyledName kUnstyledInThePack[] = {
    {"embedded", "text of another language, painted by that language's own queries"},
    {"escape", "no row yet (string.escape has one): escapes paint the default style"},
    {"delimiter", "no row yet (punctuation.delimiter has one)"},
    {"parameter", "no row yet (variable.parameter paints the default style too)"},
};

// Names are lower-case words joined by single full stops, each name has one row, and every
// style is a style number.
TEST(CaptureStyleMap, TheTableHasOneRowForEachWellFormedName) {
    std::set<std::string_view> names;
    for (const CaptureStyleRow& row : captureStyleTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second) << "two rows for one name";
        EXPECT_LT(row.style, kStyleCount);
        ASSERT_FALSE(row.name.empty());
        EXPECT_NE(row.name.front(), '.');
        EXPECT_NE(row.name.back(), '.');
        EXPECT_EQ(row.name.find(".."), std::string_view::npos);
        for (const char c : row.name)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '.') << c;
    }
    EXPECT_FALSE(names.empty());
}

// Every style but the default is painted by some row: a style no capture reaches is a palette
// entry no document ever shows.
TEST(CaptureStyleMap, EveryStyleButTheDefaultHasARow) {
    std::set<int> reached;
    for (const CaptureStyleRow& row : captureStyleTable())
        reached.insert(row.style);
    for (int style = 1; style < kStyleCount; ++style)
        EXPECT_TRUE(reached.count(style)) << kNamedStyles[style].name;
}

// A row is found by its name and by any name that goes on from it after a full stop, unless a
// longer row does; a name that goes on without a full stop is another name.
TEST(CaptureStyleMap, ARowIsFoundByItsNameAndTheNamesBelowIt) {
    const CaptureStyleMap map;
    std::set<std::string_view> names;
    for (const CaptureStyleRow& row : captureStyleTable())
        names.insert(row.name);
    for (const CaptureStyleRow& row : captureStyleTable()) {
        const std::string name(row.name);
        SCOPED_TRACE(name);
        EXPECT_EQ(map.matchedStyle(name), row.style);
        EXPECT_EQ(map.styleFor(name + ".unlisted"), row.style);
        EXPECT_EQ(map.styleFor(name + ".unlisted.deeper"), row.style);
        // "keywordx" is not "keyword", nor "keyword.functionx" "keyword.function": they fall
        // back to the row above the name, if any.
        const std::size_t dot = name.rfind('.');
        const std::optional<std::uint8_t> above =
            dot == std::string::npos ? std::nullopt : map.matchedStyle(name.substr(0, dot));
        EXPECT_EQ(map.matchedStyle(name + "x"), above);
    }
    EXPECT_EQ(map.matchedStyle("unlisted"), std::nullopt);
    EXPECT_EQ(map.styleFor("unlisted"), SCE_TS_DEFAULT);
}

// Every capture name of the pack's highlights queries is matched by a row, but for the few the
// pack leaves in the default style on purpose or for now (kUnstyledInThePack), each of which
// is still used and still unmatched.
TEST(CaptureStyleMap, EveryCaptureNameOfThePackHasARow) {
    const CaptureStyleMap map;
    std::set<std::string> unmatched;
    for (const PackLanguage& language : packLanguages()) {
        SCOPED_TRACE(language.name);
        Grammar grammar;
        ASSERT_TRUE(grammar.load(widePath(kGrammarDir),
                                 std::u16string(language.name.begin(), language.name.end())));
        const TSQuery* query = grammar.highlightsQuery.get();
        ASSERT_NE(query, nullptr);
        for (uint32_t id = 0; id < ts_query_capture_count(query); ++id) {
            uint32_t length = 0;
            const char* name = ts_query_capture_name_for_id(query, id, &length);
            if (!map.matchedStyle(std::string_view(name, length)))
                unmatched.emplace(name, length);
        }
    }
    std::set<std::string> listed;
    for (const UnstyledName& name : kUnstyledInThePack)
        listed.insert(name.name);
    EXPECT_EQ(unmatched, listed);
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
