// Language and lexer names: the one rule for a grammar's name, its narrow (UTF-8) and wide
// (UTF-16) forms, and the lexer-name prefix.
#pragma once

#include <string>
#include <string_view>

namespace brindle {

// The prefix of every lexer name this plug-in offers.
inline constexpr std::string_view kLexerNamePrefix = "treesitter.";

// Wide to narrow: UTF-16 decoded to UTF-8. A lone surrogate U+DC80..U+DCFF (a POSIX file name's
// byte that was not UTF-8) becomes that byte again; any other lone surrogate becomes U+FFFD.
std::string narrowName(std::u16string_view wide);

// Narrow to wide: UTF-8 decoded to UTF-16; a byte that is not UTF-8 becomes U+DC80..U+DCFF.
std::u16string widenName(std::string_view narrow);

// "treesitter." followed by the language name, unchanged.
std::string makeLexerName(std::string_view languageName);

// A grammar's name is the tail of the C function its library exports, "tree_sitter_<name>"
// with each '-' written '_': ASCII letters, digits, '_' and '-', at least one. Whether the name
// keeps that rule, and why not: empty when it does, else a reason for a person, the same for
// every reader of the grammar folder.
std::string grammarNameProblem(std::u16string_view name);
bool isGrammarName(std::u16string_view name);

// A name as a person may be shown it, on a terminal or in a box: control characters, and bytes
// that are not UTF-8, written as \xNN; everything else as it is.
std::string printableName(std::string_view narrow);

} // namespace brindle
