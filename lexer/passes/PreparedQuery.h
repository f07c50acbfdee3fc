// A highlights query made ready for one lexer: capture ids turned into styles, the predicate
// filter with its compiled expressions, the cursor with its work budget, and what runs over
// budget left, kept per query for the lexer's lifetime.
#pragma once

#include "grammar/TreeSitterHandles.h"
#include "lexer/passes/ByteRange.h"
#include "lexer/passes/CaptureStyleMap.h"
#include "lexer/passes/HighlightSpan.h"
#include "lexer/passes/Predicates.h"

#include <tree_sitter/api.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brindle {

// The work one run of a query may do. It is counted in steps of the runtime's query cursor and
// in the matches and captures the cursor delivers, never in time, so that a run stops at the
// same match on every machine:
//   work    one per cursor step (the runtime reports them a hundred at a time); for each match
//           delivered, one and one per capture, times the match's weight: 1, plus 1 for each
//           match just before it of the same pattern whose last capture is the same node.
//           Such matches were in progress side by side, and the cursor's work on each node
//           grows with the square of their number: a pattern over every pair of siblings
//           spends its budget about as fast as it spends time.
//   budget  kBaseWork + kWorkPerByte for each byte of the text the tree was parsed from. Every
//           pack query on every sample and on the benchmark's documents uses under 3 per byte.
inline constexpr std::uint64_t kBaseWork = 4096;
inline constexpr std::uint64_t kWorkPerByte = 64;

inline constexpr std::uint64_t workBudget(std::uint32_t length) {
    return kBaseWork + kWorkPerByte * length;
}

// The one bound that is not counted: matches the cursor holds in progress and never delivers
// (a pattern whose last node never comes, over thousands of siblings) cost it time that no
// count of the runtime's public interface shows. A run also stops once it has lasted
// kBaseTimeLimit plus kTimeLimitPerByte for each byte of its text, some two hundred and fifty
// times what a pack query takes on any document. The run's time includes its predicates'
// regular-expression searches (bounded by their own budget), and a slow machine or a
// sanitizer build runs several times slower, so the limit keeps that margin: no real run comes
// near it, and its machine dependence reaches only runs that would otherwise hang.
inline constexpr std::chrono::microseconds kBaseTimeLimit{10'000'000};
inline constexpr std::chrono::nanoseconds kTimeLimitPerByte{50'000};

inline constexpr std::chrono::nanoseconds timeLimit(std::uint32_t length) {
    return kBaseTimeLimit + kTimeLimitPerByte * length;
}

// Meters one run of a query cursor against its budget. exec() starts the run; charge() counts
// each delivered match; the cursor's progress reports count its steps and end the run from
// inside the runtime once the budget is spent. Holds its own address in the cursor's options,
// so it stays put (no copy, no move) while a run lasts.
class CursorBudget {
public:
    CursorBudget() = default;
    CursorBudget(const CursorBudget&) = delete;
    CursorBudget& operator=(const CursorBudget&) = delete;

    // Starts the query on the cursor over the tree below root, for a text of `length` bytes,
    // with the time limit of that length or, when given, `limit`.
    void exec(TSQueryCursor* cursor, const TSQuery* query, TSNode root, std::uint32_t length,
              std::optional<std::chrono::nanoseconds> limit = std::nullopt);
    // Counts one delivered match. False once the run is over budget: the caller keeps what it
    // has and asks for no further match.
    bool charge(const TSQueryMatch& match);
    // After the cursor delivered its last match: whether the run stopped short of the end.
    bool exhausted() const { return stopped_; }

    std::uint64_t work() const { return work_; }
    std::uint64_t budget() const { return budget_; }

private:
    static bool onProgress(TSQueryCursorState* state);

    TSQueryCursorOptions options_{};
    std::uint64_t work_ = 0;
    std::uint64_t budget_ = 0;
    // The pattern and last captured node of the previous match, and how many matches before
    // this one had both.
    std::uint32_t lastPattern_ = 0;
    const void* lastNode_ = nullptr;
    std::uint64_t sameEnding_ = 0;
    std::chrono::steady_clock::time_point deadline_{};
    bool stopped_ = false;
};

// What a run that went over budget kept, by the text, tree and range it ran over:
//   text, range, rootStart, rootEnd, rootSymbol  the bytes the tree was parsed from, the range
//          the run was limited to, and the tree's root.
//   spans  the spans the run appended, as from SpanOrigin{} (offset 0, priority the pattern
//          index); a replay shifts them and sets their priority for its own origin.
struct ExhaustedRun {
    std::string text;
    ByteRange range;
    std::uint32_t rootStart;
    std::uint32_t rootEnd;
    TSSymbol rootSymbol;
    std::vector<HighlightSpan> spans;
};

// The figures of a query's runs, for tests and benchmarks:
//   work, budget   of the last run; overBudget when it stopped short, replayed when it was
//                  answered from an earlier exhausted run without running the cursor.
//   peakShare      the largest work / budget of any run so far.
struct BudgetFigures {
    std::uint64_t work = 0;
    std::uint64_t budget = 0;
    bool overBudget = false;
    bool replayed = false;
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
//   timeLimit       when set, replaces the time limit of every run (for tests).
//   exhaustedRuns   the last few runs that went over budget, oldest first: a run over the
//                   same text and tree again appends what they kept instead of starting the
//                   same hopeless work again (a site of an injected language that recurs on
//                   every pass, say).
//   figures         what the runs used of their budgets.
struct PreparedQuery {
    // Searches of the query's predicates draw on `pass` (borrowed), or are bounded one by one
    // when it is null.
    PreparedQuery(const TSQuery* query, const CaptureStyleMap& styles, RegexBudget* pass = nullptr);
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
    std::optional<std::chrono::nanoseconds> timeLimit;
    std::vector<ExhaustedRun> exhaustedRuns;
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

private:
    // Declared before the entries, which point at it.
    RegexBudget budget_;
    // A lexer sees one or a few queries: a linear search beats hashing here.
    std::vector<std::unique_ptr<PreparedQuery>> entries_;
};

} // namespace brindle
