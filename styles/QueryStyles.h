// Which of the fourteen styles a language's documents can show, read from the text of its
// queries: the styles of its highlight captures, and those of every language its injections
// can bring in. The style files list these styles only, so that the editor's Style
// Configurator offers no style a language never paints.
#pragma once

#include <bitset>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/StyleNames.h"

namespace brindle {

// One bit per style number.
using StyleSet = std::bitset<kStyleCount>;

// The style of every capture of a highlights query (captures whose name starts with '_' are
// the query's own and paint nothing), and the default style, which every byte not captured
// shows. Comments and strings of the query are skipped; a query that does not read as one
// gives what its well-formed part names.
StyleSet capturedStyles(std::string_view highlightsQuery);

// The languages an injections query names: those it sets with
// `(#set! injection.language "name")`, sorted, each once. `chosenByDocument` is set when a
// capture @injection.language takes the language from the document's text, so that any
// language can be injected.
struct InjectedLanguages {
    std::vector<std::string> named;
    bool chosenByDocument = false;
};
InjectedLanguages injectedLanguages(std::string_view injectionsQuery);

// The text of one language's queries (empty where it has no such file).
struct LanguageQueries {
    std::string highlights;
    std::string injections;
};

// For each language of the map, the styles its documents can show: its own captured styles and
// those of the languages it injects, and of the languages these inject in turn. A language
// that injects one chosen by the document, or one of a name not in the map (an alias, a
// language of no grammar), may show any style: all of them.
std::map<std::string, StyleSet>
producedStyles(const std::map<std::string, LanguageQueries>& queries);

} // namespace brindle
