// The kept resolution of a long scope through edits that add, remove, rename or restyle a
// definition: the kept definitions follow the edit by name, the references of that name far
// away are painted again, and nothing else is.
#include "catalog/GrammarCatalog.h"
#include "lexer/DocumentState.h"
#include "lexer/LexerTestSupport.h"
#include "lexer/passes/ByteRange.h"
#include "support/PackCatalogTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

// A text with a definition near its start and references to it near its end, far apart in
// one scope: a Lua chunk, or the body of a JavaScript function. `head` holds the definitions,
// `tail` the references; between them lie enough lines of their own names that the scope is
// painted as one long range and its resolution kept.
struct NameCase {
    const char* what;
    const char* language;
    std::string head;
    std::string tail;
    std::string from; // replaced in the head by `to`
    std::string to;
    bool followed; // whether the kept resolution follows the edit (else it is dropped)
    friend void PrintTo(const NameCase& row, std::ostream* out) { *out << row.what; }
};

std::string fillerOf(const std::string& language) {
    std::string filler;
    for (int index = 0; filler.size() < 24 * 1024; ++index) {
        const std::string n = std::to_string(index);
        filler += language == "lua" ? "local v" + n + " = " + n + "\nprint(v" + n + ")\n"
                                    : "  let v" + n + " = " + n + ";\n  v" + n + " += 1;\n";
    }
    return filler;
}

std::size_t paintedBytes(const DocumentState& state) {
    std::size_t painted = 0;
    for (const ByteRange& range : state.lastUpdate().painted)
        painted += range.end - range.start;
    return painted;
}

using KeptNamesTest = PackCatalogTest<testing::TestWithParam<NameCase>>;

// The edit and its undoing each give a fresh pass's styles; where the resolution follows, the
// edit repaints a few hundred bytes of a text of 24 KB while changing the style of a reference
// at its far end.
TEST_P(KeptNamesTest, AnEditOfADefinitionRepaintsTheReferencesOfItsName) {
    const NameCase& row = GetParam();
    const Grammar* grammar = catalog->getGrammar(row.language);
    ASSERT_NE(grammar, nullptr);
    const std::string before = row.head + fillerOf(row.language) + row.tail;
    std::string after = before;
    const std::size_t at = after.find(row.from);
    ASSERT_LT(at, row.head.size());
    after.replace(at, row.from.size(), row.to);

    DocumentState state(grammar, catalog);
    ASSERT_TRUE(state.update(before));
    ASSERT_TRUE(state.keptLocalsRange().has_value());
    std::string previous;
    for (const std::string* text : {static_cast<const std::string*>(&after), &before}) {
        SCOPED_TRACE(text == &after ? "edited" : "undone");
        ASSERT_TRUE(state.update(*text));
        DocumentState fresh(grammar, catalog);
        ASSERT_TRUE(fresh.update(*text));
        const std::string expected(fresh.styles());
        ASSERT_EQ(styleCodes(state.styles()), styleCodes(expected));
        if (row.followed) {
            EXPECT_TRUE(state.keptLocalsRange().has_value());
            EXPECT_LT(paintedBytes(state), 300u);
        }
        // The case must change a style far from the edit: in the tail.
        if (!previous.empty()) {
            const std::size_t tail = text->size() - row.tail.size();
            EXPECT_NE(previous.substr(previous.size() - row.tail.size()), expected.substr(tail))
                << "the case must change a style in the tail";
        }
        previous = expected;
    }
}

