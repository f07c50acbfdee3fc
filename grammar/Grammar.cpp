// Loading a grammar library and its query files.
#include "grammar/Grammar.h"

#include "grammar/LanguageNames.h"
#include "grammar/QueryCompiler.h"
#include "platform/FileSystem.h"

namespace brindle {

namespace {

// A name that could reach outside the grammar folder or be cut short on its way to the
// operating system: path separators of either platform, a drive colon, or a NUL.
bool isUnsafeLanguageName(std::u16string_view name) {
    for (const char16_t unit : name) {
        if (unit == u'\\' || unit == u'/' || unit == u':' || unit == u'\0')
            return true;
    }
    return false;
}

using LanguageFunction = const TSLanguage* (*)();

} // namespace

std::string entryFunctionName(std::u16string_view languageName) {
    std::string name = "tree_sitter_";
    for (const char16_t unit : languageName)
        name.push_back(unit == u'-' ? '_' : static_cast<char>(unit & 0xFF));
    return name;
}

Grammar::~Grammar() {
    highlightsQuery.reset();
    localsQuery.reset();
    injectionsQuery.reset();
    foldsQuery.reset();
    libraryHandle.reset();
}

bool Grammar::load(const std::u16string& folder, const std::u16string& languageName) {
    name = narrowName(languageName);
    if (isUnsafeLanguageName(languageName))
        return false;

    const std::u16string libraryPath =
        folder + platform::kPathSeparator + u"tree-sitter-" + languageName + u".dll";
    libraryHandle = platform::loadLibrary(libraryPath);
    if (!libraryHandle)
        return false;

    const auto entry = reinterpret_cast<LanguageFunction>(
        platform::findSymbol(libraryHandle, entryFunctionName(languageName)));
    if (entry == nullptr) {
        libraryHandle.reset();
        return false;
    }
    language = entry();
    if (language == nullptr) {
        libraryHandle.reset();
        return false;
    }

    const std::u16string queryBase = folder + platform::kPathSeparator + languageName;
    highlightsQuery = loadQuery(queryBase + u"-highlights.scm");
    localsQuery = loadQuery(queryBase + u"-locals.scm");
    injectionsQuery = loadQuery(queryBase + u"-injections.scm");
    foldsQuery = loadQuery(queryBase + u"-folds.scm");
    return true;
}

QueryPtr Grammar::loadQuery(const std::u16string& path) const {
    if (language == nullptr)
        return nullptr;
    const std::optional<std::string> source = platform::readFileBytes(path);
    if (!source)
        return nullptr;
    return compileQuery(language, *source);
}

} // namespace brindle
