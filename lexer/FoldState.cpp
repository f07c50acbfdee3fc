// Working out and keeping a document's fold levels.
#include "lexer/FoldState.h"

#include "grammar/Grammar.h"
#include "lexer/InjectionSites.h"
#include "lexer/passes/HighlightSpan.h"

#include <algorithm>
#include <unordered_map>

namespace brindle {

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
    // The folds walk the hull of the changed stretches: a walk limited to a range visits only
    // the nodes overlapping it, and a node reaching into two stretches counts once.
    ByteRange oldRange{}, range{};
    if (!record.changed.empty()) {
        oldRange = queryRange({record.oldChanged.front().start, record.oldChanged.back().end},
                              static_cast<std::uint32_t>(oldText.size()));
        range = queryRange({record.changed.front().start, record.changed.back().end},
                           static_cast<std::uint32_t>(text.size()));
    }
    if (!foldsValid || !linesValid) {
        linesValid = false;
        foldsValid = false;
        for (KeptSite& site : sites)
            site.foldsValid = false;
        return;
    }
    std::vector<FoldCandidate> gone;
    std::vector<ByteRange> goneNodes;
    collectFoldCandidates(record.oldRoot, 0, oldText, lines, queryOf(grammar), gone, oldRange,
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
    collectFoldCandidates(record.root, 0, text, lines, queryOf(grammar), found, range, &foundNodes);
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