const std::string kLuaHead = "local alpha = 1\nbeta = function() end\n";
const std::string kLuaTail = "print(alpha, beta, gamma)\n";
const std::string kJsHead = "function outer() {\n  const helper = () => 1;\n  let count = 0;\n";
const std::string kJsTail = "  return [helper, count, console, document];\n}\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptNamesTest,
    testing::Values(NameCase{"lua: a definition added", "lua", kLuaHead, kLuaTail,
                             "beta = function", "gamma = function() end\nbeta = function", true},
                    NameCase{"lua: a definition removed", "lua", kLuaHead, kLuaTail,
                             "beta = function() end\n", "", true},
                    NameCase{"lua: a definition renamed", "lua", kLuaHead, kLuaTail,
                             "beta = function", "betas = function", true},
                    NameCase{"lua: a definition's style", "lua", kLuaHead, kLuaTail,
                             "function() end", "2", true},
                    NameCase{"lua: a definition added inside a word", "lua", kLuaHead, kLuaTail,
                             "alpha = 1", "alpha = 1 gamma = function() end", true},
                    // A name defined again in its scope with another style: which of the two
                    // decides depends on the order in which a run over the scope collects them,
                    // known when one run finds both (the runtime's changed ranges reach the second
                    // line here) and not when the other lies outside the changed stretches.
                    NameCase{"lua: a name defined again in another style, beside the other", "lua",
                             kLuaHead, kLuaTail, "local alpha = 1",
                             "local alpha = 1\nlocal beta = 1", true},
                    NameCase{"lua: a name defined again in another style, apart from the other",
                             "lua", kLuaHead, kLuaTail, "alpha = 1", "alpha = 1 local beta = 1",
                             false},
                    NameCase{"javascript: a definition added", "javascript", kJsHead, kJsTail,
                             "let count = 0;", "let count = 0;\n  const console = 2;", true},
                    NameCase{"javascript: a definition removed", "javascript", kJsHead, kJsTail,
                             "const helper = () => 1;\n", "", true},
                    NameCase{"javascript: a definition renamed", "javascript", kJsHead, kJsTail,
                             "const helper", "const helpers", true},
                    NameCase{"javascript: a definition's style", "javascript", kJsHead, kJsTail,
                             "() => 1", "1", true}),
    [](const testing::TestParamInfo<NameCase>& row) { return "case" + std::to_string(row.index); });

// An opener that turns the rest of a long chunk into a comment or string, and its closer: the
// changed stretch is long, what was kept inside it goes and what comes is found by a run over
// it; the resolution is kept, and the styles are a fresh pass's, each step and back.
struct OpenerRow {
    const char* what;
    const char* opener;
    const char* closer;
    friend void PrintTo(const OpenerRow& row, std::ostream* out) { *out << row.what; }
};

using KeptBlocksTest = PackCatalogTest<>;
using KeptOpenersTest = PackCatalogTest<testing::TestWithParam<OpenerRow>>;

