// The fold levels of one document's lines and what they are made from, kept from one request to
// the next and brought up to date by each edit.
#pragma once

#include "lexer/passes/EditRecord.h"
#include "lexer/passes/Folding.h"
#include "lexer/passes/LineTable.h"
#include "lexer/passes/StaleRanges.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace brindle {

struct Grammar;
struct KeptSite;

// Fields:
//   queries       the prepared folds queries of the document's language and injected ones.
//   lines         the editor's lines of the text; linesValid says they are.
//   folds, nodes  the folds of the document's own tree and the bytes of the node of each: those
//                 of the nodes that start outside `unknown`; foldsValid says they belong to the
//                 tree.
//   unknown       the bytes where the nodes that start there have not been looked at for folds
//                 yet: what no request has reached since the text was opened, and the long
//                 stretches edits changed since. Requests walk them away.
//   levels        the level of every line, exact up to the line before the first unknown byte's
//                 line; levelsValid says they follow from folds and the sites' folds.
class FoldState {
public:
    // The runs of the folds queries draw on `allowance` (borrowed, may be null; see FoldQuery).
    explicit FoldState(QueryAllowance* allowance = nullptr) : queries(allowance) {}

    // Nothing is known any more (a new tree, or none).
    void reset();
    // The levels are to be made again (the folds were edited, or the sites changed).
    void levelsChanged() { levelsValid = false; }

    // The levels of the text's lines, exact for the lines up to lastLine; root is the text's
    // tree, or null for a text shown plain (every line at the base level). The folds of the
    // nodes of later lines are looked for when a request reaches them; sites' folds are made on
    // demand and kept in each site.
    const std::vector<int>& levelsTo(std::size_t lastLine, std::string_view text,
                                     const TSNode* root, const Grammar* grammar,
                                     std::span<KeptSite> sites);

    // The end of line lastLine of the text (past its line end), or the text's length.
    std::uint32_t endOfLine(std::size_t lastLine, std::string_view text);

    // Brings the folds to the edited text: those the old tree's nodes around the change gave
    // go, the rest move with their lines, and the new tree's nodes there give theirs. The sites
    // (already moved to the new text) have their folds moved likewise. The new nodes inside a
    // long changed stretch are left to the requests that reach them.
    void edit(const EditRecord& record, const Grammar* grammar, std::span<KeptSite> sites);

    std::size_t approximateBytes() const;

private:
    FoldQuery* queryOf(const Grammar* grammar);

    FoldQueries queries;
    LineTable lines;
    bool linesValid = false;
    std::vector<FoldCandidate> folds;
    std::vector<ByteRange> nodes;
    bool foldsValid = false;
    StaleRanges unknown;
    std::vector<int> levels;
    bool levelsValid = false;
};

} // namespace brindle
