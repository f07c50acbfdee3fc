// Fold levels from the shape of the syntax tree: each line gets the base level plus the depth
// of the deepest node covering it, and lines where a multi-line node with children begins are
// marked as fold headers.
#pragma once

#include <tree_sitter/api.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace brindle {

inline constexpr int kFoldBaseLevel = 1024;
inline constexpr int kFoldHeaderFlag = 8192;
// The host's level number has 12 bits: deeper nodes are folded as this depth, so the level
// never runs into the host's flag bits (1024 + 3071 = 4095).
inline constexpr std::int32_t kMaxFoldDepth = 3071;

// One line of the fold range.
//   depth   the greatest (clamped) depth of a node covering the line; 0 when none does.
//   header  a node with children begins on the line and ends on a later row.
struct FoldLineInfo {
    std::int32_t depth = 0;
    bool header = false;
};

// The level to set for a line: base level plus depth, with the header flag when marked.
int foldLevel(const FoldLineInfo& line);

// Fills the records of the lines [firstLine, lastLine] from a depth-first walk of a tree,
// told node by node: enter() for each node in pre-order, leave() after the last child of each
// node entered with children. A node's depth is the number of nodes still open around it
// (the root has depth 0). Rows outside the line range are ignored.
//
// A node raises only the rows that none of its children covers (before its first child,
// between children and after its last one); rows a child covers get the child's greater
// depth from the child itself. The maxima are the same as raising every row of every node,
// but each row is written about once instead of once per enclosing node, which keeps deeply
// nested documents linear.
class FoldDepthRecorder {
public:
    // lines receives one record per line of the range, in line order (its earlier content
    // goes, its capacity is reused); it must outlive the recorder.
    FoldDepthRecorder(std::int64_t firstLine, std::int64_t lastLine,
                      std::vector<FoldLineInfo>& lines);

    void enter(std::uint32_t startRow, std::uint32_t endRow, bool hasChildren);
    void leave();

private:
    // An open node: its last row, its depth, and the first of its rows not yet raised or
    // covered by one of its children seen so far.
    struct OpenNode {
        std::int64_t endRow;
        std::int32_t depth;
        std::int64_t nextRow;
    };

    void raise(std::int64_t fromRow, std::int64_t toRow, std::int32_t depth);

    std::int64_t firstLine_;
    std::int64_t lastLine_;
    std::vector<FoldLineInfo>& lines_;
    std::vector<OpenNode> open_;
};

// The recorder runs once per node of a tree: its steps are inline.
inline void FoldDepthRecorder::raise(std::int64_t fromRow, std::int64_t toRow, std::int32_t depth) {
    fromRow = std::max(fromRow, firstLine_);
    toRow = std::min(toRow, lastLine_);
    for (std::int64_t row = fromRow; row <= toRow; ++row) {
        FoldLineInfo& line = lines_[static_cast<std::size_t>(row - firstLine_)];
        line.depth = std::max(line.depth, depth);
    }
}

inline void FoldDepthRecorder::enter(std::uint32_t startRow, std::uint32_t endRow,
                                     bool hasChildren) {
    const std::int64_t start = startRow;
    const std::int64_t end = endRow;
    const std::int32_t depth =
        static_cast<std::int32_t>(std::min<std::size_t>(open_.size(), kMaxFoldDepth));

    if (!open_.empty()) {
        // The parent's rows before this child are covered by none of its children.
        OpenNode& parent = open_.back();
        raise(parent.nextRow, std::min(start - 1, parent.endRow), parent.depth);
        parent.nextRow = std::max(parent.nextRow, end + 1);
    }
    if (hasChildren && start < end && start >= firstLine_ && start <= lastLine_)
        lines_[static_cast<std::size_t>(start - firstLine_)].header = true;

    if (hasChildren)
        open_.push_back({end, depth, start});
    else
        raise(start, end, depth);
}

inline void FoldDepthRecorder::leave() {
    if (open_.empty())
        return;
    const OpenNode node = open_.back();
    open_.pop_back();
    raise(node.nextRow, node.endRow, node.depth);
}

// Fills lines with the records of the lines [firstLine, lastLine] for the tree under root
// (none when lastLine < firstLine), reusing its capacity. Walks the tree without recursion;
// the children of a node that lies on one row and has only leaves as children are not
// visited, since any one of them gives the same record as all of them.
void collectFoldDepths(TSNode root, std::int64_t firstLine, std::int64_t lastLine,
                       std::vector<FoldLineInfo>& lines);

// The same records in a new vector.
std::vector<FoldLineInfo> collectFoldDepths(TSNode root, std::int64_t firstLine,
                                            std::int64_t lastLine);

} // namespace brindle
