// Collecting local scopes, definitions and references with a locals query: the captures, the
// owner of each definition, and the scopes in their order.
#include "lexer/passes/Locals.h"

#include "grammar/TreeSitterHandles.h"
#include "lexer/passes/LocalsPlainSearch.h"
#include "lexer/passes/LocalsScopeForest.h"
#include "lexer/passes/Predicates.h"

#include <algorithm>
#include <numeric>

namespace brindle {

namespace {

// Definitions and references count only when they lie inside the text. An end before the start
// cannot come from a tree; such a range is treated as lying outside.
bool insideText(std::uint32_t start, std::uint32_t end, std::size_t length) {
    return start < length && end <= length && start <= end;
}

// A definition before it has an owner: `collectedScopes` is the number of scopes collected
// before it, the only ones that may own it.
struct PendingDefinition {
    LocalDefinition definition;
    std::uint32_t collectedScopes;
    std::uint32_t owner = kNoLocal;
};

// The smallest of the first `collectedScopes` scopes that holds the range, the first of equal
// lengths; kNoLocal when none does.
std::uint32_t scanForOwner(const std::vector<LocalScope>& scopes, std::uint32_t collectedScopes,
                           LocalRange range) {
    std::uint32_t owner = kNoLocal;
    for (std::uint32_t index = 0; index < collectedScopes; ++index) {
        const LocalScope& scope = scopes[index];
        if (!holds(scope.start, scope.end, range))
            continue;
        if (owner == kNoLocal || scope.end - scope.start < scopes[owner].end - scopes[owner].start)
            owner = index;
    }
    return owner;
}

// The owner of every pending definition: by the forest when `indexed` and the scopes nest, by
// scanForOwner otherwise (and always for empty definitions).
void findOwners(const std::vector<LocalScope>& scopes, std::vector<PendingDefinition>& pending,
                bool indexed) {
    ScopeForest forest;
    if (indexed) {
        forest = buildScopeForest(scopes);
        indexed = forest.nested;
    }

    std::vector<LocalRange> queries;
    std::vector<std::uint32_t> queryOf(pending.size(), kNoLocal);
    for (std::uint32_t index = 0; index < pending.size(); ++index) {
        const LocalDefinition& definition = pending[index].definition;
        if (indexed && definition.start < definition.end) {
            queryOf[index] = static_cast<std::uint32_t>(queries.size());
            queries.push_back({definition.start, definition.end});
        }
    }
    const std::vector<std::uint32_t> innermost =
        indexed ? innermostNodes(forest, queries) : std::vector<std::uint32_t>();

    for (std::uint32_t index = 0; index < pending.size(); ++index) {
        PendingDefinition& item = pending[index];
        if (queryOf[index] == kNoLocal) {
            item.owner = scanForOwner(scopes, item.collectedScopes,
                                      {item.definition.start, item.definition.end});
            continue;
        }
        // The holders are this node and its ancestors, smallest first, and scopes of one range
        // in collection order: the first collected early enough owns the definition.
        std::uint32_t node = innermost[queryOf[index]];
        while (node != kNoLocal && forest.scopeOf[node] >= item.collectedScopes)
            node = forest.parent[node];
        item.owner = node == kNoLocal ? kNoLocal : forest.scopeOf[node];
    }
}

// buildLocals with the indexed owner search or, when `indexed` is false, the plain one.
Locals assembleLocals(std::span<const LocalCapture> captures, std::string_view text, bool indexed) {
    std::vector<LocalScope> collected;
    std::vector<PendingDefinition> pending;
    Locals locals;
    for (const LocalCapture& capture : captures) {
        switch (capture.kind) {
        case LocalCaptureKind::scope:
            collected.push_back({capture.start, capture.end, capture.inherits});
            break;
        case LocalCaptureKind::definition:
            if (insideText(capture.start, capture.end, text.size()))
                pending.push_back({{text.substr(capture.start, capture.end - capture.start),
                                    capture.start, capture.end},
                                   static_cast<std::uint32_t>(collected.size())});
            break;
        case LocalCaptureKind::reference:
            if (insideText(capture.start, capture.end, text.size()))
                locals.references.push_back(
                    {text.substr(capture.start, capture.end - capture.start), capture.start,
                     capture.end});
            break;
        case LocalCaptureKind::other:
            break;
        }
    }
    findOwners(collected, pending, indexed);

    // Ascending by start, then length; a stable sort keeps scopes of one range in collection
    // order.
    std::vector<std::uint32_t> sorted(collected.size());
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
        const LocalScope& x = collected[a];
        const LocalScope& y = collected[b];
        if (x.start != y.start)
            return x.start < y.start;
        return x.end - x.start < y.end - y.start;
    });
    std::vector<std::uint32_t> positionOf(collected.size());
    for (std::uint32_t position = 0; position < sorted.size(); ++position)
        positionOf[sorted[position]] = position;

