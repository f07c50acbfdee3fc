// The allowance of query work of one text, and the meter of one cursor run drawing on it.
#include "lexer/passes/QueryBudget.h"

#include "grammar/TreeSitterHandles.h"

#include <algorithm>

namespace brindle {

namespace {

// The runtime reports progress once per this many steps of its cursor.
constexpr std::uint64_t kStepsPerProgressReport = 100;

} // namespace

std::uint64_t stepWeight(const TSQuery* query) {
    std::uint32_t longest = 0;
    const std::uint32_t patterns = query ? ts_query_pattern_count(query) : 0;
    for (std::uint32_t pattern = 0; pattern < patterns; ++pattern) {
        const std::uint32_t start = ts_query_start_byte_for_pattern(query, pattern);
        const std::uint32_t end = ts_query_end_byte_for_pattern(query, pattern);
        longest = std::max(longest, end - std::min(start, end));
    }
    const std::uint64_t bytes = std::max<std::uint64_t>(1, longest / kPatternBytesPerStep);
    return bytes + bytes * bytes / kPatternSquareDivisor;
}

void QueryAllowance::start(std::uint32_t length, std::optional<std::chrono::nanoseconds> limit) {
    started_ = true;
    spent_ = false;
    outOfTime_ = false;
    work_ = 0;
    budget_ = workBudget(length);
    used_ = std::chrono::nanoseconds{0};
    limit_ = limit.value_or(timeLimit(length));
}

void CursorBudget::exec(TSQueryCursor* cursor, const TSQuery* query, TSNode root,
                        std::uint32_t length, QueryAllowance* allowance,
                        std::optional<std::chrono::nanoseconds> limit, ByteRange range) {
    if (allowance != nullptr && allowance->started()) {
        meter_ = allowance;
    } else {
        own_.start(length, limit);
        meter_ = &own_;
    }
    // Worked out once per query for a meter that runs one query again and again.
    if (query != query_) {
        query_ = query;
        stepWeight_ = stepWeight(query);
        rooted_ = everyPatternRooted(query);
    }
    started_ = std::chrono::steady_clock::now();
    // What the runs before this one left of the time.
    deadline_ = started_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               meter_->limit_ - std::min(meter_->limit_, meter_->used_));
    work_ = 0;
    budget_ = meter_->budget_;
    sameEnding_ = 0;
    lastPattern_ = UINT32_MAX;
    lastNode_ = nullptr;
    // An allowance spent by an earlier run stops this one at its first report.
    stopped_ = meter_->spent_;
    options_ = {this, &CursorBudget::onProgress};
    cursor_ = cursor;
    root_ = root;
    children_.clear();
    nextChild_ = 0;
    childRuns_ = 0;
    atRootAlone_ = false;
    split_ = false;
    // The runtime takes an end of 0 for no end, and keeps the range it had for one it refuses.
    if (range.end == 0)
        range.end = UINT32_MAX;
    if (ts_query_cursor_set_byte_range(cursor, range.start, range.end) && kStartBelowRoot &&
        rooted_ && !(range.start == 0 && range.end == UINT32_MAX))
        split_ = childStarts(root, range, children_);
    atRootAlone_ = split_;
    start(root, split_ ? 0 : kMaxQueryStartDepth);
}

void CursorBudget::start(TSNode node, std::uint32_t maxStartDepth) {
    if (split_)
        ts_query_cursor_set_max_start_depth(cursor_, maxStartDepth);
    ts_query_cursor_exec_with_options(cursor_, query_, node, &options_);
}

bool CursorBudget::next(TSQueryMatch& match) {
    if (cursor_ == nullptr)
        return false;
    for (;;) {
        if (ts_query_cursor_next_match(cursor_, &match)) {
            if (!atRootAlone_)
                return charge(match);
            // A match rooted at the root: the run goes from the root after all, and this
            // match comes again in its place.
            atRootAlone_ = false;
            children_.clear();
            start(root_, kMaxQueryStartDepth);
            continue;
        }
        if (stopped_ || nextChild_ >= children_.size())
            return false;
        atRootAlone_ = false;
        // The steps of a run's last report never come: each run counts a report more.
        if (nextChild_ > 0)
            add(kStepsPerProgressReport * stepWeight_);
        ++childRuns_;
        start(children_[nextChild_++], kMaxQueryStartDepth - 1);
    }
}

void CursorBudget::add(std::uint64_t work) {
    work_ += work;
    meter_->work_ += work;
    meter_->total_ += work;
    if (meter_->work_ > meter_->budget_)
        meter_->spent_ = true;
    stopped_ = stopped_ || meter_->spent_;
}

bool CursorBudget::onProgress(TSQueryCursorState* state) {
    auto* self = static_cast<CursorBudget*>(state->payload);
    self->add(kStepsPerProgressReport * self->stepWeight_);
    if (!self->stopped_ && std::chrono::steady_clock::now() > self->deadline_) {
        self->meter_->spent_ = true;
        self->meter_->outOfTime_ = true;
        self->stopped_ = true;
    }
    return self->stopped_;
}

bool CursorBudget::charge(const TSQueryMatch& match) {
    // Matches of one pattern that end at the same captured node, one after another, were in
    // progress side by side until that node, and the cursor's work on every node grew with
    // them: each weighs one more than the one before it.
    const void* lastNode =
        match.capture_count > 0 ? match.captures[match.capture_count - 1].node.id : nullptr;
    if (lastNode != nullptr && lastNode == lastNode_ && match.pattern_index == lastPattern_)
        ++sameEnding_;
    else
        sameEnding_ = 0;
    lastNode_ = lastNode;
    lastPattern_ = match.pattern_index;
    add((1 + std::uint64_t{match.capture_count}) * (1 + sameEnding_));
    return !stopped_;
}

void CursorBudget::finish() {
    if (split_ && cursor_ != nullptr)
        ts_query_cursor_set_max_start_depth(cursor_, kMaxQueryStartDepth);
    split_ = false;
    cursor_ = nullptr;
    if (meter_ == nullptr)
        return;
    meter_->used_ += std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - started_);
    if (meter_->used_ > meter_->limit_) {
        meter_->spent_ = true;
        meter_->outOfTime_ = true;
    }
    meter_ = nullptr;
}

} // namespace brindle
