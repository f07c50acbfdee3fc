// A highlights query made ready for one lexer: capture ids turned into styles, the predicate
// filter with its compiled expressions, the cursor with the meter of its work, kept per query
// for the lexer's lifetime; and the allowance of query work that all the runs over one text
// draw on.
#pragma once

#include "grammar/TreeSitterHandles.h"
#include "lexer/passes/ByteRange.h"
#include "lexer/passes/CaptureStyleMap.h"
#include "lexer/passes/HighlightSpan.h"
#include "lexer/passes/Predicates.h"
#include "lexer/passes/QueryBudget.h"

#include <tree_sitter/api.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brindle {

// The figures of a query's runs, for tests and benchmarks:
//   work, budget   of the last run: its work, and the budget it drew on; overBudget when it
//                  stopped short.
//   peakShare      the largest work / budget of any run so far.
struct BudgetFigures {
    std::uint64_t work = 0;
    std::uint64_t budget = 0;
    bool overBudget = false;
    double peakShare = 0;
};

// Fields:
//   query           borrowed from its Grammar, which outlives every lexer.
//   captureStyles   CaptureStyleMap::styleFor of each capture name, indexed by capture id.
//   predicates      the query's predicate filter; caches compiled expressions on first use.
//   cursor          made by the first run of the query and reused by every later one (the
//                   sites of an injected language, later passes). Executing a query resets all
//                   that a cursor holds, so a reused cursor delivers the matches a new one
//                   would; only its grown arrays are kept, which spares making and growing
//                   them again for each of thousands of sites. Null until the first run, or
//                   when none could be made.
//   cursorBudget    meters the cursor's current run.
//   allowance       the allowance its runs draw on (borrowed from the cache that made the
//                   query, see PreparedQueries); null, or not started, for a budget per run.
//   timeLimit       when set, replaces the time limit of every run of its own budget (tests).
//   figures         what the runs used of their budgets.
struct PreparedQuery {
    // Searches of the query's predicates draw on `pass` (borrowed), or are bounded one by one
    // when it is null; the runs draw on `allowance` (borrowed) as above.
    PreparedQuery(const TSQuery* query, const CaptureStyleMap& styles, RegexBudget* pass = nullptr,
                  QueryAllowance* allowance = nullptr);
    PreparedQuery(const PreparedQuery&) = delete;
    PreparedQuery& operator=(const PreparedQuery&) = delete;

    // The style of a capture id; 0 for an id the query does not have.
    std::uint8_t styleOf(std::uint32_t captureId) const {
        return captureId < captureStyles.size() ? captureStyles[captureId] : 0;
    }

    const TSQuery* query;
    std::vector<std::uint8_t> captureStyles;
    QueryPredicates predicates;
    QueryCursorPtr cursor;
    CursorBudget cursorBudget;
    QueryAllowance* allowance;
    std::optional<std::chrono::nanoseconds> timeLimit;
    BudgetFigures figures;
};

// The prepared form of every query one lexer has run: the document's own highlights query
// and those of injected languages. Names are mapped and expressions compiled once per query
// and lexer instead of at every capture; the results are those of mapping each name anew.
class PreparedQueries {
public:
    // The prepared form of the query, made on first request with the given map. The result is
    // owned by this cache and lives as long as it; the query must outlive the cache.
    PreparedQuery& get(const TSQuery* query, const CaptureStyleMap& styles);

    // Every query prepared so far, in the order first requested.
    const std::vector<std::unique_ptr<PreparedQuery>>& all() const { return entries_; }

    // The allowance of the regular-expression engine that the predicates of every query made
    // here draw on; its owner starts it at each pass.
    RegexBudget& budget() { return budget_; }
    // The query work that the runs of every query made here draw on; its owner starts it for
    // each text, and hands it to the other queries of the text (locals, injections, folds).
    QueryAllowance& allowance() { return allowance_; }
    const QueryAllowance& allowance() const { return allowance_; }

private:
    // Declared before the entries, which point at them.
    RegexBudget budget_;
    QueryAllowance allowance_;
    // A lexer sees one or a few queries: a linear search beats hashing here.
    std::vector<std::unique_ptr<PreparedQuery>> entries_;
};

} // namespace brindle
