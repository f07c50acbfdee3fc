// The fold walk over the syntax tree and the line records it fills.
#include "lexer/Folding.h"

#include "grammar/TreeSitterHandles.h"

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

namespace {

// Above this many children a node's children are listed once with a tree cursor: ts_node_child
// walks from the first child on every call, which is quadratic on wide nodes (a module of
// thousands of statements, a long array). Below it ts_node_child is the cheaper step.
constexpr std::uint32_t kWideNode = 16;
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
    TreeCursor lister(root);

    const auto enter = [&](TSNode node) {
        std::uint32_t count = ts_node_child_count(node);
        const std::uint32_t startRow = ts_node_start_point(node).row;
        const std::uint32_t endRow = ts_node_end_point(node).row;
        recorder.enter(startRow, endRow, count > 0);
        if (count == 0)
            return;
        // A node on one row whose children are all leaves (it has no descendants below them)
        // gives that row exactly one more than its own depth and marks nothing; any one of its
        // children tells the recorder the same as all of them, so they are not visited.
        if (startRow == endRow && ts_node_descendant_count(node) == count + 1) {
            recorder.enter(startRow, endRow, false);
            recorder.leave();
            return;
        }
        std::size_t listed = kNotListed;
        if (count > kWideNode) {
            listed = listedChildren.size();
            TSTreeCursor* cursor = lister.get();
            ts_tree_cursor_reset(cursor, node);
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
