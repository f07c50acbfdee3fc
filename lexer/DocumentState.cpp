// Working out a document's whole-document styles and fold records, and keeping them up to date
// with the edits the editor makes.
#include "lexer/DocumentState.h"

#include "grammar/Grammar.h"
#include "lexer/BufferGrowth.h"
#include "lexer/GrammarLookup.h"
#include "lexer/HighlightPass.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

// The runtime hands out the array of changed ranges from its own allocator, which a host may
// have replaced (ts_set_allocator): it goes back through the runtime's current free function.
extern "C" {
extern void (*ts_current_free)(void* pointer);
}

namespace brindle {

namespace {

// Results of every state in the process are stamped from one counter, so that a stamp names one
// set of results even across the states a lexer takes over from the cache.
std::atomic<std::uint64_t> lastStamp{0};

// The smallest range holding both.
ByteRange hull(ByteRange a, ByteRange b) {
    return {std::min(a.start, b.start), std::max(a.end, b.end)};
}

// Query ranges that reach the end of the text reach past it, so that they take what an
// unrestricted run takes there, empty nodes at the very end included.
ByteRange queryRange(ByteRange range, std::uint32_t length) {
    return {range.start, range.end >= length ? UINT32_MAX : range.end};
}

// Calls found(range) for every outermost error node below root, walking only into nodes that
// hold an error.
template <typename Found> void forEachErrorNode(TSNode root, Found&& found) {
    if (!ts_node_has_error(root))
        return;
    TreeCursor cursor(root);
    for (;;) {
        const TSNode node = ts_tree_cursor_current_node(cursor.get());
        const bool error = ts_node_is_error(node);
        if (error)
            found(ByteRange{ts_node_start_byte(node), ts_node_end_byte(node)});
        if (!error && ts_node_has_error(node) && ts_tree_cursor_goto_first_child(cursor.get()))
            continue;
        while (!ts_tree_cursor_goto_next_sibling(cursor.get())) {
            if (!ts_tree_cursor_goto_parent(cursor.get()))
                return;
        }
    }
}

} // namespace

DocumentState::DocumentState(const Grammar* grammar_, GrammarLookup* grammars_,
                             std::optional<std::uint32_t> paintStretch_)
    : grammar(grammar_), grammars(grammars_), paintStretch(paintStretch_) {
    parser.reset(ts_parser_new());
    // A language of an ABI version the runtime refuses leaves the parser without a language:
    // the passes then find no tree and do nothing.
    if (parser && grammar && grammar->language)
        ts_parser_set_language(parser.get(), grammar->language);
}

// Trees go before the parsers that made them.
DocumentState::~DocumentState() {
    sites.clear();
    tree.reset();
    siteParsers.clear();
    parser.reset();
}

bool DocumentState::holds(std::string_view text) const {
    return valid && tree && text_.size() == text.size() &&
           std::memcmp(text_.data(), text.data(), text.size()) == 0;
}

bool DocumentState::update(std::string_view text) {
    const RuntimeBytesScope counting(runtimeBytes);
    if (!parser || !grammar || !grammar->highlightsQuery || text.empty())
        return false;
    // Offsets inside a pass are 32-bit. A document of 4 GiB or more is not styled at all
    // rather than styled at wrapped offsets, and the tree of an earlier text goes, as after a
    // failed parse, so that folding does not describe a text that is no longer there.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        dropTree();
        return false;
    }
    // Each byte's style depends only on the whole text: a text unchanged since the last
    // complete pass keeps the styles that pass painted, which are exactly what parsing and
    // querying again would give. The tree then stays the one parsed from that same text.
    if (holds(text))
        return true;
    // Every search of the regular-expression engine in this pass draws on one allowance.
    queries.budget().startPass(text.size());
    const bool styled = valid && tree ? editPass(text) : fullPass(text);
    releaseWorkingLists();
    return styled;
}

// The working lists keep their capacity for the next keystroke's pass, which needs little; what
// a pass over much of the text made them hold goes, so that a kept document holds no more than
// its results.
void DocumentState::releaseWorkingLists() {
    constexpr std::size_t kKeptEntries = 4096;
    if (spans.capacity() > kKeptEntries)
        std::vector<HighlightSpan>().swap(spans);
    if (localCaptures.capacity() > kKeptEntries)
        std::vector<LocalCapture>().swap(localCaptures);
}

