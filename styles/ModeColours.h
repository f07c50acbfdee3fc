// The user's colours for each mode of the editor (light and dark): what the user changed in the
// style file while a mode was on is remembered for that mode and written back when the mode
// returns; a colour the user never changed follows the palette of the mode. The memory is a
// small text of Brindle's own beside the style file, since the editor writes the style file
// back from what it loaded at its start and keeps nothing else there.
#pragma once

#include "styles/StyleFile.h"
#include "styles/StylePalette.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brindle {

using ColourMap = std::map<ColourKey, Rgb>;

// Fields:
//   fileMode     the mode whose colours Brindle last wrote into the style file; nullopt while
//                it never did (a file of an older version, or a memory that was lost).
//   fileHash     textHash of the text it wrote then.
//   editedIn     the mode in which the user changed styles in the editor since that write;
//                nullopt when they did not.
//   editorHolds  the colours of the file as the editor loaded it at its start: what the editor
//                writes back when its Style Configurator saves.
//   choices      per mode (PaletteKind's value), the colours the user chose in that mode.
struct ModeMemory {
    std::optional<PaletteKind> fileMode;
    std::uint64_t fileHash = 0;
    std::optional<PaletteKind> editedIn;
    ColourMap editorHolds;
    std::array<ColourMap, 2> choices;
};

// A hash of the text (64-bit FNV-1a), to know whether the file is still the one written.
std::uint64_t textHash(std::string_view text);

// The memory as text, and back; lines that do not read are skipped.
std::string modeMemoryText(const ModeMemory& memory);
ModeMemory parseModeMemory(std::string_view text);

// The fgColor and bgColor of every style of the "treesitter." lexer types; nullopt when the
// text is not a style file.
std::optional<ColourMap> styleFileColours(std::string_view file);

// The style file for a mode, the styles whose text colour a view may show otherwise (changed in
// the file, or other than what the editor loaded), and the memory after it.
struct ModeSwitch {
    std::string text;
    std::vector<RestyledStyle> restyled;
    ModeMemory memory;
};

// The memory after learning what the user changed since the last write: the colours that
// differ from what the file held then (or, when the editor saved it since, from what the
// editor loaded) are the user's choices for the mode they were made in, or no choice when they
// equal that mode's palette. A file Brindle never wrote is taken to be in the palette most of
// its colours match, and its other colours the user's for that mode. nullopt when the text is
// not a style file.
std::optional<ModeMemory> learnedChoices(std::string_view file, ModeMemory memory);

// Writes each colour of the file as the user chose it for the target mode, or else as the
// target's palette has it, with the memory of that write. `editorLoads`: the editor is about
// to load the result (its start), so it is what the editor holds from now on. nullopt when the
// text is not a style file.
std::optional<ModeSwitch> styleFileForMode(std::string_view file, ModeMemory memory,
                                           PaletteKind target, bool editorLoads);

} // namespace brindle
