// The "Languages..." command: a dialog that lists the pack's languages with their extensions;
// the ticked ones become the editor's own user extensions of Brindle's lexers (the "ext" of
// their LexerType in Brindle.xml, the Style Configurator's "User ext."), so the editor's choice
// of a file's language stays its own. It also turns on or off the choice of a language by the
// first line of files without an extension.
#pragma once

#include "host/NppPluginInterface.h"
#include "platform/ChoiceDialog.h"
#include "plugin/PluginSettings.h"

#include <map>
#include <string>
#include <vector>

namespace brindle {

// One row of the dialog:
//   language     the grammar's name.
//   displayName  how people write it.
//   claimable    what ticking writes: the pack's extensions, space-separated, without "h"
//                (as often C++ as C, left to the editor's own choice).
//   current      the user extensions the style file holds now; ticked when not empty.
struct LanguageChoice {
    std::string language;
    std::string displayName;
    std::string claimable;
    std::string current;
};

// The rows for the listed languages that the pack gives extensions, in the order given, with
// the user extensions of the style file.
std::vector<LanguageChoice> languageChoices(const std::vector<std::string>& languages,
                                            const std::map<std::string, std::string>& current);

// The dialog for the rows and the settings.
platform::ChoiceDialogRequest languagesDialogRequest(const std::vector<LanguageChoice>& choices,
                                                     const PluginSettings& settings);

// The user extensions that change with the ticks (row by row): a newly ticked language gets its
// claimable extensions, a language no longer ticked none; one ticked before keeps the user's own.
std::map<std::string, std::string> changedUserExtensions(const std::vector<LanguageChoice>& choices,
                                                         const std::vector<bool>& ticked);

// The listed languages to which the style file the editor loaded gives user extensions; none
// when it cannot be read.
std::vector<std::string> claimedLanguages();

// The menu command: reads the style file the editor loaded, shows the dialog owned by the
// editor's window, and writes what the user changed (the style file in place, Brindle.ini). A
// file that cannot be read or written is said in a message box. Nothing escapes to the editor.
void BRINDLE_PLUGIN_CALL languagesCommand();

} // namespace brindle
