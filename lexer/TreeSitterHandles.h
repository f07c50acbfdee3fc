// Owning handles for Tree-sitter objects. No other file deletes a Tree-sitter object by hand.
#pragma once

#include <tree_sitter/api.h>

#include <memory>

namespace brindle {

struct TreeSitterDeleter {
    void operator()(TSParser* parser) const noexcept { ts_parser_delete(parser); }
    void operator()(TSTree* tree) const noexcept { ts_tree_delete(tree); }
    void operator()(TSQuery* query) const noexcept { ts_query_delete(query); }
    void operator()(TSQueryCursor* cursor) const noexcept { ts_query_cursor_delete(cursor); }
};

using ParserPtr = std::unique_ptr<TSParser, TreeSitterDeleter>;
using TreePtr = std::unique_ptr<TSTree, TreeSitterDeleter>;
using QueryPtr = std::unique_ptr<TSQuery, TreeSitterDeleter>;
using QueryCursorPtr = std::unique_ptr<TSQueryCursor, TreeSitterDeleter>;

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
