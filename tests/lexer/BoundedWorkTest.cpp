// Work bounded by what the editor asks for: the changed stretches of an edit (error nodes one at
// a time), the stale bytes a request paints, a parse done in slices over several calls or given
// up past its limit, and what the editor's buffer holds handed on with a document's state.
#include "catalog/GrammarCatalog.h"
#include "host/PrivateCalls.h"
#include "lexer/DocumentState.h"
#include "lexer/LexerTestSupport.h"
#include "lexer/PlainDocuments.h"
#include "lexer/passes/ChangedStretch.h"
#include "lexer/passes/StaleRanges.h"
#include "support/PackCatalogTest.h"
#include "tools/common/HostDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

using Ranges = std::vector<ByteRange>;

struct StretchCase {
    const char* what;
    TextEdit edit;
    std::uint32_t length;
    Ranges runtime;
    Ranges errors;
    Ranges expected;
};

TEST(ChangedStretches, KeepRangesApartUnlessTheyAreClose) {
    const std::vector<StretchCase> cases = {
        {"a byte typed: two bytes either side", {100, 100, 101}, 1000, {}, {}, {{98, 103}}},
        {"at the start and end of the text", {0, 0, 1}, 1, {}, {}, {{0, 1}}},
        {"a runtime range far away stays apart",
         {100, 100, 101},
         10000,
         {{5000, 5010}},
         {},
         {{98, 103}, {4999, 5011}}},
        {"an error node within the join gap is joined",
         {100, 100, 101},
         10000,
         {},
         {{300, 320}},
         {{98, 321}}},
        {"error nodes far apart are two ranges",
         {5000, 5001, 5000},
         20000,
         {},
         {{10, 20}, {15000, 15100}},
         {{9, 21}, {4998, 5002}, {14999, 15101}}},
        {"ranges past the end are cut", {8, 8, 9}, 10, {{9, 40}}, {}, {{6, 10}}},
    };
    for (const StretchCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(changedStretches(c.edit, c.length, c.runtime, c.errors), c.expected);
    }
}

TEST(StaleRanges, AddRemoveMoveAndFind) {
    StaleRanges stale;
    stale.add(Ranges{{50, 60}, {10, 20}, {20, 30}, {5, 5}});
    EXPECT_EQ(stale.ranges(), (Ranges{{10, 30}, {50, 60}})) << "joined, sorted, empty dropped";
    stale.remove({15, 55});
    EXPECT_EQ(stale.ranges(), (Ranges{{10, 15}, {55, 60}}));
    EXPECT_EQ(stale.firstFrom(0), 10u);
    EXPECT_EQ(stale.firstFrom(12), 12u);
    EXPECT_EQ(stale.firstFrom(15), 55u);
    EXPECT_EQ(stale.firstFrom(60), UINT32_MAX);
    // Three bytes replaced by one inside the first range; the second moves back by two.
    stale.edit({11, 14, 12}, 58);
    EXPECT_EQ(stale.ranges(), (Ranges{{10, 13}, {53, 58}}));
    // A deletion across the end of the text cuts what reached past it.
    stale.edit({54, 58, 54}, 54);
    EXPECT_EQ(stale.ranges(), (Ranges{{10, 13}, {53, 54}}));
}

class BoundedWorkTest : public PackCatalogTest<> {
protected:
    // The styles of a fresh whole-document pass.
    static std::string freshStyles(const char* language, const std::string& text) {
        DocumentState fresh(catalog->getGrammar(language), catalog);
        EXPECT_TRUE(fresh.update(text));
        return std::string(fresh.styles());
    }

    static LexerPtr lexer(const char* language) {
        return LexerPtr(catalog->createLexer((std::string("treesitter.") + language).c_str()));
    }
};

