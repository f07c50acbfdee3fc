// The queries the pack ships, as a document sees them: the files a package's tree-sitter.json
// lists for its grammar take part (JavaScript's JSX patterns beside its highlights), and where
// the pack orders the same files otherwise (TSX) the result is the same.
#include "host/StyleNames.h"
#include "lexer/LexerTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace brindle::test {
namespace {

// Fields:
//   language  the pack's grammar
//   text      the document
//   word      a piece of the text, found at its occurrence-th place (from 0)
//   style     the style every byte of that piece must have
struct StyledWord {
    const char* language;
    std::string text;
    std::string word;
    int occurrence;
    int style;
    friend void PrintTo(const StyledWord& row, std::ostream* out) {
        *out << row.language << ": \"" << row.word << "\" #" << row.occurrence << " in "
             << row.text;
    }
};

class PackQueriesTest : public testing::TestWithParam<StyledWord> {};

TEST_P(PackQueriesTest, StylesTheWordAsThePackageQueriesSay) {
    const StyledWord& row = GetParam();
    std::u16string language(row.language,
                            row.language + std::char_traits<char>::length(row.language));
    const auto grammar = loadPackGrammar(language);
    ASSERT_NE(grammar, nullptr);
    std::size_t at = std::string::npos;
    for (int seen = 0; seen <= row.occurrence; ++seen) {
        at = row.text.find(row.word, at == std::string::npos ? 0 : at + 1);
        ASSERT_NE(at, std::string::npos) << "the text lacks the word";
    }
    RecordingDocument document(row.text);
    LexerPtr lexer = makeLexer(grammar.get());
    lexer->Lex(0, static_cast<Position>(row.text.size()), 0, &document);
    for (std::size_t i = at; i < at + row.word.size(); ++i)
        EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(document.styles()[i])), row.style)
            << "byte " << i - at << " of the word";
}

const std::string kJsx = "const a = <div className=\"x\">hi</div>;\n"
                         "const b = <Card.Frame><img src=\"w.png\" /></Card.Frame>;\n";

INSTANTIATE_TEST_SUITE_P(
    Pack, PackQueriesTest,
    testing::Values(
        // JavaScript's highlights-jsx.scm: lower-case elements are tags, their attributes
        // attributes, the angle brackets punctuation.
        StyledWord{"javascript", kJsx, "div", 0, SCE_TS_TAG},
        StyledWord{"javascript", kJsx, "div", 1, SCE_TS_TAG},
        StyledWord{"javascript", kJsx, "img", 0, SCE_TS_TAG},
        StyledWord{"javascript", kJsx, "className", 0, SCE_TS_PREPROCESSOR},
        StyledWord{"javascript", kJsx, "</", 0, SCE_TS_PUNCTUATION},
        StyledWord{"javascript", kJsx, "/>", 0, SCE_TS_PUNCTUATION},
        // A component is no tag: a capitalised name stays JavaScript's constructor.
        StyledWord{"javascript", kJsx, "Card", 0, SCE_TS_FUNCTION},
        StyledWord{"javascript", kJsx, "\"x\"", 0, SCE_TS_STRING},
        // TSX takes the same files in its own order, to the same effect.
        StyledWord{"tsx", kJsx, "div", 0, SCE_TS_TAG},
        StyledWord{"tsx", kJsx, "div", 1, SCE_TS_TAG},
        StyledWord{"tsx", kJsx, "className", 0, SCE_TS_PREPROCESSOR},
        StyledWord{"tsx", kJsx, "Card", 0, SCE_TS_FUNCTION},
        // TypeScript's queries come from its package's list: its own highlights, then
        // JavaScript's.
        StyledWord{"typescript", "let n: number = 1;\n", "number", 0, SCE_TS_TYPE},
        StyledWord{"typescript", "let n: number = 1;\n", "let", 0, SCE_TS_KEYWORD}));

} // namespace
} // namespace brindle::test
