// Collecting local scopes, definitions and references with a locals query, and resolving
// references to the styles of their definitions.
#include "lexer/Locals.h"

#include "lexer/Predicates.h"
#include "grammar/TreeSitterHandles.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace brindle {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

struct Range {
    std::uint32_t start;
    std::uint32_t end;
};

bool holds(std::uint32_t outerStart, std::uint32_t outerEnd, Range inner) {
    return outerStart <= inner.start && inner.end <= outerEnd;
}

// Definitions and references count only when they lie inside the text. An end before the start
// cannot come from a tree; such a range is treated as lying outside.
bool insideText(std::uint32_t start, std::uint32_t end, std::size_t length) {
    return start < length && end <= length && start <= end;
}

// The nesting of the non-empty scopes of a list, as a forest in preorder.
//   node         a preorder position; scopeOf[node] is the index in the scope list.
//   parent       the node's parent node, or kNone for a root.
//   subtreeEnd   one past the last node of the node's subtree.
//   depth        0 for a root.
// Scopes of the same range form a chain, the one that comes first in the list deepest, so that
// walking from a node to its root meets them in list order. Syntax-tree nodes always nest or
// are disjoint; when two scopes cross (overlap without one holding the other), `nested` is false
// and the rest of the forest is left unbuilt: the callers then search plainly.
// Two non-empty ranges that both hold a non-empty range overlap, so they nest: the scopes that
// hold such a range are exactly one node and its ancestors, innermost first.
struct ScopeForest {
    bool nested = true;
    std::vector<std::uint32_t> scopeOf;
    std::vector<std::uint32_t> parent;
    std::vector<std::uint32_t> subtreeEnd;
    std::vector<std::uint32_t> depth;
    std::vector<Range> ranges;

    std::size_t size() const { return scopeOf.size(); }
};

template <typename Scope> ScopeForest buildForest(const std::vector<Scope>& scopes) {
    ScopeForest forest;
    for (std::uint32_t index = 0; index < scopes.size(); ++index) {
        if (scopes[index].start < scopes[index].end)
            forest.scopeOf.push_back(index);
    }
    std::sort(forest.scopeOf.begin(), forest.scopeOf.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Scope& x = scopes[a];
        const Scope& y = scopes[b];
        if (x.start != y.start)
            return x.start < y.start;
        if (x.end != y.end)
            return x.end > y.end;
        return a > b;
    });
    const std::size_t count = forest.scopeOf.size();
    forest.ranges.resize(count);
    forest.parent.assign(count, kNone);
    forest.depth.assign(count, 0);
    std::vector<std::uint32_t> open;
    for (std::uint32_t node = 0; node < count; ++node) {
        const Scope& scope = scopes[forest.scopeOf[node]];
        forest.ranges[node] = {scope.start, scope.end};
        while (!open.empty() && forest.ranges[open.back()].end <= scope.start)
            open.pop_back();
        if (!open.empty()) {
            if (scope.end > forest.ranges[open.back()].end) {
                forest.nested = false;
                return forest;
            }
            forest.parent[node] = open.back();
            forest.depth[node] = forest.depth[open.back()] + 1;
        }
        open.push_back(node);
    }
    forest.subtreeEnd.resize(count);
    std::vector<std::uint32_t> subtreeSize(count, 1);
    for (std::uint32_t node = static_cast<std::uint32_t>(count); node-- > 0;) {
        forest.subtreeEnd[node] = node + subtreeSize[node];
        if (forest.parent[node] != kNone)
            subtreeSize[forest.parent[node]] += subtreeSize[node];
    }
    return forest;
}

