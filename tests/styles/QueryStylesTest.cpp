// The styles a language's documents can show, read from its queries: captures (not those in
// comments or strings, nor the query's own), injected languages named or chosen by the
// document, and the closure over injections; on the pack, a superset of every style its
// golden examples paint.
#include "styles/QueryStyles.h"

#include "lexer/passes/CaptureStyleMap.h"
#include "styles/CaptureStyles.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;

StyleSet setOf(std::initializer_list<int> styles) {
    StyleSet set;
    for (int style : styles)
        set.set(static_cast<std::size_t>(style));
    return set;
}

TEST(QueryStyles, CapturesGiveTheirStylesAndNothingElseDoes) {
    struct Case {
        const char* description;
        const char* query;
        StyleSet styles;
    };
    const Case cases[] = {
        {"nothing: the default style only", "", setOf({SCE_TS_DEFAULT})},
        {"plain and dotted captures", "(identifier) @function.call (string) @string.escape",
         setOf({SCE_TS_DEFAULT, SCE_TS_FUNCTION, SCE_TS_STRING})},
        {"the query's own captures paint nothing",
         "((identifier) @_name (#eq? @_name \"x\")) @keyword", setOf({0, SCE_TS_KEYWORD})},
        {"an @ in a comment or a string is not a capture",
         "; @comment here\n((identifier) @type (#match? @type \"@tag\"))", setOf({0, SCE_TS_TYPE})},
        {"an escaped quote does not end the string", "((x) @number (#eq? @number \"\\\"@tag\"))",
         setOf({0, SCE_TS_NUMBER})},
        {"an unknown name is the default style", "(x) @nothing.known", setOf({0})},
        {"alternations and quantifiers", "[(a) (b)]+ @punctuation.bracket (c)? @tag",
         setOf({0, SCE_TS_PUNCTUATION, SCE_TS_TAG})},
        {"an unfinished string stops the reading, not the program", "(x) @keyword \"@tag",
         setOf({0, SCE_TS_KEYWORD})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(capturedStyles(c.query), c.styles) << c.description;
}

TEST(QueryStyles, InjectedLanguagesAreNamedOrChosenByTheDocument) {
    const InjectedLanguages named = injectedLanguages(
        "((script_element (raw_text) @injection.content)\n"
        " (#set! injection.language \"javascript\"))\n"
        "; (#set! injection.language \"commented\")\n"
        "((style_element) @injection.content (#set! injection.language \"css\"))\n"
        "((x) @injection.content (#set! injection.language \"css\"))\n"
        "((y) @injection.content (#set! injection.combined))");
    EXPECT_EQ(named.named, (std::vector<std::string>{"css", "javascript"}));
    EXPECT_FALSE(named.chosenByDocument);

    const InjectedLanguages chosen = injectedLanguages(
        "(raw_string_literal delimiter: (raw_string_delimiter) @injection.language\n"
        "  (raw_string_content) @injection.content)");
    EXPECT_TRUE(chosen.named.empty());
    EXPECT_TRUE(chosen.chosenByDocument);
    EXPECT_FALSE(injectedLanguages("").chosenByDocument);
}

TEST(QueryStyles, ALanguageShowsTheStylesOfWhatItInjectsInTurn) {
    std::map<std::string, LanguageQueries> queries;
    queries["page"] = {"(tag) @tag",
                       "((s) @injection.content (#set! injection.language \"script\"))"};
    queries["script"] = {"(k) @keyword",
                         "((c) @injection.content (#set! injection.language \"doc\"))"
                         "((t) @injection.content (#set! injection.language \"script\"))"};
    queries["doc"] = {"(c) @comment.documentation",
                      "((p) @injection.content (#set! injection.language \"page\"))"};
    queries["plain"] = {"(n) @number", ""};
    queries["alias"] = {"(n) @number",
                        "((x) @injection.content (#set! injection.language \"js\"))"};
    queries["chooser"] = {"(n) @number", "((d) @injection.language (c) @injection.content)"};
    const std::map<std::string, StyleSet> produced = producedStyles(queries);
    // page, script and doc inject each other round: each shows all three.
    const StyleSet loop = setOf({0, SCE_TS_TAG, SCE_TS_KEYWORD, SCE_TS_COMMENTDOC});
    EXPECT_EQ(produced.at("page"), loop);
    EXPECT_EQ(produced.at("script"), loop);
    EXPECT_EQ(produced.at("doc"), loop);
    EXPECT_EQ(produced.at("plain"), setOf({0, SCE_TS_NUMBER}));
    // A name no language of the folder has, or one the document chooses: anything.
    EXPECT_TRUE(produced.at("alias").all());
    EXPECT_TRUE(produced.at("chooser").all());
}

// The pack's queries as the grammar folder holds them.
std::map<std::string, LanguageQueries> packQueries() {
    std::map<std::string, LanguageQueries> queries;
    for (const fs::directory_entry& entry : fs::directory_iterator(kGrammarDir)) {
        const std::string name = entry.path().filename().string();
        const std::string suffix = "-highlights.scm";
        if (!name.ends_with(suffix))
            continue;
        const std::string language = name.substr(0, name.size() - suffix.size());
        queries[language] = {readFile(entry.path()),
                             readFile(kGrammarDir / (language + "-injections.scm"))};
    }
    return queries;
}

// The one test that ties the list to what the lexer really paints: every style of every golden
// example (injected languages included) is listed for its language.
TEST(QueryStyles, EveryStyleAGoldenExamplePaintsIsListed) {
    const std::map<std::string, StyleSet> produced = producedStyles(packQueries());
    std::map<std::string, int> styleByTag;
    for (int style = 0; style < kStyleCount; ++style)
        styleByTag[kNamedStyles[style].tag] = style;
    const std::regex run("[0-9]+-[0-9]+:([A-Za-z]+)");
    int examples = 0;
    for (const fs::directory_entry& folder :
         fs::directory_iterator(kSourceDir / "tests/examples")) {
        const std::string language = folder.path().filename().string();
        if (!folder.is_directory() || !produced.contains(language))
            continue;
        for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
            if (file.path().extension() != ".golden")
                continue;
            ++examples;
            const std::string golden = readFile(file.path());
            for (std::sregex_iterator at(golden.begin(), golden.end(), run), end; at != end; ++at) {
                const std::string tag = (*at)[1];
                ASSERT_TRUE(styleByTag.contains(tag)) << tag;
                EXPECT_TRUE(produced.at(language).test(static_cast<std::size_t>(styleByTag[tag])))
                    << file.path().filename().string() << " paints " << tag;
            }
        }
    }
    EXPECT_GT(examples, 0);
    // And the lists do leave styles out where a language cannot show them.
    EXPECT_FALSE(produced.at("python").test(SCE_TS_TAG));
    EXPECT_FALSE(produced.at("json").test(SCE_TS_FUNCTION));
}

// The style file's table and the lexer's map are one table, read the same way.
TEST(QueryStyles, CaptureTableAgreesWithTheLexersMap) {
    const CaptureStyleMap map;
    for (const CaptureStyleRow& row : captureStyleTable()) {
        for (const std::string& name :
             {std::string(row.name), std::string(row.name) + ".more", std::string(row.name) + "x"})
            EXPECT_EQ(captureStyleOf(name), map.styleFor(name)) << name;
    }
    for (const char* name : {"", ".", "..", "x.", ".keyword", "keyword..x"})
        EXPECT_EQ(captureStyleOf(name), map.styleFor(name)) << name;
}

} // namespace
} // namespace brindle::test
