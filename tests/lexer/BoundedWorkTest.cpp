// Work bounded by what the editor asks for: the changed stretches of an edit (error nodes one at
// a time), the stale bytes a request paints, a parse done in slices over several calls or given
// up past its limit, the query work of a text given up past its allowance, and what the
// editor's buffer holds handed on with a document's state.
#include "catalog/GrammarCatalog.h"
#include "host/PrivateCalls.h"
#include "host/StyleNames.h"
#include "lexer/DocumentState.h"
#include "lexer/FoldState.h"
#include "lexer/LexerTestSupport.h"
#include "lexer/PlainDocuments.h"
#include "lexer/passes/ChangedStretch.h"
#include "lexer/passes/StaleRanges.h"
#include "support/HostileDocuments.h"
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

// An error node's insides can change where the runtime reports nothing (a token whose kind
// changed inside an error node whose bytes only moved): the new tree's error nodes are looked for
// where the old tree's were too, however far from the edit, and what changed inside one is found.
TEST_F(BoundedWorkTest, ErrorNodesAreLookedForWhereTheOldTreeHadThem) {
    const Grammar* grammar = catalog->getGrammar("javascript");
    ASSERT_NE(grammar, nullptr);
    std::string filler;
    for (int i = 0; i < 200; ++i)
        filler += "const v = 1;\n";
    const std::string before = filler + "let a = 1 2 3 x 4;\n" + filler;
    std::string after = before;
    const std::size_t token = before.find("x 4;");
    after[token] = '7';
    ParserPtr parser(ts_parser_new());
    ASSERT_TRUE(ts_parser_set_language(parser.get(), grammar->language));
    const auto parse = [&](const std::string& text) {
        return TreePtr(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                              static_cast<std::uint32_t>(text.size())));
    };
    const TreePtr oldTree = parse(before);
    const TreePtr newTree = parse(after);
    const TSNode oldRoot = ts_tree_root_node(oldTree.get());
    const TSNode newRoot = ts_tree_root_node(newTree.get());
    const std::vector<ByteRange> oldErrors = errorNodesOf(oldRoot);
    ASSERT_FALSE(oldErrors.empty());
    ASSERT_GT(oldErrors.front().start, 1u) << "the error lies away from the edit";
    // The edit as if the runtime had seen none there: an empty one at the start.
    const auto length = static_cast<std::uint32_t>(after.size());
    std::vector<ByteRange> changed;
    std::vector<ByteRange> newErrors;
    changedErrorNodes(oldRoot, oldErrors, newRoot, TextEdit{0, 0, 0}, length, {}, changed,
                      newErrors);
    EXPECT_EQ(newErrors, errorNodesOf(newRoot));
    EXPECT_TRUE(std::any_of(changed.begin(), changed.end(), [&](const ByteRange& range) {
        return range.start <= token && token < range.end;
    })) << "the token whose kind changed";
}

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

// A comment opened inside a function in the middle of a Rust text turns its root into an error
// node, which the runtime counts as changed over the whole text; typing the comment, closing it and
// taking it out again repaint few bytes before it (those the editor would never ask for again, so
// painted at once), and give the styles and folds of a fresh pass each time.
TEST_F(BoundedWorkTest, ACommentThatMakesTheRootAnErrorRepaintsLittleBeforeIt) {
    const Grammar* grammar = catalog->getGrammar("rust");
    ASSERT_NE(grammar, nullptr);
    std::string original;
    while (original.size() < 64 * 1024)
        original += "// one\nfn f(a: u32) -> u32 {\n    let s = \"x\";\n    a + 1\n}\n";
    const std::size_t at = original.find("let", original.size() / 2);
    DocumentState state(grammar, catalog);
    ASSERT_TRUE(state.update(original));
    state.foldLevels();
    std::string opened = original;
    opened.insert(at, "/*");
    std::string closed = opened;
    closed.insert(at + 2, "*/");
    bool errorRoot = false;
    for (const std::string* text : {&opened, &closed, &opened, &original}) {
        ASSERT_TRUE(state.update(*text));
        errorRoot = errorRoot || ts_node_is_error(ts_tree_root_node(state.syntaxTree()));
        std::uint64_t before = 0;
        for (const ByteRange& range : state.lastUpdate().painted)
            before += std::min<std::uint32_t>(range.end, static_cast<std::uint32_t>(at)) -
                      std::min<std::uint32_t>(range.start, static_cast<std::uint32_t>(at));
        EXPECT_LT(before, 1024u) << "bytes painted again before the comment";
        state.paintTo(static_cast<std::uint32_t>(text->size()), 0, UINT64_MAX);
        DocumentState fresh(grammar, catalog);
        ASSERT_TRUE(fresh.update(*text));
        EXPECT_TRUE(state.styles() == fresh.styles());
        EXPECT_EQ(state.foldLevels(), fresh.foldLevels());
    }
    EXPECT_TRUE(errorRoot) << "the case must make the root an error node";
}

