// The ranges in which two trees of the same text differ, found a slice at a time. The check of an
// incremental tree against a fresh parse compares trees that share no node, where looking into
// error nodes for what changed inside them (as after an edit) costs the square of their size.
#pragma once

#include "grammar/TreeSitterHandles.h"
#include "lexer/passes/ByteRange.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace brindle {

// Whether two nodes, each the current node of its cursor, are of one kind: the same symbol and
// field in their parent, both missing or not, both extra or not. (Their bytes are compared
// apart.)
bool sameNodeKind(TSNode a, TSTreeCursor* atA, TSNode b, TSTreeCursor* atB);

// Walks the visible nodes of two trees over the same text in step. Two nodes match when they
// have the same symbol, bytes and field in their parent, and are both missing or not and both
// extra or not; the children of two matching nodes are matched in the order of their bytes. A
// node with no match differs, whole: a query run finds the same matches in both trees outside
// the differing ranges. The trees must outlive the comparison.
class TreeComparison {
public:
    TreeComparison(const TSTree* first, const TSTree* second);
    TreeComparison(const TreeComparison&) = delete;
    TreeComparison& operator=(const TreeComparison&) = delete;
    ~TreeComparison();

    // Visits at most `nodes` more pairs of nodes (at least one). Returns whether the walk is
    // over; differing() is then complete.
    bool step(std::uint64_t nodes);
    bool done() const { return finished; }
    // The pairs the last step visited.
    std::uint64_t visited() const { return lastVisited; }

    // The ranges of the nodes without a match, in the order found; they may overlap and are not
    // merged. A missing node gives an empty range at its place.
    const std::vector<ByteRange>& differing() const { return ranges; }

private:
    void advanceFirst();
    void advanceSecond();
    void mark(TSNode node);

    std::unique_ptr<TreeCursor> first;
    std::unique_ptr<TreeCursor> second;
    // Whether each cursor has gone past the last child of the nodes at the current depth.
    bool firstDone = false;
    bool secondDone = false;
    std::uint32_t depth = 0;
    bool finished = false;
    std::uint64_t lastVisited = 0;
    std::vector<ByteRange> ranges;
};

} // namespace brindle