// For each non-empty query range, the deepest node of the forest that holds it, or kNone. One
// sweep by start over the queries and the nodes with a stack of the open nodes: the stack is
// always a node and its ancestors, so ends never grow towards its top, and the innermost node
// holding [start, end) is found by a binary search over it.
std::vector<std::uint32_t> innermostNodes(const ScopeForest& forest,
                                          const std::vector<Range>& queries) {
    std::vector<std::uint32_t> result(queries.size(), kNone);
    std::vector<std::uint32_t> byStart(queries.size());
    std::iota(byStart.begin(), byStart.end(), 0u);
    std::sort(byStart.begin(), byStart.end(), [&](std::uint32_t a, std::uint32_t b) {
        return queries[a].start < queries[b].start;
    });
    std::vector<std::uint32_t> open;
    std::uint32_t next = 0;
    for (const std::uint32_t query : byStart) {
        const Range range = queries[query];
        while (next < forest.size() && forest.ranges[next].start <= range.start) {
            // The parent of a node is never closed before the node opens: the node starts
            // inside it, at or before this query's start.
            while (!open.empty() && open.back() != forest.parent[next])
                open.pop_back();
            open.push_back(next++);
        }
        while (!open.empty() && forest.ranges[open.back()].end <= range.start)
            open.pop_back();
        const auto holding =
            std::partition_point(open.begin(), open.end(), [&](std::uint32_t node) {
                return forest.ranges[node].end >= range.end;
            });
        if (holding != open.begin())
            result[query] = *(holding - 1);
    }
    return result;
}

// A definition before it has an owner: `collectedScopes` is the number of scopes collected
// before it, the only ones that may own it.
struct PendingDefinition {
    LocalDefinition definition;
    std::uint32_t collectedScopes;
    std::uint32_t owner = kNone;
};

// The smallest of the first `collectedScopes` scopes that holds the range, the first of equal
// lengths; kNone when none does.
std::uint32_t scanForOwner(const std::vector<LocalScope>& scopes, std::uint32_t collectedScopes,
                           Range range) {
    std::uint32_t owner = kNone;
    for (std::uint32_t index = 0; index < collectedScopes; ++index) {
        const LocalScope& scope = scopes[index];
        if (!holds(scope.start, scope.end, range))
            continue;
        if (owner == kNone || scope.end - scope.start < scopes[owner].end - scopes[owner].start)
            owner = index;
    }
    return owner;
}

void findOwners(const std::vector<LocalScope>& scopes, std::vector<PendingDefinition>& pending,
                LocalsSearch search) {
    ScopeForest forest;
    if (search == LocalsSearch::indexed)
        forest = buildForest(scopes);
    const bool indexed = search == LocalsSearch::indexed && forest.nested;

    std::vector<Range> queries;
    std::vector<std::uint32_t> queryOf(pending.size(), kNone);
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
        if (queryOf[index] == kNone) {
            item.owner = scanForOwner(scopes, item.collectedScopes,
                                      {item.definition.start, item.definition.end});
            continue;
        }
        // The holders are this node and its ancestors, smallest first, and scopes of one range
        // in collection order: the first collected early enough owns the definition.
        std::uint32_t node = innermost[queryOf[index]];
        while (node != kNone && forest.scopeOf[node] >= item.collectedScopes)
            node = forest.parent[node];
        item.owner = node == kNone ? kNone : forest.scopeOf[node];
    }
}

// Names of definitions as dense numbers: an open-addressing table over views of the text, so
// that numbering costs two arrays per pass instead of a node per name.
class NameTable {
public:
    explicit NameTable(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        slots_.assign(capacity, kNone);
        names_.reserve(expected);
    }

    // The number of the name, given it the next number when it is new.
    std::uint32_t add(std::string_view name) {
        std::uint32_t& slot = slots_[slotOf(name)];
        if (slot == kNone) {
            slot = static_cast<std::uint32_t>(names_.size());
            names_.push_back(name);
        }
        return slot;
    }

    // The number of the name, or kNone when it was never added.
    std::uint32_t find(std::string_view name) const { return slots_[slotOf(name)]; }

private:
    // The slot holding the name, or the empty slot where it would go. The table is never more
    // than half full, so the probe always ends.
    std::size_t slotOf(std::string_view name) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = std::hash<std::string_view>{}(name)&mask;;
             slot = (slot + 1) & mask) {
            if (slots_[slot] == kNone || names_[slots_[slot]] == name)
                return slot;
        }
    }

    std::vector<std::uint32_t> slots_;
    std::vector<std::string_view> names_;
};

// Exact node ranges (rangeKey) as dense numbers, by open addressing like NameTable. No key is
// all ones: a range inside a text of fewer than 2^32 bytes starts below 2^32 - 1.
class RangeTable {
public:
    explicit RangeTable(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        slots_.assign(capacity, Slot{kEmpty, kNone});
    }

    // The number of the key, given it the next number when it is new.
    std::uint32_t add(std::uint64_t key) {
        Slot& slot = slots_[slotOf(key)];
        if (slot.key == kEmpty)
            slot = {key, count_++};
        return slot.number;
    }