    // Group the definitions by owner, each group in collection order (a counting sort).
    std::vector<std::uint32_t> counts(collected.size() + 1, 0);
    std::size_t owned = 0;
    for (const PendingDefinition& item : pending) {
        if (item.owner != kNoLocal) {
            ++counts[positionOf[item.owner] + 1];
            ++owned;
        }
    }
    locals.scopes.reserve(collected.size());
    for (std::uint32_t position = 0; position < sorted.size(); ++position) {
        LocalScope scope = collected[sorted[position]];
        counts[position + 1] += counts[position];
        scope.firstDefinition = counts[position];
        scope.definitionCount = counts[position + 1] - counts[position];
        locals.scopes.push_back(scope);
    }
    locals.definitions.resize(owned);
    for (const PendingDefinition& item : pending) {
        if (item.owner != kNoLocal)
            locals.definitions[counts[positionOf[item.owner]]++] = item.definition;
    }
    return locals;
}

} // namespace

LocalsQuery::LocalsQuery(const TSQuery* query_, QueryAllowance* allowance_)
    : query(query_), allowance(allowance_) {
    const std::uint32_t captureCount = query ? ts_query_capture_count(query) : 0;
    captureKinds.reserve(captureCount);
    for (std::uint32_t id = 0; id < captureCount; ++id) {
        std::uint32_t length = 0;
        const char* name = ts_query_capture_name_for_id(query, id, &length);
        const std::string_view text(name, length);
        captureKinds.push_back(text == "local.scope"        ? LocalCaptureKind::scope
                               : text == "local.definition" ? LocalCaptureKind::definition
                               : text == "local.reference"  ? LocalCaptureKind::reference
                                                            : LocalCaptureKind::other);
    }
    const std::uint32_t patternCount = query ? ts_query_pattern_count(query) : 0;
    inheritsByPattern.reserve(patternCount);
    for (std::uint32_t pattern = 0; pattern < patternCount; ++pattern)
        inheritsByPattern.push_back(patternProperty(query, pattern, "local.scope-inherits") !=
                                    "false");
}

namespace {

// Runs the locals query over the tree below root (limited to range) and calls found(kind,
// capture, inherits) for every capture of a kind the locals know, in delivery order.
template <typename Found>
void forEachLocalCapture(const LocalsQuery& query, TSNode root, ByteRange range, Found&& found) {
    if (query.query == nullptr)
        return;
    const QueryCursorPtr cursor = newQueryCursor();
    if (!cursor)
        return;
    CursorBudget budget;
    budget.exec(cursor.get(), query.query, root, ts_node_end_byte(root), query.allowance,
                std::nullopt, range);
    TSQueryMatch match;
    while (budget.next(match)) {
        const bool inherits = match.pattern_index < query.inheritsByPattern.size()
                                  ? query.inheritsByPattern[match.pattern_index]
                                  : true;
        for (std::uint16_t index = 0; index < match.capture_count; ++index) {
            const TSQueryCapture& capture = match.captures[index];
            const LocalCaptureKind kind = capture.index < query.captureKinds.size()
                                              ? query.captureKinds[capture.index]
                                              : LocalCaptureKind::other;
            if (kind != LocalCaptureKind::other)
                found(kind, capture.node, inherits);
        }
    }
    budget.finish();
}

} // namespace

void gatherLocalCaptures(const LocalsQuery& query, TSNode root, std::vector<LocalCapture>& captures,
                         ByteRange range) {
    forEachLocalCapture(query, root, range, [&](LocalCaptureKind kind, TSNode node, bool inherits) {
        captures.push_back({kind, ts_node_start_byte(node), ts_node_end_byte(node), inherits});
    });
}

void gatherLocalScopes(const LocalsQuery& query, TSNode root, std::vector<ByteRange>& scopes,
                       ByteRange range) {
    forEachLocalCapture(query, root, range, [&](LocalCaptureKind kind, TSNode node, bool) {
        const std::uint32_t start = ts_node_start_byte(node);
        const std::uint32_t end = ts_node_end_byte(node);
        if (kind == LocalCaptureKind::scope && start < end)
            scopes.push_back({start, end});
    });
}

Locals buildLocals(std::span<const LocalCapture> captures, std::string_view text) {
    return assembleLocals(captures, text, true);
}

Locals buildLocalsPlainly(std::span<const LocalCapture> captures, std::string_view text) {
    return assembleLocals(captures, text, false);
}

Locals collectLocals(const LocalsQuery& query, TSNode root, std::string_view text) {
    std::vector<LocalCapture> captures;
    gatherLocalCaptures(query, root, captures);
    return buildLocals(captures, text);
}

} // namespace brindle
