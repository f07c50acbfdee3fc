// Keeping the resolution of a long painted range through edits: the references of the changed
// stretches resolved again, and the definitions an edit adds, removes or restyles followed by
// name.
#include "lexer/passes/KeptLocals.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace brindle {

namespace {

bool byRange(const ResolvedReference& a, const ResolvedReference& b) {
    return rangeKey(a.start, a.end) < rangeKey(b.start, b.end);
}

ByteRange rangeOfKey(std::uint64_t key) {
    return {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key & 0xFFFFFFFFu)};
}

std::uint64_t moveKey(std::uint64_t key, const TextEdit& edit) {
    const ByteRange moved = edit.rangeToNew(
        {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key & 0xFFFFFFFFu)});
    return rangeKey(moved.start, moved.end);
}

// Ranges inside the replaced bytes can meet after the move; everything else keeps its order.
void sortKeys(std::vector<std::uint64_t>& keys) {
    if (!std::is_sorted(keys.begin(), keys.end()))
        std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

constexpr std::uint32_t kNoScope = 0xFFFFFFFFu;

// Adds keys to ascending distinct keys: a merge, not a sort of them all (they are as many as the
// references of the kept range, the added ones a few).
void mergeKeys(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t> added) {
    if (added.empty())
        return;
    sortKeys(added);
    const auto middle = static_cast<std::ptrdiff_t>(keys.size());
    keys.insert(keys.end(), added.begin(), added.end());
    std::inplace_merge(keys.begin(), keys.begin() + middle, keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

// Whether [start, end) lies inside one of the ranges (ascending, disjoint).
bool insideAny(std::uint32_t start, std::uint32_t end, std::span<const ByteRange> ranges) {
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), start,
        [](std::uint32_t offset, const ByteRange& range) { return offset < range.start; });
    return after != ranges.begin() && end <= (after - 1)->end;
}

bool insideText(const LocalCapture& capture, std::size_t length) {
    return capture.start < length && capture.end <= length && capture.start <= capture.end;
}

} // namespace

std::size_t KeptLocals::approximateBytes() const {
    return locals.scopes.capacity() * sizeof(LocalScope) +
           locals.definitions.capacity() * sizeof(LocalDefinition) +
           resolved.capacity() * sizeof(ResolvedReference) +
           (references.capacity() + resolving.capacity() + definitionKeys.capacity()) *
               sizeof(std::uint64_t);
}

namespace {

// The keys of the references that resolve to a definition of any style: the locals, for the
// `#is? local` predicates. In the order of the references.
std::vector<std::uint64_t> resolvingKeys(const Locals& locals) {
    const std::vector<std::int32_t> anyStyle = referenceStylesFor(locals, true);
    std::vector<std::uint64_t> keys;
    for (std::size_t index = 0; index < locals.references.size(); ++index) {
        if (anyStyle[index] >= 0)
            keys.push_back(rangeKey(locals.references[index].start, locals.references[index].end));
    }
    return keys;
}

} // namespace

KeptLocals keepLocals(const Locals& locals, std::span<const ResolvedReference> resolved,
                      ByteRange covers, bool withNodes) {
    KeptLocals kept;
    kept.covers = covers;
    kept.sweepEnd = covers.end;
    kept.withNodes = withNodes;
    kept.locals.scopes = locals.scopes;
    kept.locals.definitions = locals.definitions;
    kept.resolved.assign(resolved.begin(), resolved.end());
    kept.references.reserve(locals.references.size());
    for (const LocalReference& reference : locals.references) {
        if (kept.holds({reference.start, reference.end}))
            kept.references.push_back(rangeKey(reference.start, reference.end));
    }
    sortKeys(kept.references);
    kept.definitionKeys.reserve(locals.definitions.size());
    for (const LocalDefinition& definition : locals.definitions)
        kept.definitionKeys.push_back(rangeKey(definition.start, definition.end));
    sortKeys(kept.definitionKeys);
    if (withNodes) {
        kept.resolving = resolvingKeys(locals);
        sortKeys(kept.resolving);
    }
    return kept;
}

void gatherLocalRuns(const LocalsQuery& query, TSNode root, std::span<const ByteRange> ranges,
                     LocalRuns& runs) {
    for (const ByteRange& range : ranges) {
        runs.starts.push_back(static_cast<std::uint32_t>(runs.captures.size()));
        runs.ranges.push_back(range);
        gatherLocalCaptures(query, root, runs.captures, range);
    }
}

