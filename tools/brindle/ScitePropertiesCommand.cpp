// The SciTE properties of a grammar folder, from the folder's listing and the pack's table.
#include "tools/brindle/ScitePropertiesCommand.h"

#include "folder/GrammarFolder.h"
#include "folder/PackLanguages.h"
#include "platform/FileSystem.h"
#include "platform/Utf16Conversion.h"
#include "styles/SciteProperties.h"

#include <deque>
#include <vector>

namespace brindle::tools {

std::optional<std::string> sciteFolderProperties(const std::filesystem::path& folder,
                                                 PaletteKind kind, std::string& error) {
    const std::u16string wideFolder = platform::utf16FromUtf8(folder.string());
    if (platform::entryKind(wideFolder) != platform::EntryKind::Directory) {
        error = "no grammar folder at " + folder.string();
        return std::nullopt;
    }
    // The grammars the plug-in offers from the folder, by the folder's one rule.
    const std::optional<std::vector<GrammarFile>> files = readGrammarFolder(wideFolder);
    if (!files) {
        error = "cannot list " + folder.string();
        return std::nullopt;
    }
    const std::vector<std::string> offered = offeredLanguages(*files);
    if (offered.empty()) {
        error = "no grammar in " + folder.string() +
                " (a tree-sitter-<language>.dll with a <language>-highlights.scm)";
        return std::nullopt;
    }
    // Deques keep the addresses the generator's entries point to as they grow.
    std::deque<std::string> displayNames;
    std::deque<PackLanguage> others;
    std::deque<std::optional<LanguageMetadata>> metadata;
    std::vector<SciteLanguage> languages;
    for (const std::string& name : offered) {
        const PackLanguage* language = findPackLanguage(name);
        if (!language) {
            // A grammar the pack does not know: its styles, and no comment markers.
            const std::string& display = displayNames.emplace_back(displayNameOf(name));
            language = &others.emplace_back(PackLanguage{name, display, {}, {}, {}, {}, {}, false});
        }
        const std::optional<LanguageMetadata>& found =
            metadata.emplace_back(readLanguageMetadata(wideFolder, platform::utf16FromUtf8(name)));
        languages.push_back({language, found ? &*found : nullptr});
    }
    const bool dark = kind == PaletteKind::Dark;
    return scitePropertiesText(languages, palette(kind), dark ? "brindle-dark" : "brindle");
}

} // namespace brindle::tools
