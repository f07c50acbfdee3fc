// The lexer object's fixed answers, its "fold" property, its named styles, and its lifetime.
#include "lexer/TreeSitterILexer.h"

#include "grammar/Grammar.h"
#include "grammar/QueryCompiler.h"
#include "host/LexerHandle.h"
#include "host/StyleNames.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"
#include "support/RecordingDocument.h"
#include "support/TestPaths.h"
#include "support/TreeSitterAllocations.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace brindle::test {
namespace {

// A lexer over a grammar that has only a name: the fixed answers need nothing more.
class LexerProperties : public testing::Test {
protected:
    LexerProperties() {
        grammar_.name = "json";
        lexer_.reset(new TreeSitterILexer(&grammar_, nullptr));
    }

    ILexer5& lexer() { return *lexer_; }
    std::string fold() { return lexer_->PropertyGet("fold"); }

private:
    Grammar grammar_;
    // Released before the grammar it reads.
    LexerHandleOf<TreeSitterILexer> lexer_;
};

TEST_F(LexerProperties, NewLexerAnswers) {
    EXPECT_EQ(lexer().Version(), 3);
    EXPECT_STREQ(lexer().PropertyNames(), "fold\n");
    EXPECT_EQ(fold(), "1");
    EXPECT_EQ(lexer().NamedStyles(), 14);
    EXPECT_STREQ(lexer().GetName(), "treesitter.json");
    EXPECT_EQ(lexer().GetIdentifier(), 0);
}

// Property names compare as whole strings, case-sensitively: only "fold" is known.
TEST_F(LexerProperties, OnlyFoldIsAPropertyName) {
    struct Case {
        const char* key;
        int type;
        const char* description;
        const char* value;
    };
    const Case cases[] = {
        {"fold", 0, "Enable code folding", "1"},
        {"Fold", -1, "", ""},
        {"FOLD", -1, "", ""},
        {"folding", -1, "", ""},
        {"fold.compact", -1, "", ""},
        {"fol", -1, "", ""},
        {"fold ", -1, "", ""},
        {"", -1, "", ""},
        {nullptr, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "(null)");
        EXPECT_EQ(lexer().PropertyType(c.key), c.type);
        EXPECT_STREQ(lexer().DescribeProperty(c.key), c.description);
        EXPECT_STREQ(lexer().PropertyGet(c.key), c.value);
    }
}

// The property is true exactly when the value starts with the digit 1; PropertySet always
// returns 0 (restyle from the start) and PropertyGet answers "1" or "0", never the value.
TEST_F(LexerProperties, FoldValueIsTrueExactlyWhenItStartsWithOne) {
    struct Case {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"1", "1"}, {"10", "1"},    {"1x", "1"}, {"0", "0"},  {"true", "0"}, {"2", "0"},
        {"", "0"},  {nullptr, "0"}, {" 1", "0"}, {"01", "0"}, {"-1", "0"},   {"yes", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(null)");
        // Start from the opposite state, so that each row shows a change.
        const bool expectOn = std::string(c.expected) == "1";
        ASSERT_EQ(lexer().PropertySet("fold", expectOn ? "0" : "1"), 0);
        ASSERT_EQ(fold(), expectOn ? "0" : "1");
        EXPECT_EQ(lexer().PropertySet("fold", c.value), 0);
        EXPECT_EQ(fold(), c.expected);
        // Setting the same value again changes nothing and still answers 0.
        EXPECT_EQ(lexer().PropertySet("fold", c.value), 0);
        EXPECT_EQ(fold(), c.expected);
    }
}

TEST_F(LexerProperties, OtherKeysChangeNothing) {
    for (const bool on : {true, false}) {
        ASSERT_EQ(lexer().PropertySet("fold", on ? "1" : "0"), 0);
        for (const char* key :
             {"Fold", "FOLD", "folding", "fold ", "", static_cast<const char*>(nullptr)}) {
            SCOPED_TRACE(key ? key : "(null)");
            EXPECT_EQ(lexer().PropertySet(key, on ? "0" : "1"), -1);
            EXPECT_EQ(lexer().PropertySet(key, nullptr), -1);
            EXPECT_EQ(fold(), on ? "1" : "0");
        }
    }
}

TEST_F(LexerProperties, WordListsAndSubStylesAreNotSupported) {
    EXPECT_STREQ(lexer().DescribeWordListSets(), "");
    EXPECT_EQ(lexer().WordListSet(0, "if else while"), -1);
    EXPECT_EQ(lexer().WordListSet(-1, nullptr), -1);
    int anything = 0;
    EXPECT_EQ(lexer().PrivateCall(0, &anything), nullptr);
    EXPECT_EQ(lexer().PrivateCall(INT_MAX, nullptr), nullptr);
    EXPECT_EQ(lexer().LineEndTypesSupported(), 0);
    EXPECT_EQ(lexer().DistanceToSecondaryStyles(), 0);
    EXPECT_STREQ(lexer().GetSubStyleBases(), "");

    for (const int style : {0, 7, SCE_TS_VARIABLE, 13, 14, 255, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(style);
        EXPECT_EQ(lexer().AllocateSubStyles(style, 4), -1);
        EXPECT_EQ(lexer().AllocateSubStyles(style, 0), -1);
        EXPECT_EQ(lexer().SubStylesStart(style), -1);
        EXPECT_EQ(lexer().SubStylesLength(style), 0);
        EXPECT_EQ(lexer().StyleFromSubStyle(style), style);
        EXPECT_EQ(lexer().PrimaryStyleFromStyle(style), style);
    }

    // Freeing sub-styles and setting identifiers do nothing: afterwards all answers stand.
    lexer().SetIdentifiers(SCE_TS_VARIABLE, "alpha beta");
    lexer().SetIdentifiers(-1, nullptr);
    lexer().FreeSubStyles();
    EXPECT_EQ(lexer().AllocateSubStyles(SCE_TS_VARIABLE, 4), -1);
    EXPECT_EQ(lexer().SubStylesStart(SCE_TS_VARIABLE), -1);
    EXPECT_EQ(lexer().StyleFromSubStyle(7), 7);
    EXPECT_EQ(fold(), "1");
    EXPECT_EQ(lexer().NamedStyles(), 14);
}

TEST_F(LexerProperties, NamedStylesOfEveryStyleNumber) {
    struct Case {
        int style;
        const char* name;
        const char* tag;
        const char* description;
    };
    const Case cases[] = {
        {SCE_TS_DEFAULT, "SCE_TS_DEFAULT", "default", "Default text"},
        {SCE_TS_COMMENT, "SCE_TS_COMMENT", "comment", "Comment"},
        {SCE_TS_COMMENTDOC, "SCE_TS_COMMENTDOC", "commentDoc", "Documentation comment"},
        {SCE_TS_KEYWORD, "SCE_TS_KEYWORD", "keyword", "Keyword"},
        {SCE_TS_STRING, "SCE_TS_STRING", "string", "String literal"},
        {SCE_TS_NUMBER, "SCE_TS_NUMBER", "number", "Number literal"},
        {SCE_TS_OPERATOR, "SCE_TS_OPERATOR", "operator", "Operator"},
        {SCE_TS_FUNCTION, "SCE_TS_FUNCTION", "function", "Function / method name"},
        {SCE_TS_TYPE, "SCE_TS_TYPE", "type", "Type name"},
        {SCE_TS_PREPROCESSOR, "SCE_TS_PREPROCESSOR", "preprocessor", "Preprocessor / attribute"},
        {SCE_TS_VARIABLE, "SCE_TS_VARIABLE", "variable", "Variable / property"},
        {SCE_TS_CONSTANT, "SCE_TS_CONSTANT", "constant", "Constant"},
        {SCE_TS_PUNCTUATION, "SCE_TS_PUNCTUATION", "punctuation", "Punctuation"},
        {SCE_TS_TAG, "SCE_TS_TAG", "tag", "Tag (HTML/XML)"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // The constants are the style numbers 0 to 13 in table order.
        EXPECT_EQ(c.style, static_cast<int>(i));
        EXPECT_STREQ(lexer().NameOfStyle(c.style), c.name);
        EXPECT_STREQ(lexer().TagsOfStyle(c.style), c.tag);
        EXPECT_STREQ(lexer().DescriptionOfStyle(c.style), c.description);
    }
    for (const int outside : {14, 15, 255, 256, -1, -14, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(outside);
        EXPECT_STREQ(lexer().NameOfStyle(outside), "");
        EXPECT_STREQ(lexer().TagsOfStyle(outside), "");
        EXPECT_STREQ(lexer().DescriptionOfStyle(outside), "");
    }
}

TEST(LexerName, IsThePrefixAndTheLanguageNameAndStaysPut) {
    for (const char* language : {"python", "c-sharp", "", "x.y"}) {
        Grammar grammar;
        grammar.name = language;
        TreeSitterILexer* lexer = new TreeSitterILexer(&grammar, nullptr);
        const char* name = lexer->GetName();
        EXPECT_EQ(std::string(name), "treesitter." + std::string(language));
        lexer->PropertySet("fold", "0");
        EXPECT_EQ(lexer->GetName(), name) << "the same string until Release";
        lexer->Release();
    }
}

// Release of a lexer that never lexed frees what construction allocated in the runtime (its
// parser) and leaves the grammar alone.
TEST(LexerLifetime, ReleaseWithoutTreeFreesTheParser) {
    Grammar grammar;
    ASSERT_TRUE(grammar.load(widePath(kGrammarDir), u"json"));
    ASSERT_NE(grammar.highlightsQuery, nullptr);
    const std::int64_t before = liveTreeSitterAllocations();

    TreeSitterILexer* lexer = new TreeSitterILexer(&grammar, nullptr);
    EXPECT_GT(liveTreeSitterAllocations(), before) << "a parser was made";
    EXPECT_EQ(lexer->syntaxTree(), nullptr);
    EXPECT_EQ(lexer->lexerGrammar(), &grammar);
    lexer->Release();

    EXPECT_EQ(liveTreeSitterAllocations(), before);
    EXPECT_NE(grammar.language, nullptr);
    EXPECT_NE(grammar.highlightsQuery, nullptr);
}

// A grammar whose language claims an ABI version the runtime refuses: the lexer is made and
// named as usual, answers as usual, styles and folds nothing, and releases cleanly. No query
// compiles against such a language, so the highlights query is borrowed from the real JSON
// grammar the fixtures wrap: the lexer then has everything but a parser with a language.
TEST(LexerLifetime, RefusedAbiVersionGivesAWorkingLexerThatDoesNothing) {
    Grammar json;
    ASSERT_TRUE(json.load(widePath(kGrammarDir), u"json"));
    for (const char* language : {"abi12", "abi16"}) {
        SCOPED_TRACE(language);
        const std::string entry = "tree_sitter_" + std::string(language);
        Grammar grammar;
        grammar.name = language;
        grammar.libraryHandle = platform::loadLibrary(
            widePath(kFixtureDir / ("tree-sitter-" + std::string(language) + ".dll")));
        ASSERT_NE(grammar.libraryHandle, nullptr);
        const auto function = reinterpret_cast<const TSLanguage* (*)()>(
            platform::findSymbol(grammar.libraryHandle, entry));
        ASSERT_NE(function, nullptr);
        grammar.language = function();
        ASSERT_NE(grammar.language, nullptr);
        grammar.highlightsQuery = compileQuery(
            json.language,
            platform::readFileBytes(widePath(kGrammarDir / "json-highlights.scm")).value_or(""));
        ASSERT_NE(grammar.highlightsQuery, nullptr);

        const std::int64_t before = liveTreeSitterAllocations();
        TreeSitterILexer* lexer = new TreeSitterILexer(&grammar, nullptr);
        EXPECT_EQ(std::string(lexer->GetName()), "treesitter." + std::string(language));
        EXPECT_STREQ(lexer->PropertyGet("fold"), "1");
        EXPECT_EQ(lexer->PropertySet("fold", "0"), 0);
        EXPECT_STREQ(lexer->PropertyGet("fold"), "0");
        EXPECT_EQ(lexer->PropertySet("fold", "1"), 0);
        EXPECT_EQ(lexer->NamedStyles(), 14);
        EXPECT_STREQ(lexer->NameOfStyle(SCE_TS_TAG), "SCE_TS_TAG");

        RecordingDocument document("{\"a\": [1, 2]}\n");
        const auto length = static_cast<Position>(document.text().size());
        lexer->Lex(0, length, 0, &document);
        lexer->Fold(0, length, 0, &document);
        EXPECT_EQ(lexer->syntaxTree(), nullptr);
        EXPECT_EQ(document.styles(),
                  std::string(document.text().size(), RecordingDocument::kUnstyled));
        EXPECT_EQ(document.levels(),
                  std::vector<int>(static_cast<std::size_t>(document.lineCount()),
                                   RecordingDocument::kNoLevel));
        lexer->Release();
        EXPECT_EQ(liveTreeSitterAllocations(), before);
    }
}

} // namespace
} // namespace brindle::test
