// The simple regular expressions answered without the engine: which sources are taken, and
// that every answer they give is the engine's, over the expressions of the grammar pack and
// constructed ones, on every short subject of a small alphabet and on identifiers.
#include "lexer/passes/SimplePattern.h"

#include "lexer/passes/RegexSearch.h"

#include <boost/regex.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle::test {
namespace {

TEST(SimplePattern, TakesClassSequencesAndWordListsOnly) {
    struct Row {
        const char* source;
        bool taken;
    };
    const Row rows[] = {
        {"^[A-Z]", true},
        {"^[A-Z][A-Z_]*$", true},
        {"^[A-Z_][A-Z\\d_]+$", true},
        {"^[A-Z][A-Z_0-9]*$", true},
        {"^--", true},
        {"^(arguments|module|console|window|document)$", true},
        {"^a?b*c+.$", true},
        {"^[^a-z]\\.", true},
        {"^[-a\\]]x", true},
        {"[A-Z]", false},              // not anchored at the start
        {"^$", false},                 // nothing to match
        {"^[A-Z][A-Z\\d_]+$'", false}, // an anchor inside
        {"^a|b", false},               // alternation outside a word list
        {"^(a|)$", false},             // an empty word
        {"^(a|b)", false},             // a word list open at its end
        {"^(?:a)", false},
        {"^a{2}", false},
        {"^a*?", false},
        {"^\\w", false},
        {"^[[:alpha:]]", false},
        {"^[\\d-z]", false},
        {"^[a", false},
        // Escapes with meanings of their own in the engine: word and text boundaries.
        {"^a\\>", false},
        {"^\\<a", false},
        {"^a\\'", false},
        {"^\\`a", false},
        {"^[\\<]", false},
        {"^a\\b", false},
        {"^a\\1", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SimplePattern::parse(row.source).has_value(), row.taken) << row.source;
}

TEST(SimplePattern, LeavesLineBreaksAndNonAsciiToTheEngine) {
    const auto pattern = SimplePattern::parse("^[A-Z]+$");
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->search("ABC"), true);
    EXPECT_EQ(pattern->search("AB\nC"), std::nullopt);
    EXPECT_EQ(pattern->search("AB\r"), std::nullopt);
    EXPECT_EQ(pattern->search("\xc3\x89T\xc3\x89"), std::nullopt);
    EXPECT_EQ(pattern->search(std::string("A\0B", 3)), std::nullopt);
}

// Every string of up to `length` characters over the alphabet.
std::vector<std::string> allStrings(std::string_view alphabet, std::size_t length) {
    std::vector<std::string> strings{""};
    std::size_t from = 0;
    for (std::size_t size = 1; size <= length; ++size) {
        const std::size_t to = strings.size();
        for (std::size_t i = from; i < to; ++i) {
            for (const char c : alphabet)
                strings.push_back(strings[i] + c);
        }
        from = to;
    }
    return strings;
}

TEST(SimplePattern, AnswersAsTheEngineDoes) {
    const char* sources[] = {
        // The pack's.
        "^[A-Z]",
        "^[A-Z][A-Z_]*$",
        "^[A-Z_][A-Z\\d_]+$",
        "^[A-Z][A-Z_0-9]*$",
        "^[A-Z][A-Z\\d_]*$",
        "^[A-Z][A-Z\\d_]+$",
        "^--",
        "^(arguments|module|console|window|document)$",
        // Counts, classes and escapes the pack does not use.
        "^a?b*a+$",
        "^a*a$",
        "^a?a?a$",
        "^.b",
        "^.*-$",
        "^[^a-z_]",
        "^[^A]*$",
        "^[-a]+$",
        "^[a-]",
        "^[--0]",
        "^[\\]\\-\\\\]",
        "^a\\.\\-\\_",
        "^[\\d.]+$",
        "^\\d\\d?$",
        "^A_",
        "^(a|ab|abc)$",
        "^(-|_|--)$",
    };
    std::vector<std::string> subjects = allStrings("aAbZ_-0.]\\ ", 4);
    for (const char* word : {"arguments", "console", "Console", "consoles", "window ", "MAX_SIZE",
                             "Max", "A1_B2", "_PRIVATE", "x--", "--x", "abc", "ab", "9.5"})
        subjects.push_back(word);

    for (const char* source : sources) {
        SCOPED_TRACE(source);
        const auto pattern = SimplePattern::parse(source);
        ASSERT_TRUE(pattern);
        const boost::regex engine(source, kRegexSyntax);
        for (const std::string& subject : subjects) {
            const bool expected = boost::regex_search(subject, engine);
            EXPECT_EQ(pattern->search(subject), expected) << '"' << subject << '"';
        }
    }
}

// Every escape of a printable character, outside and inside a class, in the places a highlights
// expression puts them: where the fast path takes the expression, it answers as the engine does.
TEST(SimplePattern, EveryEscapeIsTakenOnlyWhereItMeansItself) {
    std::vector<std::string> subjects = allStrings("a-<>`'\\_. b", 3);
    int taken = 0;
    for (char c = 0x20; c < 0x7F; ++c) {
        const std::string escape = std::string("\\") + c;
        for (const std::string& source :
             {"^a" + escape, "^" + escape + "a", "^a" + escape + "$", "^[" + escape + "a]",
              "^[a" + escape + "]+$", "^" + escape + "*$"}) {
            boost::regex engine;
            try {
                engine.assign(source, kRegexSyntax);
            } catch (...) {
                continue;
            }
            const auto pattern = SimplePattern::parse(source);
            if (!pattern)
                continue;
            ++taken;
            for (const std::string& subject : subjects) {
                EXPECT_EQ(pattern->search(subject), boost::regex_search(subject, engine))
                    << source << " on \"" << subject << '"';
            }
        }
    }
    EXPECT_GT(taken, 0);
}

} // namespace
} // namespace brindle::test
