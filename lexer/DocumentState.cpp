// Working out a document's whole-document styles and fold records, and keeping them up to date
// with the edits the editor makes.
#include "lexer/DocumentState.h"

#include "grammar/Grammar.h"
#include "lexer/BufferGrowth.h"
#include "lexer/ChangedStretch.h"
#include "lexer/GrammarLookup.h"
#include "lexer/HighlightPass.h"
#include "lexer/PlainDocuments.h"
#include "platform/Assert.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

namespace brindle {

namespace {

// Results of every state in the process are stamped from one counter, so that a stamp names one
// set of results even across the states a lexer takes over from the cache.
std::atomic<std::uint64_t> lastStamp{0};

// Query ranges that reach the end of the text reach past it, so that they take what an
// unrestricted run takes there, empty nodes at the very end included.
ByteRange queryRange(ByteRange range, std::uint32_t length) {
    return {range.start, range.end >= length ? UINT32_MAX : range.end};
}

// Reads the parse's own copy of the text.
const char* readText(void* payload, std::uint32_t byte, TSPoint, std::uint32_t* bytesRead) {
    const auto* text = static_cast<const std::string*>(payload);
    if (byte >= text->size()) {
        *bytesRead = 0;
        return "";
    }
    *bytesRead = static_cast<std::uint32_t>(text->size() - byte);
    return text->data() + byte;
}

// Whether the tree is at least kDeepTree levels deep at offset (counting no further).
bool deepAt(TSNode root, std::uint32_t offset) {
    constexpr int kDeepTree = 2048;
    TreeCursor cursor(root);
    for (int depth = 0; depth < kDeepTree; ++depth) {
        if (ts_tree_cursor_goto_first_child_for_byte(cursor.get(), offset) < 0)
            return false;
    }
    return true;
}

// The smallest range holding every range of a sorted list; empty for none.
ByteRange hullOf(std::span<const ByteRange> ranges) {
    if (ranges.empty())
        return {};
    ByteRange hull = ranges.front();
    for (const ByteRange& range : ranges) {
        hull.start = std::min(hull.start, range.start);
        hull.end = std::max(hull.end, range.end);
    }
    return hull;
}

} // namespace

DocumentState::DocumentState(const Grammar* grammar_, GrammarLookup* grammars_,
                             std::optional<std::uint32_t> paintStretch_)
    : grammar(grammar_), grammars(grammars_), paintStretch(paintStretch_) {
    held.add(grammar);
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
    parseBase.reset();
    siteParsers.clear();
    verifyParser.reset();
    parser.reset();
}

bool DocumentState::holds(std::string_view text) const {
    return valid && (tree || !gaveUp_.empty()) && text_.size() == text.size() &&
           std::memcmp(text_.data(), text.data(), text.size()) == 0;
}

bool DocumentState::update(std::string_view text) {
    Progress progress;
    do
        progress = advance(text, UINT64_MAX);
    while (progress == Progress::pending);
    if (progress != Progress::ready)
        return false;
    paintTo(static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(text.size()), 0);
    return true;
}

DocumentState::Progress DocumentState::advance(std::string_view text, std::uint64_t work) {
    const RuntimeBytesScope counting(runtimeBytes);
    if (!parser || !grammar || !grammar->highlightsQuery || text.empty())
        return Progress::failed;
    // Offsets inside a pass are 32-bit. A document of 4 GiB or more is not styled at all
    // rather than styled at wrapped offsets, and the tree of an earlier text goes, as after a
    // failed parse, so that folding does not describe a text that is no longer there.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        dropTree();
        return Progress::failed;
    }
    // Each byte's style depends only on the whole text: a text unchanged since the last
    // complete pass keeps the styles that pass painted, which are exactly what parsing and
    // querying again would give. The tree then stays the one parsed from that same text.
    if (holds(text)) {
        if (parsing) {
            // Typed back to the text of the results: the unfinished parse is not needed.
            ts_parser_reset(parser.get());
            parsing = false;
            parseBase.reset();
            std::string().swap(parseText);
        }
        return Progress::ready;
    }
    // A parse left unfinished resumes only over the same text; the text changed meanwhile, so
    // it starts again, from the kept tree edited to the new text.
    if (parsing && (parseText.size() != text.size() ||
                    std::memcmp(parseText.data(), text.data(), text.size()) != 0)) {
        ts_parser_reset(parser.get());
        parsing = false;
    }
    if (!parsing) {
        parseText.assign(text);
        parseWork = 0;
        overLimit = false;
        parseBase.reset();
        if (valid && tree) {
            const TextEdit edit = findEdit(text_, text);
            const TSInputEdit input = inputEditOf(edit, text_, text);
            parseBase.reset(ts_tree_copy(tree.get()));
            ts_tree_edit(parseBase.get(), &input);
        }
        parsing = true;
    }
    sliceLeft = work;
    const TSInput input{&parseText, readText, TSInputEncodingUTF8, nullptr};
    const TSParseOptions options{this, &DocumentState::onParseProgress};
    TreePtr parsed(ts_parser_parse_with_options(parser.get(), parseBase.get(), input, options));
    if (!parsed) {
        if (overLimit) {
            // Given up: the runtime's partial parse goes, and the text shows plain.
            ts_parser_reset(parser.get());
            parsing = false;
            parseBase.reset();
            giveUp(text);
            std::string().swap(parseText);
            return Progress::ready;
        }
        if (sliceLeft == 0)
            return Progress::pending;
        // No tree and no reason: a parser without a language.
        ts_parser_reset(parser.get());
        parsing = false;
        parseBase.reset();
        dropTree();
        return Progress::failed;
    }
    parsing = false;
    gaveUp_.clear();
    // Every search of the regular-expression engine in this pass draws on one allowance.
    queries.budget().startPass(text.size());
    const bool styled = valid && tree && parseBase ? editPass(text, std::move(parsed))
                                                   : fullPass(text, std::move(parsed));
    parseBase.reset();
    std::string().swap(parseText);
    releaseWorkingLists();
    return styled ? Progress::ready : Progress::failed;
}