namespace {

// Whether a capture's range touches `covers` (or lies in it): anything that might reach a
// reference inside it is compared.
bool touches(std::uint32_t start, std::uint32_t end, ByteRange covers) {
    return start <= covers.end && end >= covers.start;
}

// A definition capture of a run, as the plan compares it: range and owner in new offsets.
//   from        the range in the run's own offsets (old ones for the runs before the edit)
//   owner       the smallest scope the run collected before it that holds it (the first of
//               equal lengths), if any (`owned`)
//   reachesRun  whether it is not empty and shares bytes with the run's query range: then
//               every scope that holds it does too, and the run finds them all
//   run, order  the run that found it and its place among all the runs' captures
struct FoundDefinition {
    std::string_view name;
    std::uint32_t start;
    std::uint32_t end;
    ByteRange from;
    ByteRange owner;
    bool owned;
    bool reachesRun;
    std::uint32_t run;
    std::uint32_t order;
};

bool byKey(const FoundDefinition& a, const FoundDefinition& b) {
    if (a.start != b.start)
        return a.start < b.start;
    if (a.end != b.end)
        return a.end < b.end;
    return a.name < b.name;
}

bool sameKey(const FoundDefinition& a, const FoundDefinition& b) {
    return a.start == b.start && a.end == b.end && a.name == b.name;
}

// A scope capture inside its run's query range: `range` in new offsets, `from` in the run's.
struct FoundScope {
    ByteRange range;
    ByteRange from;
    bool inherits;
};

bool scopeBefore(const FoundScope& a, const FoundScope& b) {
    return std::tie(a.range.start, a.range.end, a.inherits) <
           std::tie(b.range.start, b.range.end, b.inherits);
}

bool sameScope(const FoundScope& a, const FoundScope& b) {
    return a.range == b.range && a.inherits == b.inherits;
}

// What the plan reads of one side's runs: the scopes outside their runs' ranges in order, the
// scopes inside them sorted, and the definitions sorted by key; all touching `covers`, in new
// offsets.
struct RunsRead {
    std::vector<FoundScope> outerScopes;
    std::vector<FoundScope> innerScopes;
    std::vector<FoundDefinition> definitions;
};

// Reads the runs, with ranges moved by `edit` when given; captures inside `skipped` (the long
// stretches, in the runs' offsets) are not read.
RunsRead readRuns(const LocalRuns& runs, std::string_view text, ByteRange covers,
                  const TextEdit* edit, std::span<const ByteRange> skipped) {
    auto toNew = [&](std::uint32_t start, std::uint32_t end) {
        return edit ? edit->rangeToNew({start, end}) : ByteRange{start, end};
    };
    RunsRead read;
    std::vector<ByteRange> collected;
    for (std::size_t run = 0; run < runs.starts.size(); ++run) {
        const std::size_t first = runs.starts[run];
        const std::size_t last =
            run + 1 < runs.starts.size() ? runs.starts[run + 1] : runs.captures.size();
        const ByteRange range = runs.ranges[run];
        collected.clear();
        for (std::size_t index = first; index < last; ++index) {
            const LocalCapture& capture = runs.captures[index];
            if (capture.kind == LocalCaptureKind::scope) {
                collected.push_back({capture.start, capture.end});
                if (!touches(capture.start, capture.end, covers) ||
                    insideAny(capture.start, capture.end, skipped))
                    continue;
                const ByteRange to = toNew(capture.start, capture.end);
                if (range.start <= capture.start && capture.end <= range.end) {
                    read.innerScopes.push_back(
                        {to, {capture.start, capture.end}, capture.inherits});
                } else {
                    read.outerScopes.push_back(
                        {to, {capture.start, capture.end}, capture.inherits});
                }
                continue;
            }
            if (capture.kind != LocalCaptureKind::definition || !insideText(capture, text.size()) ||
                !touches(capture.start, capture.end, covers) ||
                insideAny(capture.start, capture.end, skipped))
                continue;
            const ByteRange to = toNew(capture.start, capture.end);
            FoundDefinition found{text.substr(capture.start, capture.end - capture.start),
                                  to.start,
                                  to.end,
                                  {capture.start, capture.end},
                                  {},
                                  false,
                                  capture.start < capture.end && capture.start < range.end &&
                                      capture.end > range.start,
                                  static_cast<std::uint32_t>(run),
                                  static_cast<std::uint32_t>(index)};
            const ByteRange* owner = nullptr;
            for (const ByteRange& scope : collected) {
                if (scope.start <= capture.start && capture.end <= scope.end &&
                    (owner == nullptr || scope.end - scope.start < owner->end - owner->start))
                    owner = &scope;
            }
            if (owner != nullptr) {
                found.owner = toNew(owner->start, owner->end);
                found.owned = true;
            }
            read.definitions.push_back(found);
        }
    }
    std::stable_sort(read.definitions.begin(), read.definitions.end(), byKey);
    std::sort(read.innerScopes.begin(), read.innerScopes.end(), scopeBefore);
    return read;
}

// The distinct owners of a run of definitions with one key.
std::vector<std::uint64_t> ownersOf(std::span<const FoundDefinition> group) {
    std::vector<std::uint64_t> owners;
    for (const FoundDefinition& found : group)
        owners.push_back(found.owned ? rangeKey(found.owner.start, found.owner.end) : ~0ull);
    sortKeys(owners);
    return owners;
}

// Walks two lists sorted by `before`, calling gone(first, end) for each group of equal items
// only in `a`, came(first, end) for each only in `b`, and both(aFirst, aEnd, bFirst, bEnd)
// for each in both. The callbacks return false to stop the walk, which then returns false.
template <typename Item, typename Before, typename Same, typename Gone, typename Came,
          typename Both>
bool walkGroups(const std::vector<Item>& a, const std::vector<Item>& b, Before before, Same same,
                Gone gone, Came came, Both both) {
    auto groupEnd = [&](const std::vector<Item>& list, std::size_t at) {
        std::size_t end = at + 1;
        while (end < list.size() && same(list[end], list[at]))
            ++end;
        return end;
    };
    std::size_t old = 0;
    std::size_t now = 0;
    while (old < a.size() || now < b.size()) {
        if (now == b.size() || (old < a.size() && before(a[old], b[now]))) {
            const std::size_t end = groupEnd(a, old);
            if (!gone(old, end))
                return false;
            old = end;
        } else if (old == a.size() || before(b[now], a[old])) {
            const std::size_t end = groupEnd(b, now);
            if (!came(now, end))
                return false;
            now = end;
        } else {
            const std::size_t oldEnd = groupEnd(a, old);
            const std::size_t newEnd = groupEnd(b, now);
            if (!both(old, oldEnd, now, newEnd))
                return false;
            old = oldEnd;
            now = newEnd;
        }
    }
    return true;
}

} // namespace

