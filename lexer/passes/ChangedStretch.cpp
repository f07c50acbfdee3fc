// Finding the ranges an edit changed, one error node at a time.
#include "lexer/passes/ChangedStretch.h"
#include "lexer/passes/TreeComparison.h"

#include <algorithm>

namespace brindle {

namespace {

ByteRange bytesOf(TSNode node) {
    return {ts_node_start_byte(node), ts_node_end_byte(node)};
}

bool touches(ByteRange a, ByteRange b) {
    return a.start <= b.end && b.start <= a.end;
}

// Calls found(node) for every outermost error node below root, walking only into nodes that
// hold an error.
template <typename Found> void forEachErrorNode(TSNode root, Found&& found) {
    if (!ts_node_has_error(root))
        return;
    TreeCursor cursor(root);
    for (;;) {
        const TSNode node = ts_tree_cursor_current_node(cursor.get());
        const bool error = ts_node_is_error(node);
        if (error)
            found(node);
        if (!error && ts_node_has_error(node) && ts_tree_cursor_goto_first_child(cursor.get()))
            continue;
        while (!ts_tree_cursor_goto_next_sibling(cursor.get())) {
            if (!ts_tree_cursor_goto_parent(cursor.get()))
                return;
        }
    }
}

// Calls found(node) for every outermost error node below root that touches one of regions
// (sorted and disjoint), once each, in order: walks only into nodes that hold an error and touch
// a region, and at each level from the first child that reaches the region, so that the children
// of a node elsewhere in the text are never stepped over one by one.
template <typename Found>
void forEachErrorNodeIn(TSNode root, std::span<const ByteRange> regions, Found&& found) {
    if (!ts_node_has_error(root))
        return;
    ByteRange last{UINT32_MAX, UINT32_MAX};
    for (const ByteRange& region : regions) {
        const auto touching = [&](TSNode node) {
            return ts_node_start_byte(node) <= region.end && region.start <= ts_node_end_byte(node);
        };
        if (!touching(root))
            continue;
        TreeCursor cursor(root);
        TSTreeCursor* walk = cursor.get();
        // Down from the cursor's node: to the first child that ends at or after the region's
        // start (the runtime skips whole runs of earlier children), or none.
        const auto intoRegion = [&] {
            return region.start > 0
                       ? ts_tree_cursor_goto_first_child_for_byte(walk, region.start - 1) >= 0
                       : ts_tree_cursor_goto_first_child(walk);
        };
        if (ts_node_is_error(root)) {
            if (bytesOf(root) != last)
                found(root);
            last = bytesOf(root);
            continue;
        }
        if (!intoRegion())
            continue;
        for (;;) {
            const TSNode node = ts_tree_cursor_current_node(walk);
            if (ts_node_start_byte(node) <= region.end) {
                if (touching(node) && ts_node_has_error(node)) {
                    if (ts_node_is_error(node)) {
                        // An error node over two regions is found from the first.
                        if (bytesOf(node) != last) {
                            last = bytesOf(node);
                            found(node);
                        }
                    } else if (intoRegion()) {
                        continue;
                    }
                }
                if (ts_tree_cursor_goto_next_sibling(walk))
                    continue;
            }
            // Past the region or out of siblings: on at the next sibling of the nearest ancestor
            // that has one; back at root, this region is done.
            bool more = false;
            while (ts_tree_cursor_goto_parent(walk)) {
                if (ts_tree_cursor_goto_next_sibling(walk)) {
                    more = true;
                    break;
                }
            }
            if (!more)
                break;
        }
    }
}

// Finds nodes of a tree by their bytes, asked for in the order of their starts: the deepest node
// whose bytes hold the range (the first of them where two do), found by moving on from the node
// found last, so that asking for every child of an error node of a hundred thousand children
// costs their number. ts_node_descendant_for_byte_range looks at every child before the range
// at every level: the square of their number (three minutes a keystroke in a text of CSS blocks
// left open by the hundred thousand). A range asked for out of order may give a node that holds
// it but is not the deepest.
class NodesByBytes {
public:
    explicit NodesByBytes(TSNode root) : cursor(root) {}