// Folds follow an edit by walking its changed stretches, those far apart each on its own, and
// a node reaching into two of them (the object around the whole text) once: the levels stay
// those of a fresh pass, edit after edit.
TEST_F(BoundedWorkTest, FoldsWalkFarStretchesApart) {
    const Grammar* grammar = catalog->getGrammar("json");
    ASSERT_NE(grammar, nullptr);
    std::string text = "{\n";
    for (int i = 0; i < 3000; ++i)
        text += "  \"k" + std::to_string(i) + "\": [1,\n    2],\n";
    text += "  \"end\": 0\n}\n";
    const std::string folded = "[1,\n    2]";
    const std::string flat = "[1, 2]";
    const std::size_t near = text.find(folded);
    ParserPtr parser(ts_parser_new());
    ASSERT_TRUE(ts_parser_set_language(parser.get(), grammar->language));
    const auto parseText = [&](const std::string& source) {
        return TreePtr(ts_parser_parse_string(parser.get(), nullptr, source.data(),
                                              static_cast<std::uint32_t>(source.size())));
    };
    TreePtr tree = parseText(text);
    FoldState folds;
    const TSNode root = ts_tree_root_node(tree.get());
    folds.levelsTo(SIZE_MAX, text, &root, grammar, {});
    for (int step = 0; step < 6; ++step) {
        // The array near the start goes onto one line and back; a stretch near the end stands
        // for a range where two trees of the same bytes were found to differ.
        const std::string& from = step % 2 == 0 ? folded : flat;
        const std::string& to = step % 2 == 0 ? flat : folded;
        std::string edited = text;
        edited.replace(near, from.size(), to);
        TreePtr editedTree = parseText(edited);
        const auto at = static_cast<std::uint32_t>(near);
        const TextEdit edit{at, at + static_cast<std::uint32_t>(from.size()),
                            at + static_cast<std::uint32_t>(to.size())};
        const auto far = static_cast<std::uint32_t>(edited.rfind(folded) + 1);
        ASSERT_GT(far, edit.newEnd + (64u << 10));
        const std::vector<ByteRange> changed = {{at - 1, edit.newEnd + 1}, {far - 1, far + 1}};
        const std::vector<ByteRange> oldChanged = {{at - 1, edit.oldEnd + 1},
                                                   edit.rangeToOld({far - 1, far + 1})};
        const EditRecord record{edit,
                                text,
                                edited,
                                ts_tree_root_node(tree.get()),
                                ts_tree_root_node(editedTree.get()),
                                changed,
                                oldChanged};
        folds.edit(record, grammar, {});
        text = edited;
        tree = std::move(editedTree);
        const TSNode editedRoot = ts_tree_root_node(tree.get());
        const std::vector<int> levels = folds.levelsTo(SIZE_MAX, text, &editedRoot, grammar, {});
        FoldState fresh;
        ASSERT_EQ(levels, fresh.levelsTo(SIZE_MAX, text, &editedRoot, grammar, {}))
            << "step " << step;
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

// How many bytes of the styles are not the default style (the whole text when it shows plain).
std::size_t styledBytes(std::string_view styles) {
    return styles.size() - static_cast<std::size_t>(std::count(styles.begin(), styles.end(), '\0'));
}

// A highlights query whose work grows with the square of an array (a pattern over every pair of
// numbers in it) over 60 KB of JSON: every run over the text draws on one allowance, so the text
// is given up once that is spent, as a parse past its limit is, and says it was its queries.
// Typing into it then costs no query work at all until an eighth of it has changed; a change
// that large tries again.
TEST_F(BoundedWorkTest, AHopelessQueryGivesTheTextUpAndKeystrokesCostNoNewAllowance) {
    const auto grammar =
        grammarWithHighlights(u"json", "(array (number) @number (number) @string)");
    ASSERT_TRUE(grammar);
    std::string text = "[";
    for (int i = 0; i < 20000; ++i)
        text += std::string(i > 0 ? ",\n" : "") + std::to_string(i % 10);
    text += "]\n";
    const auto lines = [](const std::string& of) {
        return static_cast<std::size_t>(std::count(of.begin(), of.end(), '\n')) + 1;
    };
    DocumentState state(grammar.get(), nullptr);
    ASSERT_TRUE(state.update(text));
    EXPECT_NE(state.gaveUp().find("its queries were given up after"), std::string::npos)
        << state.gaveUp();
    EXPECT_EQ(state.syntaxTree(), nullptr);
    EXPECT_EQ(state.styles().size(), text.size());
    EXPECT_EQ(styledBytes(state.styles()), 0u);
    EXPECT_EQ(state.foldLevels(), std::vector<int>(lines(text), kFoldBaseLevel));
    const QueryAllowance& work = state.queryWork();
    EXPECT_TRUE(work.spent());
    EXPECT_FALSE(work.outOfTime());
    EXPECT_EQ(work.budget(), workBudget(static_cast<std::uint32_t>(text.size())));
    // One allowance for the text, not one per run: the stop comes within a match's weight.
    const std::uint64_t firstText = work.total();
    EXPECT_LT(firstText, work.budget() + work.budget() / 100);

    // Keystrokes, each a new text, adding up to less than an eighth of it: plain, and no query
    // runs. The reason stays.
    for (int key = 0; key < 200; ++key) {
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(text.size() / 2 + 2), '1');
        ASSERT_TRUE(state.update(text));
        EXPECT_EQ(styledBytes(state.styles()), 0u);
    }
    EXPECT_EQ(work.total(), firstText);
    EXPECT_NE(state.gaveUp().find("queries"), std::string::npos);
    EXPECT_EQ(state.foldLevels().size(), lines(text));

    // An eighth of it replaced: tried again, and given up again, once.
    text.replace(1, text.size() / 8, std::string(text.size() / 8, ' '));
    ASSERT_TRUE(state.update(text));
    EXPECT_GT(work.total(), firstText);
    EXPECT_NE(state.gaveUp().find("its queries were given up"), std::string::npos);
    const std::uint64_t secondText = work.total();
    text.insert(text.begin() + 100, ' ');
    ASSERT_TRUE(state.update(text));
    EXPECT_EQ(work.total(), secondText);

    // Most of it deleted: what is left is styled again.
    text = "[1, 2, 3]\n";
    ASSERT_TRUE(state.update(text));
    EXPECT_TRUE(state.gaveUp().empty()) << state.gaveUp();
    EXPECT_EQ(state.styles()[1], SCE_TS_NUMBER);

    // Through the lexer, as the editor calls it: the reason is the lexer's answer and the Grammar
    // status command's record, and the document ends plain and flat, styled to its end.
    std::string numbers = "[";
    for (int i = 0; i < 20000; ++i)
        numbers += std::string(i > 0 ? ", " : "") + std::to_string(i % 10);
    tools::HostDocument document(numbers + "]\n");
    LexerPtr made = makeLexer(grammar.get());
    made->PropertySet("fold", "1");
    tools::styleAsEditor(*made, document, 0, document.Length());
    const auto* why = static_cast<const char*>(made->PrivateCall(kPrivateCallPlainReason, nullptr));
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find("its queries were given up"), std::string::npos) << why;
    ASSERT_FALSE(plainDocuments().empty());
    EXPECT_EQ(plainDocuments().back().reason, why);
    EXPECT_EQ(document.styledEnd(), document.Length());
    EXPECT_EQ(styledBytes(document.styles()), 0u);
    EXPECT_EQ(document.levels(), std::vector<int>(document.levels().size(), kFoldBaseLevel));
    EXPECT_TRUE(document.faults().empty());
}