std::optional<DefinitionEdit> planDefinitionEdit(const KeptLocals& kept, const LocalRuns& before,
                                                 std::string_view oldText, const LocalRuns& after,
                                                 std::string_view newText, const TextEdit& edit,
                                                 const LongStretches& longStretches) {
    const ByteRange covers = edit.rangeToNew(kept.covers);
    const RunsRead gone = readRuns(before, oldText, kept.covers, &edit, longStretches.before);
    const RunsRead came = readRuns(after, newText, covers, nullptr, longStretches.after);
    DefinitionEdit plan;
    const std::vector<LocalScope>& scopes = kept.locals.scopes;
    // The kept scopes with a range (old offsets) and inheritance, which must be there.
    // Marks every kept scope the found one was for as removed; returns how many there were.
    auto removeScope = [&](const FoundScope& found) {
        std::size_t matches = 0;
        for (std::uint32_t position = 0; position < scopes.size(); ++position) {
            if (scopes[position].start == found.from.start &&
                scopes[position].end == found.from.end &&
                scopes[position].inherits == found.inherits) {
                plan.removedScopes.push_back(position);
                ++matches;
            }
        }
        return matches;
    };
    if (longStretches.before.empty()) {
        if (!std::equal(gone.outerScopes.begin(), gone.outerScopes.end(), came.outerScopes.begin(),
                        came.outerScopes.end(), sameScope))
            return std::nullopt;
    } else {
        // A scope that crosses a long stretch may change where it ends inside it (error
        // recovery stretches a block over a string left open, or gives it back to the blocks it
        // swallowed) as long as what it holds outside the long stretches defines nothing kept.
        // The references it holds there are resolved again; inside the long stretches
        // everything is.
        auto emptyOutside = [&](ByteRange range, std::span<const ByteRange> longRanges,
                                const TextEdit* toOld) {
            bool crosses = false;
            std::uint32_t from = range.start;
            auto definesNothing = [&](std::uint32_t start, std::uint32_t end) {
                if (start >= end)
                    return true;
                plan.reresolved.push_back({start, end});
                if (toOld) {
                    const ByteRange old = toOld->rangeToOld({start, end});
                    start = old.start;
                    end = old.end;
                }
                const std::vector<std::uint64_t>& keys = kept.definitionKeys;
                const auto at = std::lower_bound(keys.begin(), keys.end(), rangeKey(start, 0));
                return at == keys.end() || rangeOfKey(*at).start >= end;
            };
            for (const ByteRange& stretch : longRanges) {
                if (stretch.end <= from || stretch.start >= range.end)
                    continue;
                crosses = true;
                if (!definesNothing(from, stretch.start))
                    return false;
                from = std::max(from, stretch.end);
            }
            return crosses && definesNothing(from, range.end);
        };
        std::vector<FoundScope> outerBefore = gone.outerScopes;
        std::vector<FoundScope> outerAfter = came.outerScopes;
        std::sort(outerBefore.begin(), outerBefore.end(), scopeBefore);
        std::sort(outerAfter.begin(), outerAfter.end(), scopeBefore);
        // The long stretches in old offsets moved to new ones are the new long stretches.
        const bool outerRead = walkGroups(
            outerBefore, outerAfter, scopeBefore, sameScope,
            [&](std::size_t first, std::size_t) {
                return emptyOutside(outerBefore[first].range, longStretches.after, &edit) &&
                       removeScope(outerBefore[first]) > 0;
            },
            [&](std::size_t first, std::size_t) {
                const FoundScope& found = outerAfter[first];
                if (!emptyOutside(found.range, longStretches.after, &edit) ||
                    found.range.start < covers.start || found.range.end > covers.end)
                    return false;
                plan.addedScopes.push_back({found.range, found.inherits});
                return true;
            },
            [](std::size_t, std::size_t, std::size_t, std::size_t) { return true; });
        if (!outerRead)
            return std::nullopt;
    }
    // Scopes inside the runs' ranges: one on both sides stays, with its definitions.
    const bool scopesRead = walkGroups(
        gone.innerScopes, came.innerScopes, scopeBefore, sameScope,
        [&](std::size_t first, std::size_t end) {
            if (end - first != 1)
                return false;
            return removeScope(gone.innerScopes[first]) == 1;
        },
        [&](std::size_t first, std::size_t end) {
            // A scope that came reaching out of `covers` would hold references not kept.
            const ByteRange range = came.innerScopes[first].range;
            if (end - first != 1 || range.start < covers.start || range.end > covers.end)
                return false;
            plan.addedScopes.push_back(
                {came.innerScopes[first].range, came.innerScopes[first].inherits});
            return true;
        },
        [&](std::size_t oldFirst, std::size_t oldEnd, std::size_t newFirst, std::size_t newEnd) {
            return oldEnd - oldFirst == 1 && newEnd - newFirst == 1;
        });
    if (!scopesRead)
        return std::nullopt;

    // Definitions by key; a key found on both sides with the same owners is the same
    // definition, whose captures (one per pattern that captures its node) resolve alike
    // whatever their number.
    std::vector<FoundDefinition> removed;
    std::vector<std::uint32_t> addedOrder;
    auto goes = [&](std::size_t first, std::size_t end) {
        removed.insert(removed.end(), gone.definitions.begin() + first,
                       gone.definitions.begin() + end);
        return true;
    };
    auto comes = [&](std::size_t first, std::size_t end) {
        const std::span<const FoundDefinition> group(came.definitions.data() + first, end - first);
        if (ownersOf(group).size() != 1)
            return false;
        const FoundDefinition& found = group.front();
        // Without an owner a definition is dropped, as a pass over the scopes drops it.
        if (!found.owned)
            return true;
        for (const FoundDefinition& each : group) {
            if (!each.reachesRun)
                return false;
        }
        plan.added.push_back({found.name, found.start, found.end, found.owner, found.run});
        addedOrder.push_back(found.order);
        return true;
    };
    const bool definitionsRead = walkGroups(
        gone.definitions, came.definitions, byKey, sameKey, goes, comes,
        [&](std::size_t oldFirst, std::size_t oldEnd, std::size_t newFirst, std::size_t newEnd) {
            if (ownersOf({gone.definitions.data() + oldFirst, oldEnd - oldFirst}) ==
                ownersOf({came.definitions.data() + newFirst, newEnd - newFirst}))
                return true;
            return goes(oldFirst, oldEnd) && comes(newFirst, newEnd);
        });
    if (!definitionsRead)
        return std::nullopt;
    // The definitions that came in the order the runs collected them.
    std::vector<std::uint32_t> sorted(plan.added.size());
    for (std::uint32_t index = 0; index < sorted.size(); ++index)
        sorted[index] = index;
    std::sort(sorted.begin(), sorted.end(),
              [&](std::uint32_t a, std::uint32_t b) { return addedOrder[a] < addedOrder[b]; });
    std::vector<AddedDefinition> inOrder;
    for (const std::uint32_t index : sorted)
        inOrder.push_back(plan.added[index]);
    plan.added = std::move(inOrder);

    // Inside the long stretches, what is kept goes and what the runs over them find comes.
    if (!longStretches.before.empty()) {
        const std::span<const ByteRange> oldLong = longStretches.before;
        for (std::uint32_t position = 0; position < scopes.size(); ++position) {
            if (insideAny(scopes[position].start, scopes[position].end, oldLong))
                plan.removedScopes.push_back(position);
        }
        const std::vector<LocalDefinition>& definitions = kept.locals.definitions;
        for (std::uint32_t index = 0; index < definitions.size(); ++index) {
            if (insideAny(definitions[index].start, definitions[index].end, oldLong))
                plan.removed.push_back(index);
        }
        const auto firstRun = static_cast<std::uint32_t>(after.starts.size());
        RunsRead found = readRuns(longStretches.inside, newText, covers, nullptr, {});
        std::sort(
            found.definitions.begin(), found.definitions.end(),
            [](const FoundDefinition& a, const FoundDefinition& b) { return a.order < b.order; });
        for (const FoundScope& scope : found.innerScopes) {
            if (scope.range.start < covers.start || scope.range.end > covers.end)
                return std::nullopt;
            plan.addedScopes.push_back({scope.range, scope.inherits});
        }
        for (const FoundDefinition& definition : found.definitions) {
            if (!insideAny(definition.start, definition.end, longStretches.after) ||
                !definition.owned)
                continue;
            plan.added.push_back({definition.name, definition.start, definition.end,
                                  definition.owner, firstRun + definition.run});
        }
    }

    // Every kept definition at a range and with a name that went is removed.
    if (!removed.empty()) {
        auto fromKey = [](const FoundDefinition& item) {
            return rangeKey(item.from.start, item.from.end);
        };
        std::sort(removed.begin(), removed.end(),
                  [&](const FoundDefinition& a, const FoundDefinition& b) {
                      return fromKey(a) < fromKey(b);
                  });
        const std::vector<LocalDefinition>& definitions = kept.locals.definitions;
        for (std::uint32_t index = 0; index < definitions.size(); ++index) {
            const LocalDefinition& definition = definitions[index];
            const std::uint64_t key = rangeKey(definition.start, definition.end);
            auto found = std::lower_bound(removed.begin(), removed.end(), key,
                                          [&](const FoundDefinition& item, std::uint64_t probe) {
                                              return fromKey(item) < probe;
                                          });
            for (; found != removed.end() && fromKey(*found) == key; ++found) {
                if (found->name == definition.name) {
                    plan.removed.push_back(index);
                    break;
                }
            }
        }
    }
    return plan;
}

std::vector<ByteRange> differingRanges(std::span<const HighlightSpan> before,
                                       std::span<const HighlightSpan> after) {
    auto same = [](const HighlightSpan& a, const HighlightSpan& b) {
        return a.start == b.start && a.end == b.end && a.priority == b.priority &&
               a.patternIndex == b.patternIndex && a.style == b.style;
    };
    auto groupEnd = [](std::span<const HighlightSpan> list, std::size_t at) {
        std::size_t end = at + 1;
        while (end < list.size() && list[end].start == list[at].start &&
               list[end].end == list[at].end)
            ++end;
        return end;
    };
    std::vector<ByteRange> differing;
    std::size_t old = 0;
    std::size_t now = 0;
    while (old < before.size() || now < after.size()) {
        const std::uint64_t oldKey =
            old < before.size() ? rangeKey(before[old].start, before[old].end) : ~0ull;
        const std::uint64_t newKey =
            now < after.size() ? rangeKey(after[now].start, after[now].end) : ~0ull;
        if (oldKey < newKey) {
            differing.push_back({before[old].start, before[old].end});
            old = groupEnd(before, old);
        } else if (newKey < oldKey) {
            differing.push_back({after[now].start, after[now].end});
            now = groupEnd(after, now);
        } else {
            const std::size_t oldEnd = groupEnd(before, old);
            const std::size_t newEnd = groupEnd(after, now);
            if (!std::equal(before.begin() + old, before.begin() + oldEnd, after.begin() + now,
                            after.begin() + newEnd, same))
                differing.push_back({after[now].start, after[now].end});
            old = oldEnd;
            now = newEnd;
        }
    }
    return differing;
}

