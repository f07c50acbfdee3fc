// Per-lexer cache of prepared highlights queries, and the budget of a query cursor's run.
#include "lexer/passes/PreparedQuery.h"

namespace brindle {

namespace {

// The runtime reports progress once per this many steps of its cursor.
constexpr std::uint64_t kStepsPerProgressReport = 100;

} // namespace

void CursorBudget::exec(TSQueryCursor* cursor, const TSQuery* query, TSNode root,
                        std::uint32_t length, std::optional<std::chrono::nanoseconds> limit) {
    deadline_ = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    limit.value_or(timeLimit(length)));
    work_ = 0;
    budget_ = workBudget(length);
    sameEnding_ = 0;
    lastPattern_ = UINT32_MAX;
    lastNode_ = nullptr;
    stopped_ = false;
    options_ = {this, &CursorBudget::onProgress};
    ts_query_cursor_exec_with_options(cursor, query, root, &options_);
}

bool CursorBudget::onProgress(TSQueryCursorState* state) {
    auto* self = static_cast<CursorBudget*>(state->payload);
    self->work_ += kStepsPerProgressReport;
    if (self->work_ > self->budget_ || std::chrono::steady_clock::now() > self->deadline_)
        self->stopped_ = true;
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
    work_ += (1 + std::uint64_t{match.capture_count}) * (1 + sameEnding_);
    if (work_ > budget_)
        stopped_ = true;
    return !stopped_;
}

PreparedQuery::PreparedQuery(const TSQuery* query_, const CaptureStyleMap& styles,
                             RegexBudget* pass)
    : query(query_), captureStyles(styles.stylesForQuery(query_)), predicates(query_, pass) {}

PreparedQuery& PreparedQueries::get(const TSQuery* query, const CaptureStyleMap& styles) {
    for (const auto& entry : entries_) {
        if (entry->query == query)
            return *entry;
    }
    entries_.push_back(std::make_unique<PreparedQuery>(query, styles, &budget_));
    return *entries_.back();
}

} // namespace brindle
