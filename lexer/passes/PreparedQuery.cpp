// Per-lexer cache of prepared highlights queries.
#include "lexer/passes/PreparedQuery.h"

namespace brindle {

// Resolves a query's capture styles and predicate filter on first request, then finds them again
// by a linear search.
PreparedQuery::PreparedQuery(const TSQuery* query_, const CaptureStyleMap& styles,
                             RegexBudget* pass, QueryAllowance* allowance_)
    : query(query_), captureStyles(styles.stylesForQuery(query_)), predicates(query_, pass),
      allowance(allowance_) {}

PreparedQuery& PreparedQueries::get(const TSQuery* query, const CaptureStyleMap& styles) {
    // The query's address alone is the key; `styles` is not compared, so the first map given stays
    // in force.
    for (const auto& entry : entries_) {
        if (entry->query == query)
            return *entry;
    }
    // Entries are held by pointer, so references returned earlier survive the vector's growth.
    entries_.push_back(std::make_unique<PreparedQuery>(query, styles, &budget_, &allowance_));
    return *entries_.back();
}

} // namespace brindle
