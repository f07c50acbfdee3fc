// Language injections: the site of a match on plain captures, the sites the pack's and the
// test's own injections queries find in real documents, and the highlighting of sites.
#include "lexer/Injections.h"

#include "catalog/Grammar.h"
#include "lexer/TreeSitterHandles.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle::test {
namespace {

using namespace std::string_literals;

// --- The site of one match --------------------------------------------------------------------

InjectionCapture content(std::uint32_t start, std::uint32_t end) {
    return {InjectionCaptureKind::content, start, end};
}
InjectionCapture language(std::uint32_t start, std::uint32_t end) {
    return {InjectionCaptureKind::language, start, end};
}

struct SiteCase {
    const char* what;
    std::string patternLanguage;
    bool patternSelf;
    std::vector<InjectionCapture> captures;
    std::string expected; // "language start end", or "" for no site
    friend void PrintTo(const SiteCase& row, std::ostream* out) { *out << row.what; }
};

class SiteOfMatchTest : public testing::TestWithParam<SiteCase> {};

TEST_P(SiteOfMatchTest, LanguageAndContent) {
    const SiteCase& row = GetParam();
    // Offsets:          0123456789012345678
    const std::string text = "css  lua js content";
    const auto site = siteOfMatch(row.patternLanguage, row.patternSelf, row.captures, text, "host");
    const std::string got = site ? std::string(site->language) + " " + std::to_string(site->start) +
                                       " " + std::to_string(site->end)
                                 : "";
    EXPECT_EQ(got, row.expected) << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SiteOfMatchTest,
    testing::Values(SiteCase{"the property wins over a captured name",
                             "rust",
                             true,
                             {language(0, 3), content(12, 19)},
                             "rust 12 19"},
                    SiteCase{"injection.self names the host",
                             "",
                             true,
                             {language(0, 3), content(12, 19)},
                             "host 12 19"},
                    SiteCase{"else the first captured name inside the text that is not empty",
                             "",
                             false,
                             {language(3, 3), language(30, 33), language(17, 20), language(5, 8),
                              language(0, 3), content(12, 19)},
                             "lua 12 19"},
                    SiteCase{"a name ending past the text is passed over",
                             "",
                             false,
                             {language(17, 20), content(12, 19)},
                             ""},
                    SiteCase{"the last content counts",
                             "css",
                             false,
                             {content(0, 3), content(12, 19), content(5, 8)},
                             "css 5 8"},
                    SiteCase{"an empty content is still a site (skipped when highlighting)",
                             "css",
                             false,
                             {content(4, 4)},
                             "css 4 4"},
                    SiteCase{"no content, no site", "css", false, {language(0, 3)}, ""},
                    SiteCase{"no language, no site", "", false, {content(12, 19)}, ""},
                    SiteCase{"only an empty captured name, no site",
                             "",
                             false,
                             {language(4, 4), content(12, 19)},
                             ""}));

// --- Sites in real documents ------------------------------------------------------------------

std::unique_ptr<Grammar> packGrammar(const std::u16string& name) {
    auto grammar = std::make_unique<Grammar>();
    if (!grammar->load(widePath(kGrammarDir), name) || !grammar->language)
        ADD_FAILURE() << "grammar of the pack does not load";
    return grammar;
}

QueryPtr compileQuery(const Grammar& grammar, std::string_view source) {
    std::uint32_t errorOffset = 0;
    TSQueryError error = TSQueryErrorNone;
    QueryPtr query(ts_query_new(grammar.language, source.data(),
                                static_cast<std::uint32_t>(source.size()), &errorOffset, &error));
    EXPECT_TRUE(query) << "test query does not compile at byte " << errorOffset;
    return query;
}

// "language:text" of every site the query finds in the text.
std::vector<std::string> sitesIn(const Grammar& grammar, const TSQuery* query,
                                 const std::string& text) {
    const ParserPtr parser(ts_parser_new());
    ts_parser_set_language(parser.get(), grammar.language);
    const TreePtr tree(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                              static_cast<std::uint32_t>(text.size())));
    const InjectionsQuery injections(query);
    std::vector<InjectionSite> sites;
    collectInjections(injections, ts_tree_root_node(tree.get()), text, grammar.name, sites);
    std::vector<std::string> described;
    for (const InjectionSite& site : sites)
        described.push_back(std::string(site.language) + ":" +
                            text.substr(site.start, site.end - site.start));
    return described;
}

TEST(CollectInjectionsTest, HtmlHandsScriptToJavaScriptAndStyleToCss) {
    const auto html = packGrammar(u"html");
    const std::string page = "<html><head><style>p { color: red }</style></head>\n"
                             "<body><script>let a = 1;</script><p>text</p>"
                             "<script>a = 2;</script><style></style></body></html>";
    EXPECT_EQ(sitesIn(*html, html->injectionsQuery.get(), page),
              (std::vector<std::string>{"css:p { color: red }", "javascript:let a = 1;",
                                        "javascript:a = 2;", "css:"}));
}

TEST(CollectInjectionsTest, JavaScriptNamesRegexJsdocAndTaggedTemplates) {
    const auto javascript = packGrammar(u"javascript");
    const std::string text = "/** @param {number} n */\nconst r = /a+b/g;\n"
                             "const s = css`p { color: red }`;\nconst t = x.html`<b>hi</b>`;\n";
    EXPECT_EQ(sitesIn(*javascript, javascript->injectionsQuery.get(), text),
              (std::vector<std::string>{"jsdoc:/** @param {number} n */", "regex:a+b",
                                        "css:p { color: red }", "html:<b>hi</b>"}));
}

TEST(CollectInjectionsTest, PredicatesDoNotFilterAndOnlyExactNamesCount) {
    const auto javascript = packGrammar(u"javascript");
    const QueryPtr query = compileQuery(*javascript, R"(
        ((comment) @injection.content (#eq? @injection.content "never")
         (#set! injection.language "jsdoc"))
        ((regex_pattern) @injection.content.x (#set! injection.language "regex"))
        ((string (string_fragment) @injection.contents) (#set! injection.language "css"))
        ((template_string (string_fragment) @injection.content)
         (#set! injection.self "yes") (#match? @injection.content "^$"))
        ((number) @injection.content (#set! injection.self))
        ((number) @injection.content (#set! injection.language) (#set! injection.language "json"))
    )");
    const std::string text = "// note\nconst r = /a/; f('x'); g(`tpl`); 42;";
    EXPECT_EQ(sitesIn(*javascript, query.get(), text),
              (std::vector<std::string>{"jsdoc:// note", "javascript:tpl", "json:42"}));
}

} // namespace
} // namespace brindle::test
