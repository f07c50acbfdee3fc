// Keeping a document's injection sites up to date with its edits.
#include "lexer/InjectionSites.h"

#include "grammar/Grammar.h"
#include "lexer/GrammarLookup.h"

#include <algorithm>

namespace brindle {

void InjectionSites::collect(const Grammar& host, std::string_view text, RegexBudget* budget,
                             QueryAllowance* allowance) {
    clear();
    if (!host.injectionsQuery || grammars == nullptr)
        return;
    if (!query)
        query.emplace(host.injectionsQuery.get(), budget, allowance);
    unknown.add(ByteRange{0, static_cast<std::uint32_t>(text.size())});
}

// Whether one of the first `count` kept sites (in order of their starts) is this one.
bool InjectionSites::known(const InjectionSite& site, std::size_t count) const {
    const auto end = sites.begin() + static_cast<std::ptrdiff_t>(std::min(count, sites.size()));
    const auto first = std::lower_bound(
        sites.begin(), end, site.start,
        [](const KeptSite& kept, std::uint32_t start) { return kept.start < start; });
    for (auto kept = first; kept != end && kept->start == site.start; ++kept) {
        if (kept->end == site.end && kept->language == site.language)
            return true;
    }
    return false;
}

// Where a site found anew goes among the kept ones: by its start.
std::size_t InjectionSites::positionFor(std::uint32_t start) const {
    const auto at = std::upper_bound(
        sites.begin(), sites.end(), start,
        [](std::uint32_t position, const KeptSite& kept) { return position < kept.start; });
    return static_cast<std::size_t>(at - sites.begin());
}

bool InjectionSites::collectUnknown(ByteRange range, const Grammar& host, TSNode root,
                                    std::string_view text) {
    if (!query || unknown.empty())
        return false;
    std::vector<ByteRange> pieces;
    for (const ByteRange& piece : unknown.ranges()) {
        if (piece.start >= range.end)
            break;
        if (piece.end > range.start)
            pieces.push_back({std::max(piece.start, range.start), std::min(piece.end, range.end)});
    }
    std::vector<InjectionSite> found;
    const auto length = static_cast<std::uint32_t>(text.size());
    for (const ByteRange& piece : pieces)
        collectInjections(*query, root, text, host.name, found, queryRange(piece, length));
    for (const ByteRange& piece : pieces)
        unknown.remove(piece);
    // A site reaching into the pieces from bytes already looked for, or found from two pieces,
    // is kept once. The new sites are parsed at the end of the kept ones and then merged into
    // their order, so that finding many costs no more than keeping them.
    std::stable_sort(
        found.begin(), found.end(),
        [](const InjectionSite& a, const InjectionSite& b) { return a.start < b.start; });
    const std::size_t before = sites.size();
    for (std::size_t index = 0; index < found.size(); ++index) {
        const InjectionSite& site = found[index];
        // Sites of one start are next to each other now.
        bool repeated = false;
        for (std::size_t other = index; other > 0 && found[other - 1].start == site.start;
             --other) {
            const InjectionSite& earlier = found[other - 1];
            repeated = repeated || (earlier.end == site.end && earlier.language == site.language);
        }
        if (!repeated && !known(site, before))
            keep(site, text, nullptr, sites.size());
    }
    if (sites.size() == before)
        return false;
    std::inplace_merge(sites.begin(), sites.begin() + static_cast<std::ptrdiff_t>(before),
                       sites.end(),
                       [](const KeptSite& a, const KeptSite& b) { return a.start < b.start; });
    return true;
}

TSParser* InjectionSites::parserFor(const TSLanguage* language) {
    for (const auto& [known, parser] : parsers) {
        if (known == language)
            return parser.get();
    }
    ParserPtr made(ts_parser_new());
    if (!made)
        return nullptr;
    // A language the runtime refuses leaves the parser without one: no tree, no site.
    ts_parser_set_language(made.get(), language);
    parsers.emplace_back(language, std::move(made));
    return parsers.back().second.get();
}

// Parses the site (reusing `tree` when given, already edited to the site's new text) and keeps
// it at `at`. A site that cannot be highlighted is not kept. Returns whether it was.
bool InjectionSites::keep(const InjectionSite& site, std::string_view text, TreePtr siteTree,
                          std::size_t at) {
    if (site.start >= text.size() || site.end > text.size() || site.start >= site.end)
        return false;
    const Grammar* injected = grammars ? grammars->getGrammar(site.language) : nullptr;
    held.add(injected);
    if (injected == nullptr || !injected->highlightsQuery || injected->language == nullptr)
        return false;
    TSParser* siteParserFor = parserFor(injected->language);
    if (siteParserFor == nullptr)
        return false;
    // Each site is a document of its own, read in place from the document's bytes.
    TreePtr parsed(ts_parser_parse_string(siteParserFor, siteTree.get(), text.data() + site.start,
                                          site.end - site.start));
    if (!parsed)
        return false;
    sites.insert(sites.begin() + static_cast<std::ptrdiff_t>(std::min(at, sites.size())),
                 KeptSite{site.start,
                          site.end,
                          std::string(site.language),
                          injected,
                          std::move(parsed),
                          {},
                          false});
    return true;
}

// Brings the kept sites from the old text to the new one. The injections matches that the old
// tree shows around the change go with their sites; those the new tree shows there come in. A
// site found again with the same language and bytes keeps its tree; one whose bytes changed is
// parsed again with its old tree edited to match. Every site that went or came is painted
// again.
void InjectionSites::edit(const EditRecord& record, const Grammar& host,
                          std::vector<ByteRange>& repaint, std::uint32_t wholeRun) {
    if (!query)
        return;
    const TextEdit& edit = record.edit;
    const std::string_view oldText = record.oldText;
    const std::string_view text = record.text;
    const std::span<const ByteRange> oldRanges = record.oldChanged;
    const std::span<const ByteRange> ranges = record.changed;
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
    const auto oldLength = static_cast<std::uint32_t>(oldText.size());
    const auto length = static_cast<std::uint32_t>(text.size());
    std::vector<ByteRange> runs;
    for (const ByteRange& oldRange : oldRanges)
        appendStretchRuns(oldRange, oldLength, wholeRun, runs);
    std::vector<InjectionSite> found;
    for (const ByteRange& run : runs)
        collectInjections(*query, record.oldRoot, oldText, host.name, found, run);
    if (runs.size() > 1)
        dedupe(found);
    std::vector<KeptSite> removed;
    // A site reaching into a long stretch was found by a match over it, which a run over the
    // whole stretch would have seen: it goes too.
    std::vector<ByteRange> longRanges;
    for (const ByteRange& oldRange : oldRanges) {
        if (oldRange.end - oldRange.start > wholeRun)
            longRanges.push_back(oldRange);
    }
    if (!longRanges.empty()) {
        std::vector<KeptSite> staying;
        staying.reserve(sites.size());
        for (KeptSite& site : sites) {
            const bool reaches =
                std::any_of(longRanges.begin(), longRanges.end(), [&](const ByteRange& range) {
                    return site.start < range.end && site.end > range.start;
                });
            (reaches ? removed : staying).push_back(std::move(site));
        }
        sites = std::move(staying);
    }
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
    unknown.edit(edit, length);

    runs.clear();
    for (const ByteRange& range : ranges) {
        appendStretchRuns(range, length, wholeRun, runs);
        if (range.end - range.start > wholeRun)
            unknown.add(range);
    }
    found.clear();
    for (const ByteRange& run : runs)
        collectInjections(*query, record.root, text, host.name, found, run);
    if (runs.size() > 1)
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
        // A site over a long stretch's end can also be one that never went.
        if (known(site, sites.size()))
            continue;
        if (keep(site, text, std::move(reused), positionFor(site.start)))
            repaint.push_back({site.start, site.end});
    }
}

std::size_t InjectionSites::approximateBytes() const {
    std::size_t bytes = sites.capacity() * sizeof(KeptSite);
    for (const KeptSite& site : sites) {
        // The trees' own bytes are the runtime's, counted by the state's RuntimeBytes.
        bytes += site.language.capacity() + site.folds.capacity() * sizeof(FoldCandidate);
    }
    return bytes;
}

} // namespace brindle
