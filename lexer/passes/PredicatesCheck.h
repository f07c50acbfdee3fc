// What a compiled query asks of the lexer that the lexer quietly makes the best of: predicates
// it ignores or cannot answer, directives it does not apply, capture names that paint no style.
// The lexer goes on ignoring them; this is where whoever writes a query learns why.
#pragma once

#include <tree_sitter/api.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

class CaptureStyleMap;

// One finding, placed in the query's source.
//   line, column  1-based; the column in bytes from the line's start. They point at the
//                 argument concerned, else at the predicate's "#" (or a capture's "@")
//   note          true for what works as written but may surprise (a capture name no style
//                 matches, a directive the lexer does not apply); false for a mistake
//   message       what is wrong, in a few words
struct QueryFinding {
    std::size_t line = 0;
    std::size_t column = 0;
    bool note = false;
    std::string message;
};

// The findings in the query compiled from `source` (it must be that source), in source order:
//   - a predicate name the lexer does not know ("#eq" without "?"), with the known name it was
//     probably meant to be;
//   - a known predicate with too few or too many arguments, or arguments of the wrong kind;
//   - a capture a predicate names that its pattern does not capture (the test reads nothing);
//   - an expression that does not compile (with the engine's reason) or is too long;
//   - "#is?" or "#is-not?" with a property other than "local";
//   - notes: a directive other than "set!", and, when `styles` is given, each capture name no
//     row of the map matches, at its first use (names starting with "_" are private to
//     predicates and left out).
// A null query has no findings.
std::vector<QueryFinding> checkQuery(const TSQuery* query, std::string_view source,
                                     const CaptureStyleMap* styles = nullptr);

} // namespace brindle