// The query of ten thousand alternations over 64 KB of JSON (8 s in one call, and again on every
// keystroke, when each run had a budget of its own; 1.8 s when its steps weighed their pattern's
// length alone): each step of its cursor weighs what its longest pattern costs it, and the
// text's one allowance is spent in the first run. The document ends plain, with the reason, and
// the next keystroke runs no query. A thousand alternations style it.
TEST_F(BoundedWorkTest, TheHostileQueryEndsPlainAndTheNextKeystrokeRunsNoQuery) {
    {
        const auto heavy = grammarWithHighlights(u"json", hostile::hostileJsonQuery(1000));
        ASSERT_TRUE(heavy);
        DocumentState state(heavy.get(), nullptr);
        ASSERT_TRUE(state.update(hostile::jsonDocument()));
        EXPECT_TRUE(state.gaveUp().empty()) << state.gaveUp();
        EXPECT_GT(styledBytes(state.styles()), 0u);
    }
    const auto grammar = grammarWithHighlights(u"json", hostile::hostileJsonQuery());
    ASSERT_TRUE(grammar);
    EXPECT_GT(stepWeight(grammar->highlightsQuery.get()), 1000u);
    tools::HostDocument document(hostile::jsonDocument());
    LexerPtr made = makeLexer(grammar.get());
    made->PropertySet("fold", "1");
    tools::styleAsEditor(*made, document, 0, document.Length());
    const auto* why = static_cast<const char*>(made->PrivateCall(kPrivateCallPlainReason, nullptr));
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find("its queries were given up"), std::string::npos) << why;
    EXPECT_EQ(document.styledEnd(), document.Length());
    EXPECT_EQ(styledBytes(document.styles()), 0u);
    EXPECT_EQ(document.levels(), std::vector<int>(document.levels().size(), kFoldBaseLevel));

    DocumentState state(grammar.get(), nullptr);
    std::string text = hostile::jsonDocument();
    ASSERT_TRUE(state.update(text));
    EXPECT_TRUE(state.queryWork().spent());
    const std::uint64_t work = state.queryWork().total();
    EXPECT_LT(work, state.queryWork().budget() + state.queryWork().budget() / 100);
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(text.size() / 2), '1');
    ASSERT_TRUE(state.update(text));
    EXPECT_EQ(state.queryWork().total(), work);
    EXPECT_EQ(styledBytes(state.styles()), 0u);
}