namespace {

// A definition that came, went or changed its style: the references of its name inside the
// scope that owns it, from its start on, may resolve differently.
struct TouchedName {
    ByteRange scope;
    std::string_view name;
    std::uint32_t start;
};

// The kept references that the touched names may change, as range keys, ascending: those of
// each name inside the scope that owns the definition, from its start on, outside `cleared`.
// One pass over the references of each scope, whatever the number of its names.
std::vector<std::uint64_t> referencesOf(const KeptLocals& kept, std::vector<TouchedName> touched,
                                        std::string_view text, std::span<const ByteRange> cleared) {
    std::sort(touched.begin(), touched.end(), [](const TouchedName& a, const TouchedName& b) {
        return std::tie(a.scope.start, a.scope.end) < std::tie(b.scope.start, b.scope.end);
    });
    std::vector<std::uint64_t> keys;
    std::unordered_map<std::string_view, std::uint32_t> firstOf;
    for (std::size_t group = 0; group < touched.size();) {
        const ByteRange scope = touched[group].scope;
        std::size_t end = group;
        firstOf.clear();
        std::uint32_t from = UINT32_MAX;
        for (; end < touched.size() && touched[end].scope == scope; ++end) {
            const std::uint32_t start = std::max(scope.start, touched[end].start);
            auto [at, added] = firstOf.emplace(touched[end].name, start);
            if (!added)
                at->second = std::min(at->second, start);
            from = std::min(from, start);
        }
        group = end;
        if (insideAny(scope.start, scope.end, cleared))
            continue;
        for (auto at = std::lower_bound(kept.references.begin(), kept.references.end(),
                                        rangeKey(from, 0));
             at != kept.references.end(); ++at) {
            const ByteRange range = rangeOfKey(*at);
            if (range.start > scope.end)
                break;
            if (insideAny(range.start, range.end, cleared)) {
                // On past the cleared range.
                const auto past = std::upper_bound(cleared.begin(), cleared.end(), range.start,
                                                   [](std::uint32_t offset, const ByteRange& each) {
                                                       return offset < each.start;
                                                   });
                const std::uint32_t clearedEnd = (past - 1)->end;
                if (clearedEnd == UINT32_MAX)
                    break;
                at = std::lower_bound(at, kept.references.end(), rangeKey(clearedEnd, 0)) - 1;
                continue;
            }
            if (range.end > scope.end || range.end > text.size())
                continue;
            const auto found = firstOf.find(text.substr(range.start, range.end - range.start));
            if (found != firstOf.end() && range.start >= found->second)
                keys.push_back(*at);
        }
    }
    sortKeys(keys);
    return keys;
}

// The kept references inside the ranges, outside `cleared` and inside the text, added to
// ascending keys.
void addReferencesIn(const KeptLocals& kept, std::span<const ByteRange> ranges,
                     std::span<const ByteRange> cleared, std::size_t textLength,
                     std::vector<std::uint64_t>& keys) {
    std::vector<std::uint64_t> inside;
    for (const ByteRange& range : ranges) {
        for (auto at = std::lower_bound(kept.references.begin(), kept.references.end(),
                                        rangeKey(range.start, 0));
             at != kept.references.end() && rangeOfKey(*at).start < range.end; ++at) {
            const ByteRange reference = rangeOfKey(*at);
            if (reference.end <= range.end && reference.end <= textLength &&
                !insideAny(reference.start, reference.end, cleared))
                inside.push_back(*at);
        }
    }
    mergeKeys(keys, std::move(inside));
}

// kept.locals.references set to the references of `keys` (names viewing `text`).
void viewReferences(KeptLocals& kept, std::span<const std::uint64_t> keys, std::string_view text) {
    std::vector<LocalReference>& references = kept.locals.references;
    references.clear();
    for (const std::uint64_t key : keys) {
        const auto start = static_cast<std::uint32_t>(key >> 32);
        const auto end = static_cast<std::uint32_t>(key & 0xFFFFFFFFu);
        references.push_back({text.substr(start, end - start), start, end});
    }
}

// One scope of the updated list: a kept one (its old position) or one that came (kNoScope).
struct ScopeSlot {
    LocalScope scope;
    std::uint32_t kept;
};

} // namespace

