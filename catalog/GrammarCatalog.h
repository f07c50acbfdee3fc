// The process-wide grammar catalogue: which languages the grammar folder offers, every grammar
// loaded so far, and every language whose load failed.
#pragma once

#include "folder/GrammarFolder.h"
#include "grammar/Grammar.h"
#include "lexer/DocumentCache.h"
#include "lexer/GrammarLookup.h"
#include "platform/ModulePath.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brindle {

class InjectionNameTable;
class TreeSitterILexer;

// Fields, in order:
//   discovered       set as the first step of discovery, so that it runs at most once.
//   grammarFolder    full path of the grammar folder, no trailing separator; empty until
//                    discovery has found the plug-in library's path.
//   languageNames    the names the folder offers (offeredLanguages), sorted byte-wise; fixed
//                    afterwards.
//   injectionOnlyLanguages  the names discovery found marked "<language>.injection-only":
//                    loadable by name (injections, createLexer) but not listed; sorted.
//   loadedGrammars   narrow name to Grammar, each with a language and a highlights query; owned
//                    with the lexers and document states that use it, which keep it, and its
//                    library, after the catalogue has gone (GrammarHold).
//   failedLanguages  narrow names whose load failed, each with the reason; never tried again.
//   guard            held by every public function while it reads or writes the fields above.
//   documents        the states of documents whose lexers were released; it goes first, before
//                    the grammars their trees come from. Lexers hold it weakly. Set once, at
//                    construction.
// A name is never both loaded and failed. The editors we know call from one thread, but a host
// with views on two threads may create lexers, and lex documents that load injected languages,
// on both at once: every public function takes guard, so calls from any threads are safe.
// Grammars, failures and the lists discovery made never move or change once there, so what a
// call returns (a grammar, a failure, a list) stays valid after it has let go of guard.
class GrammarCatalog final : public GrammarLookup {
public:
    // The one catalogue of the process, constructed on first use and destroyed when the
    // plug-in library is unloaded.
    static GrammarCatalog& instance();

    // An empty, undiscovered catalogue. The plug-in uses instance(); tests build their own.
    GrammarCatalog();
    GrammarCatalog(const GrammarCatalog&) = delete;
    GrammarCatalog& operator=(const GrammarCatalog&) = delete;
    // Members go in reverse order of declaration: the kept document states, failed names, then
    // the grammars (each one's queries before its library), then the list and the folder.
    ~GrammarCatalog();

    // The one-time scan of the grammar folder beside the module's file. Later calls do nothing,
    // also after a first call that failed on the way (an allocation that threw, say): discovery
    // is marked done before anything else, the module's path included, is worked out.
    void discover(platform::ModuleHandle module);
    // The same scan for a plug-in library at the given full path. Opens no grammar library.
    void discoverFromLibraryPath(const std::u16string& libraryPath);

    // The number of listed languages, as the editor's count.
    int lexerCount() const;
    // Writes "treesitter.<language>" of the entry at the index into the buffer as a
    // NUL-terminated string, cut to fit length bytes. An index out of range writes an empty
    // string; a null buffer, or a length of 0 or less, writes nothing.
    void lexerName(std::uint32_t index, char* buffer, int length) const;

    // A new lexer for a NUL-terminated "treesitter.<language>" name, or null when the name
    // lacks the prefix (nothing recorded) or the language has no usable grammar. The caller
    // owns the lexer and ends it with Release(); it holds its grammars, and once this catalogue
    // has gone its calls do nothing.
    TreeSitterILexer* createLexer(const char* lexerName);

    // The grammar of the language, loaded on first demand; null for an empty name or a language
    // that failed, now or before. A name no grammar has ("js") is looked up among the grammars'
    // injection regexes (from their metadata files, read on the first such name). Borrowed: it
    // lives as long as the catalogue. Until discovery has found a grammar folder nothing can load:
    // null, and nothing is recorded, so the language loads once the folder is known (createLexer
    // alike).
    const Grammar* getGrammar(std::string_view languageName) override;

    // For tests and tools: what the catalogue holds, without loading anything.
    bool isDiscovered() const;
    const std::u16string& folder() const;
    const std::vector<std::string>& listedLanguages() const;
    const std::vector<std::string>& injectionOnly() const;
    const Grammar* loadedGrammar(std::string_view languageName) const;
    bool hasFailed(std::string_view languageName) const;
    DocumentCache& documentCache() { return *documents; }
    // Why the language failed to load, or null when it has not failed. Borrowed: lives as long
    // as the catalogue.
    const LoadFailure* failureOf(std::string_view languageName) const;

private:
    // Exact byte-string keys, looked up by string_view without building a string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };
    using GrammarMap =
        std::unordered_map<std::string, std::shared_ptr<Grammar>, NameHash, std::equal_to<>>;
    using FailureMap = std::unordered_map<std::string, LoadFailure, NameHash, std::equal_to<>>;

    // These run with guard held.
    // The scan of discovery, once discovered is set.
    void scanBeside(const std::u16string& libraryPath);
    // The loaded grammar of the language, or null when it failed, now or before. A language not
    // seen yet is loaded: kept when it has a highlights query, recorded as failed otherwise.
    const Grammar* findOrLoad(std::string_view languageName);
    const Grammar* loadAndRecord(std::string_view languageName);

    bool discovered = false;
    std::u16string grammarFolder;
    std::vector<std::string> languageNames;
    std::vector<std::string> injectionOnlyLanguages;
    GrammarMap loadedGrammars;
    FailureMap failedLanguages;
    mutable std::mutex guard;
    std::shared_ptr<DocumentCache> documents = std::make_shared<DocumentCache>();
    // Read on the first name that no grammar has.
    std::unique_ptr<InjectionNameTable> injectionNames;
};

} // namespace brindle