// A document with an unclosed bracket near its start and near its end: a keystroke between them
// looks at the bytes around it, not at everything between the two error nodes, and still gives
// the styles of a fresh pass.
TEST_F(BoundedWorkTest, AKeystrokeBetweenTwoFarErrorsRepaintsLittle) {
    struct Case {
        const char* language;
        const char* broken;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"typescript", "let a = [1, 2;\n", "const value: number = compute(1, 'two');\n"},
        {"json", "{\"a\": [1, 2,\n", "  \"key\": [1, 2, {\"b\": true}],\n"},
        {"python", "x = (1, 2\n", "value = compute(1, 'two')\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        std::string text = c.broken;
        for (int i = 0; i < 2000; ++i)
            text += c.line;
        text += c.broken;
        DocumentState state(catalog->getGrammar(c.language), catalog);
        ASSERT_TRUE(state.update(text));
        ASSERT_TRUE(ts_node_has_error(ts_tree_root_node(state.syntaxTree())));
        const std::size_t middle = text.size() / 2;
        text.insert(middle, "1");
        ASSERT_TRUE(state.update(text));
        std::uint64_t painted = 0;
        for (const ByteRange& range : state.lastUpdate().painted)
            painted += range.end - range.start;
        EXPECT_LT(painted, 4096u) << "of " << text.size() << " bytes";
        EXPECT_EQ(std::string(state.styles()), freshStyles(c.language, text));
    }
}

// The file on which the runtime's parse never ends (memory grows until the system stops it):
// given up past its limit, it shows in the default style and folds flat, and the lexer's calls
// end. Deeply nested NUL bytes in a shell script take the runtime far longer than any real
// file too.
TEST_F(BoundedWorkTest, AParsePastItsLimitIsGivenUpAndShowsPlain) {
    struct Case {
        const char* language;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"typescript", "[c>{*`q'`}{0x]`-"},
        {"tsx", "[c>{*`q'`}{0x]`-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        DocumentState state(catalog->getGrammar(c.language), catalog);
        ASSERT_TRUE(state.update(c.text));
        EXPECT_FALSE(state.gaveUp().empty());
        EXPECT_EQ(state.syntaxTree(), nullptr);
        EXPECT_EQ(std::string(state.styles()), std::string(c.text.size(), '\0'));
        EXPECT_EQ(state.foldLevels(), std::vector<int>(1, kFoldBaseLevel));

        tools::HostDocument document(c.text + "\n\n");
        LexerPtr made = lexer(c.language);
        ASSERT_NE(made, nullptr);
        tools::styleAsEditor(*made, document, 0, document.Length());
        // The lexer says why, and so does the record the Grammar status command shows.
        const auto* why =
            static_cast<const char*>(made->PrivateCall(kPrivateCallPlainReason, nullptr));
        ASSERT_NE(why, nullptr);
        EXPECT_NE(std::string(why).find("given up"), std::string::npos) << why;
        ASSERT_FALSE(plainDocuments().empty());
        EXPECT_EQ(plainDocuments().back().language, c.language);
        EXPECT_EQ(plainDocuments().back().reason, why);
        EXPECT_EQ(document.styledEnd(), document.Length());
        EXPECT_EQ(document.levels(), std::vector<int>(3, kFoldBaseLevel));
        EXPECT_TRUE(document.faults().empty());
        // An edit tries again, and a text that parses is styled.
        document.deleteText(0, document.Length());
        document.insertText(0, "let a = 1;\n");
        tools::styleAsEditor(*made, document, 0, document.Length());
        EXPECT_EQ(document.styles(), freshStyles(c.language, document.text()));
        EXPECT_EQ(made->PrivateCall(kPrivateCallPlainReason, nullptr), nullptr);
    }
}

