// Resolving injected language names through the grammars' injection regexes.
#include "catalog/InjectionNames.h"

#include "folder/GrammarFolder.h"
#include "folder/LanguageNames.h"
#include "lexer/passes/RegexSearch.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace brindle {

namespace {

// A search the engine abandons counts as not found. Names are short, so the one search's own
// allowance is no limit on a real injection regex.
bool finds(const boost::regex& regex, std::string_view text) noexcept {
    return searchRegex(regex, text) == RegexSearch::Found;
}

} // namespace

std::optional<InjectionAlias> makeInjectionAlias(std::string language, std::string_view regex) {
    if (regex.empty())
        return std::nullopt;
    InjectionAlias alias{std::move(language), boost::regex()};
    if (compileRegex(regex, alias.regex) != RegexCompile::Compiled)
        return std::nullopt;
    return alias;
}

std::string resolveInjectionName(std::string_view name,
                                 const std::vector<InjectionAlias>& aliases) {
    if (name.empty())
        return {};
    const InjectionAlias* first = nullptr;
    for (const InjectionAlias& alias : aliases) {
        if (!finds(alias.regex, name))
            continue;
        if (finds(alias.regex, alias.language))
            return alias.language;
        // Kept as the fallback while a later alias may still find its own name: for "ts", tsx is
        // noted here, then typescript, whose regex also finds "typescript", is returned instead.
        if (first == nullptr)
            first = &alias;
    }
    return first ? first->language : std::string();
}

std::vector<InjectionAlias> readInjectionAliases(const std::u16string& grammarFolder) {
    std::vector<InjectionAlias> aliases;
    const std::u16string suffix = widenName(kLanguageMetadataSuffix);
    const auto entries = platform::listFolder(grammarFolder, u"*" + suffix);
    if (!entries)
        return aliases;
    std::vector<std::u16string> files = *entries;
    std::sort(files.begin(), files.end());
    for (const std::u16string& file : files) {
        if (file.size() <= suffix.size())
            continue;
        // Only a language of the name rule can load: the metadata of any other is not read.
        const std::u16string language = file.substr(0, file.size() - suffix.size());
        if (!isGrammarName(language))
            continue;
        const auto metadata = readLanguageMetadata(grammarFolder, language);
        if (!metadata)
            continue;
        if (std::optional<InjectionAlias> alias =
                makeInjectionAlias(narrowName(language), metadata->injectionRegex))
            aliases.push_back(std::move(*alias));
    }
    return aliases;
}

// The result refers to an entry of remembered or to scratch. The next call may move or overwrite
// either, so use or copy it before then.
const std::string& InjectionNameTable::resolve(std::string_view name) {
    for (const auto& [asked, language] : remembered) {
        if (asked == name)
            return language;
    }
    // An empty answer is remembered like any other, so while there is room a name that no regex
    // finds is searched for only once.
    scratch = resolveInjectionName(name, aliases);
    if (remembered.size() >= kMaxRemembered)
        return scratch;
    // This leaves scratch moved-from; the next name not remembered assigns it afresh.
    remembered.emplace_back(std::string(name), std::move(scratch));
    return remembered.back().second;
}

} // namespace brindle
