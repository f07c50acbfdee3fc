// The nesting of a pass's local scopes as a forest in preorder, and the sweep that finds the
// innermost scope holding each of many ranges. The indexed owner search and the indexed
// resolution both stand on it.
#pragma once

#include "lexer/passes/Locals.h"

#include <cstdint>
#include <span>
#include <vector>

namespace brindle {

// "No index": no scope, no node, no number.
inline constexpr std::uint32_t kNoLocal = 0xFFFFFFFFu;

// A half-open byte range [start, end).
struct LocalRange {
    std::uint32_t start;
    std::uint32_t end;
};

inline bool holds(std::uint32_t outerStart, std::uint32_t outerEnd, LocalRange inner) {
    return outerStart <= inner.start && inner.end <= outerEnd;
}

// The nesting of the non-empty scopes of a list, as a forest in preorder.
//   node         a preorder position; scopeOf[node] is the index in the scope list.
//   parent       the node's parent node, or kNoLocal for a root.
//   subtreeEnd   one past the last node of the node's subtree.
//   depth        0 for a root.
//   ranges       the node's scope range.
// Scopes of the same range form a chain, the one that comes first in the list deepest, so that
// walking from a node to its root meets them in list order. Syntax-tree nodes always nest or
// are disjoint; when two scopes cross (overlap without one holding the other), `nested` is false
// and the rest of the forest is left unbuilt: the callers then search plainly.
// Two non-empty ranges that both hold a non-empty range overlap, so they nest: the scopes that
// hold such a range are exactly one node and its ancestors, innermost first.
struct ScopeForest {
    bool nested = true;
    std::vector<std::uint32_t> scopeOf;
    std::vector<std::uint32_t> parent;
    std::vector<std::uint32_t> subtreeEnd;
    std::vector<std::uint32_t> depth;
    std::vector<LocalRange> ranges;

    std::size_t size() const { return scopeOf.size(); }
};

// The forest of the scopes (in any order; only their ranges and list positions count).
ScopeForest buildScopeForest(std::span<const LocalScope> scopes);

// For each non-empty query range, the deepest node of the forest that holds it, or kNoLocal.
// The forest must be nested.
std::vector<std::uint32_t> innermostNodes(const ScopeForest& forest,
                                          std::span<const LocalRange> queries);

} // namespace brindle
