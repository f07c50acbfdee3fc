// Resolving references to the styles of their definitions: definition styles from the spans,
// the search for each reference's definition (plain, or on the scope forest), and the restyling
// of the spans of resolved references.
#include "lexer/passes/Locals.h"

#include "lexer/passes/LocalsPlainSearch.h"
#include "lexer/passes/LocalsScopeForest.h"
#include "lexer/passes/LocalsTables.h"

#include <algorithm>

namespace brindle {

namespace {

// The style of the definition a reference resolves to by the plain search, or -1. `candidates`
// is scratch space kept between calls.
std::int32_t scanForStyle(const Locals& locals, const LocalReference& reference,
                          std::vector<std::uint32_t>& candidates) {
    const LocalRange range{reference.start, reference.end};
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
    std::vector<std::uint32_t> nodeOf(locals.scopes.size(), kNoLocal);
    for (std::uint32_t node = 0; node < forest.size(); ++node)
        nodeOf[forest.scopeOf[node]] = node;
    // Depth of the nearest scope at or above the node that does not inherit (0 when none):
    // definitions of shallower scopes are hidden from references below it.
    std::vector<std::uint32_t> barrierDepth(forest.size(), 0);
    for (std::uint32_t node = 0; node < forest.size(); ++node) {
        if (!locals.scopes[forest.scopeOf[node]].inherits)
            barrierDepth[node] = forest.depth[node];
        else if (forest.parent[node] != kNoLocal)
            barrierDepth[node] = barrierDepth[forest.parent[node]];
    }

    // Names become numbers once, so the sorts and the sweep compare integers.
    NameNumbers nameIds(locals.definitions.size());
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
        if (nodeOf[position] == kNoLocal)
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
    std::vector<LocalRange> ranges;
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
        if (id == kNoLocal)
            continue;
        ranges.push_back({reference.start, reference.end});
        rangeReference.push_back(index);
        rangeName.push_back(id);
    }
    const std::vector<std::uint32_t> innermost = innermostNodes(forest, ranges);
    std::vector<Query> queries;
    queries.reserve(ranges.size());
    for (std::size_t index = 0; index < ranges.size(); ++index) {
        if (innermost[index] != kNoLocal)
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
    RangeNumbers ranges(locals.definitions.size());
    for (const LocalDefinition& definition : locals.definitions)
        ranges.add(rangeKey(definition.start, definition.end));
    std::vector<const HighlightSpan*> top(ranges.size(), nullptr);
    for (const HighlightSpan& span : spans) {
        const std::uint32_t range = ranges.find(rangeKey(span.start, span.end));
        if (range == kNoLocal)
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

// resolveLocals with the indexed search when `indexed` is true and the scopes nest, the plain
// search otherwise.
// The style each reference resolves to, or -1, from the definitions' styles as they stand.
std::vector<std::int32_t> referenceStyles(const Locals& locals, bool indexed) {
    std::vector<std::int32_t> styleOf(locals.references.size(), -1);
    ScopeForest forest;
    if (indexed)
        forest = buildScopeForest(locals.scopes);
    if (indexed && forest.nested) {
        resolveIndexed(locals, forest, styleOf);
    } else {
        std::vector<std::uint32_t> candidates;
        for (std::size_t index = 0; index < locals.references.size(); ++index)
            styleOf[index] = scanForStyle(locals, locals.references[index], candidates);
    }
    return styleOf;
}

std::vector<ResolvedReference> resolveWith(Locals& locals, std::span<HighlightSpan> spans,
                                           bool indexed) {
    if (!assignDefinitionStyles(locals, spans) || locals.references.empty())
        return {};

    const std::vector<std::int32_t> styleOf = referenceStyles(locals, indexed);

    // The style of each resolved range; when references share a range the last one collected
    // decides (they have the same name and so resolve alike).
    RangeNumbers resolved(locals.references.size());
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
        return {};
    for (HighlightSpan& span : spans) {
        const std::uint32_t range = resolved.find(rangeKey(span.start, span.end));
        if (range != kNoLocal)
            span.style = resolvedStyles[range];
    }
    std::vector<ResolvedReference> kept;
    kept.reserve(resolvedStyles.size());
    for (std::size_t index = 0; index < locals.references.size(); ++index) {
        const LocalReference& reference = locals.references[index];
        const std::uint32_t range = resolved.find(rangeKey(reference.start, reference.end));
        if (range != kNoLocal)
            kept.push_back({reference.start, reference.end, resolvedStyles[range]});
    }
    std::sort(kept.begin(), kept.end(), [](const ResolvedReference& a, const ResolvedReference& b) {
        return rangeKey(a.start, a.end) < rangeKey(b.start, b.end);
    });
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const ResolvedReference& a, const ResolvedReference& b) {
                               return a.start == b.start && a.end == b.end;
                           }),
               kept.end());
    return kept;
}

} // namespace

bool LocalNodes::contains(std::uint32_t start, std::uint32_t end) const {
    return std::binary_search(ranges.begin(), ranges.end(), rangeKey(start, end));
}

LocalNodes findLocalNodes(const Locals& locals) {
    // Resolution with every definition styled alike finds the references that resolve to some
    // definition, whatever the highlights query later makes of it.
    Locals styled = locals;
    for (LocalDefinition& definition : styled.definitions)
        definition.style = 0;
    LocalNodes nodes;
    nodes.ranges.reserve(styled.definitions.size());
    for (const LocalDefinition& definition : styled.definitions)
        nodes.ranges.push_back(rangeKey(definition.start, definition.end));
    const std::vector<std::int32_t> styleOf = referenceStyles(styled, true);
    for (std::size_t index = 0; index < styled.references.size(); ++index) {
        if (styleOf[index] >= 0)
            nodes.ranges.push_back(
                rangeKey(styled.references[index].start, styled.references[index].end));
    }
    std::sort(nodes.ranges.begin(), nodes.ranges.end());
    nodes.ranges.erase(std::unique(nodes.ranges.begin(), nodes.ranges.end()), nodes.ranges.end());
    return nodes;
}

void resolveLocals(Locals& locals, std::span<HighlightSpan> spans) {
    resolveWith(locals, spans, true);
}

std::vector<ResolvedReference> resolveLocalsKeeping(Locals& locals,
                                                    std::span<HighlightSpan> spans) {
    return resolveWith(locals, spans, true);
}

void resolveLocalsPlainly(Locals& locals, std::span<HighlightSpan> spans) {
    resolveWith(locals, spans, false);
}

std::vector<std::int32_t> referenceStylesFor(const Locals& locals, bool everyDefinitionStyled) {
    // The plain search looks at every scope for each reference; the indexed one builds the
    // forest first. Below this many pairs the plain one is the cheaper.
    constexpr std::size_t kPlainPairs = std::size_t{1} << 20;
    const bool indexed = locals.references.size() * locals.scopes.size() > kPlainPairs;
    if (!everyDefinitionStyled)
        return referenceStyles(locals, indexed);
    Locals styled = locals;
    for (LocalDefinition& definition : styled.definitions)
        definition.style = 0;
    return referenceStyles(styled, indexed);
}

} // namespace brindle
