// The fold walk over the syntax tree and the line records it fills.
#include "lexer/Folding.h"

#include "lexer/TreeSitterHandles.h"

#include <algorithm>

namespace brindle {

namespace {

// Room for the open nodes of most trees, made once per walk rather than grown step by step.
constexpr std::size_t kTypicalDepth = 64;

} // namespace

int foldLevel(const FoldLineInfo& line) {
    return kFoldBaseLevel + line.depth + (line.header ? kFoldHeaderFlag : 0);
}

FoldDepthRecorder::FoldDepthRecorder(std::int64_t firstLine, std::int64_t lastLine,
                                     std::vector<FoldLineInfo>& lines)
    : firstLine_(firstLine), lastLine_(lastLine), lines_(lines) {
    lines_.assign(lastLine >= firstLine ? static_cast<std::size_t>(lastLine - firstLine + 1) : 0,
                  FoldLineInfo{});
    open_.reserve(kTypicalDepth);
}

void FoldDepthRecorder::raise(std::int64_t fromRow, std::int64_t toRow, std::int32_t depth) {
    fromRow = std::max(fromRow, firstLine_);
    toRow = std::min(toRow, lastLine_);
    for (std::int64_t row = fromRow; row <= toRow; ++row) {
        FoldLineInfo& line = lines_[static_cast<std::size_t>(row - firstLine_)];
        line.depth = std::max(line.depth, depth);
    }
}

void FoldDepthRecorder::enter(std::uint32_t startRow, std::uint32_t endRow, bool hasChildren) {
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

void FoldDepthRecorder::leave() {
    if (open_.empty())
        return;
    const OpenNode node = open_.back();
    open_.pop_back();
    raise(node.nextRow, node.endRow, node.depth);
}

namespace {

// Above this many children a node's children are listed once with a tree cursor: ts_node_child
// walks from the first child on every call, which is quadratic on wide nodes (a module of
// thousands of statements, a long array). Below it ts_node_child is the cheaper step.
constexpr std::uint32_t kWideNode = 32;
constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);

} // namespace

void collectFoldDepths(TSNode root, std::int64_t firstLine, std::int64_t lastLine,
                       std::vector<FoldLineInfo>& lines) {
    FoldDepthRecorder recorder(firstLine, lastLine, lines);
    if (lastLine < firstLine)
        return;

    // The walk keeps its own stack instead of recursing, so the depth of a tree never reaches
    // the call stack. It visits exactly the children ts_node_child shows; the tree cursor used
    // for wide nodes steps into the same visible nodes, through the same hidden ones.
    //   node, next, count  an open node, the index of its next child, its ts_node_child_count
    //   listed             where its children start in listedChildren, or kNotListed
    struct OpenNode {
        TSNode node;
        std::uint32_t next;
        std::uint32_t count;
        std::size_t listed;
    };
    std::vector<OpenNode> open;
    std::vector<TSNode> listedChildren;
    open.reserve(kTypicalDepth);

    const auto enter = [&](TSNode node) {
        std::uint32_t count = ts_node_child_count(node);
        recorder.enter(ts_node_start_point(node).row, ts_node_end_point(node).row, count > 0);
        if (count == 0)
            return;
        std::size_t listed = kNotListed;
        if (count > kWideNode) {
            listed = listedChildren.size();
            TreeCursor walk(node);
            TSTreeCursor* cursor = walk.get();
            if (ts_tree_cursor_goto_first_child(cursor)) {
                do
                    listedChildren.push_back(ts_tree_cursor_current_node(cursor));
                while (ts_tree_cursor_goto_next_sibling(cursor));
            }
            count = static_cast<std::uint32_t>(
                std::min<std::size_t>(count, listedChildren.size() - listed));
        }
        open.push_back({node, 0, count, listed});
    };

    enter(root);
    while (!open.empty()) {
        OpenNode& current = open.back();
        if (current.next == current.count) {
            if (current.listed != kNotListed)
                listedChildren.resize(current.listed);
            open.pop_back();
            recorder.leave();
            continue;
        }
        const std::uint32_t index = current.next++;
        // enter() may grow open: current is not used after this line.
        enter(current.listed == kNotListed ? ts_node_child(current.node, index)
                                           : listedChildren[current.listed + index]);
    }
}

std::vector<FoldLineInfo> collectFoldDepths(TSNode root, std::int64_t firstLine,
                                            std::int64_t lastLine) {
    std::vector<FoldLineInfo> lines;
    collectFoldDepths(root, firstLine, lastLine, lines);
    return lines;
}

} // namespace brindle
