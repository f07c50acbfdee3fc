// Comparing two trees of one text, node by node, in slices.
#include "lexer/passes/TreeComparison.h"

namespace brindle {

namespace {

ByteRange bytesOf(TSNode node) {
    return {ts_node_start_byte(node), ts_node_end_byte(node)};
}

} // namespace

bool sameNodeKind(TSNode a, TSTreeCursor* atA, TSNode b, TSTreeCursor* atB) {
    return ts_node_symbol(a) == ts_node_symbol(b) &&
           ts_tree_cursor_current_field_id(atA) == ts_tree_cursor_current_field_id(atB) &&
           ts_node_is_missing(a) == ts_node_is_missing(b) &&
           ts_node_is_extra(a) == ts_node_is_extra(b);
}

TreeComparison::TreeComparison(const TSTree* firstTree, const TSTree* secondTree)
    : first(std::make_unique<TreeCursor>(ts_tree_root_node(firstTree))),
      second(std::make_unique<TreeCursor>(ts_tree_root_node(secondTree))) {}

TreeComparison::~TreeComparison() = default;

void TreeComparison::advanceFirst() {
    firstDone = !ts_tree_cursor_goto_next_sibling(first->get());
}

void TreeComparison::advanceSecond() {
    secondDone = !ts_tree_cursor_goto_next_sibling(second->get());
}

void TreeComparison::mark(TSNode node) {
    ranges.push_back(bytesOf(node));
}

bool TreeComparison::step(std::uint64_t nodes) {
    TSTreeCursor* a = first->get();
    TSTreeCursor* b = second->get();
    lastVisited = 0;
    for (; !finished && (lastVisited == 0 || lastVisited < nodes); ++lastVisited) {
        if (firstDone && secondDone) {
            // Both lists of children are through: back to their parents, which matched, and on
            // to the next pair. The roots have no siblings.
            if (depth == 0) {
                finished = true;
                break;
            }
            ts_tree_cursor_goto_parent(a);
            ts_tree_cursor_goto_parent(b);
            --depth;
            advanceFirst();
            advanceSecond();
            continue;
        }
        if (firstDone || secondDone) {
            // The children one node has past the other's last child match nothing.
            if (firstDone) {
                mark(ts_tree_cursor_current_node(b));
                advanceSecond();
            } else {
                mark(ts_tree_cursor_current_node(a));
                advanceFirst();
            }
            continue;
        }
        const TSNode nodeA = ts_tree_cursor_current_node(a);
        const TSNode nodeB = ts_tree_cursor_current_node(b);
        const ByteRange rangeA = bytesOf(nodeA);
        const ByteRange rangeB = bytesOf(nodeB);
        if (rangeA == rangeB) {
            if (sameNodeKind(nodeA, a, nodeB, b)) {
                const bool intoA = ts_tree_cursor_goto_first_child(a);
                const bool intoB = ts_tree_cursor_goto_first_child(b);
                if (intoA && intoB) {
                    ++depth;
                    firstDone = false;
                    secondDone = false;
                    continue;
                }
                // One has children and the other none: they differ.
                if (intoA)
                    ts_tree_cursor_goto_parent(a);
                if (intoB)
                    ts_tree_cursor_goto_parent(b);
                if (intoA || intoB)
                    mark(nodeA);
            } else {
                mark(nodeA);
            }
            advanceFirst();
            advanceSecond();
        } else if (rangeA.end <= rangeB.start) {
            // A node of the first tree wholly before the second's.
            mark(nodeA);
            advanceFirst();
        } else if (rangeB.end <= rangeA.start) {
            mark(nodeB);
            advanceSecond();
        } else {
            // Overlapping nodes over different bytes both differ; the one that ends first gives
            // way to its next sibling.
            mark(nodeA);
            mark(nodeB);
            if (rangeA.end <= rangeB.end)
                advanceFirst();
            if (rangeB.end <= rangeA.end)
                advanceSecond();
        }
    }
    return finished;
}

} // namespace brindle
