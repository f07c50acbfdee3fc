// Reading the grammar folder: which libraries name a grammar, which are offered, and the
// languages' metadata files.
#include "folder/GrammarFolder.h"

#include "folder/LanguageNames.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace brindle {

namespace {

char16_t lowerAscii(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
}

bool equalIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return lowerAscii(x) == lowerAscii(y); });
}

} // namespace

std::u16string libraryFileName(std::u16string_view language) {
    std::u16string file(kLibraryPrefix);
    file += language;
    file += kLibrarySuffix;
    return file;
}

std::vector<GrammarFile>
classifyGrammarFiles(const std::vector<std::u16string>& fileNames,
                     const std::function<bool(const std::u16string&)>& exists) {
    std::vector<GrammarFile> files;
    const std::size_t affixLength = kLibraryPrefix.size() + kLibrarySuffix.size();
    for (const std::u16string& fileName : fileNames) {
        if (fileName.size() <= affixLength)
            continue;
        const std::u16string_view name(fileName);
        const std::u16string_view prefix = name.substr(0, kLibraryPrefix.size());
        const std::u16string_view suffix = name.substr(name.size() - kLibrarySuffix.size());
        // A listing whose pattern ignores case (Windows') also gives "Tree-Sitter-Lua.DLL";
        // anything else it may give (a short name's match) is not a grammar library at all.
        if (!equalIgnoringAsciiCase(prefix, kLibraryPrefix) ||
            !equalIgnoringAsciiCase(suffix, kLibrarySuffix))
            continue;
        GrammarFile file;
        file.fileName = narrowName(fileName);
        file.wideLanguage = fileName.substr(kLibraryPrefix.size(), fileName.size() - affixLength);
        file.language = narrowName(file.wideLanguage);
        if (prefix != kLibraryPrefix || suffix != kLibrarySuffix) {
            // The loader opens tree-sitter-<name>.dll and asks for tree_sitter_<name>: such a
            // file would be listed under a lexer that is never made.
            file.state = GrammarFileState::Refused;
            file.reason = "refused: the file name must be tree-sitter-<name>.dll in lower case";
        } else if (std::string problem = grammarNameProblem(file.wideLanguage); !problem.empty()) {
            file.state = GrammarFileState::Refused;
            file.reason = std::move(problem);
        } else if (!exists(file.wideLanguage + std::u16string(kHighlightsSuffix))) {
            file.state = GrammarFileState::NoHighlights;
        } else if (exists(file.wideLanguage + std::u16string(kInjectionOnlySuffix))) {
            // Loaded by name like any other, but offered to the editor as no lexer of its own:
            // it would take a slot of the editor's short lists for files nobody opens.
            file.state = GrammarFileState::InjectionOnly;
        }
        files.push_back(std::move(file));
    }
    // std::string orders by char_traits<char>, which compares bytes as unsigned values and
    // puts a prefix first.
    std::stable_sort(files.begin(), files.end(), [](const GrammarFile& a, const GrammarFile& b) {
        return a.language < b.language;
    });
    std::size_t offered = 0;
    for (GrammarFile& file : files) {
        if (file.state == GrammarFileState::Offered && ++offered > kMaxListedLanguages)
            file.state = GrammarFileState::PastLimit;
    }
    return files;
}

std::optional<std::vector<GrammarFile>> readGrammarFolder(const std::u16string& folder) {
    if (platform::entryKind(folder) != platform::EntryKind::Directory)
        return std::nullopt;
    const auto entries = platform::listFolder(folder, libraryFileName(u"*"));
    if (!entries)
        return std::nullopt;
    return classifyGrammarFiles(*entries, [&](const std::u16string& name) {
        return platform::entryKind(folder + platform::kPathSeparator + name).has_value();
    });
}

std::vector<std::string> languagesIn(const std::vector<GrammarFile>& files,
                                     GrammarFileState state) {
    std::vector<std::string> languages;
    for (const GrammarFile& file : files) {
        if (file.state == state)
            languages.push_back(file.language);
    }
    return languages;
}

std::vector<std::string> offeredLanguages(const std::vector<GrammarFile>& files) {
    return languagesIn(files, GrammarFileState::Offered);
}

std::string whyNotOffered(const GrammarFile& file) {
    switch (file.state) {
    case GrammarFileState::Refused:
        return printableName(file.fileName) + ": " + file.reason;
    case GrammarFileState::NoHighlights:
        return "no " + file.language + narrowName(kHighlightsSuffix) + " beside it";
    case GrammarFileState::PastLimit:
        return "Notepad++ takes at most " + std::to_string(kMaxListedLanguages) +
               " lexers of a plug-in";
    case GrammarFileState::InjectionOnly:
    case GrammarFileState::Offered:
        break;
    }
    return {};
}

std::optional<LanguageMetadata> readLanguageMetadata(const std::u16string& folder,
                                                     std::u16string_view language) {
    const std::u16string path = folder + platform::kPathSeparator + std::u16string(language) +
                                widenName(kLanguageMetadataSuffix);
    const std::optional<std::string> text = platform::readFileBytes(path);
    if (!text || text->size() > kMaxLanguageMetadataBytes)
        return std::nullopt;
    return parseLanguageMetadata(*text);
}

} // namespace brindle
