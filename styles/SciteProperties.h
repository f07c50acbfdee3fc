// The SciTE properties of the grammar pack (brindle.properties): which files each language's
// lexer takes, the fourteen styles of every lexer from a palette, folding on, and the comment
// markers SciTE's comment commands use. Made from the pack's table, as text.
#pragma once

#include "styles/PackLanguages.h"
#include "styles/StylePalette.h"

#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// The file patterns SciTE matches a language's files by, "*.py;*.pyw", from the pack's
// extensions; empty for a language without files of its own.
std::string scitePatterns(const PackLanguage& language);

// One style as SciTE writes it: "fore:#RRGGBB" with ",bold" or ",italic". The background is
// the lexer's default style's (32), which every style starts from in SciTE.
std::string sciteStyle(const Palette& palette, int style);

// The whole properties file for the languages, in the order given, with the palette's colours.
// Languages that serve injections only are left out: SciTE never gives a document their lexer,
// and injected text takes the styles of the document's own lexer. `importName` is how the
// file's opening comment tells the user to import it ("brindle", "brindle-dark").
std::string scitePropertiesText(const std::vector<const PackLanguage*>& languages,
                                const Palette& palette, std::string_view importName);

} // namespace brindle
