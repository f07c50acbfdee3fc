// Query predicates: placeholder until the evaluator lands (every predicate passes).
#include "lexer/Predicates.h"

namespace brindle {

struct QueryPredicates::Cache {};

QueryPredicates::QueryPredicates(const TSQuery* query) : query_(query), cache_(new Cache) {}
QueryPredicates::~QueryPredicates() = default;

bool QueryPredicates::evaluate(const TSQueryMatch&, const char*, std::uint32_t) { return true; }

bool EvaluatePredicates(const TSQuery* query, const TSQueryMatch& match, const char* text,
                        std::uint32_t length) {
    return QueryPredicates(query).evaluate(match, text, length);
}

std::string GetPatternProperty(const TSQuery*, std::uint32_t, std::string_view) { return {}; }

} // namespace brindle
