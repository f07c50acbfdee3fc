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

TEST(QueryCompilerTest, WithoutALanguageNothingCompiles) {
    EXPECT_EQ(compileQuery(nullptr, "(identifier)"), nullptr);
}

} // namespace
} // namespace brindle::test
