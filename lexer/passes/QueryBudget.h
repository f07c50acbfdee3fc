// The work budget of query runs: the allowance of one text, drawn on by every run that brings
// the text's results about, and the meter of one run of a query cursor against it.
#pragma once

#include "lexer/passes/ByteRange.h"
#include "lexer/passes/QueryParts.h"

#include <tree_sitter/api.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace brindle {

// The work the runs of a query may do. It is counted in steps of the runtime's query cursor and
// in the matches and captures the cursor delivers, never in time, so that a run stops at the
// same match on every machine:
//   work    one per cursor step (the runtime reports them a hundred at a time); for each match
//           delivered, one and one per capture, times the match's weight: 1, plus 1 for each
//           match just before it of the same pattern whose last capture is the same node.
//           Such matches were in progress side by side, and the cursor's work on each node
//           grows with the square of their number: a pattern over every pair of siblings
//           spends its budget about as fast as it spends time.
//   budget  kBaseWork + kWorkPerByte for each byte of the text. Every pack query on every
//           sample and on the benchmark's documents uses under 3 per byte in one run over the
//           whole text, and all the runs that bring a text's results about (highlights, locals,
//           injections and folds, of the document and of its injected sites) under a fifth
//           of the budget (some 5 per byte at the most).
//   steps   weigh stepWeight(query) each: a step costs the cursor more, the more alternatives
//           the root of a pattern offers at the node (each is a state of its own, and states of
//           one pattern are compared with each other, so that the cost grows faster than their
//           number), and the source of a query's longest pattern bounds how many it offers.
//           Every pattern of the pack is under kPatternBytesPerStep long, so their steps weigh
//           one each; a pattern of ten thousand alternatives (200 KB) makes each step cost some
//           fifteen hundred times as much time (a thousand of them, thirty times).
inline constexpr std::uint64_t kBaseWork = 4096;
inline constexpr std::uint64_t kWorkPerByte = 64;

inline constexpr std::uint64_t workBudget(std::uint32_t length) {
    return kBaseWork + kWorkPerByte * length;
}

inline constexpr std::uint32_t kPatternBytesPerStep = 1024;

// The weight of one step of the query's cursor: with k the source bytes of its longest pattern
// over kPatternBytesPerStep, at least 1, k + k * k / kPatternSquareDivisor (measured over JSON:
// a step of a pattern of 1 000, 3 000 and 10 000 alternatives costs 1.5, 3.3 and 8 times what
// k alone says).
inline constexpr std::uint64_t kPatternSquareDivisor = 32;
std::uint64_t stepWeight(const TSQuery* query);