// The folds query draws on the text's allowance too: a folds query that spends it gives the
// text up when the editor asks for levels, and the styles the editor was given go back to the
// default style in that same call.
TEST_F(BoundedWorkTest, AFoldsQueryThatSpendsTheAllowanceGivesTheTextUp) {
    auto grammar = loadPackGrammar(u"json");
    ASSERT_TRUE(grammar);
    const std::string folds = "(array (number) @fold (number) @fold)";
    std::uint32_t errorOffset = 0;
    TSQueryError error = TSQueryErrorNone;
    grammar->foldsQuery.reset(ts_query_new(grammar->language, folds.data(),
                                           static_cast<std::uint32_t>(folds.size()), &errorOffset,
                                           &error));
    ASSERT_TRUE(grammar->foldsQuery);
    std::string text = "[\n";
    for (int i = 0; i < 3000; ++i)
        text += std::to_string(i % 10) + ",\n";
    text += "0\n]\n";
    tools::HostDocument document(text);
    LexerPtr made = makeLexer(grammar.get());
    made->PropertySet("fold", "1");
    made->Lex(0, document.Length(), 0, &document);
    ASSERT_EQ(document.styles()[2], SCE_TS_NUMBER) << "the highlights fit the allowance";
    made->Fold(0, document.Length(), 0, &document);
    const auto* why = static_cast<const char*>(made->PrivateCall(kPrivateCallPlainReason, nullptr));
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find("its queries were given up"), std::string::npos) << why;
    EXPECT_EQ(document.styles().size(), text.size());
    EXPECT_EQ(styledBytes(document.styles()), 0u);
    EXPECT_EQ(document.styledEnd(), document.Length());
    EXPECT_EQ(document.levels(), std::vector<int>(document.levels().size(), kFoldBaseLevel));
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

