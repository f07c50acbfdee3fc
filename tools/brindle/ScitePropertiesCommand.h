// brindle scite-properties: SciTE's lines for every grammar a folder offers (which files each
// lexer takes, its fourteen styles from a palette, folding on, comment markers), written by the
// generator the build writes brindle.properties and brindle-dark.properties with. A language
// of the pack gets the pack's lines; any other grammar its styles, and its files from the
// metadata beside it (<language>-language.txt) when it has one. For the pack's own folder the
// text is the build's file, byte for byte.
#pragma once

#include "styles/StylePalette.h"

#include <filesystem>
#include <optional>
#include <string>

namespace brindle::tools {

// The properties of the folder's grammars with the palette. nullopt, with a one-line reason in
// `error`, when the folder cannot be listed or offers no grammar.
std::optional<std::string> sciteFolderProperties(const std::filesystem::path& folder,
                                                 PaletteKind palette, std::string& error);

} // namespace brindle::tools
