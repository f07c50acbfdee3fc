// Keeps the editor's style file for the plug-in (Brindle.xml) in place: written when the editor
// would find none, completed with languages the grammar folder has gained, and kept in the
// palette of the editor's light or dark mode in the entries the user never changed.
#pragma once

#include "plugin/Editor.h"
#include "styles/QueryStyles.h"
#include "styles/StylePalette.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace brindle {

class GrammarCatalog;

// The style file's name in both places the editor looks.
inline constexpr std::u16string_view kStyleFileName = u"Brindle.xml";
// The memory of the user's colours per mode, beside the style file.
inline constexpr std::u16string_view kModeMemoryFileName = u"Brindle-colours.txt";

// The largest style file read: the pack's thirty languages take some 150 KB, and the editor
// parses this file at every start, so a file of several megabytes is not one the plug-in
// keeps; it is left as it is and counts as unreadable.
inline constexpr std::size_t kMaxStyleFileBytes = 4u << 20;

// Fields (full paths, empty when unknown):
//   programFile  <editor folder>\plugins\Config\Brindle.xml, where the editor looks first.
//   userFile     Brindle.xml in the editor's plug-in configuration folder, where it looks
//                second and where a new file is written.
struct StyleFilePlaces {
    std::u16string programFile;
    std::u16string userFile;

    // The file the editor loads: the first of the two that exists; empty when neither does.
    std::u16string loadedFile() const;
};

// The places for a plug-in library at libraryPath (<editor>\plugins\Brindle\Brindle.dll) and
// the editor's plug-in configuration folder.
StyleFilePlaces styleFilePlaces(const std::u16string& libraryPath,
                                const std::u16string& pluginConfigFolder);

enum class StyleFileOutcome {
    Written,   // there was none: a new file, in the user's place
    Updated,   // the loaded file gained languages or changed palette
    Unchanged, // the loaded file needed nothing
    Failed,    // nothing could be done (unreadable, not XML, not writable); files as they were
};

// Makes sure the editor finds a style file for the languages: writes a new one in the user's
// place, in the palette, when neither place holds one; otherwise completes the loaded one with
// the languages it lacks and writes its colours for the palette's mode: what the user chose in
// that mode, else the palette (ModeColours). A user's file is never replaced as a whole: only
// the additions and those colours change. The memory of the choices is kept beside the file.
// `styles` gives, per language, the styles its lexer type lists (all fourteen for one not
// there).
StyleFileOutcome keepStyleFile(const StyleFilePlaces& places,
                               const std::vector<std::string>& languages, PaletteKind palette,
                               const std::map<std::string, StyleSet>& styles = {});

// The styles each language of the grammar folder can show (producedStyles of the queries there),
// read from the folder's "<language>-highlights.scm" and "-injections.scm" of these languages
// and of those that serve injections only.
std::map<std::string, StyleSet> styleSetsIn(const std::u16string& grammarFolder,
                                            const std::vector<std::string>& languages,
                                            const std::vector<std::string>& injectionOnly);

// Switches the loaded file to the palette, with the colours the user chose in that mode, and
// gives the views that show a Brindle lexer the new colours of the styles that changed, so
// the switch shows at once.
StyleFileOutcome switchStyleFilePalette(const StyleFilePlaces& places, PaletteKind palette,
                                        Editor& editor);

// setInfo's part: when the editor names its plug-in configuration folder, discovers the
// grammar folder and keeps the style file for the languages the catalogue lists, in the
// palette of the editor's mode. An editor that names no folder gets nothing written.
void placeStyleFile(Editor& editor, GrammarCatalog& catalog, const std::u16string& libraryPath);

// beNotified's part on a change of dark mode, and on a buffer's activation (when the editor
// gives the buffer's view the styles it loaded at its start): the palette of the editor's
// background, on the file and on the views that show a Brindle lexer.
void followDarkMode(Editor& editor, const std::u16string& libraryPath);

// beNotified's part when the Style Configurator changed styles: the colours the user changes
// now are theirs for the mode shown, which the next write learns (the editor saves the file
// itself); a theme of the other kind of background gets its palette; otherwise the styles the
// editor gave the views again as it loaded them get the shown mode's colours back.
void noteStylesChanged(Editor& editor, const std::u16string& libraryPath);

} // namespace brindle
