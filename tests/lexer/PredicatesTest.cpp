// The predicate filter and the set! lookup, driven by real grammars of the pack: small queries
// run over small documents, with every match put to both the cached and the uncached filter.
#include "lexer/passes/Predicates.h"

#include "grammar/Grammar.h"
#include "grammar/TreeSitterHandles.h"
#include "lexer/LexerTestSupport.h"
#include "lexer/passes/Locals.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brindle {
namespace {

// Grammars of the pack, loaded on first use and kept for the whole test run.
const Grammar& packGrammar(const std::u16string& language) {
    static std::map<std::u16string, std::unique_ptr<Grammar>> loaded;
    std::unique_ptr<Grammar>& grammar = loaded[language];
    if (!grammar) {
        grammar = std::make_unique<Grammar>();
        grammar->load(test::widePath(test::kGrammarDir), language);
    }
    return *grammar;
}

QueryPtr compileQuery(const TSLanguage* language, const std::string& source) {
    uint32_t errorOffset = 0;
    TSQueryError errorType = TSQueryErrorNone;
    QueryPtr query(ts_query_new(language, source.data(), static_cast<uint32_t>(source.size()),
                                &errorOffset, &errorType));
    EXPECT_NE(query, nullptr) << "query does not compile at offset " << errorOffset << ": "
                              << source;
    return query;
}

// Runs the query over the tree and gives one character per match, in cursor order: '+' when
// the match passes its predicates, '-' when it is dropped. The cached filter (one for the
// whole run, as the highlighting pass keeps it) and the uncached one must agree on each.
std::string verdicts(const TSQuery* query, const TSTree* tree, const char* text, uint32_t length) {
    QueryPredicates predicates(query);
    QueryCursorPtr cursor(ts_query_cursor_new());
    ts_query_cursor_exec(cursor.get(), query, ts_tree_root_node(tree));
    std::string result;
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
        const bool cached = predicates.evaluate(match, text, length);
        const bool uncached = evaluatePredicates(query, match, text, length);
        EXPECT_EQ(cached, uncached) << "match " << result.size();
        result.push_back(cached ? '+' : '-');
    }
    return result;
}

// query: highlights-style query source; text: the document; expected: one '+' (kept) or '-'
// (dropped) per match, in cursor order.
struct PredicateCase {
    const char* query;
    const char* text;
    const char* expected;
};

void checkCases(const std::u16string& language, const std::vector<PredicateCase>& cases) {
    const Grammar& grammar = packGrammar(language);
    ASSERT_NE(grammar.language, nullptr);
    for (const PredicateCase& row : cases) {
        SCOPED_TRACE(std::string(row.query) + "  over  " + row.text);
        const QueryPtr query = compileQuery(grammar.language, row.query);
        if (!query)
            continue;
        const std::string text = row.text;
        const TreePtr tree = test::parse(grammar.language, text);
        EXPECT_EQ(
            verdicts(query.get(), tree.get(), text.data(), static_cast<uint32_t>(text.size())),
            row.expected);
    }
}

