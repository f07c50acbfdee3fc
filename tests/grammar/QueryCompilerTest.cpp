// The safety scan of query sources: the shapes on which the runtime hangs or overflows its
// stack are refused before it sees them, while every near miss and every query of the grammar
// pack compiles as before.
#include "grammar/QueryCompiler.h"

#include "grammar/Grammar.h"
#include "platform/FileSystem.h"
#include "support/TestPaths.h"
#include "support/TreeSitterAllocations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;

const Grammar& javascript() {
    static const Grammar* grammar = [] {
        auto* loaded = new Grammar;
        loaded->load(widePath(kGrammarDir), u"javascript");
        return loaded;
    }();
    return *grammar;
}

std::string nested(std::size_t depth, const std::string& inner) {
    return std::string(depth, '(') + inner + std::string(depth, ')');
}

// Each of these made the runtime loop without end: in ts_query_new when the pattern is at the
// top level, in the query cursor when it is nested in a node.
TEST(QueryCompilerTest, RefusesOneOrMoreOverAPatternThatCanMatchNothing) {
    const char* const hazards[] = {
        "(identifier)?+",
        "(identifier)*+",
        "(identifier)+*+",
        "(identifier)??+",
        "(identifier)* @a +",
        "(identifier)* @a.b @c +",
        "(identifier)*; a comment between the quantifiers\n+",
        "_?+",
        "\"if\"*+",
        "((identifier)?)+",
        "((identifier)? @inside)+ @outside",
        "((identifier)? (number)*)+",
        "(((identifier)?) ((number)*))+",
        "[(identifier)* (number)]+",
        "[(identifier)*]+",
        "([(identifier)*])+",
        "(program (expression_statement)?+ @a)",
        "(program (expression_statement)*+)",
        "(program ((expression_statement) @b)*+ @a)",
        "(statement_block (expression_statement)* +)",
        "(call_expression arguments: (arguments)?+)",
        "(string) @s\n(identifier) @i\n(program (comment)?+)",
    };
    for (const char* source : hazards) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(isQuerySourceSafe(source));
        EXPECT_EQ(compileQuery(javascript().language, source), nullptr);
    }
}

// Shapes that look alike but repeat something that always matches a node, or carry the
// quantifier characters inside names, strings and comments: all compile.
TEST(QueryCompilerTest, CompilesEveryNearMiss) {
    const char* const nearMisses[] = {
        "(identifier)+",
        "(identifier)++",
        "(identifier)+?",
        "(identifier)+*",
        "(identifier)**",
        "(identifier)?*",
        "(identifier)*?",
        "((identifier)? (number))+",
        "((identifier)? . (number))+",
        "[(identifier) (number)]+",
        "[(identifier) (number)?]",
        "((identifier) @a?)+", // "a?" is the capture's name
        "((identifier) @a (#eq? @a \"x\"))+",
        "((identifier) @a (#match? @a \"^a?+$\"))", // inside a string
        "((identifier) @a (#match? @a \"\\\")?+\"))",
        "; (identifier)?+\n(identifier)",
        "(program (expression_statement)+ @a)",
        "(program (expression_statement)* @a)",
        "(call_expression function: (identifier)? arguments: (arguments)+)",
        "(_)+",
        "_+",
        "\"if\"+",
        "(ERROR)+",
        "",
    };
    for (const char* source : nearMisses) {
        SCOPED_TRACE(source);
        EXPECT_TRUE(isQuerySourceSafe(source));
        EXPECT_NE(compileQuery(javascript().language, source), nullptr);
    }
}

// The runtime parses nested patterns by recursion and overflows the stack somewhere between
// ten and fifty thousand levels on an 8 MB stack.
TEST(QueryCompilerTest, RefusesNestingBeyondTheLimit) {
    const TSLanguage* language = javascript().language;
    const std::int64_t before = liveTreeSitterAllocations();
    EXPECT_TRUE(isQuerySourceSafe(nested(kMaxQueryNesting - 1, "(identifier)")));
    EXPECT_NE(compileQuery(language, nested(kMaxQueryNesting - 1, "(identifier)")), nullptr);
    EXPECT_FALSE(isQuerySourceSafe(nested(kMaxQueryNesting, "(identifier)")));

    for (const std::string& source : {std::string(100000, '('), std::string(100000, '['),
                                      nested(100000, "(identifier)"), nested(60000, "_") + "+"}) {
        EXPECT_FALSE(isQuerySourceSafe(source));
        EXPECT_EQ(compileQuery(language, source), nullptr);
    }
    // Brackets inside strings and comments are no nesting.
    const std::string quoted = "((identifier) @a (#eq? @a \"" + std::string(100000, '(') + "\"))";
    EXPECT_TRUE(isQuerySourceSafe(quoted));
    EXPECT_NE(compileQuery(language, quoted), nullptr);
    EXPECT_TRUE(isQuerySourceSafe(";" + std::string(100000, '[') + "\n(identifier)"));
    EXPECT_EQ(liveTreeSitterAllocations(), before);
}

