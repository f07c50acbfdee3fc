// Language and lexer names: the narrow (byte) and wide (UTF-16) forms and the lexer-name prefix.
#pragma once

#include <string>
#include <string_view>

namespace brindle {

// The prefix of every lexer name this plug-in offers.
inline constexpr std::string_view kLexerNamePrefix = "treesitter.";

// Wide to narrow: each UTF-16 unit becomes one byte, its low 8 bits.
std::string narrowName(std::u16string_view wide);

// Narrow to wide: each byte becomes the UTF-16 unit of the same value (0 to 255).
std::u16string widenName(std::string_view narrow);

// "treesitter." followed by the language name, unchanged.
std::string makeLexerName(std::string_view languageName);

} // namespace brindle