bool applyDefinitionEdit(KeptLocals& kept, const DefinitionEdit& plan,
                         std::span<const ByteRange> restyled, std::span<const ByteRange> cleared,
                         std::string_view newText, const SpansOver& spansOver,
                         std::vector<ByteRange>& repaint) {
    if (plan.removedScopes.empty() && plan.addedScopes.empty() && plan.removed.empty() &&
        plan.added.empty() && plan.reresolved.empty() && restyled.empty())
        return true;
    Locals& locals = kept.locals;
    const std::size_t ownFirst = repaint.size();

    // The scopes: the kept ones that stay and those that came, ascending by start, then length;
    // no scope that came shares its range with another.
    std::vector<bool> scopeGoes(locals.scopes.size(), false);
    for (const std::uint32_t position : plan.removedScopes)
        scopeGoes[position] = true;
    std::vector<ScopeSlot> slots;
    slots.reserve(locals.scopes.size() + plan.addedScopes.size());
    for (std::uint32_t position = 0; position < locals.scopes.size(); ++position) {
        if (!scopeGoes[position])
            slots.push_back({locals.scopes[position], position});
    }
    for (const AddedScope& added : plan.addedScopes)
        slots.push_back({{added.range.start, added.range.end, added.inherits}, kNoScope});
    auto slotBefore = [](const ScopeSlot& a, const ScopeSlot& b) {
        if (a.scope.start != b.scope.start)
            return a.scope.start < b.scope.start;
        return a.scope.end - a.scope.start < b.scope.end - b.scope.start;
    };
    if (!plan.addedScopes.empty())
        std::stable_sort(slots.begin(), slots.end(), slotBefore);
    auto sameRange = [](const LocalScope& a, const LocalScope& b) {
        return a.start == b.start && a.end == b.end;
    };
    for (std::size_t index = 1; index < slots.size(); ++index) {
        if (sameRange(slots[index].scope, slots[index - 1].scope) &&
            (slots[index].kept == kNoScope || slots[index - 1].kept == kNoScope))
            return false;
    }

    // The owner of each definition that came: the one scope with its range.
    std::vector<std::uint32_t> addedOwner;
    for (const AddedDefinition& added : plan.added) {
        const ScopeSlot probe{{added.owner.start, added.owner.end, true}, kNoScope};
        const auto first = std::lower_bound(slots.begin(), slots.end(), probe, slotBefore);
        if (first == slots.end() || !sameRange(first->scope, probe.scope) ||
            (first + 1 != slots.end() && sameRange((first + 1)->scope, probe.scope)))
            return false;
        addedOwner.push_back(static_cast<std::uint32_t>(first - slots.begin()));
    }

    // What went: every definition of a scope that went must go with it.
    std::vector<bool> goes(locals.definitions.size(), false);
    for (const std::uint32_t index : plan.removed)
        goes[index] = true;
    std::vector<TouchedName> touched;
    for (std::uint32_t position = 0; position < locals.scopes.size(); ++position) {
        const LocalScope& scope = locals.scopes[position];
        for (std::uint32_t index = scope.firstDefinition;
             index < scope.firstDefinition + scope.definitionCount; ++index) {
            if (!goes[index]) {
                if (scopeGoes[position])
                    return false;
                continue;
            }
            const LocalDefinition& definition = locals.definitions[index];
            touched.push_back({{scope.start, scope.end}, definition.name, definition.start});
            repaint.push_back({definition.start, definition.end});
        }
    }

    // The definitions grouped by the new scopes: a kept scope's that stay in their order, then
    // those that came to it in the order their runs collected them.
    std::vector<std::vector<std::uint32_t>> cameTo(slots.size());
    for (std::uint32_t index = 0; index < plan.added.size(); ++index)
        cameTo[addedOwner[index]].push_back(index);
    std::vector<LocalDefinition> definitions;
    std::vector<std::uint32_t> ownerOf;
    std::vector<std::uint32_t> cameFrom; // the run of a definition that came, else kNoScope
    definitions.reserve(locals.definitions.size() + plan.added.size());
    std::vector<LocalScope> scopes;
    scopes.reserve(slots.size());
    for (std::uint32_t position = 0; position < slots.size(); ++position) {
        LocalScope scope = slots[position].scope;
        const auto first = static_cast<std::uint32_t>(definitions.size());
        if (slots[position].kept != kNoScope) {
            for (std::uint32_t index = scope.firstDefinition;
                 index < scope.firstDefinition + scope.definitionCount; ++index) {
                if (goes[index])
                    continue;
                definitions.push_back(locals.definitions[index]);
                ownerOf.push_back(position);
                cameFrom.push_back(kNoScope);
            }
        }
        for (const std::uint32_t index : cameTo[position]) {
            const AddedDefinition& added = plan.added[index];
            definitions.push_back({added.name, added.start, added.end, -1});
            ownerOf.push_back(position);
            cameFrom.push_back(added.run);
            touched.push_back({{scope.start, scope.end}, added.name, added.start});
            repaint.push_back({added.start, added.end});
        }
        scope.firstDefinition = first;
        scope.definitionCount = static_cast<std::uint32_t>(definitions.size()) - first;
        scopes.push_back(scope);
    }
    locals.scopes = std::move(scopes);
    const std::vector<LocalDefinition> oldDefinitions =
        std::exchange(locals.definitions, std::move(definitions));
    // The keys of the definitions that went go, unless another definition has the range.
    std::vector<std::uint64_t> goneKeys;
    for (const std::uint32_t index : plan.removed)
        goneKeys.push_back(rangeKey(oldDefinitions[index].start, oldDefinitions[index].end));
    sortKeys(goneKeys);
    std::vector<bool> stillDefined(goneKeys.size(), false);
    for (const LocalDefinition& definition : locals.definitions) {
        const auto found = std::lower_bound(goneKeys.begin(), goneKeys.end(),
                                            rangeKey(definition.start, definition.end));
        if (found != goneKeys.end() && *found == rangeKey(definition.start, definition.end))
            stillDefined[static_cast<std::size_t>(found - goneKeys.begin())] = true;
    }
    std::erase_if(kept.definitionKeys, [&](std::uint64_t key) {
        const auto found = std::lower_bound(goneKeys.begin(), goneKeys.end(), key);
        return found != goneKeys.end() && *found == key &&
               !stillDefined[static_cast<std::size_t>(found - goneKeys.begin())];
    });
    std::vector<std::uint64_t> cameKeys;
    for (const AddedDefinition& added : plan.added)
        cameKeys.push_back(rangeKey(added.start, added.end));
    mergeKeys(kept.definitionKeys, std::move(cameKeys));

    // Whether the references of the names that came or went are locals at all.
    std::vector<std::uint64_t> localsChanged;
    std::vector<std::uint64_t> named = referencesOf(kept, touched, newText, cleared);
    addReferencesIn(kept, plan.reresolved, cleared, newText.size(), named);
    if (kept.withNodes && !named.empty()) {
        viewReferences(kept, named, newText);
        const std::vector<std::int32_t> anyStyle = referenceStylesFor(locals, true);
        std::vector<std::uint64_t> resolving;
        for (std::size_t index = 0; index < named.size(); ++index) {
            const bool was =
                std::binary_search(kept.resolving.begin(), kept.resolving.end(), named[index]);
            if (was != (anyStyle[index] >= 0))
                localsChanged.push_back(named[index]);
            if (anyStyle[index] >= 0)
                resolving.push_back(named[index]);
        }
        std::erase_if(kept.resolving, [&](std::uint64_t key) {
            return std::binary_search(named.begin(), named.end(), key);
        });
        mergeKeys(kept.resolving, std::move(resolving));
    }

    // The styles of the definitions that came and of those at restyled ranges, from the spans
    // over exactly their ranges, the predicates reading the locals as they now are.
    std::vector<std::uint64_t> restyledKeys;
    for (const ByteRange& range : restyled)
        restyledKeys.push_back(rangeKey(range.start, range.end));
    sortKeys(restyledKeys);
    Locals styling;
    std::vector<std::uint32_t> styledIndex;
    for (std::uint32_t index = 0; index < locals.definitions.size(); ++index) {
        const LocalDefinition& definition = locals.definitions[index];
        if (cameFrom[index] != kNoScope ||
            std::binary_search(restyledKeys.begin(), restyledKeys.end(),
                               rangeKey(definition.start, definition.end))) {
            styling.definitions.push_back(definition);
            styledIndex.push_back(index);
        }
    }
    if (!styling.definitions.empty()) {
        LocalNodes nodes;
        if (kept.withNodes)
            nodes = keptLocalNodes(kept);
        std::vector<std::uint64_t> runKeys;
        for (const LocalDefinition& definition : styling.definitions)
            runKeys.push_back(rangeKey(definition.start, definition.end));
        sortKeys(runKeys);
        // A long stretch with many of them is run over once, the others one by one.
        std::vector<HighlightSpan> spans;
        const LocalNodes* reading = kept.withNodes ? &nodes : nullptr;
        constexpr std::size_t kOneRun = 32;
        std::vector<ByteRange> wholeRuns;
        for (const ByteRange& range : cleared) {
            const auto first =
                std::lower_bound(runKeys.begin(), runKeys.end(), rangeKey(range.start, 0));
            std::size_t inside = 0;
            for (auto at = first; at != runKeys.end() && rangeOfKey(*at).start < range.end; ++at)
                inside += rangeOfKey(*at).end <= range.end;
            if (inside > kOneRun) {
                wholeRuns.push_back(range);
                spansOver(range, reading, spans);
            }
        }
        for (const std::uint64_t key : runKeys) {
            const ByteRange range = rangeOfKey(key);
            if (!insideAny(range.start, range.end, wholeRuns))
                spansOver(range, reading, spans);
        }
        resolveLocals(styling, spans);
        for (std::size_t item = 0; item < styledIndex.size(); ++item) {
            LocalDefinition& definition = locals.definitions[styledIndex[item]];
            const std::int32_t style = styling.definitions[item].style;
            if (cameFrom[styledIndex[item]] == kNoScope && style != definition.style) {
                const LocalScope& scope = locals.scopes[ownerOf[styledIndex[item]]];
                touched.push_back({{scope.start, scope.end}, definition.name, definition.start});
            }
            definition.style = style;
        }
    }

    // A definition that came decides for the references after it only where it comes before the
    // others of its name in its scope, unless they give the same style: its order among those its
    // own run found is known, not among the others (kept ones, or another run's).
    std::vector<bool> scopeGained(locals.scopes.size(), false);
    for (std::uint32_t index = 0; index < locals.definitions.size(); ++index)
        scopeGained[ownerOf[index]] = scopeGained[ownerOf[index]] || cameFrom[index] != kNoScope;
    struct Styled {
        std::uint32_t run;
        std::int32_t style;
    };
    std::unordered_map<std::string_view, std::vector<Styled>> styledOf;
    for (std::uint32_t position = 0; position < locals.scopes.size(); ++position) {
        if (!scopeGained[position])
            continue;
        const LocalScope& scope = locals.scopes[position];
        styledOf.clear();
        for (std::uint32_t index = scope.firstDefinition;
             index < scope.firstDefinition + scope.definitionCount; ++index) {
            const LocalDefinition& definition = locals.definitions[index];
            if (definition.style < 0)
                continue;
            std::vector<Styled>& seen = styledOf[definition.name];
            const Styled item{cameFrom[index], definition.style};
            for (const Styled& other : seen) {
                if (other.style != item.style && other.run != item.run &&
                    (other.run != kNoScope || item.run != kNoScope))
                    return false;
            }
            if (std::none_of(seen.begin(), seen.end(), [&](const Styled& other) {
                    return other.run == item.run && other.style == item.style;
                }))
                seen.push_back(item);
        }
    }

    // Where a query tests whether nodes are locals, the matches over the nodes whose answer
    // changed (the definitions that came and went, the references above) are painted again.
    if (kept.withNodes) {
        std::vector<HighlightSpan> spans;
        for (const std::uint64_t key : localsChanged)
            spansOver(rangeOfKey(key), nullptr, spans);
        const std::size_t ends = repaint.size();
        for (std::size_t index = ownFirst; index < ends; ++index) {
            if (!insideAny(repaint[index].start, repaint[index].end, cleared))
                spansOver(repaint[index], nullptr, spans);
        }
        for (const HighlightSpan& span : spans)
            repaint.push_back({span.start, span.end});
    }

    // The references of every touched name, resolved again.
    std::vector<std::uint64_t> affected = referencesOf(kept, touched, newText, cleared);
    addReferencesIn(kept, plan.reresolved, cleared, newText.size(), affected);
    if (!affected.empty()) {
        viewReferences(kept, affected, newText);
        const std::vector<std::int32_t> styles = referenceStylesFor(locals, false);
        std::vector<ResolvedReference> resolved;
        for (std::size_t index = 0; index < affected.size(); ++index) {
            const ByteRange range = rangeOfKey(affected[index]);
            const ResolvedReference probe{range.start, range.end, 0};
            const auto was =
                std::lower_bound(kept.resolved.begin(), kept.resolved.end(), probe, byRange);
            const bool wasResolved =
                was != kept.resolved.end() && was->start == range.start && was->end == range.end;
            const std::int32_t before = wasResolved ? was->style : -1;
            if (before != styles[index] ||
                std::binary_search(localsChanged.begin(), localsChanged.end(), affected[index]))
                repaint.push_back(range);
            if (styles[index] >= 0)
                resolved.push_back(
                    {range.start, range.end, static_cast<std::uint8_t>(styles[index])});
        }
        std::erase_if(kept.resolved, [&](const ResolvedReference& reference) {
            return std::binary_search(affected.begin(), affected.end(),
                                      rangeKey(reference.start, reference.end));
        });
        std::vector<ResolvedReference> merged;
        merged.reserve(kept.resolved.size() + resolved.size());
        std::merge(resolved.begin(), resolved.end(), kept.resolved.begin(), kept.resolved.end(),
                   std::back_inserter(merged), byRange);
        kept.resolved = std::move(merged);
    }
    locals.references.clear();
    return true;
}

