// Language injections: the site of a match on plain captures, the sites the pack's and the
// test's own injections queries find in real documents, and the highlighting of sites.
#include "lexer/passes/Injections.h"

#include "catalog/GrammarCatalog.h"
#include "grammar/Grammar.h"
#include "grammar/TreeSitterHandles.h"
#include "host/StyleNames.h"
#include "lexer/LexerTestSupport.h"
#include "lexer/passes/CaptureStyleMap.h"
#include "lexer/passes/HighlightSpan.h"
#include "lexer/passes/PreparedQuery.h"
#include "support/InjectionHighlighting.h"
#include "support/PluginFolder.h"
#include "support/TestPaths.h"
#include "support/TreeSitterAllocations.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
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
    InjectionsQuery injections(query);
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

TEST(CollectInjectionsTest, PredicatesFilterAndOnlyExactNamesCount) {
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
    EXPECT_EQ(sitesIn(*javascript, query.get(), text), (std::vector<std::string>{"json:42"}));
}

// Text predicates filter the matches of an injections query as they filter a highlights
// query's: a failing one drops the match, so its site is never made.
struct InjectionPredicateCase {
    const char* what;
    const char* query;
    const char* text;
    std::vector<std::string> expected; // sitesIn
};

class InjectionPredicateTest : public testing::TestWithParam<InjectionPredicateCase> {};

TEST_P(InjectionPredicateTest, OnlyMatchesWhosePredicatesHoldMakeSites) {
    const InjectionPredicateCase& row = GetParam();
    static const auto javascript = packGrammar(u"javascript");
    const QueryPtr query = compileQuery(*javascript, row.query);
    ASSERT_TRUE(query);
    EXPECT_EQ(sitesIn(*javascript, query.get(), row.text), row.expected);
}

// A call whose callee names the language of its string argument, as Lua's `ffi.cdef("...")`.
#define CALL_WITH_STRING                                                                           \
    "(call_expression function: (identifier) @_name arguments: (arguments (string "                \
    "(string_fragment) @injection.content))"