// The one bound that is not counted: matches the cursor holds in progress and never delivers
// (a pattern whose last node never comes, over thousands of siblings) cost it time that no
// count of the runtime's public interface shows. The runs also stop once they have lasted
// kBaseTimeLimit plus kTimeLimitPerByte for each byte of the text, some two hundred and fifty
// times what a pack query takes on any document. The time includes the predicates'
// regular-expression searches (bounded by their own budget), and a slow machine or a
// sanitizer build runs several times slower, so the limit keeps that margin: no real text comes
// near it, and its machine dependence reaches only runs that would otherwise hang.
inline constexpr std::chrono::microseconds kBaseTimeLimit{10'000'000};
inline constexpr std::chrono::nanoseconds kTimeLimitPerByte{50'000};

inline constexpr std::chrono::nanoseconds timeLimit(std::uint32_t length) {
    return kBaseTimeLimit + kTimeLimitPerByte * length;
}

// The query work of one text: the budget and the time limit of its length, drawn on by every
// query run that brings the text's results about, however many there are (stretches of an edit
// in the old and the new tree, paints of stretches, locals, injections and folds, of the
// document and of its sites), and by the lazy paints that follow for the same text. Once spent,
// every run that draws on it stops at once. Until the first start() it meters nothing: each run
// then has the budget of its own text (see CursorBudget).
//   work, budget   what the runs have used of the current text's budget, and that budget.
//   used, limit    the time the runs have lasted, and the limit.
//   total          the work of every text since this allowance was made (for tests).
class QueryAllowance {
public:
    // A new text of `length` bytes, with the time limit of that length or, when given, `limit`.
    void start(std::uint32_t length, std::optional<std::chrono::nanoseconds> limit = std::nullopt);
    bool started() const { return started_; }
    // Whether the runs over the current text have used all of its budget or its time.
    bool spent() const { return spent_; }
    // Whether it was the time limit that was reached.
    bool outOfTime() const { return outOfTime_; }

    std::uint64_t work() const { return work_; }
    std::uint64_t budget() const { return budget_; }
    std::uint64_t total() const { return total_; }
    std::chrono::nanoseconds used() const { return used_; }
    std::chrono::nanoseconds limit() const { return limit_; }

private:
    friend class CursorBudget;

    bool started_ = false;
    bool spent_ = false;
    bool outOfTime_ = false;
    std::uint64_t work_ = 0;
    std::uint64_t budget_ = 0;
    std::uint64_t total_ = 0;
    std::chrono::nanoseconds used_{0};
    std::chrono::nanoseconds limit_{0};
};

// Meters one run of a query cursor, and takes it through the nodes it starts from. exec() starts
// the run; next() gives each match and counts it; the cursor's progress reports count its steps
// and end the run from inside the runtime once the allowance is spent; finish() adds the run's
// time to the allowance. A run draws on the allowance it is given when that one is started, else
// on one of its own with the budget of its text. Holds its own address in the cursor's options,
// so it stays put (no copy, no move) while a run lasts.
//
// A run over part of a tree goes below the root's children that reach into the range where that
// gives the matches a run from the root gives (see childStarts): first the query at the root
// alone, with start depth 0, then, if that found nothing, below each child in turn, with a start
// depth one less than the cursor's usual (kMaxQueryStartDepth), so that no match starts deeper in
// the tree than it would. The matches and their captures are the same, and so is every result
// made from them (styles, locals, sites, folds); only the runtime's steps differ, which is the
// point: a run over a keystroke's kilobyte in 1 MB of YAML documents took 25 ms from the root
// and takes a fraction of a millisecond below the children. The cursor must have
// kMaxQueryStartDepth (newQueryCursor's) when the run starts; finish() puts it back when a run
// changed it.
class CursorBudget {
public:
    // Runs below the root's children (see childStarts) are off: a fuzzed JavaScript document (a
    // line of braces, then an html template in nested brackets, edited) folded otherwise with
    // them than a run from the root gives. Until that is understood every run starts at the
    // root.
    static constexpr bool kStartBelowRoot = false;

    CursorBudget() = default;
    CursorBudget(const CursorBudget&) = delete;
    CursorBudget& operator=(const CursorBudget&) = delete;

    // Starts the query on the cursor over the tree below root, limited to `range` (set on the
    // cursor; the whole tree by default). `allowance` (borrowed, may be null) is drawn on when
    // started; otherwise the run has the budget and the time limit of a text of `length`
    // bytes, or the time `limit` when given.
    void exec(TSQueryCursor* cursor, const TSQuery* query, TSNode root, std::uint32_t length,
              QueryAllowance* allowance,
              std::optional<std::chrono::nanoseconds> limit = std::nullopt, ByteRange range = {});
    // The run's next match, counted (see charge). False at the end of the run, and once the
    // allowance is spent: the caller keeps what it has.
    bool next(TSQueryMatch& match);
    // Counts one delivered match. False once the allowance is spent: the caller keeps what it
    // has and asks for no further match.
    bool charge(const TSQueryMatch& match);
    // After the cursor delivered its last match: the run's time counts against its allowance.
    void finish();
    // Whether the run stopped short of the end.
    bool exhausted() const { return stopped_; }

    // The work of this run, and the budget of the allowance it drew on.
    std::uint64_t work() const { return work_; }
    std::uint64_t budget() const { return budget_; }
    // For tests: how many runs below the root's children the last run went in (0: from the
    // root).
    std::size_t childRuns() const { return childRuns_; }

private:
    static bool onProgress(TSQueryCursorState* state);
    void add(std::uint64_t work);
    void start(TSNode node, std::uint32_t maxStartDepth);

    TSQueryCursorOptions options_{};
    QueryAllowance own_;
    QueryAllowance* meter_ = nullptr;
    std::uint64_t work_ = 0;
    std::uint64_t budget_ = 0;
    // The query of the last run, the weight of its steps, and whether its patterns are all
    // rooted (everyPatternRooted).
    const TSQuery* query_ = nullptr;
    std::uint64_t stepWeight_ = 1;
    bool rooted_ = false;
    // The run under way: its cursor and root; the children it goes below, the next of them, and
    // whether the cursor runs at the root alone (start depth 0) before them.
    TSQueryCursor* cursor_ = nullptr;
    TSNode root_{};
    std::vector<TSNode> children_;
    std::size_t nextChild_ = 0;
    bool atRootAlone_ = false;
    bool split_ = false;
    std::size_t childRuns_ = 0;
    // The pattern and last captured node of the previous match, and how many matches before
    // this one had both.
    std::uint32_t lastPattern_ = 0;
    const void* lastNode_ = nullptr;
    std::uint64_t sameEnding_ = 0;
    std::chrono::steady_clock::time_point started_{};
    std::chrono::steady_clock::time_point deadline_{};
    bool stopped_ = false;
};

} // namespace brindle
