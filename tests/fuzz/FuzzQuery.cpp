// Fuzz target: arbitrary bytes as the highlights, locals or injections query of a real grammar
// (javascript). Most inputs do not compile; those that do must run safely over a sample document.
#include "FuzzSupport.h"

#include "lexer/TreeSitterILexer.h"
#include "platform/FileSystem.h"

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
  return html`<p class="${total}">${x}</p>`;
}
class Point { constructor(x, y) { this.x = x; this.y = y; } }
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    Grammar& grammar = baseGrammar();
    uint32_t errorOffset = 0;
    TSQueryError errorType = TSQueryErrorNone;
    QueryPtr query(ts_query_new(grammar.language, reinterpret_cast<const char*>(data + 1),
                                static_cast<uint32_t>(size - 1), &errorOffset, &errorType));
    if (errorType != TSQueryErrorNone || !query)
        return 0;

    QueryPtr* slot = &grammar.highlightsQuery;
    if (data[0] % 3 == 1)
        slot = &grammar.localsQuery;
    else if (data[0] % 3 == 2)
        slot = &grammar.injectionsQuery;
    std::swap(*slot, query);

    fuzz::CheckingDocument document(kSample);
    auto* lexer = new TreeSitterILexer(&grammar, &lookup());
    document.expectStyling(0, document.Length());
    lexer->Lex(0, document.Length(), 0, &document);
    if (grammar.highlightsQuery)
        document.finishStyling();
    document.expectFold(0, document.LineFromPosition(document.Length()));
    lexer->Fold(0, document.Length(), 0, &document);
    lexer->Release();

    std::swap(*slot, query);
    return 0;
}
