// Which language a byte of a document is written in: the document's own, or a language its
// injections query hands a stretch to (a <script> of HTML is JavaScript). Found by parsing the
// text afresh with the catalogue's grammars, as a user command may: nothing of a lexer is used.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

class GrammarLookup;

// Injections are followed this many levels deep at most.
inline constexpr std::size_t kMaxInjectionDepth = 8;

// The languages at the byte `position` of the text of a document in `language`, from the
// document's language (always the first) to the innermost injection holding the byte: at each
// level the text is parsed with the level's grammar, its injections query finds the stretches
// it hands to other languages (with its predicates), and the narrowest stretch holding the byte
// whose language has a grammar becomes the next level, parsed as a text of its own. A language
// without a grammar ends the list with its name alone; a position at or past the end of the text
// holds no injection. Grammar names are the catalogue's ("js" becomes "javascript").
std::vector<std::string> languagesAtPosition(std::string_view text, std::string_view language,
                                             std::size_t position, GrammarLookup& grammars);

} // namespace brindle
