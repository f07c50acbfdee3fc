// The starts of a query run over a byte range: the root, or the children that reach into it.
#include "lexer/passes/QueryParts.h"

#include "grammar/TreeSitterHandles.h"

#include <algorithm>

namespace brindle {

QueryShape queryShapeOf(const TSQuery* query, const TSLanguage* language) {
    QueryShape shape;
    if (query == nullptr || language == nullptr)
        return shape;
    shape.rooted = true;
    const std::uint32_t patterns = ts_query_pattern_count(query);
    for (std::uint32_t pattern = 0; pattern < patterns && shape.rooted; ++pattern)
        shape.rooted = ts_query_is_pattern_rooted(query, pattern);
    shape.fields = ts_language_field_count(language) > 0;
    std::uint32_t supertypeCount = 0;
    const TSSymbol* supertypes = ts_language_supertypes(language, &supertypeCount);
    for (std::uint32_t index = 0; index < supertypeCount; ++index) {
        shape.supertyped.push_back(supertypes[index]);
        std::uint32_t subtypeCount = 0;
        const TSSymbol* subtypes = ts_language_subtypes(language, supertypes[index], &subtypeCount);
        shape.supertyped.insert(shape.supertyped.end(), subtypes, subtypes + subtypeCount);
    }
    // A language of an older ABI lists neither: its symbols tell whether it has supertypes.
    if (supertypeCount == 0) {
        const std::uint32_t symbols = ts_language_symbol_count(language);
        for (std::uint32_t symbol = 0; symbol < symbols && !shape.unlisted; ++symbol)
            shape.unlisted = ts_language_symbol_type(language, static_cast<TSSymbol>(symbol)) ==
                             TSSymbolTypeSupertype;
    }
    std::sort(shape.supertyped.begin(), shape.supertyped.end());
    shape.supertyped.erase(std::unique(shape.supertyped.begin(), shape.supertyped.end()),
                           shape.supertyped.end());
    return shape;
}

bool reachesInto(TSNode node, ByteRange range) {
    const std::uint32_t start = ts_node_start_byte(node);
    const std::uint32_t end = ts_node_end_byte(node);
    const bool empty = start == end;
    const bool before = end < range.start || (!empty && end == range.start);
    return !before && start < range.end;
}

bool childStarts(TSNode root, ByteRange range, const QueryShape& shape, std::vector<TSNode>& out) {
    if (!shape.rooted || shape.unlisted || ts_node_is_null(root) || !reachesInto(root, range))
        return false;
    if (range.start <= ts_node_start_byte(root) && range.end >= ts_node_end_byte(root))
        return false;
    const auto supertyped = [&shape](TSSymbol symbol) {
        return std::binary_search(shape.supertyped.begin(), shape.supertyped.end(), symbol);
    };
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
        const bool unseen =
            ts_tree_cursor_current_field_id(cursor) != 0 || supertyped(ts_node_symbol(child)) ||
            supertyped(ts_node_grammar_symbol(child)) ||
            (ts_node_is_extra(child) && (shape.fields || !shape.supertyped.empty()));
        if (unseen) {
            out.resize(first);
            return false;
        }
        out.push_back(child);
    }
    return true;
}

} // namespace brindle
