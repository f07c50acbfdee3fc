// Working out and keeping a document's fold levels.
#include "lexer/FoldState.h"

#include "grammar/Grammar.h"
#include "lexer/InjectionSites.h"
#include "lexer/passes/HighlightSpan.h"

#include <algorithm>
#include <unordered_map>

namespace brindle {

namespace {

// Changed stretches closer than this are walked as one range: each walk costs at least the
// depth of the tree, and a walk over the hull of stretches far apart (two errors at the two
// ends of a text) would visit every node between them.
constexpr std::uint32_t kFoldWalkGap = 16u << 10;

// A range this long is not walked by an edit (see FoldState::edit).
constexpr std::uint32_t kLongWalk = 32u << 10;

// The ranges an edit walks over the stretches: those close together joined, and of a long one
// only its first and last bytes (appended to `longRanges` whole).
std::vector<ByteRange> walkRanges(std::span<const ByteRange> stretches, std::uint32_t length,
                                  bool walkLongOnes, std::vector<ByteRange>& longRanges) {
    std::vector<ByteRange> merged(stretches.begin(), stretches.end());
    mergeRanges(merged, kFoldWalkGap);
    std::vector<ByteRange> ranges;
    for (const ByteRange& range : merged) {
        if (walkLongOnes || range.end - range.start <= kLongWalk) {
            ranges.push_back(queryRange(range, length));
            continue;
        }
        longRanges.push_back(range);
        ranges.push_back(queryRange({range.start, range.start + 1}, length));
        ranges.push_back(queryRange({range.end - 1, range.end}, length));
    }
    return ranges;
}

bool within(ByteRange node, std::span<const ByteRange> ranges) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const ByteRange& range) {
        return node.start >= range.start && node.end <= range.end;
    });
}

// The candidates of the nodes that reach into any of `ranges` (sorted, apart), with their
// nodes: each node as often as one walk over a range holding all of them gives it, so that a
// node reaching into two ranges counts once.
void collectOver(TSNode root, std::string_view text, const LineTable& lines, FoldQuery* query,
                 std::span<const ByteRange> ranges, std::vector<FoldCandidate>& out,
                 std::vector<ByteRange>& nodes) {
    if (ranges.size() <= 1) {
        collectFoldCandidates(root, 0, text, lines, query, out,
                              ranges.empty() ? ByteRange{} : ranges.front(), &nodes);
        return;
    }
    std::unordered_map<std::uint64_t, std::uint32_t> taken;
    std::vector<FoldCandidate> walkFolds;
    std::vector<ByteRange> walkNodes;
    std::unordered_map<std::uint64_t, std::uint32_t> inWalk;
    for (const ByteRange& range : ranges) {
        walkFolds.clear();
        walkNodes.clear();
        inWalk.clear();
        collectFoldCandidates(root, 0, text, lines, query, walkFolds, range, &walkNodes);
        for (std::size_t i = 0; i < walkFolds.size(); ++i) {
            const std::uint64_t key = rangeKey(walkNodes[i].start, walkNodes[i].end);
            const std::uint32_t count = ++inWalk[key];
            std::uint32_t& already = taken[key];
            if (count > already) {
                already = count;
                out.push_back(walkFolds[i]);
                nodes.push_back(walkNodes[i]);
            }
        }
    }
}

} // namespace

void FoldState::reset() {
    linesValid = false;
    foldsValid = false;
    levelsValid = false;
}

FoldQuery* FoldState::queryOf(const Grammar* grammar) {
    return grammar && grammar->foldsQuery ? &queries.get(grammar->foldsQuery.get()) : nullptr;
}

std::uint32_t FoldState::endOfLine(std::size_t lastLine, std::string_view text) {
    if (!linesValid) {
        lines.assign(text);
        linesValid = true;
    }
    return lastLine < lines.count() - 1 ? lines.starts()[lastLine + 1]
                                        : static_cast<std::uint32_t>(text.size());
}

const std::vector<int>& FoldState::levelsTo(std::size_t lastLine, std::string_view text,
                                            const TSNode* root, const Grammar* grammar,
                                            std::span<KeptSite> sites) {
    if (!linesValid) {
        lines.assign(text);
        linesValid = true;
    }
    if (root == nullptr) {
        // Shown plain: every line at the base level.
        if (!levelsValid) {
            levels.assign(lines.count(), kFoldBaseLevel);
            levelsValid = true;
        }
        return levels;
    }
    const auto length = static_cast<std::uint32_t>(text.size());
    if (!foldsValid) {
        folds.clear();
        nodes.clear();
        unknown.clear();
        unknown.add(ByteRange{0, std::max(length, 1u)});
        foldsValid = true;
    }
    // Work follows the request: the levels of lines up to lastLine depend only on the folds
    // that start on them, so the folds of the nodes starting before the next line are enough.
    // Each walk goes over bytes not walked yet (after an edit, a long changed stretch is one).
    const std::uint32_t need = lastLine < lines.count() - 1 ? lines.starts()[lastLine + 1] : length;
    while (!unknown.empty() && unknown.ranges().front().start < std::max(need, 1u)) {
        const ByteRange walk{unknown.ranges().front().start,
                             std::min(unknown.ranges().front().end, std::max(need, 1u))};
        std::vector<FoldCandidate> found;
        std::vector<ByteRange> foundNodes;
        collectFoldCandidates(*root, 0, text, lines, queryOf(grammar), found, walk, &foundNodes);
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (foundNodes[i].start >= walk.start && foundNodes[i].start < walk.end) {
                folds.push_back(found[i]);
                nodes.push_back(foundNodes[i]);
            }
        }
        unknown.remove(walk);
        levelsValid = false;
    }
    // A line's level depends only on the trees and the text: the levels are made from the
    // folds of the trees, which edits keep up to date.
    if (!levelsValid) {
        std::vector<FoldCandidate> withSites;
        const std::uint32_t known = unknown.firstFrom(0);
        for (KeptSite& site : sites) {
            if (site.start >= known)
                continue;
            if (!site.foldsValid) {
                site.folds.clear();
                collectFoldCandidates(ts_tree_root_node(site.tree.get()), site.start, text, lines,
                                      queryOf(site.grammar), site.folds);
                site.foldsValid = true;
            }
            if (withSites.empty())
                withSites = folds;
            withSites.insert(withSites.end(), site.folds.begin(), site.folds.end());
        }
        foldLevels(withSites.empty() ? std::span<const FoldCandidate>(folds)
                                     : std::span<const FoldCandidate>(withSites),
                   lines.count(), levels);
        levelsValid = true;
    }
    return levels;
}

