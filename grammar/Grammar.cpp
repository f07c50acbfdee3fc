// Loading a grammar library and its query files.
#include "grammar/Grammar.h"

#include "folder/GrammarFolder.h"
#include "folder/LanguageNames.h"
#include "grammar/QueryCompiler.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace brindle {

namespace {

using LanguageFunction = const TSLanguage* (*)();

// Whether a query's source may name a supertype: outside strings and comments, a '/' appears in
// the query language only between a supertype and its subtype.
bool namesSupertype(std::string_view source) {
    for (std::size_t at = 0; at < source.size(); ++at) {
        const char c = source[at];
        if (c == ';') {
            at = source.find('\n', at);
            if (at == std::string_view::npos)
                return false;
        } else if (c == '"') {
            for (++at; at < source.size() && source[at] != '"'; ++at) {
                if (source[at] == '\\')
                    ++at;
            }
        } else if (c == '/') {
            return true;
        }
    }
    return false;
}

} // namespace

void GrammarHold::add(const Grammar* grammar) {
    if (grammar == nullptr)
        return;
    for (const std::shared_ptr<const Grammar>& kept : held) {
        if (kept.get() == grammar)
            return;
    }
    if (std::shared_ptr<const Grammar> shared = grammar->weak_from_this().lock())
        held.push_back(std::move(shared));
}

std::string entryFunctionName(std::u16string_view languageName) {
    std::u16string tail(languageName);
    std::replace(tail.begin(), tail.end(), u'-', u'_');
    return "tree_sitter_" + narrowName(tail);
}

Grammar::~Grammar() {
    highlightsQuery.reset();
    localsQuery.reset();
    injectionsQuery.reset();
    foldsQuery.reset();
    counted.reset();
    libraryHandle.reset();
}

bool Grammar::load(const std::u16string& folder, const std::u16string& languageName) {
    name = narrowName(languageName);
    const std::string libraryFile = printableName(narrowName(libraryFileName(languageName)));
    const auto fail = [&](LoadFailureKind kind, std::string detail) {
        problems.push_back({kind, libraryFile, std::move(detail), {}});
        libraryHandle.reset();
        language = nullptr;
        return false;
    };
    // Only a name of the one rule is looked for: nothing else can reach outside the folder or
    // be cut short on its way to the operating system.
    if (std::string problem = grammarNameProblem(languageName); !problem.empty())
        return fail(LoadFailureKind::UnsafeName, std::move(problem));

    const std::u16string libraryPath =
        folder + platform::kPathSeparator + libraryFileName(languageName);
    std::string reason;
    libraryHandle = platform::loadLibrary(libraryPath, &reason);
    if (!libraryHandle)
        return fail(LoadFailureKind::NoLibrary, std::move(reason));

    const std::string entryName = entryFunctionName(languageName);
    const auto entry =
        reinterpret_cast<LanguageFunction>(platform::findSymbol(libraryHandle, entryName));
    if (entry == nullptr)
        return fail(LoadFailureKind::NoEntryFunction, entryName);
    language = entry();
    if (language == nullptr)
        return fail(LoadFailureKind::NoLanguage, entryName + "()");

    const uint32_t version = ts_language_abi_version(language);
    if (version < TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION ||
        version > TREE_SITTER_LANGUAGE_VERSION) {
        // The runtime refuses every query against it; the library and language stay, so that
        // the caller sees what it was given.
        problems.push_back({LoadFailureKind::LanguageVersion,
                            libraryFile,
                            "version " + std::to_string(version) +
                                " out of range: the runtime reads " +
                                std::to_string(TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION) +
                                " to " + std::to_string(TREE_SITTER_LANGUAGE_VERSION),
                            {}});
        return true;
    }

    // Parses count the scanner's work through the copy; queries compile against it alike.
    counted = std::make_unique<CountedLanguage>(language);
    language = counted->language();
    querySupertypes = false;
    highlightsQuery = loadQueryFile(folder, languageName, u"-highlights.scm", true);
    localsQuery = loadQueryFile(folder, languageName, u"-locals.scm", false);
    injectionsQuery = loadQueryFile(folder, languageName, u"-injections.scm", false);
    foldsQuery = loadQueryFile(folder, languageName, u"-folds.scm", false);
    return true;
}

const LoadFailure* Grammar::whyUnusable() const {
    // A usable grammar may still have problems, such as a locals query that does not compile, so
    // the fields decide here and not the list.
    if (language != nullptr && highlightsQuery != nullptr)
        return nullptr;
    if (problems.empty()) {
        // Only a grammar that was never loaded gets here.
        static const LoadFailure notLoaded{LoadFailureKind::NoLibrary, {}, "not loaded", {}};
        return &notLoaded;
    }
    // This points into the vector, so a later addition to problems may leave it dangling.
    return &problems.front();
}

QueryPtr Grammar::loadQueryFile(const std::u16string& folder, const std::u16string& languageName,
                                std::u16string_view suffix, bool required) {
    const std::u16string path =
        folder + platform::kPathSeparator + languageName + std::u16string(suffix);
    const std::string file = name + narrowName(suffix);
    const std::optional<std::string> source = platform::readFileBytes(path);
    if (!source) {
        // Only the highlights file must be there; any other that is there must be readable.
        if (required || platform::entryKind(path))
            problems.push_back({LoadFailureKind::NoQueryFile,
                                file,
                                platform::entryKind(path) ? "not a readable file" : "not found",
                                {}});
        return nullptr;
    }
    querySupertypes = querySupertypes || namesSupertype(*source);
    QueryError error;
    QueryPtr query = compileQuery(language, *source, &error);
    if (!query)
        problems.push_back({LoadFailureKind::QueryFailed, file, {}, std::move(error)});
    return query;
}

} // namespace brindle