    // The number of the key, or kNone when it was never added.
    std::uint32_t find(std::uint64_t key) const { return slots_[slotOf(key)].number; }

    std::uint32_t size() const { return count_; }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    struct Slot {
        std::uint64_t key;
        std::uint32_t number;
    };

    std::size_t slotOf(std::uint64_t key) const {
        const std::size_t mask = slots_.size() - 1;
        // Fibonacci hashing spreads the packed start and end over the slots.
        for (std::size_t slot = (key * 0x9E3779B97F4A7C15ull) >> 32 & mask;;
             slot = (slot + 1) & mask) {
            if (slots_[slot].key == kEmpty || slots_[slot].key == key)
                return slot;
        }
    }

    std::vector<Slot> slots_;
    std::uint32_t count_ = 0;
};

// The style of the definition a reference resolves to by the plain search, or -1. `candidates`
// is scratch space kept between calls.
std::int32_t scanForStyle(const Locals& locals, const LocalReference& reference,
                          std::vector<std::uint32_t>& candidates) {
    const Range range{reference.start, reference.end};
    candidates.clear();
    for (std::uint32_t position = 0; position < locals.scopes.size(); ++position) {
        if (holds(locals.scopes[position].start, locals.scopes[position].end, range))
            candidates.push_back(position);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [&](std::uint32_t a, std::uint32_t b) {
        return locals.scopes[a].end - locals.scopes[a].start <
               locals.scopes[b].end - locals.scopes[b].start;
    });
    for (const std::uint32_t position : candidates) {
        const LocalScope& scope = locals.scopes[position];
        for (const LocalDefinition& definition : locals.definitionsOf(scope)) {
            if (definition.style >= 0 && definition.start <= reference.start &&
                definition.name == reference.name)
                return definition.style;
        }
        if (!scope.inherits)
            return -1;
    }
    return -1;
}

// The definitions of one name in one scope that can ever be the first qualifying one, in
// scope order: a definition that starts at or after an earlier one of the group is never chosen,
// since wherever it starts before a reference the earlier one does too. So the starts fall
// strictly, and the first record starting at or before a reference is found by binary search.
struct DefinitionRecord {
    std::uint32_t start;
    std::int32_t style;
};

struct NameGroup {
    std::uint32_t name;
    std::uint32_t node;
    std::uint32_t firstRecord;
    std::uint32_t endRecord;
};

