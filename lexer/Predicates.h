// Text predicates of query patterns ("match?", "not-match?", "eq?", "not-eq?"), one table of
// them, and the set! properties of a pattern.
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace brindle {

// The predicate filter of one compiled query, with every regular expression compiled at most
// once (including the fact that it failed to compile). The query is borrowed and must outlive
// this object. Not thread-safe: the compiled expressions are cached on first use.
// Accepts and rejects exactly the matches that EvaluatePredicates accepts and rejects.
class QueryPredicates {
public:
    // Decodes the predicates of every pattern of the query (which may be null: then every
    // match passes). Never throws; when memory runs out here, evaluate() falls back to
    // EvaluatePredicates.
    explicit QueryPredicates(const TSQuery* query) noexcept;
    ~QueryPredicates();
    QueryPredicates(const QueryPredicates&) = delete;
    QueryPredicates& operator=(const QueryPredicates&) = delete;

    // True when no recognised predicate of the match's pattern fails. text/length are the
    // bytes the match's tree was parsed from; text may be null when length is 0. A pattern
    // without text predicates costs two array reads. Never throws.
    bool evaluate(const TSQueryMatch& match, const char* text, std::uint32_t length) noexcept;

private:
    struct Cache;
    const TSQuery* query_;
    std::unique_ptr<Cache> cache_; // null when decoding ran out of memory
};

// The same filter for one match, with nothing kept between calls: every expression is
// compiled anew. The query may be null (every match passes). Never throws.
bool EvaluatePredicates(const TSQuery* query, const TSQueryMatch& match, const char* text,
                        std::uint32_t length) noexcept;

// The value of the first well-formed `set! key value` of the pattern, or the empty string
// (also for a null query, a pattern index out of range, or when memory runs out). Never
// throws.
std::string GetPatternProperty(const TSQuery* query, std::uint32_t patternIndex,
                               std::string_view key) noexcept;

// GetPatternProperty without the copy: the view points into the query's own string table and
// stays valid as long as the query lives.
std::string_view patternPropertyView(const TSQuery* query, std::uint32_t patternIndex,
                                     std::string_view key) noexcept;

} // namespace brindle
