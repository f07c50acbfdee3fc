// The regular-expression room: the syntax the queries' expressions are read in, compiling with
// its limit and reasons, and the metered search with its budget.
#include "lexer/passes/RegexSearch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace brindle {
namespace {

RegexSearch searchOnce(const std::string& source, std::string_view subject) {
    boost::regex expression;
    EXPECT_EQ(compileRegex(source, expression), RegexCompile::Compiled) << source;
    return searchRegex(expression, subject);
}

// ECMAScript without its multiline option: anchors hold at the ends of the subject only, "."
// stops at a line break, letters keep their case.
TEST(RegexSearch, TheSyntaxIsECMAScriptWithoutMultiline) {
    struct Row {
        const char* source;
        const char* subject;
        RegexSearch expected;
    };
    const Row rows[] = {
        {"^b", "a\nb", RegexSearch::NotFound},
        {"a$", "a\nb", RegexSearch::NotFound},
        {"^a\\nb$", "a\nb", RegexSearch::Found},
        {"a.b", "a\nb", RegexSearch::NotFound},
        {"a.b", "axb", RegexSearch::Found},
        {"A", "a", RegexSearch::NotFound},
        {"^[A-Z][A-Z_0-9]*$", "MAX_SIZE", RegexSearch::Found},
        {"\\d+", "x12", RegexSearch::Found},
        {"py", "python", RegexSearch::Found}, // searched, not anchored
        {"", "", RegexSearch::Found},
    };
    for (const Row& row : rows)
        EXPECT_EQ(searchOnce(row.source, row.subject), row.expected)
            << '/' << row.source << "/ on \"" << row.subject << '"';
}

TEST(RegexSearch, CompilingSaysWhatItRefusedAndWhy) {
    struct Row {
        std::string source;
        RegexCompile expected;
        const char* reason; // the start of the reason; empty when none is given
    };
    const Row rows[] = {
        {"^[A-Z]+$", RegexCompile::Compiled, ""},
        {"^[A-Z(+$", RegexCompile::Invalid, "Unmatched [ or [^ in character class declaration"},
        {"(ab", RegexCompile::Invalid, "Unmatched marking parenthesis"},
        {"a**", RegexCompile::Invalid, "Invalid preceding regular expression"},
        {std::string(kLongestRegex, 'a'), RegexCompile::Compiled, ""},
        {std::string(kLongestRegex + 1, 'a'), RegexCompile::TooLong, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source.substr(0, 20));
        boost::regex expression;
        std::string why;
        EXPECT_EQ(compileRegex(row.source, expression, &why), row.expected);
        EXPECT_THAT(why, ::testing::StartsWith(row.reason));
    }
    boost::regex expression;
    std::string why;
    ASSERT_EQ(compileRegex("^[A-Z(+$", expression, &why), RegexCompile::Invalid);
    EXPECT_THAT(why, ::testing::EndsWith("declaration (at byte 8)"));
    // Without a place for the reason, the verdict is the same.
    EXPECT_EQ(compileRegex("(ab", expression), RegexCompile::Invalid);
}

// A view need not end with a zero byte. Boost reads one byte past an expression that ends
// inside a class with a backslash: the bytes after the view must not make "[a\" an escaped
// bracket of a class that goes on.
TEST(RegexSearch, AViewIsCompiledWithoutTheBytesAfterIt) {
    const std::string buffer = "[a\\]]";
    boost::regex expression;
    EXPECT_EQ(compileRegex(std::string_view(buffer.data(), 3), expression), RegexCompile::Invalid);
    EXPECT_EQ(compileRegex(buffer, expression), RegexCompile::Compiled);
}

// An expression whose search backtracks through every way of splitting its subject, followed by
// a thousand classes: Boost's own limit on a search grows with the square of its length.
std::string hostileExpression() {
    std::string expression = "(a*)*b";
    for (int i = 0; i < 1000; ++i)
        expression += "[c]";
    return expression;
}

// A search looks at no more than its allowance and no more than the pass has left, and draws
// what it looked at; a spent pass abandons every search at once, and a new pass starts afresh.
TEST(RegexSearch, SearchesDrawOnTheirPassAndGiveUpPastTheirAllowance) {
    boost::regex hostile;
    ASSERT_EQ(compileRegex(hostileExpression(), hostile), RegexCompile::Compiled);
    boost::regex plain;
    ASSERT_EQ(compileRegex("(?:b)", plain), RegexCompile::Compiled);
    const std::string subject(30, 'a');
    RegexScratch scratch;
    RegexBudget pass;
    pass.startPass(1000);
    const std::uint64_t full = pass.remaining();
    EXPECT_EQ(full, kRegexPassBase + kRegexPassPerByte * 1000);

    EXPECT_EQ(searchRegex(hostile, subject, scratch, pass), RegexSearch::Abandoned);
    EXPECT_EQ(full - pass.remaining(), regexSearchAllowance(subject.size()));

    const std::uint64_t before = pass.remaining();
    EXPECT_EQ(searchRegex(plain, "xxb", scratch, pass), RegexSearch::Found);
    EXPECT_GT(before - pass.remaining(), 0u);
    EXPECT_LT(before - pass.remaining(), 10u);

    // What is left is less than one search's allowance: the search may use only that.
    pass.draw(pass.remaining() - 5);
    EXPECT_EQ(searchRegex(hostile, subject, scratch, pass), RegexSearch::Abandoned);
    EXPECT_EQ(pass.remaining(), 0u);
    EXPECT_EQ(searchRegex(plain, "b", scratch, pass), RegexSearch::Abandoned);

    pass.startPass(1000);
    EXPECT_EQ(searchRegex(plain, "b", scratch, pass), RegexSearch::Found);
    // Without a pass, only the one search is bounded.
    EXPECT_EQ(searchRegex(hostile, subject), RegexSearch::Abandoned);
    EXPECT_EQ(searchRegex(hostile, "aab"), RegexSearch::NotFound);
}

} // namespace
} // namespace brindle
