// Owning handles for Tree-sitter objects, and how the lexer makes its query cursors. No other
// file deletes a Tree-sitter object by hand.
#pragma once

#include <tree_sitter/api.h>

// The runtime's own free function, which a host may have replaced (ts_set_allocator): arrays the
// runtime hands out go back through it.
extern "C" {
extern void (*ts_current_free)(void* pointer);
}

#include <cstdint>
#include <memory>

namespace brindle {

struct TreeSitterDeleter {
    void operator()(TSParser* parser) const noexcept { ts_parser_delete(parser); }
    void operator()(TSTree* tree) const noexcept { ts_tree_delete(tree); }
    void operator()(TSQuery* query) const noexcept { ts_query_delete(query); }
    void operator()(TSQueryCursor* cursor) const noexcept { ts_query_cursor_delete(cursor); }
};

// An array the runtime allocated for its caller (ts_tree_get_changed_ranges).
struct RuntimeArrayDeleter {
    void operator()(void* array) const noexcept {
        if (array != nullptr)
            ts_current_free(array);
    }
};

using ParserPtr = std::unique_ptr<TSParser, TreeSitterDeleter>;
using TreePtr = std::unique_ptr<TSTree, TreeSitterDeleter>;
using QueryPtr = std::unique_ptr<TSQuery, TreeSitterDeleter>;
using QueryCursorPtr = std::unique_ptr<TSQueryCursor, TreeSitterDeleter>;
using ChangedRangesPtr = std::unique_ptr<TSRange, RuntimeArrayDeleter>;

// The runtime keeps the depth at which a match starts in 16 bits. In a tree deeper than that,
// matches starting further down wrap around, never finish and pile up, until every later node
// costs time in proportion to them: a hundred thousand nested JSON objects took minutes and
// still lost matches. Cursors for the lexer's passes start no match below that depth and do not
// descend there for new ones; in a shallower tree nothing changes.
inline constexpr std::uint32_t kMaxQueryStartDepth = UINT16_MAX;

// A new query cursor limited as above, or null when none could be made.
inline QueryCursorPtr newQueryCursor() {
    QueryCursorPtr cursor(ts_query_cursor_new());
    if (cursor)
        ts_query_cursor_set_max_start_depth(cursor.get(), kMaxQueryStartDepth);
    return cursor;
}

// A tree cursor is a value, not a pointer; this keeps its ts_tree_cursor_delete paired.
class TreeCursor {
public:
    explicit TreeCursor(TSNode node) : cursor_(ts_tree_cursor_new(node)) {}
    ~TreeCursor() { ts_tree_cursor_delete(&cursor_); }
    TreeCursor(const TreeCursor&) = delete;
    TreeCursor& operator=(const TreeCursor&) = delete;
    TSTreeCursor* get() { return &cursor_; }

private:
    TSTreeCursor cursor_;
};

} // namespace brindle
