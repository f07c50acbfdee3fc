// Keeping the resolution of a long painted range through edits that change none of its scopes
// and definitions.
#include "lexer/passes/KeptLocals.h"

#include <algorithm>

namespace brindle {

namespace {

bool byRange(const ResolvedReference& a, const ResolvedReference& b) {
    return rangeKey(a.start, a.end) < rangeKey(b.start, b.end);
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

bool insideText(const LocalCapture& capture, std::size_t length) {
    return capture.start < length && capture.end <= length && capture.start <= capture.end;
}

} // namespace

std::size_t KeptLocals::approximateBytes() const {
    return locals.scopes.capacity() * sizeof(LocalScope) +
           locals.definitions.capacity() * sizeof(LocalDefinition) +
           resolved.capacity() * sizeof(ResolvedReference) +
           (resolving.capacity() + definitionKeys.capacity()) * sizeof(std::uint64_t);
}

KeptLocals keepLocals(const Locals& locals, std::span<const ResolvedReference> resolved,
                      ByteRange covers, bool withNodes) {
    KeptLocals kept;
    kept.covers = covers;
    kept.withNodes = withNodes;
    kept.locals.scopes = locals.scopes;
    kept.locals.definitions = locals.definitions;
    kept.resolved.assign(resolved.begin(), resolved.end());
    kept.definitionKeys.reserve(locals.definitions.size());
    for (const LocalDefinition& definition : locals.definitions)
        kept.definitionKeys.push_back(rangeKey(definition.start, definition.end));
    sortKeys(kept.definitionKeys);
    if (withNodes) {
        const std::vector<std::int32_t> styles = referenceStylesFor(locals, true);
        for (std::size_t index = 0; index < locals.references.size(); ++index) {
            if (styles[index] >= 0)
                kept.resolving.push_back(
                    rangeKey(locals.references[index].start, locals.references[index].end));
        }
        sortKeys(kept.resolving);
    }
    return kept;
}

bool sameScopesAndDefinitions(std::span<const LocalCapture> before, std::string_view oldText,
                              std::span<const LocalCapture> after, std::string_view newText,
                              const TextEdit& edit) {
    auto counted = [](const LocalCapture& capture) {
        return capture.kind == LocalCaptureKind::scope ||
               capture.kind == LocalCaptureKind::definition;
    };
    auto next = [&](std::span<const LocalCapture> captures, std::size_t at) {
        while (at < captures.size() && !counted(captures[at]))
            ++at;
        return at;
    };
    std::size_t old = next(before, 0);
    std::size_t now = next(after, 0);
    while (old < before.size() && now < after.size()) {
        const LocalCapture& a = before[old];
        const LocalCapture& b = after[now];
        const ByteRange moved = edit.rangeToNew({a.start, a.end});
        if (a.kind != b.kind || moved.start != b.start || moved.end != b.end)
            return false;
        if (a.kind == LocalCaptureKind::scope && a.inherits != b.inherits)
            return false;
        if (a.kind == LocalCaptureKind::definition) {
            const bool oldInside = insideText(a, oldText.size());
            if (oldInside != insideText(b, newText.size()))
                return false;
            if (oldInside && oldText.substr(a.start, a.end - a.start) !=
                                 newText.substr(b.start, b.end - b.start))
                return false;
        }
        old = next(before, old + 1);
        now = next(after, now + 1);
    }
    return old == before.size() && now == after.size();
}

void moveWithEdit(KeptLocals& kept, const TextEdit& edit) {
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
                       const TextEdit& edit) {
    std::vector<std::uint64_t> goneKeys;
    for (const LocalCapture& capture : gone) {
        if (capture.kind != LocalCaptureKind::reference)
            continue;
        const ByteRange moved = edit.rangeToNew({capture.start, capture.end});
        goneKeys.push_back(rangeKey(moved.start, moved.end));
    }
    sortKeys(goneKeys);
    auto isGone = [&](std::uint64_t key) {
        return std::binary_search(goneKeys.begin(), goneKeys.end(), key);
    };
    std::erase_if(kept.resolved, [&](const ResolvedReference& reference) {
        return isGone(rangeKey(reference.start, reference.end));
    });
    std::erase_if(kept.resolving, isGone);

    // The new references, resolved against the kept scopes and definitions.
    Locals& locals = kept.locals;
    locals.references.clear();
    for (const LocalCapture& capture : came) {
        if (capture.kind == LocalCaptureKind::reference && insideText(capture, text.size()) &&
            kept.holds({capture.start, capture.end}))
            locals.references.push_back({text.substr(capture.start, capture.end - capture.start),
                                         capture.start, capture.end});
    }
    if (!locals.references.empty()) {
        const std::vector<std::int32_t> styles = referenceStylesFor(locals, false);
        std::vector<ResolvedReference> added;
        for (std::size_t index = 0; index < locals.references.size(); ++index) {
            if (styles[index] >= 0)
                added.push_back({locals.references[index].start, locals.references[index].end,
                                 static_cast<std::uint8_t>(styles[index])});
        }
        std::stable_sort(added.begin(), added.end(), byRange);
        // One entry per range; a range already kept keeps its entry (same name, same result).
        std::vector<ResolvedReference> merged;
        merged.reserve(kept.resolved.size() + added.size());
        std::merge(kept.resolved.begin(), kept.resolved.end(), added.begin(), added.end(),
                   std::back_inserter(merged), byRange);
        merged.erase(std::unique(merged.begin(), merged.end(),
                                 [](const ResolvedReference& a, const ResolvedReference& b) {
                                     return a.start == b.start && a.end == b.end;
                                 }),
                     merged.end());
        kept.resolved = std::move(merged);
        if (kept.withNodes) {
            const std::vector<std::int32_t> anyStyle = referenceStylesFor(locals, true);
            for (std::size_t index = 0; index < locals.references.size(); ++index) {
                if (anyStyle[index] >= 0)
                    kept.resolving.push_back(
                        rangeKey(locals.references[index].start, locals.references[index].end));
            }
            sortKeys(kept.resolving);
        }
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

} // namespace brindle