bool DocumentState::onParseProgress(TSParseState* state) {
    auto* self = static_cast<DocumentState*>(state->payload);
    ++self->parseWork;
    if (self->parseWork > parseLimit(self->parseText.size())) {
        self->overLimit = true;
        return true;
    }
    if (self->sliceLeft != UINT64_MAX && --self->sliceLeft == 0)
        return true;
    return false;
}

// A text the runtime could not parse within its limit shows in the default style and folds flat
// (no tree, so no folds): the editor stays usable, and the next edit tries again.
void DocumentState::giveUp(std::string_view text) {
    dropTree();
    gaveUp_ = "shown plain: the parse of its " + std::to_string(text.size()) +
              " bytes was given up after " + std::to_string(parseWork * 100) +
              " steps of the parser, the limit for its length";
    recordPlainDocument(grammar->name, gaveUp_);
    text_.assign(text);
    styles_.assign(text.size(), '\0');
    stale.clear();
    report.painted.assign(1, ByteRange{0, static_cast<std::uint32_t>(text.size())});
    report.incremental = false;
    valid = true;
    stamp_ = ++lastStamp;
}

std::uint32_t DocumentState::paintTo(std::uint32_t end, std::uint32_t from, std::uint64_t budget) {
    BRINDLE_ASSERT(valid);
    const RuntimeBytesScope counting(runtimeBytes);
    end = std::min<std::uint32_t>(end, static_cast<std::uint32_t>(text_.size()));
    if (!valid || !tree)
        return end;
    // A stale remainder this short past the end is painted with what comes before it, rather
    // than left for a request of its own.
    constexpr std::uint32_t kSmallRemainder = 4096;
    constexpr std::uint64_t kLeastPaint = 4096;
    const auto length = static_cast<std::uint32_t>(text_.size());
    const TSNode root = ts_tree_root_node(tree.get());
    std::uint64_t spent = 0;
    std::vector<ByteRange> scopes;
    while (!stale.empty()) {
        const ByteRange first = stale.ranges().front();
        if (first.start >= end)
            break;
        if (first.start >= from && spent >= budget)
            return first.start;
        std::uint32_t to = first.end;
        if (to > end && to - end > kSmallRemainder)
            to = end;
        if (first.start >= from) {
            std::uint64_t allowed = std::max(budget - spent, kLeastPaint);
            // Every query run pays for the depth of the tree where it starts: in a tree nested
            // thousands of levels deep the lazy paints are few and long, a quarter of the text
            // each, as the painting stretches are.
            if (deepAt(root, first.start) ||
                deepAt(root, static_cast<std::uint32_t>(
                                 std::min<std::uint64_t>(first.start + allowed, length - 1))))
                allowed = std::max<std::uint64_t>(allowed, length / kStretchesPerText);
            if (to - first.start > allowed)
                to = static_cast<std::uint32_t>(first.start + allowed);
        }
        ByteRange range{first.start, to};
        // The outermost local scopes the bytes reach into are painted whole: no reference in
        // one resolves through anything outside it.
        scopes.clear();
        if (localsQuery) {
            outermostScopes(root, queryRange(range, length), scopes);
            for (const ByteRange& scope : scopes) {
                range.start = std::min(range.start, scope.start);
                range.end = std::max(range.end, std::min(scope.end, length));
            }
        }
        paintInStretches(range, scopes, text_);
        stale.remove(range);
        spent += range.end - range.start;
    }
    releaseWorkingLists();
    const std::uint32_t firstStale = stale.firstFrom(0);
    return std::min(end, firstStale);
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
    stale.clear();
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
    held.add(injected);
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

bool DocumentState::fullPass(std::string_view text, TreePtr parsed) {
    dropTree();
    // A fresh parse needs no check against one.
    if (verifyParser && verifying)
        ts_parser_reset(verifyParser.get());
    verifying = false;
    toVerify = false;
    const auto length = static_cast<std::uint32_t>(text.size());
    tree = std::move(parsed);
    PreparedQuery& highlights = queries.get(grammar->highlightsQuery.get(), captureStyles);
    if (!highlights.cursor)
        highlights.cursor = newQueryCursor();
    if (!highlights.cursor) {
        dropTree();
        return false;
    }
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
    // Every byte waits to be painted: the first request paints what it reaches.
    stale.clear();
    stale.add(ByteRange{0, length});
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
                                std::string_view text, TSNode oldRoot,
                                std::span<const ByteRange> oldRanges,
                                std::span<const ByteRange> ranges,
                                std::vector<ByteRange>& repaint) {
    // A site found from two ranges is one site.
    const auto dedupe = [](std::vector<InjectionSite>& sitesFound) {
        std::stable_sort(sitesFound.begin(), sitesFound.end(),
                         [](const InjectionSite& a, const InjectionSite& b) {
                             return a.start != b.start ? a.start < b.start : a.end < b.end;
                         });
        sitesFound.erase(std::unique(sitesFound.begin(), sitesFound.end(),
                                     [](const InjectionSite& a, const InjectionSite& b) {
                                         return a.start == b.start && a.end == b.end &&
                                                a.language == b.language;
                                     }),
                         sitesFound.end());
    };
    std::vector<InjectionSite> found;
    for (const ByteRange& oldRange : oldRanges)
        collectInjections(*injectionsQuery, oldRoot, oldText, grammar->name, found,
                          queryRange(oldRange, static_cast<std::uint32_t>(oldText.size())));
    if (oldRanges.size() > 1)
        dedupe(found);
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
    for (const ByteRange& range : ranges)
        collectInjections(*injectionsQuery, root, text, grammar->name, found,
                          queryRange(range, static_cast<std::uint32_t>(text.size())));
    if (ranges.size() > 1)
        dedupe(found);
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

bool DocumentState::editPass(std::string_view text, TreePtr parsed) {
    // The kept buffers grow now, while only one tree is held, and by a little: they are as long
    // as the document and grow a keystroke at a time.
    reserveWithSlack(text_, text.size());
    reserveWithSlack(styles_, text.size());
    const std::string_view oldText = text_;
    const auto oldLength = static_cast<std::uint32_t>(oldText.size());
    const auto length = static_cast<std::uint32_t>(text.size());
    const TextEdit edit = findEdit(oldText, text);

    // The changed stretches: the replaced bytes with a byte on either side, every range in
    // which the two trees differ, and the error nodes whose insides changed, each apart. A node
    // that lies wholly outside them, not touching them, is the same node in both trees, over
    // the same bytes, and roots the same matches in both.
    const TreePtr old = std::move(tree);
    const TSNode oldRoot = ts_tree_root_node(old.get());
    const TSNode root = ts_tree_root_node(parsed.get());
    const std::vector<ByteRange> runtimeChanged =
        runtimeChangedRanges(parseBase.get(), parsed.get(), length);
    std::vector<ByteRange> changedErrors;
    changedErrorNodes(oldRoot, root, edit, length, runtimeChanged, changedErrors);
    const std::vector<ByteRange> changed =
        changedStretches(edit, length, runtimeChanged, changedErrors);
    std::vector<ByteRange> oldChanged;
    std::vector<ByteRange> oldQueryRanges;
    std::vector<ByteRange> queryRanges;
    for (const ByteRange& range : changed) {
        oldChanged.push_back(edit.rangeToOld(range));
        oldQueryRanges.push_back(queryRange(oldChanged.back(), oldLength));
        queryRanges.push_back(queryRange(range, length));
    }
    tree = std::move(parsed);
    foldValid = false;

    // Bytes to paint again: the changed stretches, every capture of a match rooted in them in
    // either tree (such a match may have come or gone, and its captures reach as far as its
    // root), and every site that came or went.
    std::vector<ByteRange> repaint(changed);
    PreparedQuery& highlights = queries.get(grammar->highlightsQuery.get(), captureStyles);
    for (const ByteRange& range : oldQueryRanges) {
        spans.clear();
        collectHighlights(highlights, oldRoot, oldText.data(), oldLength, SpanOrigin{}, spans,
                          range);
        for (const HighlightSpan& span : spans)
            repaint.push_back(edit.rangeToNew({span.start, span.end}));
    }
    for (const ByteRange& range : queryRanges) {
        spans.clear();
        collectHighlights(highlights, root, text.data(), length, SpanOrigin{}, spans, range);
        for (const HighlightSpan& span : spans)
            repaint.push_back({span.start, span.end});
    }
    // A reference resolves within its outermost scope: where the old tree had such a scope
    // around the change, every reference in it may now resolve differently.
    if (localsQuery) {
        std::vector<ByteRange> scopes;
        for (const ByteRange& range : oldQueryRanges)
            outermostScopes(oldRoot, range, scopes);
        for (const ByteRange& scope : scopes)
            repaint.push_back(edit.rangeToNew(scope));
    }
    if (injectionsQuery)
        updateSites(edit, oldText, text, oldRoot, oldChanged, changed, repaint);
    // The folds walk the hull of the changed stretches: a walk limited to a range visits only
    // the nodes overlapping it, and a node reaching into two stretches counts once.
    const ByteRange changedHull = hullOf(changed);
    updateFolds(edit, oldText, text, oldRoot, queryRange(edit.rangeToOld(changedHull), oldLength),
                queryRange(changedHull, length));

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

    // What is to be painted again waits, with what earlier passes left, for a request to reach
    // it; painting takes whole the new tree's outermost scopes that it reaches into.
    for (ByteRange& range : repaint)
        range.end = std::min(range.end, length);
    mergeRanges(repaint);
    stale.edit(edit, length);
    stale.add(repaint);
    report.painted = repaint;
    report.incremental = true;
    valid = true;
    stamp_ = ++lastStamp;
    // The runtime's incremental tree can differ from a fresh parse where either tree has errors:
    // such a text is parsed afresh once the editor is idle, and what differs is painted again.
    if (verifyParser && verifying)
        ts_parser_reset(verifyParser.get());
    verifying = false;
    verifyWork = 0;
    toVerify = ts_node_has_error(oldRoot) || ts_node_has_error(root);
    return true;
}

bool DocumentState::verify(std::uint64_t work) {
    const RuntimeBytesScope counting(runtimeBytes);
    if (!toVerify || !valid || !tree)
        return false;
    if (!verifyParser) {
        verifyParser.reset(ts_parser_new());
        if (!verifyParser || !ts_parser_set_language(verifyParser.get(), grammar->language)) {
            toVerify = false;
            return false;
        }
    }
    verifying = true;
    verifySliceLeft = work;
    const TSInput input{&text_, readText, TSInputEncodingUTF8, nullptr};
    const TSParseOptions options{this, &DocumentState::onVerifyProgress};
    TreePtr fresh(ts_parser_parse_with_options(verifyParser.get(), nullptr, input, options));
    if (!fresh) {
        if (verifyWork > parseLimit(text_.size())) {
            // Past the limit a fresh parse is given up: the incremental tree stays.
            ts_parser_reset(verifyParser.get());
            verifying = false;
            toVerify = false;
        }
        return false;
    }
    verifying = false;
    toVerify = false;
    const std::uint64_t before = stamp_;
    // The fresh tree takes the incremental one's place as if after an edit that changed no
    // byte: the ranges where the two differ, and the error nodes whose insides differ, are
    // painted again, and sites and folds follow.
    const std::string current(text_);
    parseBase.reset(ts_tree_copy(tree.get()));
    queries.budget().startPass(current.size());
    const bool styled = editPass(current, std::move(fresh));
    parseBase.reset();
    releaseWorkingLists();
    // What an edit pass schedules does not apply: the tree is a fresh parse now.
    toVerify = false;
    return styled && stamp_ != before;
}

bool DocumentState::onVerifyProgress(TSParseState* state) {
    auto* self = static_cast<DocumentState*>(state->payload);
    ++self->verifyWork;
    if (self->verifyWork > parseLimit(self->text_.size()))
        return true;
    return self->verifySliceLeft != UINT64_MAX && --self->verifySliceLeft == 0;
}

FoldQuery* DocumentState::foldQueryOf(const Grammar* of) {
    return of && of->foldsQuery ? &foldQueries.get(of->foldsQuery.get()) : nullptr;
}

const std::vector<int>& DocumentState::foldLevels() {
    return foldLevelsTo(SIZE_MAX);
}

const std::vector<int>& DocumentState::foldLevelsTo(std::size_t lastLine) {
    const RuntimeBytesScope counting(runtimeBytes);
    if (!valid) {
        levels_.clear();
        return levels_;
    }
    if (!linesValid) {
        lines.assign(text_);
        linesValid = true;
    }
    if (!tree) {
        // Given up: every line at the base level.
        if (!foldValid) {
            levels_.assign(lines.count(), kFoldBaseLevel);
            foldValid = true;
        }
        return levels_;
    }
    const auto length = static_cast<std::uint32_t>(text_.size());
    if (!hostFoldsValid) {
        hostFolds.clear();
        hostFoldNodes.clear();
        foldCovered = 0;
        hostFoldsValid = true;
    }
    // Work follows the request: the levels of lines up to lastLine depend only on the folds
    // that start on them, so the folds of the nodes starting before the next line are enough.
    // The walk goes on from where an earlier request left it.
    const std::uint32_t need = lastLine < lines.count() - 1 ? lines.starts()[lastLine + 1] : length;
    if (need > foldCovered) {
        std::vector<FoldCandidate> found;
        std::vector<ByteRange> nodes;
        collectFoldCandidates(ts_tree_root_node(tree.get()), 0, text_, lines, foldQueryOf(grammar),
                              found, {foldCovered, std::max(need, 1u)}, &nodes);
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (nodes[i].start >= foldCovered && nodes[i].start < need) {
                hostFolds.push_back(found[i]);
                hostFoldNodes.push_back(nodes[i]);
            }
        }
        foldCovered = need;
        foldValid = false;
    }
    // A line's level depends only on the trees and the text: the levels are made from the
    // folds of the trees, which edits keep up to date.
    if (!foldValid) {
        std::vector<FoldCandidate> withSites;
        for (KeptSite& site : sites) {
            if (site.start >= foldCovered)
                continue;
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
    // The folds are those of the nodes starting before foldCovered: it moves with the bytes
    // after the edit, and back to the edit's start when it lay inside the replaced bytes.
    if (foldCovered > edit.start)
        foldCovered =
            foldCovered >= edit.oldEnd ? foldCovered - edit.oldEnd + edit.newEnd : edit.start;
    std::vector<FoldCandidate> found;
    std::vector<ByteRange> nodes;
    collectFoldCandidates(ts_tree_root_node(tree.get()), 0, text, lines, foldQueryOf(grammar),
                          found, range, &nodes);
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (nodes[i].start < foldCovered) {
            hostFolds.push_back(found[i]);
            hostFoldNodes.push_back(nodes[i]);
        }
    }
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
    std::size_t bytes = sizeof(*this) + text_.capacity() + styles_.capacity() +
                        parseText.capacity() + levels_.capacity() * sizeof(int) +
                        lines.heapBytes() + hostFolds.capacity() * sizeof(FoldCandidate) +
                        hostFoldNodes.capacity() * sizeof(ByteRange) +
                        spans.capacity() * sizeof(HighlightSpan) +
                        localCaptures.capacity() * sizeof(LocalCapture) +
                        sites.capacity() * sizeof(KeptSite) + painted.styles.capacity() +
                        paintedLevels.levels.capacity() * sizeof(int) + runtimeBytes.held();
    for (const KeptSite& site : sites)
        bytes += site.language.capacity() + site.folds.capacity() * sizeof(FoldCandidate);
    return bytes;
}

} // namespace brindle
