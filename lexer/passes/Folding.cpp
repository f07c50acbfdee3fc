// Fold candidates from a syntax tree or a folds query, and the fold levels they give.
#include "lexer/passes/Folding.h"

#include <algorithm>
#include <string_view>

namespace brindle {

void foldLevels(std::span<const FoldCandidate> candidates, std::size_t lineCount,
                std::vector<int>& levels) {
    levels.assign(lineCount, 0);
    if (lineCount == 0)
        return;
    // reach[f]: the greatest last line of the folds that start on line f, 0 for none (a fold's
    // last line is after its first, so never 0). Folds sharing a first line count once.
    std::vector<std::uint32_t> reach(lineCount, 0);
    const auto lastLine = static_cast<std::uint32_t>(lineCount - 1);
    for (const FoldCandidate& fold : candidates) {
        if (fold.lastLine <= fold.firstLine || fold.firstLine >= lastLine)
            continue;
        std::uint32_t& line = reach[fold.firstLine];
        line = std::max(line, std::min(fold.lastLine, lastLine));
    }
    // levels first holds the change of the count at each line: one more on the line after a
    // first line, one less on the line after its last line.
    for (std::size_t first = 0; first < lineCount; ++first) {
        if (reach[first] == 0)
            continue;
        ++levels[first + 1];
        if (reach[first] + 1 < lineCount)
            --levels[reach[first] + 1];
    }
    int open = 0;
    for (int& level : levels) {
        open += level;
        level = kFoldBaseLevel + std::min(open, kMaxFoldNesting);
    }
    // From the end, so that each line is compared with the next line's level before that
    // line's own flag is added.
    int next = kFoldBaseLevel;
    for (std::size_t line = lineCount; line-- > 0;) {
        const int level = levels[line];
        if (reach[line] != 0 && next > level)
            levels[line] |= kFoldHeaderFlag;
        next = level;
    }
}

FoldQuery::FoldQuery(const TSQuery* query_, QueryAllowance* allowance_)
    : query(query_), predicates(query_), allowance(allowance_) {
    const std::uint32_t captureCount = query ? ts_query_capture_count(query) : 0;
    for (std::uint32_t id = 0; id < captureCount; ++id) {
        std::uint32_t length = 0;
        const char* name = ts_query_capture_name_for_id(query, id, &length);
        if (std::string_view(name, length) == "fold")
            foldCapture = id;
        else if (std::string_view(name, length) == "nofold")
            noFoldCapture = id;
    }
    const std::uint32_t patternCount = query ? ts_query_pattern_count(query) : 0;
    for (std::uint32_t pattern = 0; pattern < patternCount; ++pattern)
        rooted = rooted && ts_query_is_pattern_rooted(query, pattern);
}

FoldQuery& FoldQueries::get(const TSQuery* query) {
    // A lexer sees one or a few folds queries: a linear search beats hashing here.
    for (const auto& entry : entries_) {
        if (entry->query == query)
            return *entry;
    }
    entries_.push_back(std::make_unique<FoldQuery>(query, allowance_));
    return *entries_.back();
}

void collectFoldCandidates(TSNode root, std::uint32_t offset, std::string_view text,
                           const LineTable& lines, FoldQuery* query,
                           std::vector<FoldCandidate>& out, ByteRange range,
                           std::vector<ByteRange>* nodes) {
    if (offset > text.size())
        return;
    const auto add = [&](TSNode node) {
        // Widened: a node of a damaged tree must not wrap around past the text.
        const std::uint64_t start = std::uint64_t{ts_node_start_byte(node)} + offset;
        const std::uint64_t end = std::uint64_t{ts_node_end_byte(node)} + offset;
        if (start >= text.size())
            return false;
        const auto fold =
            lines.foldOf(static_cast<std::uint32_t>(start),
                         static_cast<std::uint32_t>(std::min<std::uint64_t>(end, text.size())));
        if (fold) {
            out.push_back(*fold);
            if (nodes)
                nodes->push_back(
                    {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
        }
        return fold.has_value();
    };

    const char* treeText = text.data() + offset;
    const auto treeLength = static_cast<std::uint32_t>(text.size() - offset);
    // The query's run over the tree below node, limited to `within`.
    const auto run = [&](TSQueryCursor* cursor, TSNode node, ByteRange within = {}) {
        query->budget.exec(cursor, query->query, node, treeLength, query->allowance, std::nullopt,
                           within);
    };
    // The matches the run delivers: their fold captures that are folds.
    const auto addMatches = [&]() {
        TSQueryMatch match;
        while (query->budget.next(match)) {
            if (!query->predicates.evaluate(match, treeText, treeLength))
                continue;
            for (std::uint16_t index = 0; index < match.capture_count; ++index) {
                if (match.captures[index].index == *query->foldCapture)
                    add(match.captures[index].node);
            }
        }
        query->budget.finish();
    };
    // A query of @nofold captures alone folds every node but those it captures.
    const bool except = query != nullptr && !query->foldCapture && query->noFoldCapture;
    // Whether a match rooted at node captures it as no fold.
    const auto excluded = [&](TSQueryCursor* cursor, TSNode node) {
        run(cursor, node);
        TSQueryMatch match;
        bool found = false;
        while (query->budget.next(match)) {
            if (found || !query->predicates.evaluate(match, treeText, treeLength))
                continue;
            for (std::uint16_t index = 0; index < match.capture_count; ++index) {
                if (match.captures[index].index == *query->noFoldCapture &&
                    ts_node_eq(match.captures[index].node, node))
                    found = true;
            }
        }
        query->budget.finish();
        return found;
    };
    TSQueryCursor* cursor = nullptr;
    if (query != nullptr) {
        if (query->query == nullptr || (!query->foldCapture && !except) ||
            (except && !query->rooted))
            return;
        if (!query->cursor)
            query->cursor = newQueryCursor();
        if (!query->cursor)
            return;
        cursor = query->cursor.get();
        if (!query->rooted) {
            ts_query_cursor_set_max_start_depth(cursor, kMaxQueryStartDepth);
            run(cursor, root, range);
            addMatches();
            return;
        }
        // Matches rooted at the node the cursor runs on, and none deeper.
        ts_query_cursor_set_max_start_depth(cursor, 0);
    }

    // The nodes below the root, in pre-order. Nodes lie within their parent's bytes, so the
    // nodes inside one that is no fold start and end their non-blank bytes on its first line
    // and are no folds either: the walk does not enter it. With a query, a node is entered when
    // it is a fold, whether the query captures it or not.
    const auto visit = [&](TSNode node) {
        if (cursor == nullptr)
            return add(node);
        if (except) {
            const std::uint64_t start = std::uint64_t{ts_node_start_byte(node)} + offset;
            const std::uint64_t end = std::uint64_t{ts_node_end_byte(node)} + offset;
            if (start >= text.size() ||
                !lines.foldOf(
                    static_cast<std::uint32_t>(start),
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(end, text.size()))))
                return false;
            // A node left out still holds folds: the walk enters it.
            if (!excluded(cursor, node))
                add(node);
            return true;
        }
        const std::uint64_t start = std::uint64_t{ts_node_start_byte(node)} + offset;
        const std::uint64_t end = std::uint64_t{ts_node_end_byte(node)} + offset;
        if (start >= text.size() ||
            !lines.foldOf(static_cast<std::uint32_t>(start),
                          static_cast<std::uint32_t>(std::min<std::uint64_t>(end, text.size()))))
            return false;
        run(cursor, node);
        addMatches();
        return true;
    };
    const auto overlaps = [&range](TSNode node) {
        return ts_node_start_byte(node) < range.end && ts_node_end_byte(node) > range.start;
    };
    // A query may capture the root too; every node without one, or with @nofold alone.
    if (cursor != nullptr && !except && !(overlaps(root) && visit(root)))
        return;
    // Only nodes that overlap the range are visited, so the walk skips what lies outside it: it
    // goes down to the first child that ends after the range's start (the runtime passes over
    // whole runs of earlier children at once), and leaves a node's children at the first that
    // starts at or after the range's end. Over a keystroke's range in a long flat list this
    // spares a step per element; the nodes visited are the same.
    const auto firstChild = [&range](TSTreeCursor* at) {
        if (range.start > 0 && ts_tree_cursor_goto_first_child_for_byte(at, range.start) >= 0)
            return true;
        // No child ends after the start as the runtime sees it (or the range starts at 0):
        // the children are taken one by one.
        return ts_tree_cursor_goto_first_child(at);
    };
    // Siblings that lie within one line are no folds and hold none. After a run of such
    // siblings on one line, the walk leaves the rest of that line's at once: the runtime finds
    // the first child that ends past the line in steps over its balanced runs of children, so a
    // text of one long line (a minified file) costs a walk over its few multi-line nodes, not
    // over its millions of statements. The nodes visited as folds are the same.
    constexpr int kSameLineRun = 16;
    std::uint32_t runLine = UINT32_MAX;
    int runLength = 0;
    const auto lineAfter = [&](TSNode node) -> std::optional<std::uint32_t> {
        // The start of the line after the one the node's end lies on, in the tree's bytes.
        const std::uint64_t end = std::uint64_t{ts_node_end_byte(node)} + offset;
        if (end >= text.size())
            return std::nullopt;
        const std::uint32_t line = lines.lineOf(static_cast<std::uint32_t>(end));
        if (line != runLine) {
            runLine = line;
            runLength = 0;
        }
        if (++runLength < kSameLineRun || line + 1 >= lines.count())
            return std::nullopt;
        return static_cast<std::uint32_t>(lines.starts()[line + 1] - offset);
    };
    TreeCursor walker(root);
    TSTreeCursor* walk = walker.get();
    if (!firstChild(walk))
        return;
    for (;;) {
        const TSNode node = ts_tree_cursor_current_node(walk);
        if (ts_node_start_byte(node) < range.end) {
            if (overlaps(node) && visit(node)) {
                runLine = UINT32_MAX;
                if (firstChild(walk))
                    continue;
            } else if (const auto past = lineAfter(node)) {
                // The first sibling that ends past the line (the runtime's search from the
                // parent skips the earlier children too, which all end before it).
                runLine = UINT32_MAX;
                if (ts_tree_cursor_goto_parent(walk)) {
                    const bool within =
                        ts_node_end_byte(ts_tree_cursor_current_node(walk)) <= *past;
                    if (!within && ts_tree_cursor_goto_first_child_for_byte(walk, *past) >= 0)
                        continue;
                    // None when the parent ends within the line. The runtime also finds none
                    // where a hidden child ends past the line but none of its visible children
                    // does: then the children are taken one by one.
                    if (!within && ts_tree_cursor_goto_first_child(walk)) {
                        bool found = true;
                        while (found &&
                               ts_node_end_byte(ts_tree_cursor_current_node(walk)) <= *past)
                            found = ts_tree_cursor_goto_next_sibling(walk);
                        if (found)
                            continue;
                        ts_tree_cursor_goto_parent(walk);
                    }
                    // None: the parent's children are done, and the walk goes on at the
                    // parent's next sibling, or the nearest ancestor's.
                    while (!ts_tree_cursor_goto_next_sibling(walk)) {
                        if (!ts_tree_cursor_goto_parent(walk))
                            return;
                    }
                    continue;
                }
            }
            if (ts_tree_cursor_goto_next_sibling(walk))
                continue;
        }
        // Past the range or out of siblings: on at the next sibling of the nearest ancestor
        // that has one. The cursor cannot leave the subtree of root: back at root the walk is
        // over.
        do {
            if (!ts_tree_cursor_goto_parent(walk))
                return;
        } while (!ts_tree_cursor_goto_next_sibling(walk));
    }
}

} // namespace brindle
