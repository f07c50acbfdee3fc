// The grammar catalogue: discovery of the grammar folder, the list of lexer names, and the
// cache of loaded and failed grammars behind CreateLexer and the injection lookups.
#include "catalog/GrammarCatalog.h"

#include "catalog/InjectionNames.h"
#include "folder/LanguageNames.h"
#include "grammar/RuntimeBytes.h"
#include "lexer/TreeSitterILexer.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace brindle {

GrammarCatalog& GrammarCatalog::instance() {
    // Concurrent first callers wait here until one of them has built it; the destructor runs
    // when the plug-in library is unloaded.
    static GrammarCatalog catalog;
    return catalog;
}

GrammarCatalog::GrammarCatalog() {
    // Before any thread of a host uses the runtime through this catalogue: the counting of the
    // document states' bytes goes into the process-wide allocator once, here.
    installRuntimeByteCounting();
}

GrammarCatalog::~GrammarCatalog() = default;

void GrammarCatalog::discover(platform::ModuleHandle module) {
    const std::lock_guard lock(guard);
    if (discovered)
        return;
    // Set first: whatever happens below, from working out the module's path on, the scan is
    // not repeated.
    discovered = true;
    scanBeside(platform::modulePath(module));
}

void GrammarCatalog::discoverFromLibraryPath(const std::u16string& libraryPath) {
    const std::lock_guard lock(guard);
    if (discovered)
        return;
    // Set first: whatever happens below, the scan is not repeated.
    discovered = true;
    scanBeside(libraryPath);
}

void GrammarCatalog::scanBeside(const std::u16string& libraryPath) {
    // Without the library's own path there is no folder beside it. Going on would put the
    // grammar folder at the root of the file system and load libraries from there.
    if (libraryPath.empty())
        return;
    const std::size_t cut = libraryPath.rfind(platform::kPathSeparator);
    grammarFolder = cut == std::u16string::npos ? libraryPath : libraryPath.substr(0, cut);
    grammarFolder += platform::kPathSeparator;
    grammarFolder += kGrammarFolderName;

    const auto files = readGrammarFolder(grammarFolder);
    if (!files)
        return;
    injectionOnlyLanguages = languagesIn(*files, GrammarFileState::InjectionOnly);
    languageNames = offeredLanguages(*files);
}

int GrammarCatalog::lexerCount() const {
    const std::lock_guard lock(guard);
    return static_cast<int>(languageNames.size());
}

void GrammarCatalog::lexerName(std::uint32_t index, char* buffer, int length) const {
    if (buffer == nullptr)
        return;
    const std::lock_guard lock(guard);
    if (index >= languageNames.size()) {
        if (length > 0)
            buffer[0] = '\0';
        return;
    }
    if (length <= 0)
        return;
    const std::string name = makeLexerName(languageNames[index]);
    const std::size_t count = std::min(name.size(), static_cast<std::size_t>(length) - 1);
    std::memcpy(buffer, name.data(), count);
    buffer[count] = '\0';
}

TreeSitterILexer* GrammarCatalog::createLexer(const char* lexerName) {
    if (lexerName == nullptr)
        return nullptr;
    const std::string_view name(lexerName);
    if (!name.starts_with(kLexerNamePrefix))
        return nullptr;
    const Grammar* grammar = nullptr;
    {
        const std::lock_guard lock(guard);
        grammar = findOrLoad(name.substr(kLexerNamePrefix.size()));
    }
    if (grammar == nullptr)
        return nullptr;
    // Made without guard: the lexer may ask this catalogue for grammars.
    return new TreeSitterILexer(grammar, this, documents);
}

const Grammar* GrammarCatalog::getGrammar(std::string_view languageName) {
    if (languageName.empty())
        return nullptr;
    const std::lock_guard lock(guard);
    if (const Grammar* grammar = findOrLoad(languageName))
        return grammar;
    if (grammarFolder.empty())
        return nullptr;
    if (!injectionNames)
        injectionNames = std::make_unique<InjectionNameTable>(readInjectionAliases(grammarFolder));
    const std::string& resolved = injectionNames->resolve(languageName);
    if (resolved.empty() || resolved == languageName)
        return nullptr;
    return findOrLoad(resolved);
}

bool GrammarCatalog::isDiscovered() const {
    const std::lock_guard lock(guard);
    return discovered;
}

const std::u16string& GrammarCatalog::folder() const {
    const std::lock_guard lock(guard);
    return grammarFolder;
}

const std::vector<std::string>& GrammarCatalog::listedLanguages() const {
    const std::lock_guard lock(guard);
    return languageNames;
}

const std::vector<std::string>& GrammarCatalog::injectionOnly() const {
    const std::lock_guard lock(guard);
    return injectionOnlyLanguages;
}

const Grammar* GrammarCatalog::loadedGrammar(std::string_view languageName) const {
    const std::lock_guard lock(guard);
    const auto found = loadedGrammars.find(languageName);
    return found == loadedGrammars.end() ? nullptr : found->second.get();
}

bool GrammarCatalog::hasFailed(std::string_view languageName) const {
    const std::lock_guard lock(guard);
    return failedLanguages.find(languageName) != failedLanguages.end();
}

const LoadFailure* GrammarCatalog::failureOf(std::string_view languageName) const {
    const std::lock_guard lock(guard);
    const auto found = failedLanguages.find(languageName);
    return found == failedLanguages.end() ? nullptr : &found->second;
}

const Grammar* GrammarCatalog::findOrLoad(std::string_view languageName) {
    if (failedLanguages.find(languageName) != failedLanguages.end())
        return nullptr;
    if (const auto found = loadedGrammars.find(languageName); found != loadedGrammars.end())
        return found->second.get();
    return loadAndRecord(languageName);
}

const Grammar* GrammarCatalog::loadAndRecord(std::string_view languageName) {
    // Before discovery there is no folder to load from. Nothing is opened and nothing is
    // recorded, so the language can still load once discovery has found the folder.
    if (grammarFolder.empty())
        return nullptr;
    auto grammar = std::make_shared<Grammar>();
    grammar->load(grammarFolder, widenName(languageName));
    if (const LoadFailure* failure = grammar->whyUnusable()) {
        failedLanguages.emplace(std::string(languageName), *failure);
        // The grammar goes here, with whatever queries it compiled and its library.
        return nullptr;
    }
    const Grammar* kept = grammar.get();
    loadedGrammars.emplace(std::string(languageName), std::move(grammar));
    return kept;
}

} // namespace brindle
