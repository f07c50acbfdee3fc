// Loading each grammar of a folder with the plug-in's own loader, and saying what became of it.
#include "tools/brindle/CheckCommand.h"

#include "grammar/Grammar.h"
#include "platform/FileSystem.h"
#include "platform/Utf16Conversion.h"

#include <algorithm>
#include <set>

namespace brindle::tools {

namespace {

constexpr std::string_view kLibraryPrefix = "tree-sitter-";
constexpr std::string_view kLibrarySuffix = ".dll";
constexpr std::string_view kHighlightsSuffix = "-highlights.scm";

// The languages of the folder: every tree-sitter-<language>.dll, and every
// <language>-highlights.scm, whether or not the other file is there (the plug-in offers only
// the languages that have both, and check says what the others lack).
std::optional<std::set<std::string>> languagesIn(const std::u16string& folder) {
    const auto libraries = platform::listFolder(folder, u"tree-sitter-*.dll");
    const auto highlights = platform::listFolder(folder, u"*-highlights.scm");
    // Either listing may be empty, but one that could not be made at all stops the check.
    if (!libraries || !highlights)
        return std::nullopt;
    // A language found through both its library and its highlights file is kept once, and the
    // sorted order becomes the report's order.
    std::set<std::string> languages;
    for (const std::u16string& wide : *libraries) {
        const std::string name = platform::utf8FromUtf16(wide);
        // The name must be longer than prefix and suffix together, 12 + 4 characters:
        // "tree-sitter-c.dll" has 17 and yields "c", while "tree-sitter-.dll" would yield an empty
        // language.
        if (name.size() > kLibraryPrefix.size() + kLibrarySuffix.size())
            languages.insert(
                name.substr(kLibraryPrefix.size(),
                            name.size() - kLibraryPrefix.size() - kLibrarySuffix.size()));
    }
    for (const std::u16string& wide : *highlights) {
        const std::string name = platform::utf8FromUtf16(wide);
        if (name.size() > kHighlightsSuffix.size())
            languages.insert(name.substr(0, name.size() - kHighlightsSuffix.size()));
    }
    return languages;
}

} // namespace

// An empty result, with error set, means the folder itself could not be checked; a grammar that
// fails to load is told in the report instead.
std::optional<CheckReport> checkGrammarFolder(const std::filesystem::path& folder,
                                              std::string& error) {
    const std::u16string wideFolder = platform::utf16FromUtf8(folder.string());
    // Refuses a missing path as well as one that names a file.
    if (platform::entryKind(wideFolder) != platform::EntryKind::Directory) {
        error = "no grammar folder at " + folder.string();
        return std::nullopt;
    }
    const std::optional<std::set<std::string>> languages = languagesIn(wideFolder);
    if (!languages) {
        error = "cannot list " + folder.string();
        return std::nullopt;
    }
    // Without this, a folder with nothing to check would give an empty report instead of an error.
    if (languages->empty()) {
        error = "no grammars in " + folder.string() +
                " (no tree-sitter-<language>.dll, no <language>-highlights.scm)";
        return std::nullopt;
    }

    CheckReport report;
    for (const std::string& language : *languages) {
        // A new Grammar for each language keeps one language's problems out of the next one's
        // line.
        Grammar grammar;
        grammar.load(wideFolder, platform::utf16FromUtf8(language));
        report.lines += language + ": ";
        if (grammar.problems.empty()) {
            report.lines += "ok\n";
            continue;
        }
        // Any problem fails the whole report, even one that leaves the grammar usable, as the note
        // below may say.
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
