// Compiling query source text, after checks that keep from the Tree-sitter runtime the query
// sources it cannot survive: nesting so deep that its recursive parser overflows the stack, a
// one-or-more repetition of a pattern that can match no node, on which its compiler or its
// query cursor loops for ever, and sources so long that its compiler, quadratic in the number
// of patterns, would hold the editor for minutes.
#pragma once

#include "grammar/LoadFailure.h"
#include "grammar/TreeSitterHandles.h"

#include <cstddef>
#include <string_view>

namespace brindle {

// The deepest nesting of parentheses and brackets accepted. The runtime parses each level of
// a pattern by recursion; this many levels stay within a few hundred kilobytes of stack (a
// Windows program's main thread has 1 MB), and no real query comes near it (the grammar
// pack's deepest nests about ten).
inline constexpr std::size_t kMaxQueryNesting = 512;

// The longest source accepted: 1 MiB, some hundred times the pack's largest query. The
// runtime compiles sixty thousand patterns of one node type (1 MiB) in about two seconds, and
// ten times as many in more than two minutes.
inline constexpr std::size_t kMaxQuerySourceBytes = 1024 * 1024;

// True when the runtime can be given the source: its nesting stays within kMaxQueryNesting
// and no "+" repeats a pattern that can match no node, such as "(x)?+", "(x)* @c +",
// "((x)?)+" or "[(x)* (y)]+". Strings and comments are read as the runtime reads them, so a
// quantifier character inside them counts for nothing. Says nothing about whether the source
// compiles: a source that does not is safe to hand over, and fails there.
bool isQuerySourceSafe(std::string_view source);

// Why the source may not be given to the runtime, with the place: TooLong beyond
// kMaxQuerySourceBytes, TooDeep at the parenthesis or bracket that opens one level too many,
// EmptyRepetition at the "+"; kind None when it may.
QueryError scanQuerySource(std::string_view source);

// The query compiled from the source bytes against the language, or null when the source is
// longer than kMaxQuerySourceBytes, not safe (above), or does not compile; then, when error is
// given, *error says why and where (kind None for a null language, which compiles nothing).
// The caller owns the query.
QueryPtr compileQuery(const TSLanguage* language, std::string_view source,
                      QueryError* error = nullptr);

} // namespace brindle