void moveWithEdit(KeptLocals& kept, const TextEdit& edit) {
    kept.sweepEnd = edit.toNew(kept.sweepEnd, true);
    kept.covers = edit.rangeToNew(kept.covers);
    for (LocalScope& scope : kept.locals.scopes) {
        const ByteRange moved = edit.rangeToNew({scope.start, scope.end});
        scope.start = moved.start;
        scope.end = moved.end;
    }
    for (LocalDefinition& definition : kept.locals.definitions) {
        const ByteRange moved = edit.rangeToNew({definition.start, definition.end});
        definition.start = moved.start;
        definition.end = moved.end;
    }
    for (ResolvedReference& reference : kept.resolved) {
        const ByteRange moved = edit.rangeToNew({reference.start, reference.end});
        reference.start = moved.start;
        reference.end = moved.end;
    }
    if (!std::is_sorted(kept.resolved.begin(), kept.resolved.end(), byRange))
        std::stable_sort(kept.resolved.begin(), kept.resolved.end(), byRange);
    for (std::uint64_t& key : kept.references)
        key = moveKey(key, edit);
    sortKeys(kept.references);
    for (std::uint64_t& key : kept.resolving)
        key = moveKey(key, edit);
    sortKeys(kept.resolving);
    for (std::uint64_t& key : kept.definitionKeys)
        key = moveKey(key, edit);
    sortKeys(kept.definitionKeys);
}

void viewNames(KeptLocals& kept, std::string_view text) {
    for (LocalDefinition& definition : kept.locals.definitions)
        definition.name = text.substr(definition.start, definition.end - definition.start);
}

