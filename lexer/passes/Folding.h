// Fold levels as the editor reads them: a header line's fold is every following line whose
// level is greater than the header's, up to the first that is not. Folds come from syntax nodes
// (or a folds query's @fold captures) that span lines; the steps are plain functions over
// lines and candidates, so the lexer only gathers inputs and sets the results.
#pragma once

#include "grammar/TreeSitterHandles.h"
#include "lexer/passes/ByteRange.h"
#include "lexer/passes/LineTable.h"
#include "lexer/passes/Predicates.h"
#include "lexer/passes/QueryBudget.h"

#include <tree_sitter/api.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brindle {

inline constexpr int kFoldBaseLevel = 1024;
inline constexpr int kFoldHeaderFlag = 8192;
// The host's level number has 12 bits: at most this many folds are counted around a line, so
// the level never runs into the host's flag bits (1024 + 3071 = 4095).
inline constexpr int kMaxFoldNesting = 3071;

// The fold levels of the lines [0, lineCount), written to levels (its earlier content goes):
//   level(L) = 1024 + the number of distinct first lines f of candidates with
//              f < L <= that candidate's last line, counted up to kMaxFoldNesting;
//   L also carries kFoldHeaderFlag when a candidate starts on L and level(L+1) > level(L).
// No other flag is ever set. Candidates in any order and with repeats; those whose last line
// is not after their first are ignored, last lines past the end are cut to the last line.
// Linear in lineCount plus the number of candidates.
void foldLevels(std::span<const FoldCandidate> candidates, std::size_t lineCount,
                std::vector<int>& levels);

// A grammar's folds query made ready for folding. Fields:
//   query         borrowed from its Grammar, which outlives every lexer.
//   foldCapture   the id of the capture named "fold"; none when the query has no such capture
//                 (it then folds nothing, unless it has noFoldCapture).
//   noFoldCapture the id of the capture named "nofold": a query with it and no "fold" capture
//                 folds every node, as no query does, except the nodes it captures in matches
//                 rooted at them (its patterns must all be rooted); their insides still fold.
//   rooted        every pattern of the query has a single root node, so each match lies
//                 within its root's bytes and can be looked for at that node alone.
//   predicates    the query's text predicate filter, with its compiled expressions.
//   cursor        made on the first run and reused by later ones; null until then.
//   allowance     the query work its runs draw on (borrowed); null (or not started) for a
//                 budget per run (see CursorBudget). A run over budget keeps the folds of the
//                 matches before the stop.
//   budget        meters the cursor's current run.
struct FoldQuery {
    explicit FoldQuery(const TSQuery* query, QueryAllowance* allowance = nullptr);
    FoldQuery(const FoldQuery&) = delete;
    FoldQuery& operator=(const FoldQuery&) = delete;

    const TSQuery* query;
    std::optional<std::uint32_t> foldCapture;
    std::optional<std::uint32_t> noFoldCapture;
    bool rooted = true;
    QueryPredicates predicates;
    QueryCursorPtr cursor;
    QueryAllowance* allowance;
    CursorBudget budget;
};

// The prepared folds queries of one lexer (its own language and injected ones), made on first
// request and owned here; the queries must outlive the cache. Their runs draw on `allowance`
// (borrowed, may be null; see FoldQuery).
class FoldQueries {
public:
    explicit FoldQueries(QueryAllowance* allowance = nullptr) : allowance_(allowance) {}
    FoldQuery& get(const TSQuery* query);

private:
    QueryAllowance* allowance_;
    std::vector<std::unique_ptr<FoldQuery>> entries_;
};

// Appends the fold candidates of the tree under root to out.
//   root     a tree parsed from text.substr(offset): the document itself (offset 0) or the
//            text of an injection site starting at offset.
//   text     the whole document; lines are its lines (LineTable of the same text).
//   query    the language's folds query, or null: with a query, the nodes it captures as
//            "fold" in matches whose text predicates hold (other captures are ignored);
//            without, every node below root.
// Node bytes past the text are cut at its end. The walk keeps its own stack (no recursion) and
// does not enter a node that is no fold, since no node inside it can be one; it is linear in
// the nodes it visits. A query whose patterns are all rooted runs at each node the walk visits
// for the matches rooted there, which are all the matches whose fold captures are folds (a
// capture lies within its match's root); any other query runs once over the whole tree.
// With a range (in the tree's own offsets) only the nodes that reach into it count: the nodes
// of the walk that overlap it and the matches rooted there, or for a query run once the matches
// the runtime finds in the range. When nodes is given, the document bytes of each candidate's
// node go there, in the order of out.
void collectFoldCandidates(TSNode root, std::uint32_t offset, std::string_view text,
                           const LineTable& lines, FoldQuery* query,
                           std::vector<FoldCandidate>& out, ByteRange range = {},
                           std::vector<ByteRange>* nodes = nullptr);

} // namespace brindle
