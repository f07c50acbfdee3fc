// The Languages dialog: its rows from the pack and the style file, and what OK writes.
#include "plugin/LanguagesCommand.h"

#include "catalog/GrammarCatalog.h"
#include "folder/LanguageNames.h"
#include "folder/PackLanguages.h"
#include "platform/FileSystem.h"
#include "platform/FileWriting.h"
#include "platform/MessageBox.h"
#include "plugin/Editor.h"
#include "plugin/FirstLineDetection.h"
#include "plugin/PluginState.h"
#include "plugin/StyleFileKeeper.h"
#include "plugin/UserExtensions.h"

namespace brindle {

namespace {

constexpr std::u16string_view kTitle = u"Brindle languages";

void tell(const std::u16string& text) {
    platform::showMessageBox(hostWindows()._nppHandle, text, std::u16string(kTitle),
                             platform::kMessageBoxIconInformation);
}

// The style file the editor loaded, with its text; empty when there is none.
struct LoadedStyleFile {
    // May be set while the text is not, when the file was found but could not be read. The error
    // box then still names the file.
    std::u16string path;
    std::optional<std::string> text;
};

// Reads from disk on each call, so a caller sees what the last write left and not what the editor
// holds in memory.
LoadedStyleFile loadedStyleFile(const std::u16string& configFolder) {
    LoadedStyleFile file;
    file.path = styleFilePlaces(platform::modulePath(pluginModule()), configFolder).loadedFile();
    if (!file.path.empty())
        file.text = platform::readFileBytes(file.path);
    return file;
}

} // namespace

// Each failure on the way, from a missing folder to a file that does not parse, ends in an empty
// list, and the first-line rules are then empty too. The result keeps the catalogue's order, which
// becomes the order of the rules.
std::vector<std::string> claimedLanguages() {
    std::vector<std::string> claimed;
    const std::optional<std::u16string> folder = EditorWindows(hostWindows()).pluginConfigFolder();
    if (!folder)
        return claimed;
    const LoadedStyleFile file = loadedStyleFile(*folder);
    const auto extensions = file.text ? userExtensions(*file.text) : std::nullopt;
    if (!extensions)
        return claimed;
    GrammarCatalog& catalog = GrammarCatalog::instance();
    catalog.discover(pluginModule());
    for (const std::string& language : catalog.listedLanguages()) {
        // An entry with no extensions counts as not claimed. This has to agree with
        // changedUserExtensions, which writes an empty string for a language that was unticked.
        if (const auto found = extensions->find(language);
            found != extensions->end() && !found->second.empty())
            claimed.push_back(language);
    }
    return claimed;
}

// Joins what the pack knows of each language with what the style file holds now. A language the
// pack does not know, or knows without extensions, gets no row, so the dialog cannot change its
// entry.
std::vector<LanguageChoice> languageChoices(const std::vector<std::string>& languages,
                                            const std::map<std::string, std::string>& current) {
    std::vector<LanguageChoice> choices;
    for (const std::string& language : languages) {
        const PackLanguage* known = findPackLanguage(language);
        if (known == nullptr || known->extensions.empty())
            continue;
        LanguageChoice choice{language, std::string(known->displayName), {}, {}};
        for (std::string_view extension : known->extensions) {
            // "h" is left out of what a tick claims: extensions "c" and "h" give "c". An "h" the
            // user entered is still shown, since the current value is taken as it stands.
            if (extension != "h")
                choice.claimable += (choice.claimable.empty() ? "" : " ") + std::string(extension);
        }
        if (const auto found = current.find(language); found != current.end())
            choice.current = found->second;
        choices.push_back(std::move(choice));
    }
    return choices;
}

// Adds one row and one tick per choice, in the same order. The answer comes back by row number, so
// changedUserExtensions must be given the same list of choices.
platform::ChoiceDialogRequest languagesDialogRequest(const std::vector<LanguageChoice>& choices,
                                                     const PluginSettings& settings) {
    platform::ChoiceDialogRequest request;
    request.title = kTitle;
    request.intro = u"Open these languages' files with Brindle. A ticked language's extensions "
                    u"become its \"User ext.\" in Settings > Style Configurator, where they can "
                    u"be changed.";
    for (const LanguageChoice& choice : choices) {
        // A claimed language shows the extensions it has now, an unclaimed one those that a tick
        // would give it.
        const std::string& shown = choice.current.empty() ? choice.claimable : choice.current;
        request.rows.push_back(widenName(choice.displayName + "  (" + shown + ")"));
        // The tick is derived from the current extensions and stored nowhere else, so the style
        // file alone decides it.
        request.rowsTicked.push_back(!choice.current.empty());
    }
    request.option = u"Also open files without an extension in a ticked language when their "
                     u"first line names it (#!/usr/bin/env python3)";
    request.optionTicked = settings.detectByFirstLine;
    request.note = u"Notepad++ reads the extensions when it starts: restart it for a change to "
                   u"take effect, and save nothing in the Style Configurator before then (it "
                   u"would write back the extensions it read). The first line counts at once.";
    return request;
}

// Holds only rows whose tick differs from the current state. A language with "py" that stays
// ticked has no entry, so extensions the user edited are kept. Unticked, it maps to an empty
// string, and a newly ticked one maps to its claimable list.
std::map<std::string, std::string> changedUserExtensions(const std::vector<LanguageChoice>& choices,
                                                         const std::vector<bool>& ticked) {
    std::map<std::string, std::string> changed;
    // Both sizes bound the loop, so a result with fewer ticks than rows leaves the remaining
    // languages unchanged.
    for (std::size_t row = 0; row < choices.size() && row < ticked.size(); ++row) {
        const LanguageChoice& choice = choices[row];
        if (ticked[row] && choice.current.empty())
            changed[choice.language] = choice.claimable;
        else if (!ticked[row] && !choice.current.empty())
            changed[choice.language] = "";
    }
    return changed;
}

void BRINDLE_PLUGIN_CALL languagesCommand() {
    try {
        EditorWindows editor(hostWindows());
        const std::optional<std::u16string> configFolder = editor.pluginConfigFolder();
        if (!configFolder) {
            tell(u"Notepad++ did not say where its plug-in configuration folder is.");
            return;
        }
        GrammarCatalog& catalog = GrammarCatalog::instance();
        // Must come before listedLanguages is read for the choices below.
        catalog.discover(pluginModule());
        const LoadedStyleFile file = loadedStyleFile(*configFolder);
        const std::u16string& styleFile = file.path;
        const std::optional<std::string>& before = file.text;
        const auto current = before ? userExtensions(*before) : std::nullopt;
        // Covers a file that was not found, one that could not be read and one whose extensions
        // could not be parsed. The dialog is not opened then, as its ticks would show every
        // language as unclaimed.
        if (!current) {
            tell(u"Brindle.xml could not be read:\n" + styleFile);
            return;
        }
        const std::vector<LanguageChoice> choices =
            languageChoices(catalog.listedLanguages(), *current);
        // A reference, so assigning to it below changes the running plug-in's setting and not a
        // copy.
        PluginSettings& settings = currentPluginSettings();
        const std::optional<platform::ChoiceDialogResult> result = platform::showChoiceDialog(
            hostWindows()._nppHandle, languagesDialogRequest(choices, settings));
        // No result means the dialog gave nothing to apply. Leaving here keeps both files and the
        // setting as they were.
        if (!result)
            return;
        const std::map<std::string, std::string> changed =
            changedUserExtensions(choices, result->rowsTicked);
        // Skipped when no tick changed, so pressing OK on an untouched dialog does not rewrite the
        // style file.
        if (!changed.empty()) {
            const std::optional<std::string> after = styleFileWithUserExtensions(*before, changed);
            // The write is tried only when the new text could be made. A failure in either step
            // gives the same message.
            if (!after ||
                !platform::writeFileAtomically(styleFile, *after, platform::ExistingFile::Replace))
                tell(u"Brindle.xml could not be written:\n" + styleFile);
            // Comes after the write, because the next need reads the claimed languages from the
            // style file again. The rules held until now still belong to the old choice.
            forgetFirstLineRules();
        }
        if (result->optionTicked != settings.detectByFirstLine) {
            // Set in memory before it is saved, so it applies from the next activated buffer on,
            // even if the settings file cannot be written.
            settings.detectByFirstLine = result->optionTicked;
            if (!writePluginSettings(*configFolder, settings))
                tell(u"Brindle.ini could not be written in\n" + *configFolder);
        }
    } catch (...) {
        // The editor calls this directly; a failure leaves the files as they were.
    }
}

} // namespace brindle
