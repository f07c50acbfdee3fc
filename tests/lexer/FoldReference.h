// The fold rule read plainly, for tests to compare the lexer's levels with: recursive through
// ts_node_child, line ends found by a scan, the last non-blank byte found by stepping back,
// and each line's level counted over every fold. Only for modest documents.
#pragma once

#include "lexer/passes/Folding.h"
#include "lexer/passes/Predicates.h"

#include <tree_sitter/api.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace brindle::test {

// One tree to take folds from: parsed from text.substr(offset); query is the language's folds
// query or null.
struct ReferenceTree {
    // In the walk over all nodes the root itself is no candidate, just what lies below it. A folds
    // query may still capture it.
    TSNode root;
    std::uint32_t offset = 0;
    // Null makes the nodes below the root candidates. A query that names neither @fold nor @nofold
    // yields no folds at all.
    const TSQuery* query = nullptr;
};

// Call add once for each tree of the text, then levels. The folds of all added trees gather in
// folds_, so the order of the trees does not matter. The text is held as a view and must outlive
// the object.
class ReferenceFolds {
public:
    explicit ReferenceFolds(std::string_view text) : text_(text) {
        starts_.push_back(0);
        // A CR followed by LF is passed over and the LF ends the line, so "a\r\nb" gives the
        // starts 0 and 3, not 0, 2 and 3.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' ||
                (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                starts_.push_back(i + 1);
        }
    }

    void add(const ReferenceTree& tree) {
        // A query of @nofold captures alone: every node but those.
        excluded_.clear();
        // With both captures in one query @fold decides and @nofold has no effect.
        const bool except = tree.query != nullptr && !hasCapture(tree.query, "fold") &&
                            hasCapture(tree.query, "nofold");
        if (except)
            forEachCapture(tree, "nofold", [&](TSNode node) { excluded_.push_back(node); });
        if (tree.query == nullptr || except) {
            const std::uint32_t count = ts_node_child_count(tree.root);
            for (std::uint32_t i = 0; i < count; ++i)
                addNodes(ts_node_child(tree.root, i), tree.offset);
            return;
        }
        forEachCapture(tree, "fold", [&](TSNode node) { addNode(node, tree.offset); });
    }

    // Looks at the capture names the query declares, not at matches, so the answer is the same for
    // a tree in which nothing matches.
    static bool hasCapture(const TSQuery* query, std::string_view wanted) {
        for (std::uint32_t id = 0; id < ts_query_capture_count(query); ++id) {
            std::uint32_t length = 0;
            const char* name = ts_query_capture_name_for_id(query, id, &length);
            if (std::string_view(name, length) == wanted)
                return true;
        }
        return false;
    }

    template <typename Found>
    void forEachCapture(const ReferenceTree& tree, std::string_view wanted, Found&& found) {
        TSQueryCursor* cursor = ts_query_cursor_new();
        ts_query_cursor_exec(cursor, tree.query, tree.root);
        TSQueryMatch match;
        while (ts_query_cursor_next_match(cursor, &match)) {
            // Node positions count from the tree's own start, so the predicates must read the text
            // from tree.offset on.
            if (!evaluatePredicates(tree.query, match, text_.data() + tree.offset,
                                    static_cast<std::uint32_t>(text_.size() - tree.offset)))
                continue;
            for (std::uint16_t i = 0; i < match.capture_count; ++i) {
                std::uint32_t length = 0;
                const char* name =
                    ts_query_capture_name_for_id(tree.query, match.captures[i].index, &length);
                if (std::string_view(name, length) == wanted)
                    found(match.captures[i].node);
            }
        }
        ts_query_cursor_delete(cursor);
    }

    // A line lies in a fold when first < line <= last: the header line is outside its own fold and
    // the closing line inside.
    std::vector<int> levels() const {
        const std::size_t count = starts_.size();
        std::vector<int> numbers(count);
        for (std::size_t line = 0; line < count; ++line) {
            int open = 0;
            for (const auto& [first, last] : folds_)
                open += first < line && line <= last ? 1 : 0;
            numbers[line] = kFoldBaseLevel + std::min(open, kMaxFoldNesting);
        }
        std::vector<int> levels = numbers;
        // A line is a header when a fold starts on it and the next line is deeper. Where the
        // nesting is capped both numbers are equal, so the flag is not set. The last line has no
        // next one.
        for (std::size_t line = 0; line + 1 < count; ++line) {
            if (folds_.count(line) && numbers[line + 1] > numbers[line])
                levels[line] |= kFoldHeaderFlag;
        }
        return levels;
    }

private:
    std::size_t lineOf(std::size_t position) const {
        std::size_t line = 0;
        while (line + 1 < starts_.size() && starts_[line + 1] <= position)
            ++line;
        return line;
    }

    // Trailing blanks are cut before the last line is looked up. A node over "ab\n" ends at byte
    // 3, is cut to 2, and so stays on one line and gives no fold.
    void addNode(TSNode node, std::uint32_t offset) {
        const std::size_t start = ts_node_start_byte(node) + offset;
        std::size_t end = std::min<std::size_t>(ts_node_end_byte(node) + offset, text_.size());
        while (end > start &&
               std::string_view(" \t\r\n").find(text_[end - 1]) != std::string_view::npos)
            --end;
        if (end <= start)
            return;
        const std::size_t first = lineOf(start);
        const std::size_t last = lineOf(end - 1);
        // A new key starts at 0, which the maximum replaces. Later folds of the same first line
        // can lengthen the entry but not add a second level.
        if (last > first)
            folds_[first] = std::max(folds_[first], last);
    }

    // An excluded node loses just its own fold. Its children are still visited, so folds inside it
    // remain.
    void addNodes(TSNode node, std::uint32_t offset) {
        if (std::none_of(excluded_.begin(), excluded_.end(),
                         [&](TSNode other) { return ts_node_eq(other, node); }))
            addNode(node, offset);
        const std::uint32_t count = ts_node_child_count(node);
        for (std::uint32_t i = 0; i < count; ++i)
            addNodes(ts_node_child(node, i), offset);
    }

    std::string_view text_;
    std::vector<std::size_t> starts_;
    // The greatest last line of the folds of each first line.
    std::map<std::size_t, std::size_t> folds_;
    // The nodes a query of @nofold captures alone leaves out.
    std::vector<TSNode> excluded_;
};

} // namespace brindle::test