// A parse that takes much of its call leaves the pass over it to the next calls, which work
// out what changed a part a call and then make the pass; a text that changed meanwhile is an
// edit of what that pass gives. Either way the styles are those of a fresh pass.
TEST_F(BoundedWorkTest, APassWaitsForTheNextCallAfterAParseThatTookMuchOfItsCall) {
    std::string text;
    while (text.size() < 150'000)
        text += "value = compute(1, 'two')\n";
    DocumentState state(catalog->getGrammar("python"), catalog);
    ASSERT_EQ(state.advance(text, UINT64_MAX), DocumentState::Progress::ready);
    const auto advanceUntil = [&](const std::string& now, bool passNow, int& calls) {
        DocumentState::Progress progress = DocumentState::Progress::pending;
        for (calls = 1; calls < 10'000; ++calls) {
            progress = state.advance(now, 40, passNow);
            if (progress != DocumentState::Progress::pending || state.passWaits())
                break;
        }
        return progress;
    };
    // Paints the whole text and tells whether it has the styles of a fresh pass.
    const auto fresh = [&](const std::string& now) {
        const auto length = static_cast<std::uint32_t>(now.size());
        return state.paintTo(length, 0, UINT64_MAX) == length &&
               std::string(state.styles()) == freshStyles("python", now);
    };
    std::string edited = text;
    edited.insert(text.size() / 2, "(");
    int calls = 0;
    // The parse, then what changed a part a call (the runtime's changed ranges, then the error
    // nodes': the bracket left open is one), then the pass alone.
    ASSERT_EQ(advanceUntil(edited, false, calls), DocumentState::Progress::pending);
    ASSERT_TRUE(state.passWaits());
    EXPECT_FALSE(state.holds(edited));
    for (const char* part : {"runtime's changed ranges", "error nodes"}) {
        EXPECT_EQ(state.advance(edited, 40, false), DocumentState::Progress::pending) << part;
        EXPECT_TRUE(state.passWaits()) << part;
        EXPECT_FALSE(state.holds(edited)) << part;
    }
    EXPECT_EQ(state.advance(edited, 40, false), DocumentState::Progress::ready);
    EXPECT_TRUE(state.advancedText());
    EXPECT_TRUE(fresh(edited));
    // A keystroke while a pass waits: that pass, then the new text.
    std::string again = edited;
    again.insert(text.size() / 4, "(");
    ASSERT_EQ(advanceUntil(again, false, calls), DocumentState::Progress::pending);
    ASSERT_TRUE(state.passWaits());
    std::string third = again;
    third.insert(text.size() / 8, "x");
    ASSERT_NE(advanceUntil(third, false, calls), DocumentState::Progress::failed);
    while (!state.holds(third))
        ASSERT_NE(state.advance(third, 40, false), DocumentState::Progress::failed);
    EXPECT_TRUE(fresh(third));
    // A call that must finish its pass (a request for the whole document) never leaves it.
    std::string fourth = third;
    fourth.insert(text.size() / 3, "(");
    ASSERT_EQ(advanceUntil(fourth, true, calls), DocumentState::Progress::ready);
    EXPECT_FALSE(state.passWaits());
    EXPECT_TRUE(fresh(fourth));
}

// On a long text the tree a check replaced goes to the release thread, which walks it; its
// blocks go back to the heap a share a call, and the editor is kept calling (its styled end one
// byte short) until all of them have. Keystroke after keystroke, each with its check, the
// runtime then holds no more for the document, and the styles are a fresh pass's.
TEST_F(BoundedWorkTest, TreesLeftBehindAreFreedAndCountedToTheirDocument) {
    std::string text = "{\"a\": [1, 2,\n";
    while (text.size() < 300'000)
        text += "  \"key\": [1, 2, {\"b\": true}],\n";
    text += "{\"a\": [1, 2,\n";
    tools::HostDocument document(text);
    LexerPtr made = lexer("json");
    ASSERT_NE(made, nullptr);
    auto* lexerOf = static_cast<TreeSitterILexer*>(made.get());
    tools::styleAsEditor(*made, document, 0, document.Length());
    std::size_t firstHeld = 0;
    bool waited = false;
    for (int keystroke = 0; keystroke < 6; ++keystroke) {
        const Position at = document.Length() / 2 + keystroke;
        document.insertText(at, "1");
        const Position from = document.LineStart(document.LineFromPosition(at));
        for (int call = 0; call < 10'000 && document.styledEnd() < document.Length(); ++call) {
            const Position start = document.styledEnd() < from ? document.styledEnd() : from;
            made->Lex(static_cast<PositionU>(start), document.Length() - start, 0, &document);
            made->Fold(static_cast<PositionU>(start), document.Length() - start, 0, &document);
            waited = waited || lexerOf->documentState().releasing();
        }
        ASSERT_EQ(document.styledEnd(), document.Length());
        // The editor was kept calling until the blocks had gone back to the heap.
        EXPECT_FALSE(lexerOf->documentState().releasing());
        EXPECT_FALSE(lexerOf->documentState().converging());
        const std::size_t held = lexerOf->documentState().runtimeHeld();
        if (keystroke == 0)
            firstHeld = held;
        EXPECT_LT(held, firstHeld + firstHeld / 8) << "keystroke " << keystroke;
    }
    EXPECT_TRUE(waited) << "the replaced trees' blocks waited";
    EXPECT_TRUE(document.styles() == freshStyles("json", document.text()));
}

// A keystroke whose change reaches far past the screen (a comment opened over the rest of a
// long text): the call that parses it writes the screen and no more, and the calls of idle
// styling after it paint the rest, a slice each.
TEST_F(BoundedWorkTest, AKeystrokesCallPaintsTheScreenAndIdleCallsTheRest) {
    std::string text;
    while (text.size() < 200'000)
        text += "int f(int a) { return a + 1; }\n";
    tools::HostDocument document(text);
    LexerPtr made = lexer("c");
    ASSERT_NE(made, nullptr);
    tools::styleAsEditor(*made, document, 0, document.Length());
    ASSERT_EQ(document.styledEnd(), document.Length());
    const Position at = document.LineStart(100);
    document.insertText(at, "/*");
    const Position screenEnd = document.LineStart(160);
    // The calls the editor makes for the screen (the parse may take more than one).
    tools::styleAsEditor(*made, document, at, screenEnd);
    ASSERT_EQ(document.styledEnd(), screenEnd) << "the screen is written, exact, and no more";
    // (Its styles are those of the incremental tree, which the idle calls check against a fresh
    // parse.)
    const std::string fresh = freshStyles("c", document.text());
    // Idle styling: each call paints a slice past its start, until the end.
    std::size_t calls = 0;
    while (document.styledEnd() < document.Length() && calls < 1000) {
        const Position from = document.styledEnd();
        made->Lex(static_cast<PositionU>(from), std::min<Position>(4096, document.Length() - from),
                  0, &document);
        ++calls;
    }
    EXPECT_GT(calls, 1u) << "the rest is painted over several calls";
    EXPECT_EQ(document.styledEnd(), document.Length());
    const std::string styles = document.styles();
    const auto differs = std::mismatch(styles.begin(), styles.end(), fresh.begin(), fresh.end());
    EXPECT_TRUE(differs.first == styles.end())
        << "first difference at " << (differs.first - styles.begin()) << " of " << styles.size();
}

// Every request for a document of one line reaches from its start to its end, as a request for
// the whole document does: the larger budgets go to the first such request only, and the calls
// after it paint a slice each, so that no run of calls holds the editor for long.
TEST_F(BoundedWorkTest, RepeatedWholeRequestsOfOneLineGoInSlices) {
    std::string text = "[";
    while (text.size() < 2'000'000)
        text += "123456, ";
    text += "0]";
    tools::HostDocument document(text);
    LexerPtr made = lexer("json");
    ASSERT_NE(made, nullptr);
    std::size_t calls = 0;
    while (document.styledEnd() == 0 && calls < 1000) {
        made->Lex(0, document.Length(), 0, &document);
        ++calls;
    }
    const Position first = document.styledEnd();
    ASSERT_GT(first, 0);
    ASSERT_LT(first, document.Length());
    made->Lex(0, document.Length(), 0, &document);
    EXPECT_GT(document.styledEnd(), first);
    EXPECT_LT(document.styledEnd() - first, first) << "a slice, not the whole request's paint";
    while (document.styledEnd() < document.Length() && calls < 1000) {
        made->Lex(0, document.Length(), 0, &document);
        ++calls;
    }
    const std::string fresh = freshStyles("json", document.text());
    EXPECT_TRUE(document.styles() == fresh);
}

// The editor calls Fold after Lex with the same range. A whole request whose Lex stops short
// of the end (its paint spent on a long text) is followed by a Fold that sets the levels of the
// lines before where the styles are exact and no more: a line's level takes the folds and the
// injected sites that start on it, and finding those of a whole long text (or of one long line)
// held the editor for seconds. The calls that go on from there set the rest, as a fresh pass
// does.
TEST_F(BoundedWorkTest, AFoldAfterALexCutShortSetsTheLinesBeforeItsExactEnd) {
    // A text over a megabyte whose last line is long (a request for the whole of a shorter one
    // gets every level, and so does one whose Lex stops before its last line).
    for (const std::size_t size : {std::size_t{1'200'000}}) {
        SCOPED_TRACE(size);
        // Lines that fold, then one long line, where the whole request's paint stops.
        std::string text = "[\n";
        while (text.size() < 100'000)
            text += "  [1,\n   {\"a\": [2,\n    3]}],\n";
        text += "  [";
        while (text.size() < size)
            text += "1, ";
        text += "0]]\n";
        tools::HostDocument document(text);
        const std::vector<int> before = document.levels();
        LexerPtr made = lexer("json");
        ASSERT_NE(made, nullptr);
        for (int call = 0; call < 1000 && document.styledEnd() == 0; ++call) {
            made->Lex(0, document.Length(), 0, &document);
            made->Fold(0, document.Length(), 0, &document);
        }
        const Position exactEnd = document.styledEnd();
        ASSERT_GT(exactEnd, 0);
        ASSERT_LT(exactEnd, document.Length()) << "the whole request's paint stops short";
        tools::HostDocument reference(text);
        LexerPtr fresh = lexer("json");
        ASSERT_NE(fresh, nullptr);
        tools::styleAsEditor(*fresh, reference, 0, reference.Length());
        const std::vector<int>& expected = reference.levels();
        ASSERT_GT(size, TreeSitterILexer::kWholeFoldBytes);
        const auto cut = static_cast<std::size_t>(document.LineFromPosition(exactEnd));
        for (std::size_t line = 0; line < cut; ++line)
            ASSERT_EQ(document.levels()[line], expected[line]) << "line " << line;
        for (std::size_t line = cut; line < before.size(); ++line)
            ASSERT_EQ(document.levels()[line], before[line]) << "line " << line << " was set";
        tools::styleAsEditor(*made, document, exactEnd, document.Length());
        EXPECT_TRUE(document.levels() == expected);
        EXPECT_TRUE(document.styles() == reference.styles());
    }
}

// A long text whose local scope is the whole of it (Lua's chunk): the first screen's paint works
// out the scopes from the start to the screen, not over the whole text, and the calls after it
// go on from there; every style ends as a whole pass gives it.
TEST_F(BoundedWorkTest, AFreshLongTextWorksOutItsScopesFromTheStartAsItIsPainted) {
    std::string text = "local shared = 1\n";
    for (int n = 0; text.size() < 400'000; ++n)
        text += "local v" + std::to_string(n) + " = shared + " + std::to_string(n) +
                "\nfunction f" + std::to_string(n) + "(a) return a + v" + std::to_string(n) +
                " + shared end\n";
    tools::HostDocument document(text);
    LexerPtr made = lexer("lua");
    ASSERT_NE(made, nullptr);
    auto* lexerOf = static_cast<TreeSitterILexer*>(made.get());
    const Position screenEnd = document.LineStart(60);
    tools::styleAsEditor(*made, document, 0, screenEnd);
    ASSERT_GE(document.styledEnd(), screenEnd);
    const auto kept = lexerOf->documentState().keptLocalsRange();
    ASSERT_TRUE(kept);
    EXPECT_LT(kept->end, text.size() / 2) << "the scopes were worked out over the whole text";
    tools::styleAsEditor(*made, document, document.styledEnd(), document.Length());
    EXPECT_TRUE(document.styles() == freshStyles("lua", document.text()));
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