void replaceReferences(KeptLocals& kept, std::span<const LocalCapture> gone,
                       std::span<const LocalCapture> came, std::string_view text,
                       const TextEdit& edit, std::span<const ByteRange> cleared) {
    std::vector<std::uint64_t> goneKeys;
    for (const LocalCapture& capture : gone) {
        if (capture.kind != LocalCaptureKind::reference)
            continue;
        const ByteRange moved = edit.rangeToNew({capture.start, capture.end});
        goneKeys.push_back(rangeKey(moved.start, moved.end));
    }
    // A reference found again is resolved again, whatever was kept for its range.
    for (const LocalCapture& capture : came) {
        if (capture.kind == LocalCaptureKind::reference)
            goneKeys.push_back(rangeKey(capture.start, capture.end));
    }
    sortKeys(goneKeys);
    auto isGone = [&](std::uint64_t key) {
        const ByteRange range = rangeOfKey(key);
        return std::binary_search(goneKeys.begin(), goneKeys.end(), key) ||
               insideAny(range.start, range.end, cleared);
    };
    std::erase_if(kept.resolved, [&](const ResolvedReference& reference) {
        return isGone(rangeKey(reference.start, reference.end));
    });
    std::erase_if(kept.resolving, isGone);
    std::erase_if(kept.references, isGone);

    // The new references, resolved against the kept scopes and definitions.
    Locals& locals = kept.locals;
    locals.references.clear();
    std::vector<std::uint64_t> cameKeys;
    for (const LocalCapture& capture : came) {
        if (capture.kind == LocalCaptureKind::reference && insideText(capture, text.size()) &&
            kept.holds({capture.start, capture.end})) {
            locals.references.push_back({text.substr(capture.start, capture.end - capture.start),
                                         capture.start, capture.end});
            cameKeys.push_back(rangeKey(capture.start, capture.end));
        }
    }
    mergeKeys(kept.references, std::move(cameKeys));
    if (!locals.references.empty()) {
        const std::vector<std::int32_t> styles = referenceStylesFor(locals, false);
        std::vector<ResolvedReference> added;
        for (std::size_t index = 0; index < locals.references.size(); ++index) {
            if (styles[index] >= 0)
                added.push_back({locals.references[index].start, locals.references[index].end,
                                 static_cast<std::uint8_t>(styles[index])});
        }
        std::stable_sort(added.begin(), added.end(), byRange);
        // One entry per range; a range resolved again takes its new entry.
        std::vector<ResolvedReference> merged;
        merged.reserve(kept.resolved.size() + added.size());
        std::merge(added.begin(), added.end(), kept.resolved.begin(), kept.resolved.end(),
                   std::back_inserter(merged), byRange);
        merged.erase(std::unique(merged.begin(), merged.end(),
                                 [](const ResolvedReference& a, const ResolvedReference& b) {
                                     return a.start == b.start && a.end == b.end;
                                 }),
                     merged.end());
        kept.resolved = std::move(merged);
        if (kept.withNodes)
            mergeKeys(kept.resolving, resolvingKeys(locals));
    }
    locals.references.clear();
}

void restyleResolved(const KeptLocals& kept, std::span<HighlightSpan> spans) {
    if (kept.resolved.empty())
        return;
    for (HighlightSpan& span : spans) {
        const ResolvedReference probe{span.start, span.end, 0};
        const auto found =
            std::lower_bound(kept.resolved.begin(), kept.resolved.end(), probe, byRange);
        if (found != kept.resolved.end() && found->start == span.start && found->end == span.end)
            span.style = found->style;
    }
}

LocalNodes keptLocalNodes(const KeptLocals& kept) {
    LocalNodes nodes;
    nodes.ranges.reserve(kept.definitionKeys.size() + kept.resolving.size());
    std::merge(kept.definitionKeys.begin(), kept.definitionKeys.end(), kept.resolving.begin(),
               kept.resolving.end(), std::back_inserter(nodes.ranges));
    nodes.ranges.erase(std::unique(nodes.ranges.begin(), nodes.ranges.end()), nodes.ranges.end());
    return nodes;
}

namespace {

bool scopeBeforeByLength(const LocalScope& a, const LocalScope& b) {
    if (a.start != b.start)
        return a.start < b.start;
    return a.end - a.start < b.end - b.start;
}

// The non-empty scopes among captures that start before `offset` and end after it, ascending by
// start, then length, in capture order among equals.
std::vector<LocalScope> scopesCrossing(std::span<const LocalCapture> captures,
                                       std::uint32_t offset) {
    std::vector<LocalScope> crossing;
    for (const LocalCapture& capture : captures) {
        if (capture.kind == LocalCaptureKind::scope && capture.start < capture.end &&
            capture.start < offset && capture.end > offset)
            crossing.push_back({capture.start, capture.end, capture.inherits});
    }
    std::stable_sort(crossing.begin(), crossing.end(), scopeBeforeByLength);
    return crossing;
}

void cutKeys(std::vector<std::uint64_t>& keys, std::uint32_t at) {
    keys.erase(std::lower_bound(keys.begin(), keys.end(), rangeKey(at, 0)), keys.end());
}

} // namespace

std::optional<std::uint32_t> cutKept(KeptLocals& kept, std::uint32_t at,
                                     std::span<const ByteRange> restyled,
                                     const CapturesOver& capturesOver) {
    Locals& locals = kept.locals;
    std::uint32_t cut = std::min(at, kept.covers.end);
    for (const ByteRange& range : restyled)
        cut = std::min(cut, range.start);
    // Each round either settles or moves the cut back to the start of something kept; a few
    // rounds settle every real case, and past them the resolution goes.
    constexpr int kRounds = 16;
    std::vector<LocalCapture> captures;
    std::vector<std::uint32_t> keptCrossing;
    bool settled = false;
    std::vector<LocalScope> nowCrossing;
    for (int round = 0; round < kRounds && !settled; ++round) {
        if (cut < kept.covers.start)
            return std::nullopt;
        std::uint32_t lowered = cut;
        for (const LocalDefinition& definition : locals.definitions) {
            if (definition.start < cut && definition.end > cut)
                lowered = std::min(lowered, definition.start);
        }
        // The resolved references and those that are locals are among these.
        for (const std::uint64_t key : kept.references) {
            const ByteRange reference = rangeOfKey(key);
            if (reference.start < cut && reference.end > cut)
                lowered = std::min(lowered, reference.start);
        }
        if (lowered < cut) {
            cut = lowered;
            continue;
        }
        keptCrossing.clear();
        for (std::uint32_t position = 0; position < locals.scopes.size(); ++position) {
            const LocalScope& scope = locals.scopes[position];
            if (scope.start < cut && scope.end >= cut)
                keptCrossing.push_back(position);
        }
        captures.clear();
        capturesOver({cut > 0 ? cut - 1 : 0, cut + 1}, captures);
        // A scope of the new tree that ends at the cut holds nothing from it on; one kept
        // that does so as well is taken to have changed (the cut goes back to its start).
        nowCrossing = scopesCrossing(captures, cut);
        std::size_t same = 0;
        while (same < keptCrossing.size() && same < nowCrossing.size() &&
               locals.scopes[keptCrossing[same]].start == nowCrossing[same].start &&
               locals.scopes[keptCrossing[same]].inherits == nowCrossing[same].inherits)
            ++same;
        if (same == keptCrossing.size() && same == nowCrossing.size()) {
            settled = true;
            break;
        }
        std::uint32_t first = UINT32_MAX;
        if (same < keptCrossing.size())
            first = std::min(first, locals.scopes[keptCrossing[same]].start);
        if (same < nowCrossing.size())
            first = std::min(first, nowCrossing[same].start);
        cut = first;
    }
    if (!settled)
        return std::nullopt;
    for (std::size_t index = 0; index < keptCrossing.size(); ++index)
        locals.scopes[keptCrossing[index]].end = nowCrossing[index].end;
    // Everything that starts at the cut or after it goes.
    std::vector<LocalScope> scopes;
    std::vector<LocalDefinition> definitions;
    for (const LocalScope& scope : locals.scopes) {
        if (scope.start >= cut)
            continue;
        LocalScope left = scope;
        left.firstDefinition = static_cast<std::uint32_t>(definitions.size());
        for (const LocalDefinition& definition : locals.definitionsOf(scope)) {
            if (definition.start < cut)
                definitions.push_back(definition);
        }
        left.definitionCount =
            static_cast<std::uint32_t>(definitions.size()) - left.firstDefinition;
        scopes.push_back(left);
    }
    locals.scopes = std::move(scopes);
    locals.definitions = std::move(definitions);
    locals.references.clear();
    cutKeys(kept.references, cut);
    cutKeys(kept.resolving, cut);
    cutKeys(kept.definitionKeys, cut);
    kept.resolved.erase(std::lower_bound(kept.resolved.begin(), kept.resolved.end(),
                                         ResolvedReference{cut, 0, 0}, byRange),
                        kept.resolved.end());
    kept.sweepEnd = std::max(kept.sweepEnd, kept.covers.end);
    kept.covers.end = cut;
    return cut;
}