    TSNode find(ByteRange range) {
        TSTreeCursor* walk = cursor.get();
        const auto holds = [&](ByteRange bytes) {
            return bytes.start <= range.start && range.end <= bytes.end;
        };
        // Forward and up from the last node found, to the first that holds the range.
        for (;;) {
            const ByteRange bytes = bytesOf(ts_tree_cursor_current_node(walk));
            if (holds(bytes))
                break;
            if (bytes.end <= range.start && ts_tree_cursor_goto_next_sibling(walk))
                continue;
            // Its later siblings are all before the range or it reaches past the range: no
            // child of its parent holds the range, so the parent, if it holds it, is the one.
            if (!ts_tree_cursor_goto_parent(walk))
                return TSNode{};
            if (holds(bytesOf(ts_tree_cursor_current_node(walk))))
                return ts_tree_cursor_current_node(walk);
        }
        // Down, to the deepest node that holds it.
        for (;;) {
            if (!ts_tree_cursor_goto_first_child(walk))
                return ts_tree_cursor_current_node(walk);
            bool found = false;
            do {
                const ByteRange bytes = bytesOf(ts_tree_cursor_current_node(walk));
                if (holds(bytes)) {
                    found = true;
                    break;
                }
                if (bytes.start > range.start)
                    break;
            } while (ts_tree_cursor_goto_next_sibling(walk));
            if (!found) {
                ts_tree_cursor_goto_parent(walk);
                return ts_tree_cursor_current_node(walk);
            }
        }
    }

private:
    TreeCursor cursor;
};

// Whether the subtrees below oldNode (before the edit) and newNode (after it) are the same
// nodes over the same bytes, moved by the edit. Walks both in step with a cursor each (no
// recursion: error nodes nest as deep as the text), and skips a subtree wherever the parse
// reused the old node itself.
bool sameInsides(TSNode oldNode, TSNode newNode, const TextEdit& edit) {
    TreeCursor oldCursor(oldNode);
    TreeCursor newCursor(newNode);
    for (;;) {
        const TSNode a = ts_tree_cursor_current_node(oldCursor.get());
        const TSNode b = ts_tree_cursor_current_node(newCursor.get());
        if (edit.rangeToNew(bytesOf(a)) != bytesOf(b) || ts_node_symbol(a) != ts_node_symbol(b) ||
            ts_node_is_missing(a) != ts_node_is_missing(b))
            return false;
        bool descend = a.id != b.id;
        if (descend) {
            if (ts_node_child_count(a) != ts_node_child_count(b))
                return false;
            descend = ts_node_child_count(a) > 0;
        }
        if (descend) {
            ts_tree_cursor_goto_first_child(oldCursor.get());
            ts_tree_cursor_goto_first_child(newCursor.get());
            continue;
        }
        for (;;) {
            const bool oldNext = ts_tree_cursor_goto_next_sibling(oldCursor.get());
            const bool newNext = ts_tree_cursor_goto_next_sibling(newCursor.get());
            if (oldNext != newNext)
                return false;
            if (oldNext)
                break;
            // The cursors started at the two nodes: back at them, the walk is over.
            if (!ts_tree_cursor_goto_parent(oldCursor.get()))
                return true;
            ts_tree_cursor_goto_parent(newCursor.get());
        }
    }
}

} // namespace

std::vector<ByteRange> changedStretches(const TextEdit& edit, std::uint32_t length,
                                        std::span<const ByteRange> runtimeChanged,
                                        std::span<const ByteRange> changedErrors) {
    std::vector<ByteRange> ranges;
    ranges.reserve(1 + runtimeChanged.size() + changedErrors.size());
    const auto widen = [&](ByteRange range, std::uint32_t by) {
        range.start = range.start > by ? range.start - by : 0;
        range.end = std::min(std::min(range.end, length) + by, length);
        return range;
    };
    ranges.push_back(widen({edit.start > 0 ? edit.start - 1 : 0, edit.newEnd + 1}, 1));
    for (const ByteRange& range : runtimeChanged)
        ranges.push_back(widen(range, 1));
    for (const ByteRange& range : changedErrors)
        ranges.push_back(widen(range, 1));
    std::erase_if(ranges, [](const ByteRange& range) { return range.start > range.end; });
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    std::size_t kept = 0;
    for (const ByteRange& range : ranges) {
        if (kept > 0 && range.start <= ranges[kept - 1].end + kJoinGap)
            ranges[kept - 1].end = std::max(ranges[kept - 1].end, range.end);
        else
            ranges[kept++] = range;
    }
    ranges.resize(kept);
    return ranges;
}

namespace {

// The walk of narrowChangedRanges over one long range `within` (new offsets): appends the bytes
// where the trees differ to out, in new offsets; false when it visited more than budget pairs.
bool differingWithin(TSNode oldRoot, TSNode newRoot, const TextEdit& edit, ByteRange within,
                     bool intoChangedKinds, std::uint64_t budget, std::vector<ByteRange>& out) {
    TreeCursor oldCursor(oldRoot);
    TreeCursor newCursor(newRoot);
    TSTreeCursor* a = oldCursor.get();
    TSTreeCursor* b = newCursor.get();
    // A pair the walk went into: the marks made before it, and, for a pair whose kinds differ,
    // its bytes (a byte of it counts when nothing inside it does).
    struct Entered {
        std::size_t marks;
        bool kindChanged;
        ByteRange bytes;
    };
    std::vector<Entered> entered;
    const ByteRange editRange{edit.start, edit.newEnd};
    // Whether each cursor has gone past the last child at the current depth; the roots (no
    // pair entered) have no siblings.
    bool oldDone = false;
    bool newDone = false;
    const auto advanceOld = [&] {
        oldDone = entered.empty() || !ts_tree_cursor_goto_next_sibling(a);
    };
    const auto advanceNew = [&] {
        newDone = entered.empty() || !ts_tree_cursor_goto_next_sibling(b);
    };
    const auto advanceBoth = [&] {
        advanceOld();
        advanceNew();
    };
    for (std::uint64_t visited = 0;; ++visited) {
        if (visited > budget)
            return false;
        if (oldDone && newDone) {
            if (entered.empty())
                return true;
            const Entered pair = entered.back();
            entered.pop_back();
            ts_tree_cursor_goto_parent(a);
            ts_tree_cursor_goto_parent(b);
            if (pair.kindChanged && out.size() == pair.marks)
                out.push_back({pair.bytes.start, std::min(pair.bytes.start + 1, pair.bytes.end)});
            oldDone = false;
            newDone = false;
            advanceBoth();
            continue;
        }
        if (oldDone || newDone) {
            // The children one node has past the other's last child match nothing.
            if (oldDone) {
                out.push_back(bytesOf(ts_tree_cursor_current_node(b)));
                advanceNew();
            } else {
                out.push_back(edit.rangeToNew(bytesOf(ts_tree_cursor_current_node(a))));
                advanceOld();
            }
            continue;
        }
        const TSNode oldNode = ts_tree_cursor_current_node(a);
        const TSNode newNode = ts_tree_cursor_current_node(b);
        const ByteRange oldBytes = edit.rangeToNew(bytesOf(oldNode));
        const ByteRange newBytes = bytesOf(newNode);
        if (oldBytes == newBytes) {
            // One node of both trees; or a pair away from the range and the edit, which the
            // runtime found the same.
            if (oldNode.id == newNode.id ||
                (!touches(newBytes, within) && !touches(newBytes, editRange))) {
                advanceBoth();
                continue;
            }
            const bool sameKind = sameNodeKind(oldNode, a, newNode, b);
            const bool intoOld = ts_tree_cursor_goto_first_child(a);
            const bool intoNew = ts_tree_cursor_goto_first_child(b);
            if (intoOld && intoNew && (sameKind || intoChangedKinds)) {
                entered.push_back({out.size(), !sameKind, newBytes});
                oldDone = false;
                newDone = false;
                continue;
            }
            if (intoOld)
                ts_tree_cursor_goto_parent(a);
            if (intoNew)
                ts_tree_cursor_goto_parent(b);
            // Two leaves of one kind over the same bytes are the same token (the edit's bytes
            // count as changed anyway).
            if (!sameKind || intoOld || intoNew)
                out.push_back(newBytes);
            advanceBoth();
        } else if (oldBytes.end <= newBytes.start) {
            // A node of the old tree wholly before the new one's.
            out.push_back(oldBytes);
            advanceOld();
        } else if (newBytes.end <= oldBytes.start) {
            out.push_back(newBytes);
            advanceNew();
        } else {
            // Overlapping nodes over different bytes both differ; the one that ends first gives
            // way to its next sibling.
            out.push_back(oldBytes);
            out.push_back(newBytes);
            const bool oldFirst = oldBytes.end <= newBytes.end;
            const bool newFirst = newBytes.end <= oldBytes.end;
            if (oldFirst)
                advanceOld();
            if (newFirst)
                advanceNew();
        }
    }
}

} // namespace

NarrowedRanges narrowChangedRanges(TSNode oldRoot, TSNode newRoot, const TextEdit& edit,
                                   std::uint32_t length, std::span<const ByteRange> runtimeChanged,
                                   std::uint32_t longRange, bool intoChangedKinds,
                                   std::uint64_t budget) {
    NarrowedRanges narrowed;
    std::vector<ByteRange> found;
    for (const ByteRange& range : runtimeChanged) {
        found.clear();
        if (range.end - range.start <= longRange ||
            !differingWithin(oldRoot, newRoot, edit, range, intoChangedKinds, budget, found)) {
            narrowed.ranges.push_back(range);
            continue;
        }
        narrowed.compared.push_back(range);
        for (ByteRange differing : found) {
            differing.start = std::min(differing.start, length);
            differing.end = std::min(differing.end, length);
            narrowed.ranges.push_back(differing);
        }
    }
    // Joined, but empty ranges kept (a missing node's place).
    std::vector<ByteRange>& ranges = narrowed.ranges;
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    std::size_t kept = 0;
    for (const ByteRange& range : ranges) {
        if (kept > 0 && range.start <= ranges[kept - 1].end)
            ranges[kept - 1].end = std::max(ranges[kept - 1].end, range.end);
        else
            ranges[kept++] = range;
    }
    ranges.resize(kept);
    return narrowed;
}

std::vector<ByteRange> runtimeChangedRanges(const TSTree* oldTree, const TSTree* newTree,
                                            std::uint32_t length) {
    std::uint32_t count = 0;
    const ChangedRangesPtr changed(ts_tree_get_changed_ranges(oldTree, newTree, &count));
    std::vector<ByteRange> ranges;
    ranges.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        ranges.push_back(
            {changed.get()[i].start_byte, std::min(changed.get()[i].end_byte, length)});
    return ranges;
}

std::vector<ByteRange> errorNodesOf(TSNode root) {
    std::vector<ByteRange> errors;
    forEachErrorNode(root, [&](TSNode error) { errors.push_back(bytesOf(error)); });
    return errors;
}

void changedErrorNodes(TSNode oldRoot, std::span<const ByteRange> oldErrors, TSNode newRoot,
                       const TextEdit& edit, std::uint32_t length,
                       std::span<const ByteRange> touched, std::vector<ByteRange>& out,
                       std::vector<ByteRange>& newErrors, std::span<const ByteRange> compared) {
    const ByteRange editRange{edit.start, edit.newEnd};
    // The first range of `touched` that ends at or after the start of range is the only one
    // that can touch it without an earlier one doing so (they are sorted and disjoint).
    const auto near = [&](ByteRange range) {
        if (touches(range, editRange))
            return true;
        const auto first = std::lower_bound(
            touched.begin(), touched.end(), range.start,
            [](const ByteRange& other, std::uint32_t start) { return other.end < start; });
        return first != touched.end() && touches(range, *first);
    };
    const auto wasCompared = [&](ByteRange range) {
        return std::any_of(compared.begin(), compared.end(), [&](const ByteRange& other) {
            return other.start <= range.start && range.end <= other.end;
        });
    };
    const auto cut = [length](ByteRange range) {
        return ByteRange{std::min(range.start, length), std::min(range.end, length)};
    };
    // Whether the old tree has this node of the new tree, over the same bytes moved by the edit:
    // the runtime's very node, or one of the same kind with the same insides. Only a few nodes
    // over the same bytes are looked at, the smallest first. The nodes are asked for in the
    // order of the walk below, which is that of their starts in either tree.
    NodesByBytes oldNodes(oldRoot);
    const auto unchanged = [&](TSNode node) {
        const ByteRange oldRange = edit.rangeToOld(bytesOf(node));
        TSNode old = oldNodes.find(oldRange);
        for (int tries = 0; tries < 4 && !ts_node_is_null(old) && bytesOf(old) == oldRange;
             ++tries) {
            if (old.id == node.id ||
                (ts_node_symbol(old) == ts_node_symbol(node) && sameInsides(old, node, edit)))
                return true;
            old = ts_node_parent(old);
        }
        return false;
    };
    // Every node below an error node of the new tree is either one the old tree has (moved) or
    // counts as changed; nodes near the change are looked into rather than counted whole, so an
    // error node spanning the text (an unclosed bracket at its start) gives only what changed.
    // An error node of the new tree is one of the old tree's, moved, or lies where the trees
    // differ: it touches an old error node, the edit or one of `touched`. Those regions, a byte
    // wider on either side (so that none is empty), are where it is looked for.
    std::vector<ByteRange> regions;
    const auto widened = [length](ByteRange range) {
        return ByteRange{range.start > 0 ? range.start - 1 : 0,
                         std::min(range.end, length) < length ? std::min(range.end, length) + 1
                                                              : std::max(length, 1u)};
    };
    regions.push_back(widened(editRange));
    for (const ByteRange& range : touched)
        regions.push_back(widened(range));
    for (const ByteRange& range : oldErrors)
        regions.push_back(widened(cut(edit.rangeToNew(range))));
    mergeRanges(regions);
    std::vector<ByteRange>& scanned = newErrors;
    scanned.clear();
    forEachErrorNodeIn(newRoot, regions, [&](TSNode error) {
        scanned.push_back(bytesOf(error));
        if (wasCompared(bytesOf(error)) || (!near(bytesOf(error)) && unchanged(error)))
            return;
        TreeCursor cursor(error);
        if (!ts_tree_cursor_goto_first_child(cursor.get())) {
            out.push_back(cut(bytesOf(error)));
            return;
        }
        for (;;) {
            const TSNode node = ts_tree_cursor_current_node(cursor.get());
            const ByteRange range = bytesOf(node);
            bool descend = false;
            if (near(range)) {
                if (ts_node_child_count(node) > 0)
                    descend = true;
                else
                    out.push_back(cut(range));
            } else if (!unchanged(node)) {
                out.push_back(cut(range));
            }
            if (descend && ts_tree_cursor_goto_first_child(cursor.get()))
                continue;
            while (!ts_tree_cursor_goto_next_sibling(cursor.get())) {
                if (!ts_tree_cursor_goto_parent(cursor.get()))
                    return;
            }
        }
    });
    // The bytes of an old error node that no error node of the new tree covers changed: the
    // error went, or shrank.
    std::sort(scanned.begin(), scanned.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
    for (const ByteRange& error : oldErrors) {
        ByteRange moved = cut(edit.rangeToNew(error));
        if (wasCompared(moved))
            continue;
        for (const ByteRange& range : scanned) {
            if (range.end <= moved.start)
                continue;
            if (range.start >= moved.end)
                break;
            if (range.start > moved.start)
                out.push_back({moved.start, range.start});
            moved.start = std::max(moved.start, range.end);
            if (moved.start >= moved.end)
                break;
        }
        if (moved.start < moved.end)
            out.push_back(moved);
    }
}

} // namespace brindle
