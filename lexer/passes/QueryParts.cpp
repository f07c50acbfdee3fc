// The starts of a query run over a byte range: the root, or the children that reach into it.
#include "lexer/passes/QueryParts.h"

#include "grammar/TreeSitterHandles.h"
#include "lexer/passes/CursorContext.h"

namespace brindle {

bool everyPatternRooted(const TSQuery* query) {
    if (query == nullptr)
        return false;
    const std::uint32_t patterns = ts_query_pattern_count(query);
    for (std::uint32_t pattern = 0; pattern < patterns; ++pattern) {
        if (!ts_query_is_pattern_rooted(query, pattern))
            return false;
    }
    return true;
}

bool reachesInto(TSNode node, ByteRange range) {
    const std::uint32_t start = ts_node_start_byte(node);
    const std::uint32_t end = ts_node_end_byte(node);
    const bool empty = start == end;
    const bool before = end < range.start || (!empty && end == range.start);
    return !before && start < range.end;
}

bool childStarts(TSNode root, ByteRange range, std::vector<TSNode>& out) {
    if (ts_node_is_null(root) || !reachesInto(root, range))
        return false;
    if (range.start <= ts_node_start_byte(root) && range.end >= ts_node_end_byte(root))
        return false;
    const std::size_t first = out.size();
    TreeCursor walk(root);
    TSTreeCursor* cursor = walk.get();
    // The first child that ends at the range's start or later (empty ones there reach into it).
    // The runtime's search for it gives up, rather than looking further, when the first hidden
    // node it goes into holds no such child: the children are then walked from the first.
    bool on =
        range.start > 0 && ts_tree_cursor_goto_first_child_for_byte(cursor, range.start - 1) >= 0;
    if (!on)
        on = ts_tree_cursor_goto_first_child(cursor);
    for (; on; on = ts_tree_cursor_goto_next_sibling(cursor)) {
        const TSNode child = ts_tree_cursor_current_node(cursor);
        if (ts_node_start_byte(child) >= range.end)
            break;
        if (!reachesInto(child, range))
            continue;
        if (nodeHasContext(cursor)) {
            out.resize(first);
            return false;
        }
        out.push_back(child);
    }
    return true;
}

} // namespace brindle
