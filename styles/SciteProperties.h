// The SciTE properties of the grammar pack (brindle.properties): which files each language's
// lexer takes, the fourteen styles of every lexer from a palette, folding on, and the comment
// markers SciTE's comment commands use. Made from the pack's table, as text.
#pragma once

#include "folder/LanguageMetadata.h"
#include "folder/PackLanguages.h"
#include "styles/StylePalette.h"

#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// One language as the properties describe it: the pack's entry and, when the grammar folder
// has one, its metadata (whose file types then give the patterns).
struct SciteLanguage {
    const PackLanguage* language;
    const LanguageMetadata* metadata; // null: the pack's extensions give the patterns
};

// The file patterns SciTE matches a language's files by: for each file type of the metadata,
// "*.<type>", or the type itself where it reads as a whole file name (it starts with a dot or
// holds a capital: ".bashrc", "Makefile"); without metadata "*.<extension>" for each of the
// pack's extensions. Joined by ';'; empty for a language without files of its own.
std::string scitePatterns(const SciteLanguage& language);

// One style as SciTE writes it: "fore:#RRGGBB" with ",bold" or ",italic". The background is
// the lexer's default style's (32), which every style starts from in SciTE.
std::string sciteStyle(const Palette& palette, int style);

// The whole properties file for the languages, in the order given, with the palette's colours.
// Languages that serve injections only are left out: SciTE never gives a document their lexer,
// and injected text takes the styles of the document's own lexer. `importName` is how the
// file's opening comment tells the user to import it ("brindle", "brindle-dark").
std::string scitePropertiesText(const std::vector<SciteLanguage>& languages, const Palette& palette,
                                std::string_view importName);

} // namespace brindle