// No false alarm on real queries: every query file of the pack passes the scan and compiles
// exactly as it does without it.
TEST(QueryCompilerTest, EveryQueryOfThePackPasses) {
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kGrammarDir)) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".scm")
            continue;
        SCOPED_TRACE(file);
        const std::string language = file.substr(0, file.rfind('-'));
        Grammar grammar;
        ASSERT_TRUE(grammar.load(widePath(kGrammarDir), widePath(language)));
        const std::string source = readFile(entry.path());
        EXPECT_TRUE(isQuerySourceSafe(source));

        uint32_t errorOffset = 0;
        TSQueryError errorType = TSQueryErrorNone;
        const QueryPtr direct(ts_query_new(grammar.language, source.data(),
                                           static_cast<uint32_t>(source.size()), &errorOffset,
                                           &errorType));
        const QueryPtr checked = compileQuery(grammar.language, source);
        EXPECT_EQ(checked != nullptr, errorType == TSQueryErrorNone);
        if (checked && direct) {
            EXPECT_EQ(ts_query_pattern_count(checked.get()), ts_query_pattern_count(direct.get()));
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}

// A long comment costs the runtime nothing, so the limit itself can be shown cheaply; the
// hostile grammar folder tests show what it saves.
TEST(QueryCompilerTest, RefusesSourcesLongerThanTheLimit) {
    const std::string pattern = "(identifier) @variable ;";
    const std::string longest = pattern + std::string(kMaxQuerySourceBytes - pattern.size(), 'x');
    EXPECT_NE(compileQuery(javascript().language, longest), nullptr);
    EXPECT_EQ(compileQuery(javascript().language, longest + "x"), nullptr);
}

// Every refusal and every error of the runtime comes back with its kind and its place: the
// line and column (1-based, in bytes) of the runtime's offset, and the name it did not know.
TEST(QueryCompilerTest, ErrorsKeepKindPlaceAndName) {
    struct Row {
        std::string source;
        QueryErrorKind kind;
        std::size_t line, column;
        const char* token;
        const char* words;
    };
    const Row rows[] = {
        {"(identifier) @a\n(no_such_node) @b", QueryErrorKind::NodeType, 2, 2, "no_such_node",
         "unknown node type \"no_such_node\""},
        {"(identifier) @a\n  (\"nosuchword\") @b", QueryErrorKind::NodeType, 2, 5, "nosuchword",
         "unknown node type \"nosuchword\""},
        {"(call_expression nofield: (identifier))", QueryErrorKind::Field, 1, 18, "nofield",
         "unknown field \"nofield\""},
        {"((identifier) @a (#eq? @b \"x\"))", QueryErrorKind::Capture, 1, 25, "b",
         "unknown capture \"b\""},
        {"(identifier) @a\r\n(identifier @b\r\n", QueryErrorKind::Syntax, 2, 13, "@b",
         "syntax error at \"@b\""},
        {"(identifier", QueryErrorKind::Syntax, 1, 12, "", "syntax error at the end"},
        {"(identifier))", QueryErrorKind::Syntax, 1, 13, ")", "syntax error at \")\""},
        {"(identifier (identifier))", QueryErrorKind::Structure, 1, 13, "",
         "impossible pattern: the grammar has no such structure"},
        {"; scan\n\n  (identifier)? @a +", QueryErrorKind::EmptyRepetition, 3, 20, "",
         "refused: \"+\" repeats a pattern that can match no node"},
        {"(program\n" + nested(kMaxQueryNesting, "(identifier)") + ")", QueryErrorKind::TooDeep, 2,
         kMaxQueryNesting, "", ""},
        {std::string(kMaxQuerySourceBytes + 1, ' '), QueryErrorKind::TooLong, 0, 0, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source.substr(0, 60));
        QueryError error;
        EXPECT_EQ(compileQuery(javascript().language, row.source, &error), nullptr);
        EXPECT_EQ(error.kind, row.kind);
        EXPECT_EQ(error.line, row.line);
        EXPECT_EQ(error.column, row.column);
        if (row.kind != QueryErrorKind::TooDeep && row.kind != QueryErrorKind::TooLong) {
            EXPECT_EQ(error.token, row.token);
            EXPECT_EQ(describeQueryError(error), row.words);
        }
        // The scan alone gives the same answer for its own refusals.
        const QueryError scanned = scanQuerySource(row.source);
        if (row.kind == QueryErrorKind::TooDeep || row.kind == QueryErrorKind::TooLong ||
            row.kind == QueryErrorKind::EmptyRepetition) {
            EXPECT_EQ(scanned.kind, row.kind);
            EXPECT_EQ(scanned.offset, error.offset);
        } else {
            EXPECT_EQ(scanned.kind, QueryErrorKind::None);
        }
    }
    QueryError compiled{QueryErrorKind::Syntax, 1, 1, 1, "x"};
    EXPECT_NE(compileQuery(javascript().language, "(identifier) @a", &compiled), nullptr);
    EXPECT_EQ(compiled.kind, QueryErrorKind::None);
    EXPECT_EQ(describeQueryError(compiled), "");
}

TEST(QueryCompilerTest, WithoutALanguageNothingCompiles) {
    EXPECT_EQ(compileQuery(nullptr, "(identifier)"), nullptr);
}

} // namespace
} // namespace brindle::test