INSTANTIATE_TEST_SUITE_P(
    Table, InjectionPredicateTest,
    testing::Values(
        InjectionPredicateCase{"eq? on a guard capture",
                               CALL_WITH_STRING " (#eq? @_name \"css\") (#set! injection.language "
                                                "\"css\"))",
                               "css('a {}'); html('<b>'); css(\"p {}\");",
                               {"css:a {}", "css:p {}"}},
        InjectionPredicateCase{"not-eq? on a guard capture",
                               CALL_WITH_STRING " (#not-eq? @_name \"css\") "
                                                "(#set! injection.language \"html\"))",
                               "css('a {}'); html('<b>');",
                               {"html:<b>"}},
        InjectionPredicateCase{"match? on the content",
                               "((comment) @injection.content (#match? @injection.content "
                               "\"^/[*][*]\") (#set! injection.language \"jsdoc\"))",
                               "/** doc */ /* plain */ // line",
                               {"jsdoc:/** doc */"}},
        InjectionPredicateCase{"not-match? on the content",
                               "((comment) @injection.content (#not-match? @injection.content "
                               "\"^//\") (#set! injection.language \"jsdoc\"))",
                               "/** doc */ // line",
                               {"jsdoc:/** doc */"}},
        InjectionPredicateCase{"eq? between two captures",
                               CALL_WITH_STRING " (#eq? @_name @injection.content) "
                                                "(#set! injection.language \"x\"))",
                               "a('a'); b('c');",
                               {"x:a"}},
        InjectionPredicateCase{"two predicates, both must hold",
                               CALL_WITH_STRING
                               " (#eq? @_name \"css\") (#match? @injection.content "
                               "\"^p\") (#set! injection.language \"css\"))",
                               "css('a {}'); css('p {}'); html('p');",
                               {"css:p {}"}},
        InjectionPredicateCase{"an expression that does not compile is ignored",
                               "((comment) @injection.content (#match? @injection.content \"(\") "
                               "(#set! injection.language \"jsdoc\"))",
                               "/* a */",
                               {"jsdoc:/* a */"}},
        InjectionPredicateCase{"an unknown predicate is ignored",
                               "((comment) @injection.content (#matches? @injection.content "
                               "\"x\") (#set! injection.language \"jsdoc\"))",
                               "/* a */",
                               {"jsdoc:/* a */"}},
        InjectionPredicateCase{
            "the language capture can be tested too",
            "(call_expression function: (identifier) @injection.language "
            "arguments: (arguments (string (string_fragment) "
            "@injection.content)) (#match? @injection.language \"^(css|html)$\"))",
            "css('a'); f('b'); html('c');",
            {"css:a", "html:c"}}),
    [](const testing::TestParamInfo<InjectionPredicateCase>& param) {
        std::string name = param.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

#undef CALL_WITH_STRING

// --- Whole passes -----------------------------------------------------------------------------

// Replaces one query of a grammar by the test's own source.
void replaceQuery(const Grammar& grammar, QueryPtr& slot, std::string_view source) {
    slot = compileQuery(grammar, source);
}

// A catalogue over the grammar pack, and lexers that look injected languages up in it.
class InjectedPass : public testing::Test {
protected:
    InjectedPass() { catalog.discoverFromLibraryPath(widePath(kPluginPath)); }

    // The styles a fresh lexer on the grammar writes for the whole text, as style codes.
    std::string styleCodesOf(const Grammar* grammar, const std::string& text,
                             GrammarLookup* lookup) {
        RecordingDocument document(text);
        LexerPtr lexer(new TreeSitterILexer(grammar, lookup));
        tools::styleAsEditor(*lexer, document, 0, static_cast<Position>(text.size()));
        return styleCodes(document.styles());
    }
    std::string styleCodesOf(const Grammar* grammar, const std::string& text) {
        return styleCodesOf(grammar, text, &catalog);
    }
    std::string styleCodesOf(std::string_view language, const std::string& text) {
        return styleCodesOf(catalog.getGrammar(language), text);
    }

    GrammarCatalog catalog;
};

// The codes of the bytes of `part` (its first occurrence) within the styles of `text`.
std::string codesOfPart(const std::string& codes, const std::string& text,
                        const std::string& part) {
    const std::size_t position = text.find(part);
    EXPECT_NE(position, std::string::npos) << part;
    return position == std::string::npos ? "" : codes.substr(position, part.size());
}

// JavaScript without comments, regular expressions or templates (nothing it would inject
// itself) but with captures of several patterns starting at the same bytes.
const std::string kScript = "import { readFile } from 'fs';\n"
                            "const LIMIT = 10;\n"
                            "class Counter extends Base {\n"
                            "  constructor(start) { super(); this.count = start ?? 0; }\n"
                            "  get next() { return ++this.count; }\n"
                            "  static of(n) { return new Counter(n); }\n"
                            "}\n"
                            "function total(values) {\n"
                            "  let sum = 0;\n"
                            "  for (const value of values) sum += value * LIMIT;\n"
                            "  return sum;\n"
                            "}\n"
                            "const twice = (x) => x * 2, obj = { run: function () {}, total };\n"
                            "export default { total, twice, run: async () => await twice(1) };\n";
const std::string kSheet = "@media screen { body > p.note::after { content: \"!\"; } }\n"
                           "#main .box { color: #123; margin: 0 4px !important; }\n";

TEST_F(InjectedPass, ScriptAndStyleArePaintedAsTheirOwnFilesWouldBe) {
    const std::string page = "<!DOCTYPE html>\n<html><head><style>" + kSheet +
                             "</style></head>\n<body><p class=\"x\">text</p><script>" + kScript +
                             "</script></body></html>\n";
    const std::string codes = styleCodesOf("html", page);

    // A file of its own gets its highlights query alone: injected text is searched neither
    // for further injections nor for local scopes.
    const auto javascript = loadPackGrammar(u"javascript");
    javascript->localsQuery.reset();
    javascript->injectionsQuery.reset();
    const std::string scriptCodes = styleCodesOf(javascript.get(), kScript);
    EXPECT_EQ(codesOfPart(codes, page, kScript), scriptCodes);
    EXPECT_EQ(codesOfPart(codes, page, kSheet), styleCodesOf("css", kSheet));

    // Both are really painted: keywords in the script, properties and tags in the sheet.
    EXPECT_EQ(codesOfPart(scriptCodes, kScript, "class"), "33333");
    EXPECT_EQ(codesOfPart(codes, page, kSheet).substr(16, 4), "dddd") << "body is a tag";
    // The page's own markup keeps the host's styles.
    EXPECT_EQ(codesOfPart(codes, page, "<p class"), "cd099999");
}

TEST_F(InjectedPass, PredicatesOfTheInjectedQueryReadTheSiteText) {
    // Capitalised names are constructors by a match? predicate of the JavaScript query.
    const std::string page = "<p>Zzz</p><script>Foo; foo;</script>";
    const std::string codes = styleCodesOf("html", page);
    EXPECT_EQ(codesOfPart(codes, page, "Foo; foo;"), "777c0000c");
}

// The pack's Lua query injects C only into the strings of `cdef` calls (an eq? guard on the
// callee): every other string keeps the string style from end to end.
TEST_F(InjectedPass, LuaInjectsCOnlyIntoCdefStrings) {
    const std::string text = "print(\"if (x) return 1; /* c */ 42\")\n"
                             "ffi.cdef(\"int f(void); /* c */\")\n"
                             "cdef(\"int g;\")\n";
    const std::string codes = styleCodesOf("lua", text);
    const std::string printed = codesOfPart(codes, text, "\"if (x) return 1; /* c */ 42\"");
    EXPECT_EQ(printed, std::string(printed.size(), printed[0])) << "one style over the string";

    // In the cdef strings C's captures paint over the string style wherever C styles a byte.
    for (const std::string part : {"int f(void); /* c */", "int g;"}) {
        const std::string own = codesOfPart(styleCodesOf("c", part), part, part);
        const std::size_t cdef = text.find(part, text.find("cdef"));
        const std::string injected = codes.substr(cdef, part.size());
        for (std::size_t k = 0; k < part.size(); ++k) {
            if (own[k] != '0') {
                EXPECT_EQ(injected[k], own[k]) << part << " at " << k;
            }
        }
        EXPECT_EQ(injected.substr(0, 3), own.substr(0, 3)) << "int is a C type";
    }
}

TEST_F(InjectedPass, AnInjectedSpanStartingWithAHostSpanPaintsOverIt) {
    // The host paints the whole script as a string; the script's own captures paint over it
    // where they cover it, and the bytes they do not cover (the blanks) keep the host style.
    const auto html = loadPackGrammar(u"html");
    replaceQuery(*html, html->highlightsQuery, "(raw_text) @string");
    const std::string page = "<script>let x = 1;</script>";
    EXPECT_EQ(styleCodesOf(html.get(), page), "00000000333404645c000000000");
    // Without a place to look languages up there are no injections.
    EXPECT_EQ(styleCodesOf(html.get(), page, nullptr), "000000004444444444000000000");
}

TEST_F(InjectedPass, ASiteWhoseLanguageHasNoGrammarKeepsTheHostStyles) {
    const auto html = loadPackGrammar(u"html");
    replaceQuery(*html, html->highlightsQuery, "(raw_text) @string");
    replaceQuery(*html, html->injectionsQuery,
                 R"(((script_element (raw_text) @injection.content)
                     (#set! injection.language "klingon")))");
    EXPECT_EQ(styleCodesOf(html.get(), "<script>let x = 1;</script>"),
              "000000004444444444000000000");
    EXPECT_TRUE(catalog.hasFailed("klingon"));
}

TEST_F(InjectedPass, SitesOfOneLanguageAreParsedSeparately) {
    // Joined, the two scripts would make one comment of "/* open ... close */".
    const std::string page =
        "<script>let a = 1; /* open</script><p>x</p><script>close */ let b = 2;</script>";
    const std::string codes = styleCodesOf("html", page);
    EXPECT_EQ(codesOfPart(codes, page, "close */"), "00000066");
}

// Every span of a site, in order, as "start-end:style/pattern" lines.
std::string spanList(const std::vector<HighlightSpan>& spans) {
    std::string list;
    for (const HighlightSpan& span : spans)
        list += std::to_string(span.start) + "-" + std::to_string(span.end) + ":" +
                std::to_string(span.style) + "/" + std::to_string(span.patternIndex) + "\n";
    return list;
}

TEST_F(InjectedPass, EachSiteGetsTheSpansItGetsAlone) {
    // Sites of one language share a parser within a pass. Each site here ends where a parser
    // would be left mid-construct (a template open at a substitution, an open comment, an open
    // block, an open string) before the next site of its language, and sites of two languages
    // take turns: highlighting them together must give exactly the spans of highlighting each
    // on its own, that is with a parser that saw nothing before.
    const std::string parts[] = {"let t = `a ${ b",
                                 "x = 1; /* open",
                                 "p { color: red",
                                 "} /* nothing */ const r = /[a-z]+/g;",
                                 "'unclosed",
                                 "a::after { content: \"",
                                 "class K { m() { return 2; } }"};
    const char* languages[] = {"javascript", "javascript", "css",       "javascript",
                               "javascript", "css",        "javascript"};
    std::string text;
    std::vector<InjectionSite> sites;
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        const auto start = static_cast<std::uint32_t>(text.size());
        text += parts[i];
        sites.push_back({languages[i], start, static_cast<std::uint32_t>(text.size())});
        text += "\n";
    }
    const CaptureStyleMap styles;
    PreparedQueries queries;
    std::vector<HighlightSpan> together;
    highlightInjections(sites, text, catalog, queries, styles, together);
    std::vector<HighlightSpan> apart;
    for (const InjectionSite& site : sites)
        highlightInjections({&site, 1}, text, catalog, queries, styles, apart);
    ASSERT_GT(together.size(), 20u);
    EXPECT_EQ(spanList(together), spanList(apart));
}

TEST_F(InjectedPass, InjectionGoesOneLevelDeep) {
    // On its own, JavaScript hands regular expressions and doc comments on; inside a page its
    // own highlights query paints them.
    const std::string script = "/** @param x */\nconst r = /a+b/;\n";
    const std::string page = "<script>" + script + "</script>";
    const std::string alone = styleCodesOf("javascript", script);
    const std::string inPage = codesOfPart(styleCodesOf("html", page), page, script);
    EXPECT_EQ(codesOfPart(alone, script, "@param"), "333333");
    EXPECT_EQ(codesOfPart(inPage, script, "@param"), "111111");
    EXPECT_EQ(codesOfPart(alone, script, "a+b"), "464");
    EXPECT_EQ(codesOfPart(inPage, script, "a+b"), "444");
}

TEST_F(InjectedPass, TaggedTemplatesNameTheirLanguage) {
    const std::string script = "const s = css`p { color: red }`;\n";
    const std::string codes = styleCodesOf("javascript", script);
    EXPECT_EQ(codesOfPart(codes, script, "p { color"), "d4c4aaaaa");
}

// "js" is no grammar's name; javascript's metadata answers to it by its injection regex.
TEST_F(InjectedPass, ATagThatIsNoGrammarNameFindsItsGrammarByTheInjectionRegex) {
    const std::string script = "const s = js`var foo = 1`;\nconst t = nope`var bar`;\n";
    const std::string codes = styleCodesOf("javascript", script);
    EXPECT_EQ(codesOfPart(codes, script, "var foo = 1"), "33340004645");
    EXPECT_EQ(codesOfPart(codes, script, "var bar"), "4444444");
    EXPECT_NE(catalog.loadedGrammar("javascript"), nullptr);
    EXPECT_EQ(catalog.loadedGrammar("js"), nullptr);
}

TEST_F(InjectedPass, EverySiteDeletesWhatItMade) {
    const std::string page = "<style>p { color: red }</style><script>let a = 1;</script>"
                             "<script>/** @returns {x} */ f(/[a-z]/);</script>";
    styleCodesOf("html", page); // loads the grammars, which stay in the catalogue
    const std::int64_t before = liveTreeSitterAllocations();
    styleCodesOf("html", page);
    EXPECT_EQ(liveTreeSitterAllocations(), before);
}

TEST_F(InjectedPass, EmptyAndHugeSitesAreHandled) {
    const std::string empty = "<style></style><script></script><p>x</p>";
    EXPECT_EQ(styleCodesOf("html", empty),
              styleCodesOf(catalog.getGrammar("html"), empty, nullptr));

    std::string body;
    while (body.size() < (1u << 20))
        body += "let a = [1, 'two', {three: 3}];\n";
    const std::string huge = "<script>" + body + "</script>";
    const std::string codes = styleCodesOf("html", huge);
    ASSERT_EQ(codes.size(), huge.size());
    EXPECT_EQ(codes.substr(huge.size() - 9 - body.size() % 32 - 32, 3), "333");
}

// A document whose own text names languages that could leave the grammar folder: Rust calls
// whose first raw string names the language of the second, by an injections query of the
// test's own (raw strings, because only their content can hold a backslash or a NUL whole).
TEST(InjectedNames, NamesFromTheDocumentAreOnlyCatalogueKeys) {
    namespace fs = std::filesystem;
    PluginFolder folder;
    folder.addPackGrammar("rust");
    folder.writeGrammarFile("rust-injections.scm", R"(
        (call_expression arguments: (arguments
            . (raw_string_literal (string_content) @injection.language)
            . (raw_string_literal (string_content) @injection.content))))");
    folder.addPackGrammar("lua");
    // Were the NUL let through, the operating system would see the library path cut at it
    // and find this copy of the Lua grammar, and its entry function by the name cut alike.
    fs::copy_file(packLibrary("lua"), folder.grammars() / "tree-sitter-lua");
    fs::copy_file(kGrammarDir / "lua-highlights.scm", folder.grammars() / "lua");
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(folder.libraryPath()));

    const std::vector<std::string> names{"../x", "a\\b", "c:x", "lua\0x"s, "../lua", "lua/"};
    std::string text = "fn main() {\n";
    for (const std::string& name : names)
        text += "    inject(r\"" + name + "\", r\"x = nil\");\n";
    text += "    inject(r\"lua\", r\"x = nil\");\n}\n";

    const Grammar* rust = catalog.getGrammar("rust");
    ASSERT_NE(rust, nullptr);
    RecordingDocument document(text);
    LexerPtr lexer(new TreeSitterILexer(rust, &catalog));
    lexer->Lex(0, static_cast<Position>(text.size()), 0, &document);
    const std::string codes = styleCodes(document.styles());

    for (std::size_t index = 0; index < names.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(catalog.hasFailed(names[index]));
        EXPECT_EQ(catalog.loadedGrammar(names[index]), nullptr);
    }
    EXPECT_NE(catalog.loadedGrammar("lua"), nullptr);
    // Every call but the last keeps the host's string style; the last is painted by Lua.
    std::size_t position = 0;
    for (std::size_t index = 0; index <= names.size(); ++index) {
        position = text.find("nil", position + 1);
        EXPECT_EQ(codes.substr(position, 3), index < names.size() ? "444" : "bbb") << index;
    }
}

TEST(InjectedNames, AGrammarWhoseHighlightsDoNotCompileIsSkipped) {
    PluginFolder folder;
    folder.addPackGrammar("html");
    std::filesystem::copy_file(kGrammarDir / "html-injections.scm",
                               folder.grammars() / "html-injections.scm");
    folder.addLibrary("css", packLibrary("css"));
    folder.writeGrammarFile("css-highlights.scm", "((rule_set) @x");
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(folder.libraryPath()));

    const std::string page = "<style>p { color: red }</style><script>let a;</script><b>x</b>";
    const Grammar* html = catalog.getGrammar("html");
    ASSERT_NE(html, nullptr);
    RecordingDocument withInjections(page);
    LexerPtr(new TreeSitterILexer(html, &catalog))
        ->Lex(0, static_cast<Position>(page.size()), 0, &withInjections);
    RecordingDocument hostOnly(page);
    LexerPtr(new TreeSitterILexer(html, nullptr))
        ->Lex(0, static_cast<Position>(page.size()), 0, &hostOnly);
    EXPECT_EQ(withInjections.styles(), hostOnly.styles());
    EXPECT_TRUE(catalog.hasFailed("css"));
    EXPECT_TRUE(catalog.hasFailed("javascript"));
}

} // namespace
} // namespace brindle::test