// Whatever was kept from a tree goes with it.
void DocumentState::dropTree() {
    valid = false;
    stamp_ = 0;
    foldValid = false;
    linesValid = false;
    hostFoldsValid = false;
    sites.clear();
    tree.reset();
}

TSParser* DocumentState::siteParser(const TSLanguage* language) {
    for (const auto& [known, siteParser] : siteParsers) {
        if (known == language)
            return siteParser.get();
    }
    ParserPtr made(ts_parser_new());
    if (!made)
        return nullptr;
    // A language the runtime refuses leaves the parser without one: no tree, no site.
    ts_parser_set_language(made.get(), language);
    siteParsers.emplace_back(language, std::move(made));
    return siteParsers.back().second.get();
}

// Parses the site (reusing `tree` when given, already edited to the site's new text) and keeps
// it at `at`. A site that cannot be highlighted is not kept. Returns whether it was.
bool DocumentState::keepSite(const InjectionSite& site, std::string_view text, TreePtr siteTree,
                             std::vector<KeptSite>& into, std::size_t at) {
    if (site.start >= text.size() || site.end > text.size() || site.start >= site.end)
        return false;
    const Grammar* injected = grammars ? grammars->getGrammar(site.language) : nullptr;
    if (injected == nullptr || !injected->highlightsQuery || injected->language == nullptr)
        return false;
    TSParser* siteParserFor = siteParser(injected->language);
    if (siteParserFor == nullptr)
        return false;
    // Each site is a document of its own, read in place from the document's bytes.
    TreePtr parsed(ts_parser_parse_string(siteParserFor, siteTree.get(), text.data() + site.start,
                                          site.end - site.start));
    if (!parsed)
        return false;
    into.insert(into.begin() + static_cast<std::ptrdiff_t>(std::min(at, into.size())),
                KeptSite{site.start,
                         site.end,
                         std::string(site.language),
                         injected,
                         std::move(parsed),
                         {},
                         false});
    return true;
}

bool DocumentState::fullPass(std::string_view text) {
    dropTree();
    const auto length = static_cast<std::uint32_t>(text.size());
    // The whole text is parsed read in place. A parser without a language gives no tree.
    tree.reset(ts_parser_parse_string(parser.get(), nullptr, text.data(), length));
    if (!tree)
        return false;
    PreparedQuery& highlights = queries.get(grammar->highlightsQuery.get(), captureStyles);
    if (!highlights.cursor)
        highlights.cursor = newQueryCursor();
    if (!highlights.cursor)
        return false;
    if (grammar->localsQuery && !localsQuery)
        localsQuery.emplace(grammar->localsQuery.get());
    if (grammar->injectionsQuery && grammars) {
        if (!injectionsQuery)
            injectionsQuery.emplace(grammar->injectionsQuery.get(), &queries.budget());
        std::vector<InjectionSite> found;
        collectInjections(*injectionsQuery, ts_tree_root_node(tree.get()), text, grammar->name,
                          found);
        for (const InjectionSite& site : found)
            keepSite(site, text, nullptr, sites, sites.size());
    }
    text_.assign(text);
    styles_.resize(length);
    std::vector<ByteRange> scopes;
    if (localsQuery)
        outermostScopes(ts_tree_root_node(tree.get()), {}, scopes);
    paintInStretches({0, length}, scopes, text);
    report.painted.assign(1, ByteRange{0, length});
    report.incremental = false;
    valid = true;
    stamp_ = ++lastStamp;
    return true;
}

// The text is painted a stretch at a time, so that the spans of one stretch are held at once
// rather than those of the whole range: each stretch gets every span that reaches into it, and a
// stretch never ends inside one of the outermost local scopes (those the range holds, sorted),
// so the bytes get the styles one stretch over the whole range gives them.
void DocumentState::paintInStretches(ByteRange range, std::span<const ByteRange> scopes,
                                     std::string_view text) {
    std::vector<ByteRange> stretches;
    const std::uint32_t stretchLength =
        paintStretch
            ? *paintStretch
            : std::max(kPaintStretch, static_cast<std::uint32_t>(text.size() / kStretchesPerText));
    splitIntoStretches(range, scopes, stretchLength, stretches);
    for (const ByteRange& stretch : stretches)
        paint(stretch, text);
}

