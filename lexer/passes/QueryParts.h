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

// What a query and the language of a tree allow of a run from the root's children:
//   rooted       every pattern of the query has a single root node, so that every match lies
//                in the node its root matched, and a pattern that starts at a wildcard's child
//                (rooted at the parent it captures) is none of them.
//   fields       the language has fields.
//   supertyped   the language's supertypes and their subtypes, sorted.
//   unlisted     the language has supertypes but does not list their subtypes (a language of
//                ABI 14 or older).
struct QueryShape {
    bool rooted = false;
    bool fields = false;
    std::vector<TSSymbol> supertyped;
    bool unlisted = false;
};

QueryShape queryShapeOf(const TSQuery* query, const TSLanguage* language);

// Whether the runtime's query cursor limited to `range` (its end past 0) takes node to reach
// into it: an empty node at the range's start does, a node that ends there does not.
bool reachesInto(TSNode node, ByteRange range);

// The visible children of root below which a run of the query over `range` starts instead,
// appended to out in order, and true; false (out as it was) when the run starts at root. The
// runs below them then deliver the matches the run from root delivers, save those rooted at
// root itself: the caller runs the query at root alone first (start depth 0) and, if that finds
// a match, runs from root after all. Why the matches are the same:
//   - a match whose pattern is rooted lies below the node its root matched, and the runtime
//     starts one only at a node reaching into the range, whose children are the only ones that
//     can; the runs below the children find every match rooted in them, each run the matches of
//     its child in the order the run from root delivers them (that run may deliver some of them
//     after the first matches of the next child, whose captures lie in later bytes);
//   - at the child a run starts from, the runtime cannot see what it reads from the hidden
//     nodes above it: the child's field, the supertypes it stands for, its later siblings. The
//     siblings change no match (a state left waiting for a later sibling is the state the
//     sibling starts afresh); fields and supertypes do, where a pattern's root asks for them.
//     So no child is run below that has a field, or is a supertype or a subtype of one (a
//     hidden supertype node above it), or is an extra where the language has fields or
//     supertypes (the runtime reads an extra's field from the hidden nodes above it), and none
//     at all in a language whose supertypes come without their subtypes;
//   - a range that holds root whole, or does not reach into it, gains nothing: false.
bool childStarts(TSNode root, ByteRange range, const QueryShape& shape, std::vector<TSNode>& out);

} // namespace brindle