bool extendKept(KeptLocals& kept, std::span<const LocalCapture> captures, std::string_view text,
                ByteRange range, const SpansOver& spansOver, std::vector<HighlightSpan>& spans) {
    Locals& locals = kept.locals;
    const std::uint32_t from = range.start;
    // The kept scopes that reach into the range must be those the run finds reaching into it.
    std::vector<std::uint32_t> reaching;
    for (std::uint32_t position = 0; position < locals.scopes.size(); ++position) {
        const LocalScope& scope = locals.scopes[position];
        if (scope.start < from && scope.end > from && scope.start < scope.end)
            reaching.push_back(position);
    }
    const std::vector<LocalScope> found = scopesCrossing(captures, from);
    if (found.size() != reaching.size())
        return false;
    for (std::size_t index = 0; index < found.size(); ++index) {
        const LocalScope& scope = locals.scopes[reaching[index]];
        if (scope.start != found[index].start || scope.end != found[index].end ||
            scope.inherits != found[index].inherits)
            return false;
    }
    // The range's own captures after the scopes reaching in, as a run over all of them
    // collects them: those scopes first, the bytes before the range having been passed.
    std::vector<LocalCapture> combined;
    combined.reserve(reaching.size() + captures.size());
    for (const std::uint32_t position : reaching) {
        const LocalScope& scope = locals.scopes[position];
        combined.push_back({LocalCaptureKind::scope, scope.start, scope.end, scope.inherits});
    }
    for (const LocalCapture& capture : captures) {
        if (capture.start >= from && capture.start < range.end)
            combined.push_back(capture);
    }
    Locals built = buildLocals(combined, text);
    if (built.scopes.size() < reaching.size())
        return false;

    // The definitions that came join the groups of the scopes reaching in, after the kept ones,
    // and the scopes that came follow every kept one (they start later).
    std::vector<std::uint32_t> builtOf(locals.scopes.size(), kNoScope);
    for (std::uint32_t index = 0; index < reaching.size(); ++index)
        builtOf[reaching[index]] = index;
    std::vector<LocalScope> scopes;
    scopes.reserve(locals.scopes.size() + built.scopes.size() - reaching.size());
    std::vector<LocalDefinition> definitions;
    definitions.reserve(locals.definitions.size() + built.definitions.size());
    std::vector<std::uint32_t> came;
    auto addScope = [&](LocalScope scope, std::span<const LocalDefinition> keptOnes,
                        std::span<const LocalDefinition> newOnes) {
        scope.firstDefinition = static_cast<std::uint32_t>(definitions.size());
        definitions.insert(definitions.end(), keptOnes.begin(), keptOnes.end());
        for (const LocalDefinition& definition : newOnes) {
            came.push_back(static_cast<std::uint32_t>(definitions.size()));
            definitions.push_back(definition);
        }
        scope.definitionCount =
            static_cast<std::uint32_t>(definitions.size()) - scope.firstDefinition;
        scopes.push_back(scope);
    };
    for (std::uint32_t position = 0; position < locals.scopes.size(); ++position) {
        const LocalScope& scope = locals.scopes[position];
        addScope(scope, locals.definitionsOf(scope),
                 builtOf[position] == kNoScope
                     ? std::span<const LocalDefinition>()
                     : built.definitionsOf(built.scopes[builtOf[position]]));
    }
    for (std::size_t index = reaching.size(); index < built.scopes.size(); ++index)
        addScope(built.scopes[index], {}, built.definitionsOf(built.scopes[index]));
    locals.scopes = std::move(scopes);
    locals.definitions = std::move(definitions);
    std::vector<std::uint64_t> cameKeys;
    for (const std::uint32_t index : came)
        cameKeys.push_back(
            rangeKey(locals.definitions[index].start, locals.definitions[index].end));
    mergeKeys(kept.definitionKeys, std::move(cameKeys));

    // Which of the range's references are locals, for the highlights run's predicates.
    locals.references = std::move(built.references);
    if (kept.withNodes && !locals.references.empty())
        mergeKeys(kept.resolving, resolvingKeys(locals));
    const std::size_t firstSpan = spans.size();
    {
        LocalNodes nodes;
        if (kept.withNodes)
            nodes = keptLocalNodes(kept);
        spansOver(range, kept.withNodes ? &nodes : nullptr, spans);
    }
    const std::span<HighlightSpan> own(spans.data() + firstSpan, spans.size() - firstSpan);

    // The styles of the definitions that came, from the spans over exactly their ranges.
    if (!came.empty()) {
        Locals styling;
        for (const std::uint32_t index : came)
            styling.definitions.push_back(locals.definitions[index]);
        resolveLocals(styling, own);
        for (std::size_t item = 0; item < came.size(); ++item)
            locals.definitions[came[item]].style = styling.definitions[item].style;
    }

    // The range's references, resolved against everything kept before them.
    std::vector<std::uint64_t> referenceKeys;
    if (!locals.references.empty()) {
        const std::vector<std::int32_t> styles = referenceStylesFor(locals, false);
        std::vector<ResolvedReference> added;
        for (std::size_t index = 0; index < locals.references.size(); ++index) {
            const LocalReference& reference = locals.references[index];
            referenceKeys.push_back(rangeKey(reference.start, reference.end));
            if (styles[index] >= 0)
                added.push_back(
                    {reference.start, reference.end, static_cast<std::uint8_t>(styles[index])});
        }
        // One entry per range: the last collected decides, as for a run over all of it.
        std::stable_sort(added.begin(), added.end(), byRange);
        std::vector<ResolvedReference> last;
        for (const ResolvedReference& reference : added) {
            if (!last.empty() && last.back().start == reference.start &&
                last.back().end == reference.end)
                last.back() = reference;
            else
                last.push_back(reference);
        }
        std::vector<ResolvedReference> merged;
        merged.reserve(kept.resolved.size() + last.size());
        std::merge(kept.resolved.begin(), kept.resolved.end(), last.begin(), last.end(),
                   std::back_inserter(merged), byRange);
        kept.resolved = std::move(merged);
    }
    mergeKeys(kept.references, std::move(referenceKeys));
    locals.references.clear();
    restyleResolved(kept, own);
    kept.covers.end = range.end;
    return true;
}

} // namespace brindle
