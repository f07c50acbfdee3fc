// The user extensions of Brindle's languages in the editor's style file: the "ext" of each
// "treesitter." LexerType, which the editor's Style Configurator shows as "User ext." and which
// the editor reads at start-up to choose a file's language. Functions over the file's text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brindle {

// Language name (without "treesitter.") to the ext of its LexerType, as written (space-separated
// extensions without dots; empty when the user claims none). nullopt when the text is not a
// style file (well-formed XML with a root NotepadPlus).
std::optional<std::map<std::string, std::string>> userExtensions(std::string_view file);

// The file with the ext of each named language's LexerType set to the given value (the
// attribute is added where missing); every other byte stays as it was. A language without a
// LexerType is skipped. nullopt when the text is not a style file.
std::optional<std::string>
styleFileWithUserExtensions(std::string_view file,
                            const std::map<std::string, std::string>& extensions);

} // namespace brindle
