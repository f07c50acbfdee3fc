// Where a query run over a byte range of a tree starts. The runtime's query cursor enters every
// child of the node it starts from, and at each it reads the child's parent and its place among
// its siblings by walking up the hidden nodes above it. Below a root whose children hang from a
// chain of hidden nodes (YAML's stream of documents) a run over a few bytes costs the square of
// the number of children: 25 ms a run over 1 MB of two thousand documents, whatever the range.
// A run may instead go below each child of the root that reaches into the range, one run after
// the other, where that gives the very matches the run from the root gives.
#pragma once

#include "lexer/passes/ByteRange.h"

#include <tree_sitter/api.h>

#include <vector>

namespace brindle {

// Whether every pattern of the query has a single root node: every match then lies below the
// node its root matched. A pattern whose root is a wildcard over a child (rooted at the parent
// it captures) or a row of siblings has none.
bool everyPatternRooted(const TSQuery* query);

// Whether the runtime's query cursor limited to `range` (its end past 0) takes node to reach
// into it: an empty node at the range's start does, a node that ends there does not.
bool reachesInto(TSNode node, ByteRange range);

// The visible children of root below which a run over `range` of a query whose patterns are all
// rooted starts instead, appended to out in order, and true; false (out as it was) when the run
// starts at root. The runs below them deliver the matches the run from root delivers, save those
// rooted at root itself: the caller runs the query at root alone first (start depth 0) and, if
// that finds a match, runs from root after all. Why the matches are the same:
//   - the runtime starts a match of a rooted pattern only at a node that reaches into the range,
//     and the match lies below that node, so only the children that reach into it hold any;
//     the run below a child finds every match rooted in it, in the order the run from root
//     delivers them (that run may deliver some of them after the first matches of the next
//     child, whose captures lie in later bytes);
//   - at the child a run starts from, the runtime cannot see what it reads from the hidden nodes
//     above it: the child's field, the supertypes it stands for, its later siblings. Later
//     siblings change no match (a state left waiting for one is the state the sibling starts
//     afresh); a field or a supertype does, where a pattern's root asks for it, so a child that
//     has either (nodeHasContext) is not run below, and the run goes from root;
//   - a range that holds root whole, or does not reach into it, gains nothing: false.
bool childStarts(TSNode root, ByteRange range, std::vector<TSNode>& out);

} // namespace brindle