TEST_P(KeptOpenersTest, ALongStretchKeepsTheResolution) {
    const OpenerRow& row = GetParam();
    const Grammar* grammar = catalog->getGrammar("lua");
    ASSERT_NE(grammar, nullptr);
    const std::string head = kLuaHead + "do\n  local inner = function() end\n  print(inner)\n";
    const std::string original = head + fillerOf("lua") + "end\n" + kLuaTail;
    const std::size_t at = head.size() - std::string("  print(inner)\n").size();
    std::string opened = original;
    opened.insert(at, row.opener);
    std::string closed = opened;
    closed.insert(at + std::string(row.opener).size() + 20, row.closer);

    DocumentState state(grammar, catalog);
    ASSERT_TRUE(state.update(original));
    ASSERT_TRUE(state.keptLocalsRange().has_value());
    for (const std::string* text :
         std::initializer_list<const std::string*>{&opened, &closed, &opened, &original}) {
        ASSERT_TRUE(state.update(*text));
        DocumentState fresh(grammar, catalog);
        ASSERT_TRUE(fresh.update(*text));
        ASSERT_EQ(styleCodes(state.styles()), styleCodes(fresh.styles()))
            << (text == &opened   ? "opened"
                : text == &closed ? "closed"
                                  : "original");
        EXPECT_TRUE(state.keptLocalsRange().has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Openers, KeptOpenersTest,
                         testing::Values(OpenerRow{"a block comment", "--[[", "]]"},
                                         OpenerRow{"a long string", "x = [[", "]]"}),
                         [](const testing::TestParamInfo<OpenerRow>& row) {
                             return "case" + std::to_string(row.index);
                         });

// A quote typed at the start of a line in the middle of a chunk of blocks, then closed: error
// recovery stretches the block it opens in over the string to the end of the chunk, and gives
// the blocks back when it is closed. The scopes that cross the long stretch change where they
// end inside it; the references they hold outside it are resolved again.
TEST_F(KeptBlocksTest, AQuoteOpenedAndClosedAmongBlocksGivesAFreshPass) {
    const Grammar* grammar = catalog->getGrammar("lua");
    ASSERT_NE(grammar, nullptr);
    std::string piece = readFile(kSourceDir / "tests" / "examples" / "lua" / "queue.lua");
    ASSERT_FALSE(piece.empty());
    if (piece.back() != '\n')
        piece += '\n';
    std::string text;
    while (text.size() < 100 * 1024)
        text += "do\n" + piece + "end\n";
    std::size_t at = text.find('\n', text.size() / 2) + 1;
    while (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')
        ++at;
    DocumentState state(grammar, catalog);
    ASSERT_TRUE(state.update(text));
    ASSERT_TRUE(state.keptLocalsRange().has_value());
    std::string edited = text;
    for (int typed = 0; typed < 2; ++typed) {
        edited.insert(at + typed, "\"");
        ASSERT_TRUE(state.update(edited));
        DocumentState fresh(grammar, catalog);
        ASSERT_TRUE(fresh.update(edited));
        ASSERT_EQ(styleCodes(state.styles()), styleCodes(fresh.styles())) << "quote " << typed;
        EXPECT_TRUE(state.keptLocalsRange().has_value()) << "quote " << typed;
    }
}

// Typing into a long scope whose resolution is kept, called as the editor calls: a keystroke's
// call paints to the end of the screen (and every stale byte before it), each later call a few
// kilobytes from where the exact bytes end. An edit with a long changed stretch (here every
// stretch counts as long) cuts the kept resolution short at the change, and the calls after it
// work the rest out again a slice at a time. After every call the bytes before the exact end are
// those a pass over the whole text paints, with edits made while the rest is still being worked
// out (inside the part worked out, and past it) in between; once the calls reach the end the
// resolution covers the text again.
struct Keystroke {
    std::function<std::size_t(const std::string&)> at;
    std::string insert;
    std::size_t erase;
    int idleCalls; // before the next keystroke; -1: until the end is exact
};

struct TypingRow {
    const char* what;
    const char* language;
    std::string text;
    std::vector<Keystroke> keys;
    friend void PrintTo(const TypingRow& row, std::ostream* out) { *out << row.what; }
};

using KeptTypingTest = PackCatalogTest<testing::TestWithParam<TypingRow>>;

// The start of the line that holds the first occurrence of `what`, and `plus` bytes more.
std::function<std::size_t(const std::string&)> lineOf(std::string what, std::size_t plus = 0) {
    return [what, plus](const std::string& text) {
        const std::size_t found = text.find(what);
        return (found == std::string::npos ? text.size() : text.rfind('\n', found) + 1) + plus;
    };
}

// The start of the first line after the given share of the text, and `plus` bytes more.
std::function<std::size_t(const std::string&)> lineAfter(double share, std::size_t plus = 0) {
    return [share, plus](const std::string& text) {
        const auto from = static_cast<std::size_t>(static_cast<double>(text.size()) * share);
        return text.find('\n', from) + 1 + plus;
    };
}

TEST_P(KeptTypingTest, ALongStretchIsWorkedOutAgainASliceAtATime) {
    const TypingRow& row = GetParam();
    const Grammar* grammar = catalog->getGrammar(row.language);
    ASSERT_NE(grammar, nullptr);
    std::string text = row.text;
    DocumentState state(grammar, catalog);
    state.runWholeStretchesUpTo(1);
    ASSERT_TRUE(state.update(text));
    ASSERT_TRUE(state.keptLocalsRange().has_value());
    // What a pass over the whole text paints with the state's tree, once for each text.
    std::string expected;
    auto checkPrefix = [&](std::uint32_t exact, const std::string& when) {
        const std::string whole = expected.substr(0, exact);
        const std::string kept = std::string(state.styles()).substr(0, exact);
        const auto differs = std::mismatch(kept.begin(), kept.end(), whole.begin());
        ASSERT_TRUE(differs.first == kept.end()) << when << ": first difference at byte "
                                                 << differs.first - kept.begin() << " of " << exact;
    };
    for (std::size_t key = 0; key < row.keys.size(); ++key) {
        const Keystroke& stroke = row.keys[key];
        const std::size_t at = stroke.at(text);
        ASSERT_LE(at + stroke.erase, text.size());
        text.replace(at, stroke.erase, stroke.insert);
        const std::string when = "keystroke " + std::to_string(key);
        ASSERT_EQ(state.advance(text, UINT64_MAX), DocumentState::Progress::ready) << when;
        expected = state.paintWhole();
        const auto lineStart = static_cast<std::uint32_t>(text.rfind('\n', at - 1) + 1);
        const auto length = static_cast<std::uint32_t>(text.size());
        const auto screenEnd = static_cast<std::uint32_t>(std::min<std::size_t>(length, at + 2000));
        std::uint32_t exact = state.paintTo(screenEnd, lineStart, 4096, false);
        ASSERT_EQ(exact, screenEnd) << when;
        checkPrefix(exact, when);
        // The rest is left to the calls after it, the resolution kept (unless little is left).
        ASSERT_TRUE(state.keptLocalsRange().has_value()) << when;
        if (screenEnd + 8192 < length) {
            EXPECT_LT(state.keptLocalsRange()->end, length) << when;
        }
        for (int call = 0; exact < length && (stroke.idleCalls < 0 || call < stroke.idleCalls);
             ++call) {
            ASSERT_LT(call, 10000) << when;
            exact = state.paintTo(std::min(length, exact + 4096), exact, 4096);
            checkPrefix(exact, when + ", call " + std::to_string(call));
        }
        if (stroke.idleCalls < 0) {
            ASSERT_EQ(exact, length) << when;
            ASSERT_TRUE(state.keptLocalsRange().has_value()) << when;
            EXPECT_EQ(state.keptLocalsRange()->end, length) << when;
        }
    }
}

std::string luaChunk() {
    return kLuaHead + fillerOf("lua") + kLuaTail;
}

// Blocks in a chunk: the scopes that reach across a change end elsewhere after it.
std::string luaBlocks() {
    std::string piece = readFile(kSourceDir / "tests" / "examples" / "lua" / "queue.lua");
    if (!piece.empty() && piece.back() != '\n')
        piece += '\n';
    std::string text = kLuaHead;
    while (text.size() < 40 * 1024)
        text += "do\n" + piece + "end\n";
    return text + kLuaTail;
}

std::string javascriptBody() {
    return kJsHead + fillerOf("javascript") + kJsTail;
}

// Functions one after another: the kept range is the last long stretch a paint went in, well
// after the start.
std::string javascriptFunctions() {
    std::string text;
    for (int index = 0; text.size() < 96 * 1024; ++index) {
        const std::string n = std::to_string(index);
        text += "function f" + n + "(p) {\n  let a" + n + " = p;\n  return a" + n + " + f" + n +
                ";\n}\n";
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeptTypingTest,
    testing::Values(TypingRow{"lua: a block comment opened and closed while the rest is worked out",
                              "lua",
                              luaChunk(),
                              {{lineOf("local v500 "), "--[[", 0, 3},
                               {lineOf("local v500 ", 4), "]]", 0, 2},
                               {lineOf("local v500 ", 4), "", 2, 1},
                               {lineOf("local v500 "), "", 4, -1}}},
                    TypingRow{
                        "lua: a quote typed, then edits past the part worked out and inside it",
                        "lua",
                        luaChunk(),
                        {{lineOf("local v300 "), "\"", 0, 2},
                         // Past the part worked out: a definition the tail refers to.
                         {lineOf("local v550 "), "gamma = function() end\n", 0, 1},
                         // Inside it: the string closed, then a definition renamed before it.
                         {lineOf("local v300 ", 1), "\"", 0, 2},
                         {lineOf("local alpha", 6), "s", 0, 1},
                         // Inside a reference before the change.
                         {lineOf("print(v100)", 8), "x", 0, -1},
                         // Inside a reference to a function, where the change starts.
                         {lineOf("print(alpha, beta", 15), "x", 0, -1},
                         {lineOf("local v300 "), "", 2, -1}}},
                    TypingRow{"lua: quotes typed and taken back among blocks",
                              "lua",
                              luaBlocks(),
                              {{lineAfter(0.5, 2), "\"", 0, 3},
                               {lineAfter(0.5, 3), "\"", 0, 1},
                               {lineAfter(0.3, 2), "\"", 0, 2},
                               {lineAfter(0.3, 2), "", 1, -1},
                               {lineAfter(0.5, 3), "", 1, 0},
                               {lineAfter(0.5, 2), "", 1, -1}}},
                    TypingRow{"javascript: a template opened and closed in a long function",
                              "javascript",
                              javascriptBody(),
                              {{lineOf("let v400 "), "`", 0, 2},
                               {lineOf("let v600 "), "const console = 1;\n", 0, 1},
                               {lineOf("let v400 ", 1), "`", 0, -1},
                               {lineOf("let v400 "), "", 2, -1}}},
                    TypingRow{"javascript: a name edited before the kept range",
                              "javascript",
                              javascriptFunctions(),
                              {{lineAfter(0.1, 6), "x", 0, 2},
                               {lineAfter(0.1, 7), "y", 0, 0},
                               {lineAfter(0.1, 6), "", 2, -1}}}),
    [](const testing::TestParamInfo<TypingRow>& row) { return "row" + std::to_string(row.index); });

// Cutting a kept resolution short: the cut goes back past whatever it would split or the new
// tree changed before it, and what starts from it on goes. The kept text holds scopes A [0, 100)
// (the chunk), B [20, 50) and C [60, 70), definitions at 5 and 80 (A's), 25 (B's) and 62 (C's),
// and references at 30, 65 and 90 ([54, 58) too where a row says so).
struct CutRow {
    const char* what;
    std::uint32_t at;
    std::vector<ByteRange> restyled;
    std::vector<LocalCapture> newScopes; // the new tree's scopes, wherever a run looks
    bool longReference;
    std::optional<std::uint32_t> cut;
    std::vector<ByteRange> scopesLeft;
    std::vector<std::uint32_t> definitionsLeft; // their starts
    std::vector<std::uint32_t> referencesLeft;  // their starts
    friend void PrintTo(const CutRow& row, std::ostream* out) { *out << row.what; }
};

class KeptCutTest : public testing::TestWithParam<CutRow> {};

TEST_P(KeptCutTest, TheCutGoesBackPastWhatItWouldSplitOrTheEditChanged) {
    const CutRow& row = GetParam();
    const std::string text(100, 'x');
    Locals locals;
    locals.scopes = {{0, 100, true, 0, 2}, {20, 50, true, 2, 1}, {60, 70, true, 3, 1}};
    locals.definitions = {{"x", 5, 6, 1}, {"x", 80, 81, 1}, {"x", 25, 26, 1}, {"x", 62, 63, 1}};
    locals.references = {{"x", 30, 31}, {"x", 65, 66}, {"x", 90, 91}};
    if (row.longReference)
        locals.references.push_back({"xxxx", 54, 58});
    const std::vector<ResolvedReference> resolved = {{30, 31, 1}, {65, 66, 1}, {90, 91, 1}};
    KeptLocals kept = keepLocals(locals, resolved, {0, 100}, false);
    const CapturesOver capturesOver = [&](ByteRange, std::vector<LocalCapture>& out) {
        out.insert(out.end(), row.newScopes.begin(), row.newScopes.end());
    };
    const std::optional<std::uint32_t> cut = cutKept(kept, row.at, row.restyled, capturesOver);
    ASSERT_EQ(cut, row.cut);
    if (!cut)
        return;
    EXPECT_EQ(kept.covers, (ByteRange{0, *cut}));
    EXPECT_EQ(kept.sweepEnd, 100u);
    std::vector<ByteRange> scopes;
    std::vector<std::uint32_t> definitions;
    for (const LocalScope& scope : kept.locals.scopes) {
        scopes.push_back({scope.start, scope.end});
        for (const LocalDefinition& definition : kept.locals.definitionsOf(scope))
            definitions.push_back(definition.start);
    }
    EXPECT_EQ(scopes, row.scopesLeft);
    EXPECT_EQ(definitions, row.definitionsLeft);
    std::vector<std::uint32_t> references;
    for (const std::uint64_t key : kept.references)
        references.push_back(static_cast<std::uint32_t>(key >> 32));
    EXPECT_EQ(references, row.referencesLeft);
    for (const ResolvedReference& reference : kept.resolved)
        EXPECT_LT(reference.start, *cut);
}

const LocalCapture kChunk{LocalCaptureKind::scope, 0, 101, true};
const LocalCapture kBlockB{LocalCaptureKind::scope, 20, 51, true};

INSTANTIATE_TEST_SUITE_P(
    Rows, KeptCutTest,
    testing::Values(CutRow{"the scopes across the cut are the new tree's, their ends moved",
                           55,
                           {},
                           {kChunk},
                           false,
                           55,
                           {{0, 101}, {20, 50}},
                           {5, 25},
                           {30}},
                    CutRow{
                        "a scope across the cut that the edit ended there goes back to its start",
                        30,
                        {},
                        {kChunk},
                        false,
                        20,
                        {{0, 101}},
                        {5},
                        {}},
                    CutRow{"a scope across the cut that the edit made goes back to its start",
                           55,
                           {},
                           {kChunk, kBlockB, {LocalCaptureKind::scope, 40, 90, true}},
                           false,
                           40,
                           {{0, 101}, {20, 51}},
                           {5, 25},
                           {30}},
                    CutRow{"a scope whose inheritance changed leaves nothing exact",
                           55,
                           {},
                           {{LocalCaptureKind::scope, 0, 101, false}},
                           false,
                           0,
                           {},
                           {},
                           {}},
                    CutRow{"a kept scope ending at the cut goes back to its start",
                           50,
                           {},
                           {kChunk, {LocalCaptureKind::scope, 20, 50, true}},
                           false,
                           20,
                           {{0, 101}},
                           {5},
                           {}},
                    CutRow{"a definition restyled before the cut",
                           55,
                           {{25, 26}},
                           {kChunk, kBlockB},
                           false,
                           25,
                           {{0, 101}, {20, 51}},
                           {5},
                           {}},
                    CutRow{"a reference across the cut",
                           56,
                           {},
                           {kChunk},
                           true,
                           54,
                           {{0, 101}, {20, 50}},
                           {5, 25},
                           {30}}),
    [](const testing::TestParamInfo<CutRow>& row) { return "row" + std::to_string(row.index); });

} // namespace
} // namespace brindle::test
