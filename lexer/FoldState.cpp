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

std::vector<ByteRange> walkRanges(std::span<const ByteRange> stretches, std::uint32_t length) {
    std::vector<ByteRange> ranges(stretches.begin(), stretches.end());
    mergeRanges(ranges, kFoldWalkGap);
    for (ByteRange& range : ranges)
        range = queryRange(range, length);
    return ranges;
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
        covered = 0;
        foldsValid = true;
    }
    // Work follows the request: the levels of lines up to lastLine depend only on the folds
    // that start on them, so the folds of the nodes starting before the next line are enough.
    // The walk goes on from where an earlier request left it.
    const std::uint32_t need = lastLine < lines.count() - 1 ? lines.starts()[lastLine + 1] : length;
    if (need > covered) {
        std::vector<FoldCandidate> found;
        std::vector<ByteRange> foundNodes;
        collectFoldCandidates(*root, 0, text, lines, queryOf(grammar), found,
                              {covered, std::max(need, 1u)}, &foundNodes);
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (foundNodes[i].start >= covered && foundNodes[i].start < need) {
                folds.push_back(found[i]);
                nodes.push_back(foundNodes[i]);
            }
        }
        covered = need;
        levelsValid = false;
    }
    // A line's level depends only on the trees and the text: the levels are made from the
    // folds of the trees, which edits keep up to date.
    if (!levelsValid) {
        std::vector<FoldCandidate> withSites;
        for (KeptSite& site : sites) {
            if (site.start >= covered)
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
void FoldState::edit(const EditRecord& record, const Grammar* grammar, std::span<KeptSite> sites) {
    levelsValid = false;
    const TextEdit& edit = record.edit;
    const std::string_view oldText = record.oldText;
    const std::string_view text = record.text;
    // The folds walk the changed stretches, those close together as one range.
    const std::vector<ByteRange> oldRanges =
        walkRanges(record.oldChanged, static_cast<std::uint32_t>(oldText.size()));
    const std::vector<ByteRange> ranges =
        walkRanges(record.changed, static_cast<std::uint32_t>(text.size()));
    if (!foldsValid || !linesValid) {
        linesValid = false;
        foldsValid = false;
        for (KeptSite& site : sites)
            site.foldsValid = false;
        return;
    }
    std::vector<FoldCandidate> gone;
    std::vector<ByteRange> goneNodes;
    collectOver(record.oldRoot, oldText, lines, queryOf(grammar), oldRanges, gone, goneNodes);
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
    for (std::size_t i = 0; i < folds.size(); ++i) {
        ByteRange node = nodes[i];
        FoldCandidate fold = folds[i];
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
    // The folds are those of the nodes starting before `covered`: it moves with the bytes
    // after the edit, and back to the edit's start when it lay inside the replaced bytes.
    if (covered > edit.start)
        covered = covered >= edit.oldEnd ? covered - edit.oldEnd + edit.newEnd : edit.start;
    std::vector<FoldCandidate> found;
    std::vector<ByteRange> foundNodes;
    collectOver(record.root, text, lines, queryOf(grammar), ranges, found, foundNodes);
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (foundNodes[i].start < covered) {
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