// Resolves every reference with the scope forest: candidates are a node and its ancestors up to
// the nearest scope that does not inherit, and per name only the scopes that define it are
// visited (a sweep in preorder with a stack of the defining ancestors). Same results as
// scanForStyle for every reference.
void resolveIndexed(const Locals& locals, const ScopeForest& forest,
                    std::vector<std::int32_t>& styleOf) {
    std::vector<std::uint32_t> nodeOf(locals.scopes.size(), kNone);
    for (std::uint32_t node = 0; node < forest.size(); ++node)
        nodeOf[forest.scopeOf[node]] = node;
    // Depth of the nearest scope at or above the node that does not inherit (0 when none):
    // definitions of shallower scopes are hidden from references below it.
    std::vector<std::uint32_t> barrierDepth(forest.size(), 0);
    for (std::uint32_t node = 0; node < forest.size(); ++node) {
        if (!locals.scopes[forest.scopeOf[node]].inherits)
            barrierDepth[node] = forest.depth[node];
        else if (forest.parent[node] != kNone)
            barrierDepth[node] = barrierDepth[forest.parent[node]];
    }

    // Names become numbers once, so the sorts and the sweep compare integers.
    NameTable nameIds(locals.definitions.size());
    struct Entry {
        std::uint32_t name;
        std::uint32_t node;
        std::uint32_t definition;
    };
    std::vector<Entry> entries;
    entries.reserve(locals.definitions.size());
    for (std::uint32_t position = 0; position < locals.scopes.size(); ++position) {
        const LocalScope& scope = locals.scopes[position];
        // Empty scopes hold only empty references, which the plain search serves.
        if (nodeOf[position] == kNone)
            continue;
        for (std::uint32_t index = scope.firstDefinition;
             index < scope.firstDefinition + scope.definitionCount; ++index) {
            const LocalDefinition& definition = locals.definitions[index];
            if (definition.style < 0)
                continue;
            entries.push_back({nameIds.add(definition.name), nodeOf[position], index});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.name != b.name)
            return a.name < b.name;
        if (a.node != b.node)
            return a.node < b.node;
        return a.definition < b.definition;
    });
    std::vector<DefinitionRecord> records;
    std::vector<NameGroup> groups;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries[index];
        const LocalDefinition& definition = locals.definitions[entry.definition];
        const bool opens =
            groups.empty() || groups.back().name != entry.name || groups.back().node != entry.node;
        if (opens) {
            const auto first = static_cast<std::uint32_t>(records.size());
            groups.push_back({entry.name, entry.node, first, first});
        }
        if (opens || definition.start < records.back().start) {
            records.push_back({definition.start, definition.style});
            groups.back().endRecord = static_cast<std::uint32_t>(records.size());
        }
    }

    struct Query {
        std::uint32_t name;
        std::uint32_t node;
        std::uint32_t reference;
    };
    std::vector<Range> ranges;
    std::vector<std::uint32_t> rangeReference;
    std::vector<std::uint32_t> rangeName;
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t index = 0; index < locals.references.size(); ++index) {
        const LocalReference& reference = locals.references[index];
        if (reference.start == reference.end) {
            styleOf[index] = scanForStyle(locals, reference, candidates);
            continue;
        }
        const std::uint32_t id = nameIds.find(reference.name);
        if (id == kNone)
            continue;
        ranges.push_back({reference.start, reference.end});
        rangeReference.push_back(index);
        rangeName.push_back(id);
    }
    const std::vector<std::uint32_t> innermost = innermostNodes(forest, ranges);
    std::vector<Query> queries;
    queries.reserve(ranges.size());
    for (std::size_t index = 0; index < ranges.size(); ++index) {
        if (innermost[index] != kNone)
            queries.push_back({rangeName[index], innermost[index], rangeReference[index]});
    }
    std::sort(queries.begin(), queries.end(), [](const Query& a, const Query& b) {
        return a.name != b.name ? a.name < b.name : a.node < b.node;
    });

    std::vector<std::uint32_t> defining;
    std::size_t nextGroup = 0;
    for (std::size_t index = 0; index < queries.size(); ++index) {
        const Query& query = queries[index];
        if (index == 0 || queries[index - 1].name != query.name) {
            defining.clear();
            while (nextGroup < groups.size() && groups[nextGroup].name < query.name)
                ++nextGroup;
        }
        auto closed = [&](std::uint32_t group, std::uint32_t node) {
            return forest.subtreeEnd[groups[group].node] <= node;
        };
        while (nextGroup < groups.size() && groups[nextGroup].name == query.name &&
               groups[nextGroup].node <= query.node) {
            while (!defining.empty() && closed(defining.back(), groups[nextGroup].node))
                defining.pop_back();
            defining.push_back(static_cast<std::uint32_t>(nextGroup++));
        }
        while (!defining.empty() && closed(defining.back(), query.node))
            defining.pop_back();
        // `defining` now holds the scopes at or above the reference's innermost scope that
        // define its name, innermost last.
        const LocalReference& reference = locals.references[query.reference];
        for (auto group = defining.rbegin(); group != defining.rend(); ++group) {
            const NameGroup& named = groups[*group];
            if (forest.depth[named.node] < barrierDepth[query.node])
                break;
            const auto first = records.begin() + named.firstRecord;
            const auto last = records.begin() + named.endRecord;
            const auto found = std::partition_point(
                first, last, [&](const DefinitionRecord& r) { return r.start > reference.start; });
            if (found != last) {
                styleOf[query.reference] = found->style;
                break;
            }
        }
    }
}