TEST(PredicatesTest, RegularExpressionTests) {
    checkCases(
        u"json",
        {
            {"(number) @n", "[1, 2]", "++"},
            {"((number) @n (#set! injection.language \"x\"))", "[1, 2]", "++"},
            // Case-sensitive.
            {"((string_content) @s (#match? @s \"^[A-Z]\"))", R"(["Abc", "abc"])", "+-"},
            {"((string_content) @s (#not-match? @s \"^[A-Z]\"))", R"(["Abc", "abc"])", "-+"},
            // Not anchored, unless the expression says so.
            {"((string_content) @s (#match? @s \"bc\"))", R"(["abcd", "acbd", "bc"])", "+-+"},
            {"((string_content) @s (#match? @s \"^bc$\"))", R"(["abcd", "acbd", "bc"])", "--+"},
            {"((string_content) @s (#match? @s \"^(arguments|module)$\"))",
             R"(["module", "modules", "arguments"])", "+-+"},
            {"((string_content) @s (#match? @s \"^[A-Z][A-Z\\\\d_]*$\"))",
             R"(["MAX_2", "Max", "M"])", "+-+"},
            // Searched byte by byte: "é" is two characters.
            {"((string_content) @s (#match? @s \"^.$\"))", R"(["é", "e"])", "-+"},
            {"((string_content) @s (#match? @s \"^..$\"))", R"(["é", "e"])", "+-"},
            // An expression that does not compile leaves both tests satisfied, for every
            // match (the cached filter remembers the failure).
            {"((string_content) @s (#match? @s \"(a\"))", R"(["(a", "x"])", "++"},
            {"((string_content) @s (#not-match? @s \"(a\"))", R"(["(a", "x"])", "++"},
            {"((string_content) @s (#match? @s \"[z-a]\"))", R"(["a", "x"])", "++"},
            // An absent capture is searched as the empty text.
            {"([(number) @n (string) @s] (#match? @s \"^$\"))", R"([1, "x"])", "+-"},
            {"([(number) @n (string) @s] (#match? @s \"x\"))", R"([1, "x"])", "-+"},
            {"([(number) @n (string) @s] (#not-match? @s \"x\"))", R"([1, "x"])", "+-"},
            // Word and text boundaries are the engine's, not literal characters.
            {"((string_content) @s (#match? @s \"^a\\\\>\"))", R"(["a", "a-", "ab"])", "++-"},
            {"((string_content) @s (#match? @s \"^(?:a)\\\\>\"))", R"(["a", "a-", "ab"])", "++-"},
            {"((string_content) @s (#match? @s \"^a\\\\'\"))", R"(["a", "a-", "ab"])", "+--"},
            {"((string_content) @s (#match? @s \"\\\\`b\"))", R"(["ba", "ab"])", "+-"},
            // Two patterns sharing one expression.
            {"((number) @n (#match? @n \"^1\")) ((string_content) @s (#match? @s \"^1\"))",
             R"([1, "1", 2, "2"])", "++--"},
        });
}

// Anchors hold only at the ends of the capture text, and "." does not cross a line break:
// the expression is not multiline.
TEST(PredicatesTest, ExpressionsAreNotMultiline) {
    const char* text = "x = \"\"\"a\nb\"\"\"\n";
    checkCases(u"python", {
                              {"((string_content) @s (#match? @s \"^a\"))", text, "+"},
                              {"((string_content) @s (#match? @s \"b$\"))", text, "+"},
                              {"((string_content) @s (#match? @s \"^b\"))", text, "-"},
                              {"((string_content) @s (#match? @s \"a$\"))", text, "-"},
                              {"((string_content) @s (#match? @s \"a.b\"))", text, "-"},
                              {"((string_content) @s (#match? @s \"a\\nb\"))", text, "+"},
                              {"((string_content) @s (#match? @s \"a\\\\sb\"))", text, "+"},
                          });
}

TEST(PredicatesTest, EqualityTests) {
    checkCases(
        u"json",
        {
            // Capture against a string: exact bytes, so a trailing blank or another case fails.
            {"((string_content) @s (#eq? @s \"ab\"))", R"(["ab", "ab ", "a", "AB"])", "+---"},
            {"((string_content) @s (#not-eq? @s \"ab\"))", R"(["ab", "ab ", "a", "AB"])", "-+++"},
            // Capture against capture.
            {"(pair key: (_) @k value: (_) @v (#eq? @k @v))", R"({"a": "a", "b": "c"})", "+-"},
            {"(pair key: (_) @k value: (_) @v (#not-eq? @k @v))", R"({"a": "a", "b": "c"})", "-+"},
            // Two absent captures are two empty texts, hence equal; one present is not.
            {"([(true) @t (number) @a (string) @b] (#eq? @a @b))", R"([true, 1, "x"])", "+--"},
            {"([(true) @t (number) @a (string) @b] (#not-eq? @a @b))", R"([true, 1, "x"])", "-++"},
            // A single argument is compared with the empty text, and the next predicate is
            // still tested.
            {"((number) @n (#eq? @n))", "[1]", "-"},
            {"([(true) @t (number) @n] (#eq? @n))", "[true, 1]", "+-"},
            {"((number) @n (#not-eq? @n) (#eq? @n \"1\"))", "[1, 2]", "+-"},
        });
}

TEST(PredicatesTest, PredicatesCombineAndUnknownOnesAreIgnored) {
    checkCases(u"json",
               {
                   // Conjunction, whatever the order.
                   {"((number) @n (#match? @n \"1\") (#eq? @n \"12\"))", "[1, 12, 2]", "-+-"},
                   {"((number) @n (#eq? @n \"12\") (#match? @n \"1\"))", "[1, 12, 2]", "-+-"},
                   {"((number) @n (#not-match? @n \"2\") (#not-eq? @n \"3\"))", "[1, 2, 3]", "+--"},
                   // Other tests, directives and misspelt names change nothing.
                   {"((number) @n (#all-of? @n \"5\") (#is-not? global) (#matches? @n \"x\") "
                    "(#eq @n \"x\") (#Eq? @n \"x\") (#not-eq @n \"1\") (#offset! @n 0 1))",
                    "[1, 2]", "++"},
                   {"((number) @n (#set! a b) (#eq? @n \"2\"))", "[1, 2]", "-+"},
               });
}

TEST(PredicatesTest, MalformedPredicatesAreIgnored) {
    checkCases(u"json", {
                            {"((number) @n (#match?))", "[1, 2]", "++"},
                            {"((number) @n (#match? @n))", "[1, 2]", "++"},
                            {"((number) @n (#match? \"x\" @n))", "[1, 2]", "++"},
                            {"((number) @n (#match? @n @n))", "[1, 2]", "++"},
                            {"((number) @n (#not-match? @n @n))", "[1, 2]", "++"},
                            {"((number) @n (#eq?))", "[1, 2]", "++"},
                            {"((number) @n (#eq? \"2\" @n))", "[1, 2]", "++"},
                            {"((number) @n (#not-eq? \"1\" \"1\"))", "[1, 2]", "++"},
                            // An ignored predicate is skipped whole: the one after it is tested.
                            {"((number) @n (#match? @n) (#eq? @n \"2\"))", "[1, 2]", "-+"},
                            {"((number) @n (#match?) (#eq? @n \"2\"))", "[1, 2]", "-+"},
                            {"((number) @n (#eq?) (#not-eq? @n \"1\"))", "[1, 2]", "-+"},
                            {"((number) @n (#match? \"1\" @n) (#eq? @n \"2\"))", "[1, 2]", "-+"},
                            {"((number) @n (#eq? \"1\" @n) (#not-eq? @n \"2\"))", "[1, 2]", "+-"},
                            // Arguments beyond the ones used are not looked at.
                            {"((number) @n (#eq? @n \"1\" \"2\"))", "[1, 2]", "+-"},
                            {"((number) @n (#match? @n \"1\" \"2\"))", "[1, 2]", "+-"},
                            {"((number) @n (#eq? @n \"1\" @n) (#match? @n \"1\"))", "[1, 2]", "+-"},
                        });
}

// A capture that occurs several times in one match contributes its first occurrence only.
TEST(PredicatesTest, QuantifiedCaptureUsesFirstOccurrence) {
    checkCases(u"json", {
                            {"((array (number) @n (number) @n) (#eq? @n \"1\"))", "[1, 2]", "+"},
                            {"((array (number) @n (number) @n) (#eq? @n \"1\"))", "[2, 1]", "-"},
                            {"((array (number) @n (number) @n) (#match? @n \"2\"))", "[1, 2]", "-"},
                        });
}

// A node that does not lie wholly inside the text gives the empty text.
TEST(PredicatesTest, NodeOutsideTheTextGivesEmptyText) {
    const Grammar& grammar = packGrammar(u"json");
    ASSERT_NE(grammar.language, nullptr);
    const std::string text = R"(["abc", "de"])"; // strings at [1, 6) and [8, 12)
    const TreePtr tree = test::parse(grammar.language, text);
    const QueryPtr isEmpty = compileQuery(grammar.language, "((string) @s (#eq? @s))");
    const QueryPtr matchesEmpty =
        compileQuery(grammar.language, "((string) @s (#match? @s \"^$\"))");
    ASSERT_TRUE(isEmpty && matchesEmpty);
    struct Row {
        uint32_t length;
        const char* expected;
    } rows[] = {
        {static_cast<uint32_t>(text.size()), "--"},
        {12, "--"}, // second string ends exactly at the length
        {11, "-+"}, // second string ends beyond the length
        {8, "-+"},  // second string starts at the length
        {5, "++"},  // first string starts inside and ends beyond
        {0, "++"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        EXPECT_EQ(verdicts(isEmpty.get(), tree.get(), text.data(), row.length), row.expected);
        EXPECT_EQ(verdicts(matchesEmpty.get(), tree.get(), text.data(), row.length), row.expected);
    }
    EXPECT_EQ(verdicts(isEmpty.get(), tree.get(), nullptr, 0), "++");
}

// Matches that name no pattern of the query, and a null query, pass without a look at the
// runtime's tables (which do not check the index).
TEST(PredicatesTest, PatternOutOfRangeAndNullQueryPass) {
    const Grammar& grammar = packGrammar(u"json");
    ASSERT_NE(grammar.language, nullptr);
    const QueryPtr query =
        compileQuery(grammar.language, "((number) @n (#eq? @n \"never\") (#set! k v))");
    ASSERT_NE(query, nullptr);
    TSQueryMatch match{};
    match.pattern_index = 7;
    QueryPredicates predicates(query.get());
    EXPECT_TRUE(predicates.evaluate(match, "", 0));
    EXPECT_TRUE(evaluatePredicates(query.get(), match, "", 0));
    EXPECT_EQ(patternProperty(query.get(), 7, "k"), "");
    EXPECT_EQ(patternProperty(query.get(), 0, "k"), "v");

    QueryPredicates none(nullptr);
    match.pattern_index = 0;
    EXPECT_TRUE(none.evaluate(match, "", 0));
    EXPECT_TRUE(evaluatePredicates(nullptr, match, "", 0));
    EXPECT_EQ(patternProperty(nullptr, 0, "k"), "");
}

TEST(PredicatesTest, PatternProperty) {
    const Grammar& grammar = packGrammar(u"json");
    ASSERT_NE(grammar.language, nullptr);
    struct Row {
        const char* predicates;
        const char* expected;
    } rows[] = {
        {"(#set! injection.language \"json\")", "json"},
        {"(#set! injection.language json)", "json"},
        {"(#set! injection.language)", ""},
        {"(#set! injection.language \"first\") (#set! injection.language \"second\")", "first"},
        {"(#set! injection.self \"x\") (#set! injection.language \"lang\")", "lang"},
        {"(#set! injection.language) (#set! injection.language \"later\")", "later"},
        {"(#set! injection.language @s)", ""},
        {"(#set! injection.language @s) (#set! injection.language \"later\")", "later"},
        {"(#set! injection.languages \"x\") (#set! injection \"y\")", ""},
        {"(#set!) (#set! injection.language \"z\")", "z"},
        {"(#eq? @s \"x\") (#set! injection.language \"after-test\")", "after-test"},
        {"(#eq? @s injection.language \"x\")", ""},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.predicates);
        // A first pattern with its own set! proves the lookup keeps to the pattern asked for.
        const std::string source = std::string("((number) @n (#set! injection.language \"other\"))"
                                               "((string) @s ") +
                                   row.predicates + ")";
        const QueryPtr query = compileQuery(grammar.language, source);
        if (!query)
            continue;
        EXPECT_EQ(patternProperty(query.get(), 1, "injection.language"), row.expected);
        EXPECT_EQ(patternPropertyView(query.get(), 1, "injection.language"), row.expected);
    }
}

// A 1 MB capture text is searched to the right answer.
TEST(PredicatesTest, MegabyteCaptureText) {
    const std::string run(1 << 20, 'x');
    checkCases(u"json", {
                            {"((string_content) @s (#match? @s \"^x+$\"))",
                             ("[\"" + run + "\", \"xy\"]").c_str(), "+-"},
                            {"((string_content) @s (#match? @s \"y\"))",
                             ("[\"" + run + "\", \"xy\"]").c_str(), "-+"},
                            {"((string_content) @s (#not-match? @s \"(x|y)z\"))",
                             ("[\"" + run + "z\", \"xy\"]").c_str(), "-+"},
                        });
    checkCases(u"python", {
                              {"((comment) @c (#match? @c \"^#.*x$\"))",
                               ("# " + run + "\n# y\n").c_str(), "+-"},
                          });
}

// A search that backtracks without end is abandoned by the engine: the predicate is ignored,
// and the next search with the same expression runs normally.
TEST(PredicatesTest, CatastrophicBacktrackingIsAbandoned) {
    const std::string text = "[\"" + std::string(20000, 'a') + "\", \"ab\", \"aaa\"]";
    checkCases(u"json",
               {
                   {"((string_content) @s (#match? @s \"(a*)*b\"))", text.c_str(), "++-"},
                   {"((string_content) @s (#not-match? @s \"(a*)*b\"))", text.c_str(), "+-+"},
               });
}

// The pack's own highlights queries over realistic documents: the cached filter accepts and
// rejects exactly what the uncached one does.
TEST(PredicatesTest, CachedAndUncachedAgreeOnPackQueries) {
    struct Sample {
        const char16_t* language;
        const char* text;
    } samples[] = {
        {u"javascript", R"(import { readFile } from "fs";
const MAX_SIZE = 10, minSize = 2;
class Parser extends Base {
  constructor(options) { super(options); this.Limit = MAX_SIZE; }
  parse(text) {
    console.log(arguments.length, window, document, module);
    const Result = new Map();
    for (const Item of text.split(/\s+/)) Result.set(Item, HTTP_OK + minSize);
    return Result;
  }
}
export default Parser;
)"},
        {u"python", R"(import os
MAX_SIZE = 10
class Parser(Base):
    """Parses."""
    def __init__(self, options=None):
        super().__init__()
        self.Limit = MAX_SIZE
        print(__name__, __file__, len(options or []))
    def parse(self, text: str) -> list:
        Result = [Item for Item in text.split() if Item != HTTP_OK]
        return Result
)"},
    };
    for (const Sample& sample : samples) {
        const Grammar& grammar = packGrammar(sample.language);
        ASSERT_NE(grammar.highlightsQuery, nullptr);
        const std::string text = sample.text;
        const TreePtr tree = test::parse(grammar.language, text);
        const std::string result = verdicts(grammar.highlightsQuery.get(), tree.get(), text.data(),
                                            static_cast<uint32_t>(text.size()));
        // The samples are chosen so that the filter has work both ways.
        EXPECT_NE(result.find('+'), std::string::npos);
        EXPECT_NE(result.find('-'), std::string::npos);
    }
}

TEST(PredicatesTest, AnyOfTests) {
    checkCases(
        u"json",
        {
            {"((string_content) @s (#any-of? @s \"a\" \"b\"))", R"(["a", "b", "c", "ab"])", "++--"},
            {"((string_content) @s (#not-any-of? @s \"a\" \"b\"))", R"(["a", "b", "c", "ab"])",
             "--++"},
            {"((string_content) @s (#any-of? @s \"a\"))", R"(["a", "A", "a "])", "+--"},
            // An absent capture is the empty text, which is none of the strings.
            {"([(number) @n (string) @s] (#any-of? @s \"\\\"x\\\"\"))", R"([1, "x"])", "-+"},
            // Conjunction with the other tests.
            {"((string_content) @s (#any-of? @s \"a\" \"ab\") (#match? @s \"b\"))",
             R"(["a", "ab", "b"])", "-+-"},
            // Malformed: ignored whole, and the next predicate is still tested.
            {"((string_content) @s (#any-of? @s))", R"(["a", "b"])", "++"},
            {"((string_content) @s (#any-of? \"a\" @s))", R"(["a", "b"])", "++"},
            {"((string_content) @s (#any-of? @s \"a\" @s))", R"(["a", "b"])", "++"},
            {"((string_content) @s (#not-any-of? @s @s \"a\"))", R"(["a", "b"])", "++"},
            {"((string_content) @s (#any-of? @s @s) (#eq? @s \"b\"))", R"(["a", "b"])", "-+"},
        });
}

// `#is? local` and `#is-not? local` against given local nodes: every captured node is, or none
// is, a local. Other properties, and a text whose locals are not known, leave the match alone.
TEST(PredicatesTest, IsLocalTests) {
    const Grammar& grammar = packGrammar(u"json");
    ASSERT_NE(grammar.language, nullptr);
    const std::string text = "[1, 2, 3, [4, 5]]"; // 1 at 1, 2 at 4, 3 at 7, 4 at 11, 5 at 14
    const TreePtr tree = test::parse(grammar.language, text);
    LocalNodes locals;
    locals.ranges = {rangeKey(1, 2), rangeKey(7, 8), rangeKey(11, 12), rangeKey(14, 15)};
    struct Row {
        const char* query;
        const char* withLocals;
        const char* withoutLocals;
    } rows[] = {
        {"((number) @n (#is? local))", "+-+++", "+++++"},
        {"((number) @n (#is-not? local))", "-+---", "+++++"},
        {"((number) @n (#is? global))", "+++++", "+++++"},
        {"((number) @n (#is-not? local) (#eq? @n \"2\"))", "-+---", "-+---"},
        {"((number) @n (#is?))", "+++++", "+++++"},
        {"((number) @n (#is? @n local))", "+++++", "+++++"},
        // Two captures (pairs of neighbours: 1 2, 2 3, 4 5): every one, or none, must be a
        // local.
        {"((array (number) @a . (number) @b) (#is? local))", "--+", "+++"},
        {"((array (number) @a . (number) @b) (#is-not? local))", "---", "+++"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        const QueryPtr query = compileQuery(grammar.language, row.query);
        ASSERT_NE(query, nullptr);
        for (const LocalNodes* nodes :
             {static_cast<const LocalNodes*>(&locals), static_cast<const LocalNodes*>(nullptr)}) {
            QueryPredicates predicates(query.get());
            predicates.useLocals(nodes);
            QueryCursorPtr cursor(ts_query_cursor_new());
            ts_query_cursor_exec(cursor.get(), query.get(), ts_tree_root_node(tree.get()));
            std::string cached;
            std::string uncached;
            TSQueryMatch match;
            while (ts_query_cursor_next_match(cursor.get(), &match)) {
                const auto length = static_cast<uint32_t>(text.size());
                cached.push_back(predicates.evaluate(match, text.data(), length) ? '+' : '-');
                uncached.push_back(
                    evaluatePredicates(query.get(), match, text.data(), length, nodes) ? '+' : '-');
            }
            EXPECT_EQ(cached, nodes ? row.withLocals : row.withoutLocals);
            EXPECT_EQ(uncached, cached);
        }
    }
}

// The texts of the captures with the given name in the matches the pack's highlights query
// keeps over the text.
std::vector<std::string> keptCaptures(const std::u16string& language, const std::string& text,
                                      std::string_view captureName) {
    const Grammar& grammar = packGrammar(language);
    const TSQuery* query = grammar.highlightsQuery.get();
    const TreePtr tree = test::parse(grammar.language, text);
    QueryPredicates predicates(query);
    QueryCursorPtr cursor(ts_query_cursor_new());
    ts_query_cursor_exec(cursor.get(), query, ts_tree_root_node(tree.get()));
    std::vector<std::string> kept;
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
        if (!predicates.evaluate(match, text.data(), static_cast<uint32_t>(text.size())))
            continue;
        for (uint16_t k = 0; k < match.capture_count; ++k) {
            uint32_t length = 0;
            const char* name =
                ts_query_capture_name_for_id(query, match.captures[k].index, &length);
            const TSNode node = match.captures[k].node;
            if (std::string_view(name, length) == captureName)
                kept.push_back(text.substr(ts_node_start_byte(node),
                                           ts_node_end_byte(node) - ts_node_start_byte(node)));
        }
    }
    return kept;
}

// Lua's built-in functions are named by an any-of? list: other calls are not built-ins.
TEST(PredicatesTest, LuaBuiltinsByTheirList) {
    EXPECT_EQ(keptCaptures(u"lua", "print(1)\nfoo(2)\ntype(x)\nprints(3)\n", "function.builtin"),
              (std::vector<std::string>{"print", "type"}));
}

// JavaScript marks module, console, require ... built-in only where they are not locals: a
// definition of the locals query, or a reference that resolves to one.
TEST(PredicatesTest, JavaScriptBuiltinsOnlyWhereNotLocal) {
    const auto javascript = test::loadPackGrammar(u"javascript");
    ASSERT_TRUE(javascript);
    struct Row {
        const char* text;
        const char* part;
        int occurrence;
        const char* expected; // style codes of the part
    } rows[] = {
        {"module.exports = 1;", "module", 0, "aaaaaa"},
        {"function f() { let module = null; return module; }", "module", 0, "000000"},
        {"function f() { let module = null; return module; }", "module", 1, "000000"},
        {"function f() { let module = null; }\nmodule.x = 1;", "module", 1, "aaaaaa"},
        {"function f(console) { console.log(1); }", "console", 1, "0000000"},
        {"function f() { console.log(1); }", "console", 0, "aaaaaaa"},
        {"const r = require;", "require", 0, "7777777"},
        {"function f(require) { return require; }", "require", 1, "0000000"},
        // A name used before a definition in its scope does not resolve to it.
        {"function f() { window.x = 1; let window = 2; }", "window", 0, "aaaaaa"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string text = row.text;
        const std::string codes = test::styleCodes(test::styleWhole(javascript.get(), text));
        std::size_t at = text.find(row.part);
        for (int k = 0; k < row.occurrence; ++k)
            at = text.find(row.part, at + 1);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(codes.substr(at, std::strlen(row.part)), row.expected)
            << row.part << " #" << row.occurrence;
    }
}

// --- Bounds on the engine --------------------------------------------------------------------

// An expression whose search backtracks through every way of splitting its subject, followed by
// a thousand classes: Boost's own limit on a search grows with the square of its length.
std::string hostileExpression() {
    std::string expression = "(a*)*b";
    for (int i = 0; i < 1000; ++i)
        expression += "[c]";
    return expression;
}

// A search over its own allowance gives up (the predicate is ignored) whatever the expression;
// searches that need little still answer.
TEST(RegexBudgetTest, ASearchGivesUpBeyondItsAllowance) {
    const std::string query = "((string_content) @s (#match? @s \"" + hostileExpression() + "\"))";
    const std::string text = "[\"" + std::string(30, 'a') + "\", \"ab\", \"abccc\"]";
    checkCases(u"json", {{query.c_str(), text.c_str(), "+--"}});
}

// Expressions longer than any real query needs are refused like expressions that do not
// compile.
TEST(RegexBudgetTest, OverlongExpressionsAreRefused) {
    const std::string longest(kLongestRegex, 'a');
    const std::string tooLong(kLongestRegex + 1, 'a');
    checkCases(
        u"json",
        {
            {("((string_content) @s (#match? @s \"" + longest + "\"))").c_str(), "[\"b\"]", "-"},
            {("((string_content) @s (#match? @s \"" + tooLong + "\"))").c_str(), "[\"b\"]", "+"},
        });
}

// Once a pass has nothing left, every further search gives up at once; the next pass starts
// afresh. Tests without the engine are not affected.
TEST(RegexBudgetTest, ASpentPassGivesUpEverySearch) {
    const Grammar& grammar = packGrammar(u"json");
    ASSERT_NE(grammar.language, nullptr);
    // "(?:b)" is not a simple shape: the engine answers it.
    const QueryPtr query =
        compileQuery(grammar.language, "((string_content) @s (#match? @s \"(?:b)\"))"
                                       "((string_content) @t (#eq? @t \"b\"))");
    ASSERT_NE(query, nullptr);
    const std::string text = R"(["a", "b"])";
    const TreePtr tree = test::parse(grammar.language, text);
    const auto length = static_cast<uint32_t>(text.size());

    RegexBudget pass;
    QueryPredicates predicates(query.get(), &pass);
    const auto verdictsOf = [&] {
        QueryCursorPtr cursor(ts_query_cursor_new());
        ts_query_cursor_exec(cursor.get(), query.get(), ts_tree_root_node(tree.get()));
        std::string result;
        TSQueryMatch match;
        while (ts_query_cursor_next_match(cursor.get(), &match))
            result.push_back(predicates.evaluate(match, text.data(), length) ? '+' : '-');
        return result;
    };
    pass.startPass(length);
    EXPECT_EQ(verdictsOf(), "--++");
    EXPECT_LT(pass.remaining(), kRegexPassBase + kRegexPassPerByte * length) << "searches draw";
    pass.draw(pass.remaining());
    EXPECT_EQ(verdictsOf(), "+-++");
    pass.startPass(length);
    EXPECT_EQ(verdictsOf(), "--++");
}

// Ten thousand captures, each searched with the hostile expression: the pass gives up once its
// allowance is spent instead of running each search to the engine's own limit (hours). Every
// string keeps the style of the pattern whose predicate was ignored.
TEST(RegexBudgetTest, TenThousandHostileStringsStyleInOnePass) {
    const std::string highlights =
        "((string_content) @string (#match? @string \"" + hostileExpression() + "\"))";
    const auto grammar = test::grammarWithHighlights(u"json", highlights);
    ASSERT_TRUE(grammar);
    std::string text = "[";
    for (int i = 0; i < 10000; ++i)
        text += (i ? ", \"" : "\"") + std::string(30, 'a') + "\"";
    text += "]\n";
    const std::string styles = test::styleWhole(grammar.get(), text);
    ASSERT_EQ(styles.size(), text.size());
    const std::size_t last = text.rfind(std::string(30, 'a'));
    EXPECT_EQ(test::styleCodes(styles.substr(last, 30)), std::string(30, '4'));
    EXPECT_EQ(test::styleCodes(styles.substr(2, 30)), std::string(30, '4'));
}

// The pack's queries stay far inside the bounds: over every example of the pack, no match's
// searches look at more than a tenth of one search's smallest allowance, and the whole pass at
// less than one character per byte of the document (the pass may look at 64).
TEST(RegexBudgetTest, ThePacksQueriesStayFarInsideTheBounds) {
    const std::pair<const char*, const char*> examples[] = {{"c", "c/ring.c"},
                                                            {"css", "css/theme.css"},
                                                            {"html", "html/page.html"},
                                                            {"javascript", "javascript/events.js"},
                                                            {"json", "json/package.json"},
                                                            {"lua", "lua/queue.lua"},
                                                            {"python", "python/inventory.py"},
                                                            {"rust", "rust/shapes.rs"},
                                                            {"yaml", "yaml/service.yaml"}};
    for (const auto& [language, file] : examples) {
        SCOPED_TRACE(file);
        const Grammar& grammar =
            packGrammar(std::u16string(language, language + std::strlen(language)));
        ASSERT_NE(grammar.language, nullptr);
        std::ifstream in(test::kSourceDir / "tests/examples" / file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty());
        const auto length = static_cast<uint32_t>(text.size());
        const TreePtr tree = test::parse(grammar.language, text);
        RegexBudget pass;
        pass.startPass(length);
        const std::uint64_t allowance = pass.remaining();
        for (const TSQuery* query :
             {grammar.highlightsQuery.get(), grammar.injectionsQuery.get()}) {
            if (query == nullptr)
                continue;
            QueryPredicates predicates(query, &pass);
            QueryCursorPtr cursor(ts_query_cursor_new());
            ts_query_cursor_exec(cursor.get(), query, ts_tree_root_node(tree.get()));
            TSQueryMatch match;
            while (ts_query_cursor_next_match(cursor.get(), &match)) {
                const std::uint64_t before = pass.remaining();
                predicates.evaluate(match, text.data(), length);
                EXPECT_LT(before - pass.remaining(), kRegexSearchBase / 10);
            }
        }
        EXPECT_LT(allowance - pass.remaining(), length);
    }
}

} // namespace
} // namespace brindle
