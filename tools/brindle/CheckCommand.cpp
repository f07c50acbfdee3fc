// Loading each grammar of a folder with the plug-in's own loader, and saying what became of it.
#include "tools/brindle/CheckCommand.h"

#include "folder/GrammarFolder.h"
#include "folder/LanguageNames.h"
#include "grammar/Grammar.h"
#include "platform/FileSystem.h"
#include "platform/Utf16Conversion.h"

#include <map>

namespace brindle::tools {

namespace {

// The languages of the folder: every grammar library (with what the folder makes of it), and
// every <language>-highlights.scm, whether or not the other file is there (the plug-in offers
// only the languages that have both, and check says what the others lack). A library the
// folder refuses is reported with its reason and not loaded.
struct CheckedLanguage {
    std::u16string wide;
    std::string refusal; // "tree-sitter-<name>.dll: refused: ..." for a refused library
};

std::optional<std::map<std::string, CheckedLanguage>> languagesIn(const std::u16string& folder) {
    const auto libraries = readGrammarFolder(folder);
    const auto highlights = platform::listFolder(folder, u"*" + std::u16string(kHighlightsSuffix));
    if (!libraries || !highlights)
        return std::nullopt;
    std::map<std::string, CheckedLanguage> languages;
    for (const GrammarFile& file : *libraries) {
        languages[file.language] = {file.wideLanguage, file.state == GrammarFileState::Refused
                                                           ? whyNotOffered(file)
                                                           : std::string()};
    }
    for (const std::u16string& name : *highlights) {
        if (name.size() <= kHighlightsSuffix.size())
            continue;
        const std::u16string wide = name.substr(0, name.size() - kHighlightsSuffix.size());
        languages.try_emplace(narrowName(wide), CheckedLanguage{wide, {}});
    }
    return languages;
}

} // namespace

std::optional<CheckReport> checkGrammarFolder(const std::filesystem::path& folder,
                                              std::string& error) {
    const std::u16string wideFolder = platform::utf16FromUtf8(folder.string());
    if (platform::entryKind(wideFolder) != platform::EntryKind::Directory) {
        error = "no grammar folder at " + folder.string();
        return std::nullopt;
    }
    const auto languages = languagesIn(wideFolder);
    if (!languages) {
        error = "cannot list " + folder.string();
        return std::nullopt;
    }
    if (languages->empty()) {
        error = "no grammars in " + folder.string() +
                " (no tree-sitter-<language>.dll, no <language>-highlights.scm)";
        return std::nullopt;
    }

    CheckReport report;
    for (const auto& [language, checked] : *languages) {
        report.lines += printableName(language) + ": ";
        if (!checked.refusal.empty()) {
            report.failed = true;
            report.lines += checked.refusal + "\n";
            continue;
        }
        Grammar grammar;
        grammar.load(wideFolder, checked.wide);
        if (grammar.problems.empty()) {
            report.lines += "ok\n";
            continue;
        }
        report.failed = true;
        for (std::size_t i = 0; i < grammar.problems.size(); ++i)
            report.lines += (i ? "; " : "") + describeLoadFailure(grammar.problems[i]);
        if (grammar.whyUnusable() == nullptr)
            report.lines += " (the grammar works without it)";
        report.lines += "\n";
    }
    return report;
}

} // namespace brindle::tools