// Gives every definition the style of the span that paints last over exactly its range, by
// the painter's order (priority, then pattern index, then collection order), or -1 when no span
// has that range. The painter's order and not the order in which the cursor delivered the
// captures: a node that several patterns capture keeps the style it is shown with, whatever
// order the runtime finishes their matches in. True when some definition got a style.
bool assignDefinitionStyles(Locals& locals, std::span<const HighlightSpan> spans) {
    if (locals.definitions.empty())
        return false;
    RangeTable ranges(locals.definitions.size());
    for (const LocalDefinition& definition : locals.definitions)
        ranges.add(rangeKey(definition.start, definition.end));
    std::vector<const HighlightSpan*> top(ranges.size(), nullptr);
    for (const HighlightSpan& span : spans) {
        const std::uint32_t range = ranges.find(rangeKey(span.start, span.end));
        if (range == kNone)
            continue;
        // A later span paints over an earlier one that does not sort after it.
        const HighlightSpan* current = top[range];
        if (current == nullptr || current->priority < span.priority ||
            (current->priority == span.priority && current->patternIndex <= span.patternIndex))
            top[range] = &span;
    }
    bool anyStyled = false;
    for (LocalDefinition& definition : locals.definitions) {
        const HighlightSpan* painted = top[ranges.find(rangeKey(definition.start, definition.end))];
        definition.style = painted ? painted->style : -1;
        anyStyled = anyStyled || painted != nullptr;
    }
    return anyStyled;
}

} // namespace

LocalsQuery::LocalsQuery(const TSQuery* query_) : query(query_) {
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
        inheritsByPattern.push_back(GetPatternProperty(query, pattern, "local.scope-inherits") !=
                                    "false");
}

void gatherLocalCaptures(const LocalsQuery& query, TSNode root,
                         std::vector<LocalCapture>& captures) {
    if (query.query == nullptr)
        return;
    const QueryCursorPtr cursor = newQueryCursor();
    if (!cursor)
        return;
    ts_query_cursor_exec(cursor.get(), query.query, root);
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
        const bool inherits = match.pattern_index < query.inheritsByPattern.size()
                                  ? query.inheritsByPattern[match.pattern_index]
                                  : true;
        for (std::uint16_t index = 0; index < match.capture_count; ++index) {
            const TSQueryCapture& capture = match.captures[index];
            const LocalCaptureKind kind = capture.index < query.captureKinds.size()
                                              ? query.captureKinds[capture.index]
                                              : LocalCaptureKind::other;
            if (kind == LocalCaptureKind::other)
                continue;
            captures.push_back(
                {kind, ts_node_start_byte(capture.node), ts_node_end_byte(capture.node), inherits});
        }
    }
}

Locals buildLocals(std::span<const LocalCapture> captures, std::string_view text,
                   LocalsSearch search) {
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
    findOwners(collected, pending, search);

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
        if (item.owner != kNone) {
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
        if (item.owner != kNone)
            locals.definitions[counts[positionOf[item.owner]]++] = item.definition;
    }
    return locals;
}

Locals collectLocals(const LocalsQuery& query, TSNode root, std::string_view text,
                     LocalsSearch search) {
    std::vector<LocalCapture> captures;
    gatherLocalCaptures(query, root, captures);
    return buildLocals(captures, text, search);
}

void resolveLocals(Locals& locals, std::span<HighlightSpan> spans, LocalsSearch search) {
    if (!assignDefinitionStyles(locals, spans) || locals.references.empty())
        return;

    std::vector<std::int32_t> styleOf(locals.references.size(), -1);
    ScopeForest forest;
    if (search == LocalsSearch::indexed)
        forest = buildForest(locals.scopes);
    if (search == LocalsSearch::indexed && forest.nested) {
        resolveIndexed(locals, forest, styleOf);
    } else {
        std::vector<std::uint32_t> candidates;
        for (std::size_t index = 0; index < locals.references.size(); ++index)
            styleOf[index] = scanForStyle(locals, locals.references[index], candidates);
    }

    // The style of each resolved range; when references share a range the last one collected
    // decides (they have the same name and so resolve alike).
    RangeTable resolved(locals.references.size());
    std::vector<std::uint8_t> resolvedStyles;
    for (std::size_t index = 0; index < locals.references.size(); ++index) {
        if (styleOf[index] < 0)
            continue;
        const LocalReference& reference = locals.references[index];
        const std::uint32_t range = resolved.add(rangeKey(reference.start, reference.end));
        if (range == resolvedStyles.size())
            resolvedStyles.push_back(0);
        resolvedStyles[range] = static_cast<std::uint8_t>(styleOf[index]);
    }
    if (resolvedStyles.empty())
        return;
    for (HighlightSpan& span : spans) {
        const std::uint32_t range = resolved.find(rangeKey(span.start, span.end));
        if (range != kNone)
            span.style = resolvedStyles[range];
    }
}

} // namespace brindle
