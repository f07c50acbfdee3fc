// Compiling query source text, after a scan that keeps from the Tree-sitter runtime the two
// shapes of query it cannot survive: nesting so deep that its recursive parser overflows the
// stack, and a one-or-more repetition of a pattern that can match no node, on which its
// compiler or its query cursor loops for ever.
#pragma once

#include "lexer/TreeSitterHandles.h"

#include <cstddef>
#include <string_view>

namespace brindle {

// The deepest nesting of parentheses and brackets accepted. The runtime parses each level of
// a pattern by recursion; this many levels stay within a few hundred kilobytes of stack (a
// Windows program's main thread has 1 MB), and no real query comes near it (the grammar
// pack's deepest nests about ten).
inline constexpr std::size_t kMaxQueryNesting = 512;

// True when the runtime can be given the source: its nesting stays within kMaxQueryNesting
// and no "+" repeats a pattern that can match no node, such as "(x)?+", "(x)* @c +",
// "((x)?)+" or "[(x)* (y)]+". Strings and comments are read as the runtime reads them, so a
// quantifier character inside them counts for nothing. Says nothing about whether the source
// compiles: a source that does not is safe to hand over, and fails there.
bool isQuerySourceSafe(std::string_view source);

// The query compiled from the source bytes against the language, or null when the source is
// not safe (above), is longer than the runtime's 32-bit length, or does not compile. The
// caller owns the query.
QueryPtr compileQuery(const TSLanguage* language, std::string_view source);

} // namespace brindle
