// First-line rules from the grammars' metadata, and the search of a first line.
#include "plugin/FirstLineLanguage.h"

#include "folder/LanguageMetadata.h"
#include "folder/LanguageNames.h"
#include "platform/FileSystem.h"

namespace brindle {

// The regex is compiled once here and then reused for every file looked at, until the rules are
// forgotten.
std::optional<FirstLineRule> makeFirstLineRule(std::string language, std::string_view regex) {
    if (regex.empty())
        return std::nullopt;
    // The regex constructor throws on a malformed pattern. Catching it here costs that one
    // language its rule and lets the caller go on with the others.
    try {
        return FirstLineRule{std::move(language),
                             boost::regex(regex.begin(), regex.end(), boost::regex::perl)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<FirstLineRule> readFirstLineRules(const std::u16string& grammarFolder,
                                              const std::vector<std::string>& languages) {
    std::vector<FirstLineRule> rules;
    if (grammarFolder.empty())
        return rules;
    for (const std::string& language : languages) {
        // For "python" this is the file "python-language.txt" in the grammar folder.
        const std::u16string file = grammarFolder + platform::kPathSeparator +
                                    widenName(language + std::string(kLanguageMetadataSuffix));
        if (platform::entryKind(file) != platform::EntryKind::File)
            continue;
        const std::optional<std::string> text = platform::readFileBytes(file);
        if (!text || text->size() > kMaxLanguageMetadataBytes)
            continue;
        // Rules are appended in the order of the languages given, and that order decides when two
        // rules match the same line.
        if (std::optional<FirstLineRule> rule =
                makeFirstLineRule(language, parseLanguageMetadata(*text).firstLineRegex))
            rules.push_back(std::move(*rule));
    }
    return rules;
}

std::string_view firstLineOf(std::string_view text) {
    // Cutting first bounds both the line end search and the regex input. A line of 3000 bytes is
    // matched on its first 1024.
    text = text.substr(0, std::min(text.size(), kMaxFirstLineBytes));
    // Without a line end the search gives npos, and substr then returns the whole remainder.
    return text.substr(0, text.find_first_of("\r\n"));
}

std::string languageOfFirstLine(std::string_view line, const std::vector<FirstLineRule>& rules) {
    for (const FirstLineRule& rule : rules) {
        // The try is inside the loop, so a search that throws skips only its own rule and later
        // rules still get their turn.
        try {
            if (boost::regex_search(line.begin(), line.end(), rule.regex))
                return rule.language;
        } catch (const std::exception&) {
            // Too complex for the engine: not this language.
        }
    }
    return {};
}

} // namespace brindle
