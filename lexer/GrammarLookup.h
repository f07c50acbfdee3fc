// How the lexer finds the grammar of an injected language without knowing the catalogue.
#pragma once

#include <string_view>

namespace brindle {

struct Grammar;

class GrammarLookup {
public:
    // The loaded grammar of the language, loading it on first demand; null when the language
    // has no usable grammar. Borrowed: it lives as long as the lookup, and as long as a
    // GrammarHold that it was added to.
    virtual const Grammar* getGrammar(std::string_view languageName) = 0;

protected:
    ~GrammarLookup() = default;
};

} // namespace brindle
