// Fuzz target: arbitrary bytes as the highlights, locals or injections query of a real grammar
// (javascript), compiled as the loader compiles query files. Most inputs do not compile; those
// that do must run safely over a sample document, styled and folded whole and in two halves.
//
// Input: one byte of options, then the query. Options & 3 picks the query slot, or (3) takes
// the rest as the body of a regular expression (repeated options >> 4 times plus one, up to
// 16 times and 256 KB, so that expressions grow large) placed in "match?" and "not-match?"
// predicates of a highlights query. Options & 4 gives the sample CRLF line ends.
#include "FuzzSupport.h"

#include "grammar/QueryCompiler.h"
#include "lexer/TreeSitterILexer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace brindle;

namespace {

constexpr const char* kSample = R"(// A sample over which fuzzed queries run.
/** @param {number} x the value */
function scale(x, factor = 2) {
  const pattern = /a+(b|c)*$/g;
  let total = x * factor;
  for (const item of [1, 2.5, "three"]) { total += item.length ?? 0; }
  return html`<p class="${total}">${x}</p>` + css`p { color: red; }`;
}
class Point { constructor(x, y) { this.x = x; this.y = y; } }
const aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!";
)";

fuzz::PackLookup& lookup() {
    static fuzz::PackLookup pack;
    return pack;
}

// The pack's javascript grammar, loaded once more so its queries can be swapped freely.
// Lives for the whole run (reachable through the static, so not a leak).
Grammar& baseGrammar() {
    static Grammar* grammar = [] {
        auto* loaded = new Grammar;
        fuzz::require(loaded->load(fuzz::grammarFolder(), u"javascript"), "javascript loads");
        return loaded;
    }();
    return *grammar;
}

// A highlights query whose predicates test the bytes as a regular expression. The bytes are
// escaped for the query's string syntax, so the expression receives them unchanged.
std::string regexQuery(const std::uint8_t* bytes, std::size_t size, std::size_t repeats) {
    constexpr std::size_t kLargestExpression = 256 * 1024;
    repeats = std::min(repeats, std::max<std::size_t>(1, kLargestExpression / (size + 1)));
    std::string expression;
    for (std::size_t i = 0; i < repeats; ++i) {
        for (std::size_t j = 0; j < size; ++j) {
            const char c = static_cast<char>(bytes[j]);
            if (c == '"' || c == '\\')
                expression.push_back('\\');
            if (c == '\n') {
                expression += "\\n";
                continue;
            }
            expression.push_back(c);
        }
    }
    return "((identifier) @variable (#match? @variable \"" + expression +
           "\"))\n((string_fragment) @string (#not-match? @string \"" + expression +
           "\"))\n((comment) @comment (#match? @comment \"" + expression + "\"))\n";
}

std::string withCrlf(const std::string& text) {
    std::string converted;
    for (const char c : text) {
        if (c == '\n')
            converted.push_back('\r');
        converted.push_back(c);
    }
    return converted;
}

void styleAndFold(ILexer5& lexer, fuzz::CheckingDocument& document, Position start, Position end,
                  bool styled) {
    document.expectStyling(start, end);
    lexer.Lex(static_cast<PositionU>(start), end - start, 0, &document);
    if (styled)
        document.finishStyling();
    document.expectFold(document.LineFromPosition(start), document.LineFromPosition(end));
    lexer.Fold(static_cast<PositionU>(start), end - start, 0, &document);
    if (styled)
        document.finishFold();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t options = data[0];
    Grammar& grammar = baseGrammar();
    const std::string source = (options & 3) == 3
                                   ? regexQuery(data + 1, size - 1, (options >> 4) + 1u)
                                   : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    QueryPtr query = compileQuery(grammar.language, source);
    if (!query)
        return 0;

    QueryPtr* slot = &grammar.highlightsQuery;
    if ((options & 3) == 1)
        slot = &grammar.localsQuery;
    else if ((options & 3) == 2)
        slot = &grammar.injectionsQuery;
    std::swap(*slot, query);

    {
        fuzz::CheckingDocument document(options & 4 ? withCrlf(kSample) : std::string(kSample));
        auto* lexer = new TreeSitterILexer(&grammar, &lookup());
        const Position length = document.Length();
        const bool styled = grammar.highlightsQuery != nullptr;
        styleAndFold(*lexer, document, 0, length, styled);
        const std::string wholeStyles = document.styles();
        styleAndFold(*lexer, document, 0, length / 2, styled);
        styleAndFold(*lexer, document, length / 2, length, styled);
        fuzz::require(document.styles() == wholeStyles, "the halves style as the whole does");
        lexer->Release();
    }

    std::swap(*slot, query);
    return 0;
}
