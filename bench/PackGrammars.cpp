// Loading the pack's grammars for the benchmarks.
#include "bench/PackGrammars.h"

#include "catalog/LanguageNames.h"
#include "platform/Utf16Conversion.h"

namespace brindle::bench {

PackGrammars::PackGrammars(const std::string& folder)
    : folder_(platform::utf16FromUtf8(folder)) {}

const Grammar* PackGrammars::getGrammar(std::string_view languageName) {
    if (languageName.empty())
        return nullptr;
    auto found = grammars_.find(languageName);
    // A failed load is stored as null under its name, so asking again returns that null without
    // another load. The map's transparent comparison lets find take the view as it is; a string is
    // built only for the insertion.
    if (found == grammars_.end()) {
        auto grammar = std::make_unique<Grammar>();
        if (!grammar->load(folder_, widenName(languageName)) || !grammar->highlightsQuery)
            grammar.reset();
        found = grammars_.emplace(std::string(languageName), std::move(grammar)).first;
    }
    return found->second.get();
}

TreeSitterILexer* PackGrammars::createLexer(std::string_view languageName) {
    const Grammar* grammar = getGrammar(languageName);
    // Passing this lets the lexer look up injected grammars in the same cache.
    return grammar ? new TreeSitterILexer(grammar, this) : nullptr;
}

} // namespace brindle::bench
