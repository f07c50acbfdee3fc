// The SciTE properties of a grammar folder, from the folder's listing and the pack's table.
#include "tools/brindle/ScitePropertiesCommand.h"

#include "folder/LanguageMetadata.h"
#include "platform/FileSystem.h"
#include "platform/Utf16Conversion.h"
#include "styles/PackLanguages.h"
#include "styles/SciteProperties.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace brindle::tools {

namespace {

constexpr std::u16string_view kLibraryPrefix = u"tree-sitter-";
constexpr std::u16string_view kLibrarySuffix = u".dll";
// The editor's lexer list holds this many: the plug-in offers no more, and neither do these.
constexpr std::size_t kMaxOfferedLanguages = 30;

// The languages the plug-in offers from the folder: each tree-sitter-<language>.dll with a
// <language>-highlights.scm and no <language>.injection-only beside it, sorted, the first 30.
std::optional<std::vector<std::u16string>> offeredIn(const std::u16string& folder) {
    const auto libraries = platform::listFolder(folder, u"tree-sitter-*.dll");
    if (!libraries)
        return std::nullopt;
    const auto exists = [&folder](std::u16string_view name) {
        return platform::entryKind(folder + platform::kPathSeparator + std::u16string(name))
            .has_value();
    };
    std::vector<std::u16string> languages;
    for (const std::u16string& name : *libraries) {
        if (name.size() <= kLibraryPrefix.size() + kLibrarySuffix.size() ||
            !name.starts_with(kLibraryPrefix) || !name.ends_with(kLibrarySuffix))
            continue;
        std::u16string language = name.substr(
            kLibraryPrefix.size(), name.size() - kLibraryPrefix.size() - kLibrarySuffix.size());
        if (exists(language + u"-highlights.scm") && !exists(language + u".injection-only"))
            languages.push_back(std::move(language));
    }
    std::sort(languages.begin(), languages.end(),
              [](const std::u16string& a, const std::u16string& b) {
                  return platform::utf8FromUtf16(a) < platform::utf8FromUtf16(b);
              });
    if (languages.size() > kMaxOfferedLanguages)
        languages.resize(kMaxOfferedLanguages);
    return languages;
}

std::optional<LanguageMetadata> metadataOf(const std::u16string& folder,
                                           const std::u16string& language) {
    const std::u16string path = folder + platform::kPathSeparator + language +
                                platform::utf16FromUtf8(std::string(kLanguageMetadataSuffix));
    const std::optional<std::string> text = platform::readFileBytes(path);
    if (!text || text->size() > kMaxLanguageMetadataBytes)
        return std::nullopt;
    return parseLanguageMetadata(*text);
}

} // namespace

std::optional<std::string> sciteFolderProperties(const std::filesystem::path& folder,
                                                 PaletteKind kind, std::string& error) {
    const std::u16string wideFolder = platform::utf16FromUtf8(folder.string());
    if (platform::entryKind(wideFolder) != platform::EntryKind::Directory) {
        error = "no grammar folder at " + folder.string();
        return std::nullopt;
    }
    const std::optional<std::vector<std::u16string>> offered = offeredIn(wideFolder);
    if (!offered) {
        error = "cannot list " + folder.string();
        return std::nullopt;
    }
    if (offered->empty()) {
        error = "no grammar in " + folder.string() +
                " (a tree-sitter-<language>.dll with a <language>-highlights.scm)";
        return std::nullopt;
    }
    // Deques keep the addresses the generator's entries point to as they grow.
    std::deque<std::string> names, displayNames;
    std::deque<PackLanguage> others;
    std::deque<std::optional<LanguageMetadata>> metadata;
    std::vector<SciteLanguage> languages;
    for (const std::u16string& wide : *offered) {
        const std::string& name = names.emplace_back(platform::utf8FromUtf16(wide));
        const PackLanguage* language = findPackLanguage(name);
        if (!language) {
            // A grammar the pack does not know: its styles, and no comment markers.
            const std::string& display = displayNames.emplace_back(displayNameOf(name));
            language = &others.emplace_back(PackLanguage{name, display, {}, {}, {}, {}, {}, false});
        }
        const std::optional<LanguageMetadata>& found =
            metadata.emplace_back(metadataOf(wideFolder, wide));
        languages.push_back({language, found ? &*found : nullptr});
    }
    const bool dark = kind == PaletteKind::Dark;
    return scitePropertiesText(languages, palette(kind), dark ? "brindle-dark" : "brindle");
}

} // namespace brindle::tools