// Paints the styles of the bytes of `range` from the spans that reach into it: the host
// highlights matches the runtime finds there, resolved against the local scopes found there,
// and the spans of the kept sites there. The caller makes sure that every span covering a byte
// of the range comes out of these runs and that the range holds whole the outermost scopes it
// touches, so the bytes get the styles a pass over the whole text gives them.
void DocumentState::paint(ByteRange range, std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    const TSNode root = ts_tree_root_node(tree.get());
    const ByteRange runRange = queryRange(range, length);
    spans.clear();
    PreparedQuery& highlights = queries.get(grammar->highlightsQuery.get(), captureStyles);
    Locals locals;
    if (localsQuery) {
        localCaptures.clear();
        gatherLocalCaptures(*localsQuery, root, localCaptures, runRange);
        locals = buildLocals(localCaptures, text);
    }
    // `#is? local` and `#is-not? local` read which nodes are locals, for this run only.
    LocalNodes localNodes;
    if (localsQuery && highlights.predicates.usesLocals())
        localNodes = findLocalNodes(locals);
    {
        const UsingLocals scope(highlights.predicates, &localNodes);
        collectHighlights(highlights, root, text.data(), length, SpanOrigin{}, spans, runRange);
    }
    if (localsQuery) {
        // Only the document's own spans exist yet: injected ones are never restyled.
        resolveLocals(locals, spans);
    }
    for (const KeptSite& site : sites) {
        if (site.end <= range.start || site.start >= range.end)
            continue;
        const std::uint32_t siteLength = site.end - site.start;
        const ByteRange inSite{std::max(range.start, site.start) - site.start,
                               std::min(range.end, site.end) - site.start};
        PreparedQuery& injected = queries.get(site.grammar->highlightsQuery.get(), captureStyles);
        collectHighlights(injected, ts_tree_root_node(site.tree.get()), text.data() + site.start,
                          siteLength, SpanOrigin{site.start, true}, spans,
                          queryRange(inSite, siteLength));
    }
    sortSpans(spans);
    paintSpans(spans, range.start, range.end, styles_.data() + range.start);
}