// A parse that makes the runtime hold more than the document's memory limit is given up as one
// past its work limit, so that the runtime's allocation failing never takes the editor down.
TEST_F(BoundedWorkTest, AParsePastItsMemoryLimitIsGivenUp) {
    std::string text = "[";
    while (text.size() < 200'000)
        text += "1, 2, 3, 4, 5, 6, 7, 8, 9, 10,\n";
    text += "0]";
    DocumentState state(catalog->getGrammar("json"), catalog);
    state.limitMemory(1u << 20);
    ASSERT_TRUE(state.update(text));
    EXPECT_NE(state.gaveUp().find("held more than"), std::string::npos) << state.gaveUp();
    EXPECT_EQ(std::string(state.styles()), std::string(text.size(), '\0'));
    // Within the limit the same text is styled.
    DocumentState roomy(catalog->getGrammar("json"), catalog);
    ASSERT_TRUE(roomy.update(text));
    EXPECT_TRUE(roomy.gaveUp().empty());
}

// A long document opened: the first request for the screen parses a slice and writes nothing,
// asking to be called again; the calls the editor then makes finish the parse, and the styles
// equal a fresh pass. Text typed while the parse is unfinished starts it again.
TEST_F(BoundedWorkTest, ALongParseGoesOnOverSeveralCalls) {
    std::string text;
    for (int i = 0; text.size() < 400'000; ++i)
        text +=
            "def f" + std::to_string(i) + "(a, b='x'):\n    return a + " + std::to_string(i) + "\n";
    RecordingDocument document(text);
    LexerPtr made = lexer("python");
    ASSERT_NE(made, nullptr);
    made->Lex(0, 2000, 0, &document);
    EXPECT_EQ(document.styles().find_first_not_of(RecordingDocument::kUnstyled), std::string::npos)
        << "nothing is written while the parse is unfinished";
    // The styled end goes back to the request's start, so that the editor calls again.
    EXPECT_EQ(document.calls(),
              (std::vector<RecordingDocument::Call>{{"Length", {}},
                                                    {"BufferPointer", {}},
                                                    {"StartStyling", {0}},
                                                    {"ChangeLexerState", {0, 2000}}}));
    // Typed meanwhile: the parse starts again over the new text.
    document.insertText(10, "x");
    const std::size_t calls = tools::styleAsEditor(*made, document, 0, 2000);
    EXPECT_GT(calls, 1u);
    EXPECT_EQ(document.styles().substr(0, 2000),
              freshStyles("python", document.text()).substr(0, 2000));
    // Only what was asked for is written; the rest waits, and is painted when asked for.
    EXPECT_EQ(document.styles()[300'000], RecordingDocument::kUnstyled);
    tools::styleAsEditor(*made, document, 2000, document.Length());
    EXPECT_EQ(document.styles(), freshStyles("python", document.text()));
}

// A keystroke in a long text with errors leaves its check against a fresh parse to the calls
// after it: the keystroke's call holds the last byte back, so that the editor calls again, and
// those calls finish the check and write the rest.
TEST_F(BoundedWorkTest, TheCheckOfALongBrokenTextWaitsForTheNextCalls) {
    std::string text = "x = (1, 2\n";
    while (text.size() < 40'000)
        text += "value = compute(1, 'two')\n";
    tools::HostDocument document(text);
    LexerPtr made = lexer("python");
    ASSERT_NE(made, nullptr);
    tools::styleAsEditor(*made, document, 0, document.Length());
    ASSERT_EQ(document.styledEnd(), document.Length());
    const Position at = document.Length() - 10;
    document.insertText(at, "1");
    const Position from = document.LineStart(document.LineFromPosition(at));
    made->Lex(static_cast<PositionU>(from), document.Length() - from, 0, &document);
    // The parse may need more than the call's slice; either way the end waits.
    EXPECT_LT(document.styledEnd(), document.Length()) << "the last byte waits for the check";
    tools::styleAsEditor(*made, document, from, document.Length());
    EXPECT_EQ(document.styledEnd(), document.Length());
    EXPECT_EQ(document.styles(), freshStyles("python", document.text()));
}

// What the editor's buffer holds belongs to the document: a lexer made on a tab switch takes up
// the released lexer's state with it, and repaints what an edit made before its start changed.
TEST_F(BoundedWorkTest, ALexerTakingUpAStateRepaintsBeforeItsStart) {
    RecordingDocument document("function f()\n  return 1\nen");
    LexerPtr first = lexer("lua");
    ASSERT_NE(first, nullptr);
    first->Lex(0, document.Length(), 0, &document);
    first->Fold(0, document.Length(), 0, &document);
    // Edited on the last line, and the tab left before the editor styled it.
    document.insertText(document.Length(), "d\n");
    first.reset();
    LexerPtr second = lexer("lua");
    ASSERT_NE(second, nullptr);
    const Position start = document.LineStart(2);
    second->Lex(static_cast<PositionU>(start), document.Length() - start, 0, &document);
    second->Fold(static_cast<PositionU>(start), document.Length() - start, 0, &document);
    EXPECT_EQ(document.styles(), freshStyles("lua", document.text()));
    EXPECT_NE(document.levels()[0] & kFoldHeaderFlag, 0) << "the first line became a header";
}

} // namespace
} // namespace brindle::test
