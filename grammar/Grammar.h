// One loaded language: its grammar library, the Tree-sitter language it exports, and the
// highlights, locals, injections and folds queries compiled from the files beside it.
#pragma once

#include "grammar/LoadFailure.h"
#include "grammar/ScannerWork.h"
#include "grammar/TreeSitterHandles.h"
#include "platform/DynamicLibrary.h"

#include <memory>
#include <string>
#include <vector>

namespace brindle {

// Fields:
//   libraryHandle   the grammar library; owned. Null when not loaded.
//   language        the library entry function's language, in its counted copy where it has an
//                   external scanner (see CountedLanguage); its tables live in the library.
//   counted         owns that copy; null for a language of an ABI version the runtime refuses.
//   *Query          compiled against language; owned; each may be null. A grammar in use
//                   always has a highlights query (the catalogue rejects it otherwise).
//   querySupertypes whether a query file may name a supertype (`(expression/identifier)`): one
//                   holds a '/' outside its strings and comments. True unless load() read
//                   them all and found none.
//   name            the language name, decoded to UTF-8 (narrowName).
//   problems        what went wrong in load(), in the order of its steps: at most one of
//                   the library, entry function, language and version steps, then each query
//                   file that could not be read or compiled. Empty when all went well; a
//                   missing locals, injections or folds file is no problem.
// Nothing changes after load() has returned; lexers and passes only read a Grammar.
// The catalogue owns its grammars through shared pointers, and every lexer and document state
// that uses one holds it too (GrammarHold): a grammar's library stays loaded, and its language
// readable, while anything made from it lives, also after the catalogue has gone.
struct Grammar : std::enable_shared_from_this<Grammar> {
    platform::LibraryHandle libraryHandle;
    const TSLanguage* language = nullptr;
    std::unique_ptr<CountedLanguage> counted;
    QueryPtr highlightsQuery;
    QueryPtr localsQuery;
    QueryPtr injectionsQuery;
    QueryPtr foldsQuery;
    bool querySupertypes = true;
    std::string name;
    std::vector<LoadFailure> problems;

    Grammar() = default;
    Grammar(const Grammar&) = delete;
    Grammar& operator=(const Grammar&) = delete;
    // The queries and the counted copy go before the library: they refer to the language that
    // lives in it.
    ~Grammar();

    // Loads "tree-sitter-<language>.dll" from the folder, calls its entry function and compiles
    // the query files. True when a library and a language were obtained, whatever became
    // of the queries (the caller inspects them). A name that breaks the name rule
    // (grammarNameProblem: ASCII letters, digits, '_' and '-') is refused before anything is
    // opened. A language of an ABI version the runtime does
    // not read is kept, but no query is compiled against it. Every failure is kept in problems.
    bool load(const std::u16string& folder, const std::u16string& languageName);

    // Why the grammar cannot be used (no language, or no highlights query): the first of
    // problems. Null when it can be used. Borrowed from this grammar.
    const LoadFailure* whyUnusable() const;

private:
    // The query of <folder>/<language><suffix>, or null, with the reason added to problems: a
    // file that cannot be read (when required, or when it is there at all) or does not compile.
    QueryPtr loadQueryFile(const std::u16string& folder, const std::u16string& languageName,
                           std::u16string_view suffix, bool required);
};

// The grammars something made from them holds, each once: a lexer or a document state adds
// every grammar whose language or queries its runtime objects use, and holds them until it
// ends. Declare it before those objects, so that it goes after them. A grammar not owned by
// a shared pointer (one a test made on its own) is not held: its owner keeps it.
class GrammarHold {
public:
    void add(const Grammar* grammar);

private:
    std::vector<std::shared_ptr<const Grammar>> held;
};

// The name of a grammar library's entry function: "tree_sitter_" followed by the language name
// with '-' turned into '_', in UTF-8.
std::string entryFunctionName(std::u16string_view languageName);

} // namespace brindle
