// Choosing the language of a file.
#include "tools/brindle/LanguageChoice.h"

#include "folder/GrammarFolder.h"
#include "folder/LanguageNames.h"
#include "folder/PackLanguages.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace brindle::tools {

namespace {

constexpr std::string_view kLexerPrefix = "treesitter.";

// A first line longer than this is searched only this far.
constexpr std::size_t kFirstLineLimit = 512;

// Works on bytes without the locale: anything outside A to Z, including the bytes of a UTF-8
// sequence, passes through unchanged and so has to match exactly.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Both ends are given to std::equal, so texts of different lengths are unequal and a mere prefix
// does not match.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool firstLineFinds(const std::string& regex, std::string_view line) {
    // An empty regex would match every line, so a language without one must stop here or it would
    // claim any file.
    if (regex.empty())
        return false;
    try {
        // A search, not a full match: the regex may hit anywhere in the line unless it anchors
        // itself.
        return std::regex_search(line.begin(), line.end(), std::regex(regex));
    } catch (const std::exception&) {
        // A regex this program's engine does not take, or a search too complex for it.
        return false;
    }
}

} // namespace

std::optional<std::string> languageForName(std::string_view asked,
                                           const std::vector<KnownLanguage>& languages) {
    // The strict comparison leaves a bare "treesitter." as it is instead of cutting it to an empty
    // name; "TreeSitter.cpp" becomes "cpp".
    if (asked.size() > kLexerPrefix.size() &&
        sameIgnoringCase(asked.substr(0, kLexerPrefix.size()), kLexerPrefix))
        asked.remove_prefix(kLexerPrefix.size());
    for (const KnownLanguage& language : languages) {
        if (sameIgnoringCase(language.name, asked))
            return language.name;
    }
    // A second pass, so that a name anywhere in the list wins over the display name of an earlier
    // language.
    for (const KnownLanguage& language : languages) {
        if (!language.displayName.empty() && sameIgnoringCase(language.displayName, asked))
            return language.name;
    }
    return std::nullopt;
}

std::optional<std::string> languageForFile(std::string_view fileName, std::string_view firstLine,
                                           const std::vector<KnownLanguage>& languages) {
    // Each rule goes through all languages before the next one starts, so a type "CMakeLists.txt"
    // wins over a type "txt" of an earlier language. The whole name is compared, so it must come
    // without its folder.
    for (const KnownLanguage& language : languages) {
        for (const std::string& type : language.metadata.fileTypes) {
            if (sameIgnoringCase(type, fileName))
                return language.name;
        }
    }
    const std::size_t dot = fileName.rfind('.');
    // "a.tar.gz" gives "gz" and ".bashrc" gives "bashrc"; a name with no dot, or ending in one,
    // has no extension and goes on to the first line.
    if (dot != std::string_view::npos && dot + 1 < fileName.size()) {
        const std::string_view extension = fileName.substr(dot + 1);
        for (const KnownLanguage& language : languages) {
            for (const std::string& type : language.metadata.fileTypes) {
                if (sameIgnoringCase(type, extension))
                    return language.name;
            }
        }
        for (const KnownLanguage& language : languages) {
            if (sameIgnoringCase(language.name, extension))
                return language.name;
        }
    }
    for (const KnownLanguage& language : languages) {
        if (firstLineFinds(language.metadata.firstLineRegex, firstLine))
            return language.name;
    }
    return std::nullopt;
}

std::string_view firstLineOf(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    // Without a line end, find_first_of gives npos, the largest value, so the text's size or the
    // limit decides: a 2000-byte line is cut to 512.
    return text.substr(0, std::min({end, text.size(), kFirstLineLimit}));
}

std::vector<KnownLanguage> knownLanguages(const std::vector<std::string>& listed,
                                          const std::filesystem::path& grammarFolder) {
    // The set drops names found both in the library and in the folder, and its sorted order
    // decides which language wins a tie in languageForFile.
    std::set<std::string> names(listed.begin(), listed.end());
    const std::u16string folder = widenName(grammarFolder.string());
    const std::u16string suffix = widenName(kLanguageMetadataSuffix);
    // Metadata of a name the folder's rule refuses is no language: no grammar of it loads.
    if (const auto files = platform::listFolder(folder, u"*" + suffix)) {
        for (const std::u16string& file : *files) {
            const std::u16string name = file.substr(0, file.size() - suffix.size());
            // A file named by the suffix alone would leave an empty name.
            if (file.size() > suffix.size() && isGrammarName(name))
                names.insert(narrowName(name));
        }
    }
    std::vector<KnownLanguage> languages;
    for (const std::string& name : names) {
        KnownLanguage language{name, {}, {}};
        if (const PackLanguage* pack = findPackLanguage(name))
            language.displayName = std::string(pack->displayName);
        std::ifstream file(grammarFolder / (name + std::string(kLanguageMetadataSuffix)),
                           std::ios::binary);
        if (file) {
            // Read no further than a metadata file can be.
            std::string text;
            // One byte more than allowed, so that a file exactly at the limit can be told from a
            // longer one. The longer one is not parsed: its language stays in the list with empty
            // metadata.
            text.resize(kMaxLanguageMetadataBytes + 1);
            file.read(text.data(), static_cast<std::streamsize>(text.size()));
            // A file shorter than the buffer ends the read early; gcount still tells how many
            // bytes arrived, and the unused rest is cut off.
            text.resize(static_cast<std::size_t>(file.gcount()));
            if (text.size() <= kMaxLanguageMetadataBytes)
                language.metadata = parseLanguageMetadata(text);
        }
        languages.push_back(std::move(language));
    }
    return languages;
}

} // namespace brindle::tools
