// What an edit changed, as the byte ranges of the new text that an edit pass must look at
// again: the replaced bytes, the ranges in which the runtime found the two trees to differ, and
// the error nodes whose insides changed, each kept apart rather than joined across the text.
#pragma once

#include "grammar/TreeSitterHandles.h"
#include "lexer/passes/ByteRange.h"

#include <cstdint>
#include <span>
#include <vector>

namespace brindle {

// Ranges closer than this are looked at as one: each query run over a range costs at least the
// depth of the tree, so two runs a few bytes apart cost more than one over both.
inline constexpr std::uint32_t kJoinGap = 256;

// The changed ranges of the new text (of `length` bytes), sorted and disjoint: the replaced
// bytes with one byte on either side, each range of `runtimeChanged` and of `changedErrors`
// (new offsets, cut at length), all widened by one byte more on either side, since a node can
// grow or shrink at an end where the trees differ without the bytes it keeps being reported.
// Ranges that overlap, touch or lie within kJoinGap of each other are joined.
std::vector<ByteRange> changedStretches(const TextEdit& edit, std::uint32_t length,
                                        std::span<const ByteRange> runtimeChanged,
                                        std::span<const ByteRange> changedErrors);

// The ranges where the runtime found the trees to differ (ts_tree_get_changed_ranges), in the
// new tree's offsets, cut at length. oldTree must have been edited to the new text.
std::vector<ByteRange> runtimeChangedRanges(const TSTree* oldTree, const TSTree* newTree,
                                            std::uint32_t length);

// The runtime's changed ranges with each one longer than `longRange` narrowed to where the two
// trees differ inside it. The runtime counts the whole of a node whose kind changed as changed:
// after an unclosed comment turns the root into an error node, the whole text, although the
// nodes before the comment are the very nodes of the old tree. Inside a long range the two trees
// are walked in step, their visible nodes matched as TreeComparison matches them (kind, bytes
// moved by the edit, field, missing, extra): a node without a match counts whole, and the walk
// goes into matching pairs unless they are one node of both trees. With `intoChangedKinds` it
// goes into a pair whose kinds differ too, and counts its first byte when nothing inside it
// differs: matches rooted at such a node are then found by the runs over the changed stretches,
// which it reaches into, and its children root what they rooted before. Only a query that names
// supertypes can tell those children apart (their hidden wrappers are not visible to the walk);
// for one, pass false. A walk that visits more than `budget` pairs leaves its range as it is.
// oldRoot is the root of the tree before the edit, unedited. Fields of the result:
//   ranges    sorted and disjoint (those that overlap or touch joined).
//   compared  the long ranges whose nodes were compared so, in order: inside them no error
//             node of either tree needs looking into (see changedErrorNodes).
struct NarrowedRanges {
    std::vector<ByteRange> ranges;
    std::vector<ByteRange> compared;
};
NarrowedRanges narrowChangedRanges(TSNode oldRoot, TSNode newRoot, const TextEdit& edit,
                                   std::uint32_t length, std::span<const ByteRange> runtimeChanged,
                                   std::uint32_t longRange, bool intoChangedKinds,
                                   std::uint64_t budget = 100'000);

// The bytes of the outermost error nodes of the tree under root, in order.
std::vector<ByteRange> errorNodesOf(TSNode root);

// The bytes inside error nodes that count as changed, appended to out as ranges of the new
// text. Every node below an error node of the new tree is either a node the old tree has over
// the same bytes (moved by the edit): the runtime's very node, reused by the parse, or one of the
// same kind with the same insides all the way down; or it counts as changed. Nodes that touch
// the edit or one of `touched` (new offsets) are looked into rather than counted whole. The
// bytes of an old error node that no new error node covers count too. The runtime's changed
// ranges can miss a token whose kind changed inside an error node whose bytes only moved; this
// finds it without making two errors far apart, or one error spanning the text, count every
// byte between them. oldRoot is the root of the tree before the edit, unedited, and oldErrors
// its outermost error nodes (errorNodesOf); newErrors gets those of the new tree, found where
// they can be (touching an old one, the edit or one of `touched`) rather than by stepping over
// every node that holds one (the top-level items of a long text, a few milliseconds a walk).
// `touched` is sorted and disjoint. Error nodes (of either tree, in new offsets) that lie within
// one of `compared` (sorted; see NarrowedRanges) are left alone: their nodes were compared one
// by one.
void changedErrorNodes(TSNode oldRoot, std::span<const ByteRange> oldErrors, TSNode newRoot,
                       const TextEdit& edit, std::uint32_t length,
                       std::span<const ByteRange> touched, std::vector<ByteRange>& out,
                       std::vector<ByteRange>& newErrors, std::span<const ByteRange> compared = {});

} // namespace brindle
