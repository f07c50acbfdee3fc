// The kept resolution of a long scope through edits that add, remove, rename or restyle a
// definition: the kept definitions follow the edit by name, the references of that name far
// away are painted again, and nothing else is.
#include "catalog/GrammarCatalog.h"
#include "lexer/DocumentState.h"
#include "lexer/LexerTestSupport.h"
#include "lexer/passes/ByteRange.h"
#include "support/PackCatalogTest.h"

#include <gtest/gtest.h>

#include <initializer_list>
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

} // namespace
} // namespace brindle::test
