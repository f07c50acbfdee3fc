// Checking a query's predicates against the lexer's table of shapes, each finding placed at
// the argument or predicate it concerns; queries compiled against the pack's JSON grammar.
#include "lexer/passes/PredicatesCheck.h"

#include "grammar/QueryCompiler.h"
#include "lexer/LexerTestSupport.h"
#include "lexer/passes/CaptureStyleMap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle {
namespace {

// The findings as "line:column: [note: ]message".
std::vector<std::string> findingsOf(const std::string& source, bool withStyles = false) {
    // Static, so the grammar is loaded once, on the first call, and outlives every query compiled
    // against its language.
    static const std::unique_ptr<Grammar> json = test::loadPackGrammar(u"json");
    QueryError error;
    const QueryPtr query = compileQuery(json->language, source, &error);
    // The fatal ASSERT macros need a function returning void, so a source that does not compile is
    // recorded here, with the compiler's own message and place, and the function runs on.
    EXPECT_NE(query, nullptr) << describeQueryError(error) << " at " << error.line << ":"
                              << error.column;
    // The checker gets this table only when withStyles is set. With the null pointer it gets
    // otherwise, capture names are not looked at, so tests of predicates may name captures freely.
    const CaptureStyleMap styles;
    std::vector<std::string> lines;
    // The findings keep the order in which the checker gives them, because the tests below compare
    // that order too. The text is copied, so the lines outlive the query.
    for (const QueryFinding& finding :
         checkQuery(query.get(), source, withStyles ? &styles : nullptr))
        lines.push_back(std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": " +
                        (finding.note ? "note: " : "") + finding.message);
    return lines;
}

// "line:column: " of the first byte of `part` in the source (of its nth occurrence).
std::string placeOf(const std::string& source, const std::string& part, int occurrence = 0) {
    std::size_t at = source.find(part);
    // Each search resumes one byte further on. The test for npos matters: npos + 1 wraps to 0, and
    // the search would start again from the top of the source and hit an earlier occurrence.
    for (int k = 0; k < occurrence && at != std::string::npos; ++k)
        at = source.find(part, at + 1);
    EXPECT_NE(at, std::string::npos) << part;
    const std::string before = source.substr(0, at);
    // Lines and columns count from 1, and columns count bytes. In the row whose source starts with
    // "(number) @n" and a line break, the second "@n" is at offset 39 and its line starts at 12,
    // which gives 2:28.
    const std::size_t line = 1 + std::count(before.begin(), before.end(), '\n');
    // Only the text in front of the part is searched, so this is the break just before its line.
    // On the first line there is none, and the line starts at 0.
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = at - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
    return std::to_string(line) + ":" + std::to_string(column) + ": ";
}

TEST(PredicatesCheck, EachMistakeIsSaidAtWhatItConcerns) {
    // One byte over the limit, the shortest expression refused for its length.
    const std::string longest(kLongestRegex + 1, 'a');
    struct Row {
        std::string source;
        std::string part; // where the finding is placed
        // Counted from 0. For "(#match? @s @s)" the pattern's own capture is 0 and the predicate's
        // arguments are 1 and 2.
        int occurrence;
        // A row may leave out the tail, such as the suggestion after an unknown name.
        std::string message; // its start
    };
    // Unknown names and missing arguments are placed at the predicate's name, surplus ones at the
    // first argument too many. In the first row the expression is 8 bytes long, so byte 8 is its
    // end, reached with the bracket still open.
    const Row rows[] = {
        {R"(((string_content) @s (#match? @s "^[A-Z(+$")))", "\"^[A-Z", 0,
         "the expression of \"#match?\" does not compile: Unmatched [ or [^ in character class "
         "declaration (at byte 8): the test is ignored"},
        {"((string_content) @s (#not-match? @s \"" + longest + "\"))", "\"aaa", 0,
         "the expression of \"#not-match?\" is longer than the 4096 bytes one may have"},
        {R"(((string_content) @s (#eq @s "a")))", "#eq", 0,
         "unknown predicate \"#eq\": it is ignored (did you mean \"#eq?\"?)"},
        {R"(((string_content) @s (#any-of! @s "a")))", "#any-of!", 0,
         "unknown predicate \"#any-of!\": it is ignored (did you mean \"#any-of?\"?)"},
        {R"(((string_content) @s (#lua-match? @s "^a")))", "#lua", 0,
         "unknown predicate \"#lua-match?\": it is ignored"},
        {R"(((string_content) @s (#eq? @s)))", "#eq?", 0,
         "\"#eq?\" takes a capture and a capture or a string, not 1 argument: it compares with "
         "the empty text"},
        {R"(((string_content) @s (#match? @s)))", "#match?", 0,
         "\"#match?\" takes a capture and an expression, not 1 argument: the test is ignored"},
        {R"(((string_content) @s (#any-of? @s)))", "#any-of?", 0,
         "\"#any-of?\" takes a capture and one or more strings, not 1 argument: the test is "
         "ignored"},
        {R"(((string_content) @s (#not-eq? @s "a" "b")))", "\"b\"", 0,
         "\"#not-eq?\" takes a capture and a capture or a string, not 3 arguments: the rest are "
         "not read"},
        {R"(((string_content) @s (#is-not? local @s)))", "@s", 1,
         "\"#is-not?\" takes the name of a property, not 2 arguments: the rest are not read"},
        {R"(((string_content) @s (#any-of? "a" "b")))", "\"a\"", 0,
         "argument 1 of \"#any-of?\" must be a capture: the test is ignored"},
        {R"(((string_content) @s (#match? @s @s)))", "@s", 2,
         "argument 2 of \"#match?\" must be a string: the test is ignored"},
        {R"(((string_content) @s (#any-of? @s "a" @s)))", "@s", 2,
         "argument 3 of \"#any-of?\" must be a string: the test is ignored"},
        {"(number) @n\n((string_content) @s (#eq? @n \"1\"))", "@n", 1,
         "\"@n\" is not captured by this pattern: \"#eq?\" reads the empty text for it"},
        {R"(((string_content) @s (#is? definition)))", "definition", 0,
         "\"#is?\" knows only the property \"local\": the test is ignored"},
        {R"(((string_content) @s (#set! @s key "v")))", "#set!", 0,
         "\"#set!\" takes a key and an optional value, both strings: it is not read"},
        {R"(((string_content) @s (#offset! @s 0 1 0 -1)))", "#offset!", 0,
         "note: \"#offset!\" is a directive the lexer does not apply"},
        // Strings and comments that look like predicates are no predicates: the place is the
        // real one's.
        {"; (#eq @s)\n((string_content) @s (#match? @s \"[(#]x\") (#eq @s \"a\"))", "#eq @s \"a", 0,
         "unknown predicate \"#eq\""},
        {"((string_content) @s ( .eq @s \"a\"))", ".eq", 0, "unknown predicate \"#eq\""},
    };
    for (const Row& row : rows) {
        // Cut short because the row with the overlong expression would fill the log with thousands
        // of letters.
        SCOPED_TRACE(row.source.substr(0, 80));
        const std::vector<std::string> found = findingsOf(row.source);
        // Exactly one finding: a mistake must not set off a second message. It is fatal because
        // found[0] is read next.
        ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
        EXPECT_THAT(found[0], ::testing::StartsWith(placeOf(row.source, row.part, row.occurrence) +
                                                    row.message));
    }
}

// What the lexer reads as written has nothing to say; several findings come in source order,
// pattern by pattern, and in each pattern predicate by predicate.
TEST(PredicatesCheck, RightPredicatesPassAndFindingsComeInSourceOrder) {
    // Only the form of each predicate counts: "#is? local" beside "#is-not? local" can hardly both
    // hold, yet neither is reported. A key without a value is also complete for "#set!".
    EXPECT_THAT(findingsOf(R"(
((string_content) @s (#match? @s "^[A-Z]") (#not-match? @s "x"))
((string_content) @s (#eq? @s "a") (#not-eq? @s @s))
((pair key: (_) @k value: (_) @v) (#eq? @k @v))
((string_content) @s (#any-of? @s "a" "b" "c") (#not-any-of? @s "d"))
((string_content) @s (#is? local) (#is-not? local))
((string_content) @s (#set! injection.language "x") (#set! injection.combined))
)"),
                ::testing::IsEmpty());
    // The expected places are 1:23, 1:47 and 2:15. An argument's place is its opening quote, and
    // the note about "#offset!" takes its turn among the other findings.
    const std::string source = "((string_content) @s (#eq @s \"a\") (#match? @s \"(\"))\n"
                               "((number) @n (#offset! @n 0 0 0 0))\n";
    EXPECT_THAT(findingsOf(source),
                ::testing::ElementsAre(::testing::StartsWith(placeOf(source, "#eq")),
                                       ::testing::StartsWith(placeOf(source, "\"(\"")),
                                       ::testing::StartsWith(placeOf(source, "#offset!"))));
}

// With the capture table, each capture name no row matches is noted once, where it is first
// written; names the table matches, through their dotted parts too, are not.
TEST(PredicatesCheck, CaptureNamesWithoutAStyleAreNoted) {
    // "@number.float.big" passes through a shorter dotted form. "@markup.heading" is written twice
    // but noted only at 2:10. "@_private" is noted at 4:9 even though a predicate reads it.
    const std::string source = "(number) @number.float.big\n"
                               "(string) @markup.heading\n"
                               "(true) @markup.heading\n"
                               "((null) @_private (#eq? @_private \"null\"))\n";
    // The first finding is compared whole, the second only up to its "note:".
    EXPECT_THAT(
        findingsOf(source, true),
        ::testing::ElementsAre(placeOf(source, "@markup") +
                                   "note: capture \"@markup.heading\" matches no style name: it "
                                   "is painted in the default style",
                               ::testing::StartsWith(placeOf(source, "@_private") + "note:")));
    // The same source without the table gives nothing, so both notes came from the table and the
    // predicate itself is well formed.
    EXPECT_THAT(findingsOf(source, false), ::testing::IsEmpty());
}

} // namespace
} // namespace brindle
