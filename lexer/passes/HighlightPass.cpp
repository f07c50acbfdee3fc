// Collecting, ordering and painting highlight spans.
#include "lexer/passes/HighlightPass.h"

#include "grammar/TreeSitterHandles.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace brindle {

namespace {

bool spanBefore(const HighlightSpan& a, const HighlightSpan& b) {
    if (a.start != b.start)
        return a.start < b.start;
    if (a.priority != b.priority)
        return a.priority < b.priority;
    return a.patternIndex < b.patternIndex;
}

// Spans of one run kept before the first pruning: more than any pack query on any sample
// collects (under one per byte), so a pass over a real document never prunes.
std::size_t firstPruneAt(std::uint32_t length) {
    return 2 * static_cast<std::size_t>(length) + 4096;
}

// Keeps, of the spans from `first` on that share an exact range, only the one painted last
// (by priority, then pattern index, then collection order): the others are painted over
// wholly, and local resolution takes a definition's style from that same span. The kept
// spans stay in collection order, so sorting and painting give what they gave before.
void pruneCoveredSpans(std::vector<HighlightSpan>& spans, std::size_t first) {
    std::unordered_map<std::uint64_t, std::size_t> top;
    std::vector<bool> covered(spans.size() - first, false);
    for (std::size_t at = first; at < spans.size(); ++at) {
        const HighlightSpan& span = spans[at];
        const auto [found, added] = top.try_emplace(rangeKey(span.start, span.end), at);
        if (added)
            continue;
        if (spanBefore(span, spans[found->second])) {
            covered[at - first] = true;
        } else {
            covered[found->second - first] = true;
            found->second = at;
        }
    }
    std::size_t kept = first;
    for (std::size_t at = first; at < spans.size(); ++at) {
        if (!covered[at - first])
            spans[kept++] = spans[at];
    }
    spans.resize(kept);
}

void noteFigures(PreparedQuery& query) {
    BudgetFigures& figures = query.figures;
    figures.work = query.cursorBudget.work();
    figures.budget = query.cursorBudget.budget();
    figures.overBudget = query.cursorBudget.exhausted();
    if (figures.budget > 0)
        figures.peakShare = std::max(figures.peakShare, static_cast<double>(figures.work) /
                                                            static_cast<double>(figures.budget));
}

} // namespace

bool collectHighlights(PreparedQuery& query, TSNode root, const char* text, std::uint32_t length,
                       SpanOrigin origin, std::vector<HighlightSpan>& spans, ByteRange range) {
    if (!query.cursor)
        query.cursor = newQueryCursor();
    TSQueryCursor* cursor = query.cursor.get();
    if (cursor == nullptr)
        return false;

    const std::size_t first = spans.size();
    const auto append = [&](std::uint32_t nodeStart, std::uint32_t nodeEnd, std::uint8_t style,
                            std::uint32_t patternIndex) {
        const std::uint32_t start = origin.offset + nodeStart;
        const std::uint32_t end = start + (nodeEnd - nodeStart);
        const std::uint32_t priority = origin.injected ? kInjectedPriority : patternIndex;
        spans.push_back({start, end, style, priority, patternIndex});
    };

    // The cursor is reused: every run sets its range, the whole tree by default.
    query.cursorBudget.exec(cursor, query.query, root, length, query.allowance, query.timeLimit,
                            range);
    std::size_t pruneAt = firstPruneAt(length);
    TSQueryMatch match;
    while (query.cursorBudget.next(match)) {
        if (!query.predicates.evaluate(match, text, length))
            continue;
        for (std::uint16_t i = 0; i < match.capture_count; ++i) {
            const TSQueryCapture& capture = match.captures[i];
            const std::uint32_t nodeStart = ts_node_start_byte(capture.node);
            const std::uint32_t nodeEnd = ts_node_end_byte(capture.node);
            if (nodeStart < nodeEnd)
                append(nodeStart, nodeEnd, query.styleOf(capture.index), match.pattern_index);
        }
        // Pruning keeps the buffer within a few spans per byte of the text even when many
        // patterns capture the same nodes; amortised, it costs a constant per span.
        if (spans.size() - first >= pruneAt) {
            pruneCoveredSpans(spans, first);
            pruneAt = std::max(pruneAt, 2 * (spans.size() - first));
        }
    }

    query.cursorBudget.finish();
    noteFigures(query);
    return true;
}

namespace {

// How far back one span may be moved by insertion before the rest is left to a merge sort.
constexpr std::size_t kInsertionReach = 32;

} // namespace

// A stable sort's result is fixed by the keys and the collection order of equal spans, so any
// stable sort gives the same sequence. The spans of one query arrive nearly in order (a few
// places out, where a match ends after a later one begins), and those of injected sites come
// after all of the host's: insertion takes the spans in order while each moves only a little,
// and the rest, from the first span that would move far, is merge sorted and merged in. Every
// step keeps equal spans in collection order. On the spans of a query this costs a pass over
// them instead of a merge sort of them all.
void sortSpans(std::vector<HighlightSpan>& spans) {
    const auto first = spans.begin();
    auto sorted = first;
    for (; sorted != spans.end(); ++sorted) {
        auto at = sorted;
        const HighlightSpan moving = *at;
        std::size_t moved = 0;
        while (at != first && spanBefore(moving, *(at - 1)) && moved < kInsertionReach) {
            *at = *(at - 1);
            --at;
            ++moved;
        }
        if (at != first && spanBefore(moving, *(at - 1))) {
            // Too far to go by insertion: undo this one's moves and stop here.
            std::move(at + 1, sorted + 1, at);
            *sorted = moving;
            break;
        }
        *at = moving;
    }
    if (sorted == spans.end())
        return;
    std::stable_sort(sorted, spans.end(), spanBefore);
    std::inplace_merge(first, sorted, spans.end(), spanBefore);
}

void paintSpans(const std::vector<HighlightSpan>& spans, std::uint32_t from, std::uint32_t to,
                char* out) {
    if (to <= from)
        return;
    std::memset(out, 0, to - from);
    for (const HighlightSpan& span : spans) {
        const std::uint32_t paintFrom = std::max(span.start, from);
        const std::uint32_t paintTo = std::min(span.end, to);
        if (paintFrom < paintTo)
            std::memset(out + (paintFrom - from), static_cast<char>(span.style),
                        paintTo - paintFrom);
    }
}

} // namespace brindle
