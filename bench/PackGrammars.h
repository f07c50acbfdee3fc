// The grammars of the pack, loaded on first demand: how the benchmarks make lexers and find the
// grammars of injected languages.
#pragma once

#include "catalog/Grammar.h"
#include "lexer/GrammarLookup.h"
#include "lexer/TreeSitterILexer.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace brindle::bench {

// Fields:
//   folder    the grammar pack, UTF-16 as the loader takes it.
//   grammars  language name to loaded grammar, or to null for a language that failed.
class PackGrammars final : public GrammarLookup {
public:
    explicit PackGrammars(const std::string& folder);

    // The grammar of the language with its highlights query, or null. Borrowed: it lives as
    // long as this object.
    const Grammar* getGrammar(std::string_view languageName) override;

    // A new lexer for the language, or null when it has no grammar. The caller ends it with
    // Release(), before this object goes.
    TreeSitterILexer* createLexer(std::string_view languageName);

private:
    std::u16string folder_;
    std::map<std::string, std::unique_ptr<Grammar>, std::less<>> grammars_;
};

} // namespace brindle::bench
