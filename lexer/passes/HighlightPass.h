// The steps of the highlighting pass over plain data: query captures in, spans out; spans in,
// style bytes out. The lexer gathers the inputs and hands the result to the document.
#pragma once

#include "lexer/passes/ByteRange.h"
#include "lexer/passes/HighlightSpan.h"
#include "lexer/passes/PreparedQuery.h"

#include <tree_sitter/api.h>

#include <cstdint>
#include <vector>

namespace brindle {

// Where the spans of one query run come from.
//   offset    added to every node byte: the document offset of the text the tree was parsed
//             from (0 for the document itself, the site start for an injected text).
//   injected  spans get kInjectedPriority instead of the match's pattern index.
struct SpanOrigin {
    std::uint32_t offset = 0;
    bool injected = false;
};

// Runs the query over the tree under root and appends one span per non-empty capture of every
// match whose predicates hold, in delivery and capture order, to spans; of the spans it appends
// that share an exact range it may keep only the one painted last (the painted result and
// local resolution are the same). With a range (in the tree's own offsets) only matches the
// runtime finds intersecting it are taken: every match with a node in the range, its captures
// outside it included. text/length are the bytes the tree was parsed from (for the
// predicates). The run draws on the query's allowance, or has the work budget of a text of
// that length when that is not started (CursorBudget): a run over budget keeps the spans of the
// matches before the stop. Runs on the query's own cursor, made on its first run. Returns
// false, having appended nothing, when no query cursor could be created; over budget is not a
// failure (query.figures and the allowance tell).
bool collectHighlights(PreparedQuery& query, TSNode root, const char* text, std::uint32_t length,
                       SpanOrigin origin, std::vector<HighlightSpan>& spans, ByteRange range = {});

// Orders spans by start, then priority, then pattern index; spans equal on all three keep
// their collection order, so the painted result is always the same.
void sortSpans(std::vector<HighlightSpan>& spans);

// Paints sorted spans into out, which holds to - from bytes for the document range
// [from, to): every byte starts at 0 and takes the style of each span covering it in turn,
// so the covering span that sorts last wins. Parts of spans outside the range are ignored.
void paintSpans(const std::vector<HighlightSpan>& spans, std::uint32_t from, std::uint32_t to,
                char* out);

} // namespace brindle