// The outermost local scopes that the locals matches the runtime finds in `range` hold: no
// reference inside one resolves through anything outside it.
void DocumentState::outermostScopes(TSNode root, ByteRange range, std::vector<ByteRange>& out) {
    std::vector<ByteRange> scopes;
    gatherLocalScopes(*localsQuery, root, scopes, range);
    std::sort(scopes.begin(), scopes.end(), [](const ByteRange& a, const ByteRange& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    std::uint32_t coveredTo = 0;
    bool any = false;
    for (const ByteRange& scope : scopes) {
        if (any && scope.end <= coveredTo)
            continue;
        out.push_back(scope);
        coveredTo = std::max(coveredTo, scope.end);
        any = true;
    }
}

// Brings the kept sites from the old text to the new one. The injections matches that the old
// tree shows around the change go with their sites; those the new tree shows there come in. A
// site found again with the same language and bytes keeps its tree; one whose bytes changed is
// parsed again with its old tree edited to match. Every site that went or came is painted
// again.
void DocumentState::updateSites(const TextEdit& edit, std::string_view oldText,
                                std::string_view text, TSNode oldRoot, ByteRange oldRange,
                                ByteRange range, std::vector<ByteRange>& repaint) {
    std::vector<InjectionSite> found;
    collectInjections(*injectionsQuery, oldRoot, oldText, grammar->name, found,
                      queryRange(oldRange, static_cast<std::uint32_t>(oldText.size())));
    std::vector<KeptSite> removed;
    for (const InjectionSite& site : found) {
        const auto kept = std::find_if(sites.begin(), sites.end(), [&](const KeptSite& known) {
            return known.start == site.start && known.end == site.end &&
                   known.language == site.language;
        });
        if (kept != sites.end()) {
            removed.push_back(std::move(*kept));
            sites.erase(kept);
        }
    }
    for (KeptSite& site : removed)
        repaint.push_back(edit.rangeToNew({site.start, site.end}));
    // Every other site lies wholly before or after the replaced bytes: the match that found a
    // site reaching into them reaches into the range and was seen above.
    for (KeptSite& site : sites) {
        site.start = edit.toNew(site.start, false);
        site.end = edit.toNew(site.end, true);
    }

    found.clear();
    const TSNode root = ts_tree_root_node(tree.get());
    collectInjections(*injectionsQuery, root, text, grammar->name, found,
                      queryRange(range, static_cast<std::uint32_t>(text.size())));
    for (const InjectionSite& site : found) {
        const std::string_view bytes = site.start < site.end && site.end <= text.size()
                                           ? text.substr(site.start, site.end - site.start)
                                           : std::string_view();
        // The old site this one continues: the same language and bytes, else the same language
        // around the change.
        KeptSite* before = nullptr;
        for (KeptSite& old : removed) {
            if (old.tree && old.language == site.language &&
                oldText.substr(old.start, old.end - old.start) == bytes) {
                before = &old;
                break;
            }
        }
        TreePtr reused;
        if (before != nullptr) {
            reused = std::move(before->tree);
        } else {
            for (KeptSite& old : removed) {
                if (!old.tree || old.language != site.language || old.end < edit.start ||
                    old.start > edit.oldEnd)
                    continue;
                const std::string_view oldBytes = oldText.substr(old.start, old.end - old.start);
                const TSInputEdit input = inputEditOf(findEdit(oldBytes, bytes), oldBytes, bytes);
                ts_tree_edit(old.tree.get(), &input);
                reused = std::move(old.tree);
                break;
            }
        }
        const auto at = std::upper_bound(
            sites.begin(), sites.end(), site.start,
            [](std::uint32_t start, const KeptSite& known) { return start < known.start; });
        if (keepSite(site, text, std::move(reused), sites,
                     static_cast<std::size_t>(at - sites.begin())))
            repaint.push_back({site.start, site.end});
    }
}

bool DocumentState::editPass(std::string_view text) {
    // The kept buffers grow now, while only one tree is held, and by a little: they are as long
    // as the document and grow a keystroke at a time.
    reserveWithSlack(text_, text.size());
    reserveWithSlack(styles_, text.size());
    const std::string_view oldText = text_;
    const auto oldLength = static_cast<std::uint32_t>(oldText.size());
    const auto length = static_cast<std::uint32_t>(text.size());
    const TextEdit edit = findEdit(oldText, text);

    // The kept tree, edited to the new offsets, guides the parse; an unedited copy of it stays
    // for the queries that tell what the old text had around the change.
    const TSInputEdit input = inputEditOf(edit, oldText, text);
    const TreePtr old(ts_tree_copy(tree.get()));
    ts_tree_edit(tree.get(), &input);
    TreePtr parsed(ts_parser_parse_string(parser.get(), tree.get(), text.data(), length));
    if (!parsed) {
        dropTree();
        return false;
    }

    // The changed stretch: the replaced bytes with one byte on either side, and every range in
    // which the two trees differ. A node that lies wholly outside it, not touching it, is the
    // same node in both trees, over the same bytes, and roots the same matches in both.
    ByteRange changed{edit.start > 0 ? edit.start - 1 : 0, std::min(edit.newEnd + 1, length)};
    std::uint32_t changedCount = 0;
    TSRange* changedRanges = ts_tree_get_changed_ranges(tree.get(), parsed.get(), &changedCount);
    for (std::uint32_t i = 0; i < changedCount; ++i) {
        changed = hull(changed,
                       {changedRanges[i].start_byte, std::min(changedRanges[i].end_byte, length)});
    }
    ts_current_free(changedRanges);
    // The runtime's changed ranges can miss a token whose kind changed inside an error node
    // whose bytes only moved (a keyword there becoming an identifier, after an earlier edit
    // left an incremental tree that differed from a fresh parse): every error node of either
    // tree counts as changed.
    forEachErrorNode(ts_tree_root_node(old.get()), [&](ByteRange range) {
        ByteRange moved = edit.rangeToNew(range);
        moved.end = std::min(moved.end, length);
        changed = hull(changed, moved);
    });
    forEachErrorNode(ts_tree_root_node(parsed.get()), [&](ByteRange range) {
        changed = hull(changed, {range.start, std::min(range.end, length)});
    });
    // A node can grow or shrink at an end where the trees differ without the bytes it keeps
    // being reported: a node that ends or starts right at the stretch counts as touched by it.
    changed.start = changed.start > 0 ? changed.start - 1 : 0;
    changed.end = std::min(changed.end + 1, length);
    tree = std::move(parsed);
    foldValid = false;
    const ByteRange oldChanged = edit.rangeToOld(changed);
    const TSNode root = ts_tree_root_node(tree.get());
    const TSNode oldRoot = ts_tree_root_node(old.get());

    // Bytes to paint again: the changed stretch, every capture of a match rooted in it in
    // either tree (such a match may have come or gone, and its captures reach as far as its
    // root), and every site that came or went.
    std::vector<ByteRange> repaint{changed};
    PreparedQuery& highlights = queries.get(grammar->highlightsQuery.get(), captureStyles);
    spans.clear();
    collectHighlights(highlights, oldRoot, oldText.data(), oldLength, SpanOrigin{}, spans,
                      queryRange(oldChanged, oldLength));
    for (const HighlightSpan& span : spans)
        repaint.push_back(edit.rangeToNew({span.start, span.end}));
    spans.clear();
    collectHighlights(highlights, root, text.data(), length, SpanOrigin{}, spans,
                      queryRange(changed, length));
    for (const HighlightSpan& span : spans)
        repaint.push_back({span.start, span.end});
    // A reference resolves within its outermost scope: where the old tree had such a scope
    // around the change, every reference in it may now resolve differently.
    if (localsQuery) {
        std::vector<ByteRange> scopes;
        outermostScopes(oldRoot, queryRange(oldChanged, oldLength), scopes);
        for (const ByteRange& scope : scopes)
            repaint.push_back(edit.rangeToNew(scope));
    }
    if (injectionsQuery)
        updateSites(edit, oldText, text, oldRoot, oldChanged, changed, repaint);
    updateFolds(edit, oldText, text, oldRoot, queryRange(oldChanged, oldLength),
                queryRange(changed, length));

    // Everything else keeps its style, moved with the bytes after the change.
    const std::uint32_t tail = oldLength - edit.oldEnd;
    if (length > oldLength) {
        styles_.resize(length);
        std::memmove(styles_.data() + edit.newEnd, styles_.data() + edit.oldEnd, tail);
    } else if (length < oldLength) {
        std::memmove(styles_.data() + edit.newEnd, styles_.data() + edit.oldEnd, tail);
        styles_.resize(length);
    }
    text_.assign(text);

    // The new tree's outermost scopes that the bytes to paint reach into are painted whole:
    // a definition in them may have changed, and so every reference in them.
    mergeRanges(repaint);
    std::vector<ByteRange> scopes;
    if (localsQuery) {
        for (const ByteRange& range : repaint)
            outermostScopes(root, queryRange(range, length), scopes);
        // Scopes reached from neighbouring ranges come more than once.
        mergeRanges(scopes);
        repaint.insert(repaint.end(), scopes.begin(), scopes.end());
        mergeRanges(repaint);
    }
    for (ByteRange& range : repaint) {
        range.end = std::min(range.end, length);
        if (range.start < range.end)
            paintInStretches(range, scopes, text_);
    }
    report.painted = repaint;
    report.incremental = true;
    valid = true;
    stamp_ = ++lastStamp;
    return true;
}

FoldQuery* DocumentState::foldQueryOf(const Grammar* of) {
    return of && of->foldsQuery ? &foldQueries.get(of->foldsQuery.get()) : nullptr;
}

const std::vector<int>& DocumentState::foldLevels() {
    const RuntimeBytesScope counting(runtimeBytes);
    if (!valid || !tree) {
        levels_.clear();
        return levels_;
    }
    // A line's level depends only on the trees and the text: the levels of every line are made
    // once after a parse from the folds of the trees, which edits keep up to date.
    if (!foldValid) {
        if (!linesValid) {
            lines.assign(text_);
            linesValid = true;
        }
        if (!hostFoldsValid) {
            hostFolds.clear();
            hostFoldNodes.clear();
            collectFoldCandidates(ts_tree_root_node(tree.get()), 0, text_, lines,
                                  foldQueryOf(grammar), hostFolds, {}, &hostFoldNodes);
            hostFoldsValid = true;
        }
        std::vector<FoldCandidate> withSites;
        for (KeptSite& site : sites) {
            if (!site.foldsValid) {
                site.folds.clear();
                collectFoldCandidates(ts_tree_root_node(site.tree.get()), site.start, text_, lines,
                                      foldQueryOf(site.grammar), site.folds);
                site.foldsValid = true;
            }
            if (withSites.empty())
                withSites = hostFolds;
            withSites.insert(withSites.end(), site.folds.begin(), site.folds.end());
        }
        brindle::foldLevels(withSites.empty() ? std::span<const FoldCandidate>(hostFolds)
                                              : std::span<const FoldCandidate>(withSites),
                            lines.count(), levels_);
        foldValid = true;
    }
    return levels_;
}

// Brings the folds of the tree to the new text: the folds that the old tree's nodes around the
// change gave go, the rest move with their lines, and the new tree's nodes there give theirs.
// A node outside the changed stretch is the same node in both trees, over the same bytes, so
// its fold is the same, on lines moved by as many lines as the edit added. Sites' folds move
// likewise; sites found anew make theirs on demand.
void DocumentState::updateFolds(const TextEdit& edit, std::string_view oldText,
                                std::string_view text, TSNode oldRoot, ByteRange oldRange,
                                ByteRange range) {
    if (!hostFoldsValid || !linesValid) {
        linesValid = false;
        hostFoldsValid = false;
        for (KeptSite& site : sites)
            site.foldsValid = false;
        return;
    }
    std::vector<FoldCandidate> gone;
    std::vector<ByteRange> goneNodes;
    collectFoldCandidates(oldRoot, 0, oldText, lines, foldQueryOf(grammar), gone, oldRange,
                          &goneNodes);
    // The lines are brought up to date in place: only those the edit reaches are found again
    // in the text, the rest move. An optimisation only: they equal the lines of the whole new
    // text, so every fold and level is the same. Nothing reads the old lines now.
    const auto oldLineCount = static_cast<std::int64_t>(lines.count());
    lines.edit(edit, text);
    const auto lineDelta = static_cast<std::int64_t>(lines.count()) - oldLineCount;

    std::unordered_map<std::uint64_t, std::uint32_t> toRemove;
    for (const ByteRange& node : goneNodes)
        ++toRemove[rangeKey(node.start, node.end)];
    std::size_t kept = 0;
    const auto shifted = [&](std::uint32_t line) {
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(line) + lineDelta);
    };
    for (std::size_t i = 0; i < hostFolds.size(); ++i) {
        ByteRange node = hostFoldNodes[i];
        FoldCandidate fold = hostFolds[i];
        if (!toRemove.empty()) {
            const auto found = toRemove.find(rangeKey(node.start, node.end));
            if (found != toRemove.end()) {
                if (--found->second == 0)
                    toRemove.erase(found);
                continue;
            }
        }
        if (node.start >= edit.oldEnd && node.start > edit.start) {
            node = edit.rangeToNew(node);
            fold = {shifted(fold.firstLine), shifted(fold.lastLine)};
        }
        hostFoldNodes[kept] = node;
        hostFolds[kept] = fold;
        ++kept;
    }
    hostFoldNodes.resize(kept);
    hostFolds.resize(kept);
    collectFoldCandidates(ts_tree_root_node(tree.get()), 0, text, lines, foldQueryOf(grammar),
                          hostFolds, range, &hostFoldNodes);
    for (KeptSite& site : sites) {
        if (site.foldsValid && site.start >= edit.newEnd && site.start > edit.start) {
            for (FoldCandidate& fold : site.folds)
                fold = {shifted(fold.firstLine), shifted(fold.lastLine)};
        }
    }
}

std::string DocumentState::paintWhole() {
    const RuntimeBytesScope counting(runtimeBytes);
    if (!valid)
        return {};
    const std::string kept = styles_;
    paint({0, static_cast<std::uint32_t>(text_.size())}, text_);
    std::string whole = std::move(styles_);
    styles_ = kept;
    return whole;
}

std::size_t DocumentState::approximateBytes() const {
    std::size_t bytes =
        sizeof(*this) + text_.capacity() + styles_.capacity() + levels_.capacity() * sizeof(int) +
        lines.heapBytes() + hostFolds.capacity() * sizeof(FoldCandidate) +
        hostFoldNodes.capacity() * sizeof(ByteRange) + spans.capacity() * sizeof(HighlightSpan) +
        localCaptures.capacity() * sizeof(LocalCapture) + sites.capacity() * sizeof(KeptSite) +
        runtimeBytes.held();
    for (const KeptSite& site : sites)
        bytes += site.language.capacity() + site.folds.capacity() * sizeof(FoldCandidate);
    return bytes;
}

} // namespace brindle