// Brings the folds of the tree to the new text: the folds that the old tree's nodes around the
// change gave go, the rest move with their lines, and the new tree's nodes there give theirs.
// A node outside the changed stretch is the same node in both trees, over the same bytes, so
// its fold is the same, on lines moved by as many lines as the edit added. Sites' folds move
// likewise; sites found anew make theirs on demand.
// A long stretch (a comment opened to the end of the text) is not walked: with a query whose
// matches lie within their roots (or none), a fold of a node inside the stretch came from a match
// rooted at a node reaching into it, and any other from a match rooted at a node over the
// stretch's first or last byte. So the old folds inside it go without a walk, walks over those
// two bytes find the rest, and the new nodes inside it are looked for when a request reaches
// them, as after opening the text.
void FoldState::edit(const EditRecord& record, const Grammar* grammar, std::span<KeptSite> sites) {
    levelsValid = false;
    const TextEdit& edit = record.edit;
    const std::string_view oldText = record.oldText;
    const std::string_view text = record.text;
    FoldQuery* const query = queryOf(grammar);
    const bool walkLongOnes = query != nullptr && !query->rooted;
    // The folds walk the changed stretches, those close together as one range.
    std::vector<ByteRange> oldLong;
    std::vector<ByteRange> longRanges;
    const std::vector<ByteRange> oldRanges = walkRanges(
        record.oldChanged, static_cast<std::uint32_t>(oldText.size()), walkLongOnes, oldLong);
    const std::vector<ByteRange> ranges = walkRanges(
        record.changed, static_cast<std::uint32_t>(text.size()), walkLongOnes, longRanges);
    if (!foldsValid || !linesValid) {
        linesValid = false;
        foldsValid = false;
        for (KeptSite& site : sites)
            site.foldsValid = false;
        return;
    }
    std::vector<FoldCandidate> gone;
    std::vector<ByteRange> goneNodes;
    collectOver(record.oldRoot, oldText, lines, query, oldRanges, gone, goneNodes);
    // The lines are brought up to date in place: only those the edit reaches are found again
    // in the text, the rest move. An optimisation only: they equal the lines of the whole new
    // text, so every fold and level is the same. Nothing reads the old lines now.
    const auto oldLineCount = static_cast<std::int64_t>(lines.count());
    lines.edit(edit, text);
    const auto lineDelta = static_cast<std::int64_t>(lines.count()) - oldLineCount;

    // The folds inside a long stretch go whole; the walks over its ends found them too.
    std::unordered_map<std::uint64_t, std::uint32_t> toRemove;
    for (const ByteRange& node : goneNodes) {
        if (!within(node, oldLong))
            ++toRemove[rangeKey(node.start, node.end)];
    }
    std::size_t kept = 0;
    const auto shifted = [&](std::uint32_t line) {
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(line) + lineDelta);
    };
    for (std::size_t i = 0; i < folds.size(); ++i) {
        ByteRange node = nodes[i];
        FoldCandidate fold = folds[i];
        if (!oldLong.empty() && within(node, oldLong))
            continue;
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
        nodes[kept] = node;
        folds[kept] = fold;
        ++kept;
    }
    nodes.resize(kept);
    folds.resize(kept);
    // The bytes not walked yet move with the edit (a range reaching into the replaced bytes
    // covers what replaced them), and the long stretches join them.
    const auto length = static_cast<std::uint32_t>(text.size());
    unknown.edit(edit, std::max(length, 1u));
    for (const ByteRange& range : longRanges)
        unknown.add(range);
    std::vector<FoldCandidate> found;
    std::vector<ByteRange> foundNodes;
    collectOver(record.root, text, lines, query, ranges, found, foundNodes);
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (unknown.firstFrom(foundNodes[i].start) != foundNodes[i].start) {
            folds.push_back(found[i]);
            nodes.push_back(foundNodes[i]);
        }
    }
    for (KeptSite& site : sites) {
        if (site.foldsValid && site.start >= edit.newEnd && site.start > edit.start) {
            for (FoldCandidate& fold : site.folds)
                fold = {shifted(fold.firstLine), shifted(fold.lastLine)};
        }
    }
}

std::size_t FoldState::approximateBytes() const {
    return folds.capacity() * sizeof(FoldCandidate) + nodes.capacity() * sizeof(ByteRange) +
           levels.capacity() * sizeof(int) + lines.count() * 3 * sizeof(std::uint32_t);
}

} // namespace brindle
