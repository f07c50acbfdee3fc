// Text predicates of query patterns ("match?", "not-match?", "eq?", "not-eq?") and the set!
// properties of a pattern.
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
class QueryPredicates {
public:
    explicit QueryPredicates(const TSQuery* query);
    ~QueryPredicates();
    QueryPredicates(const QueryPredicates&) = delete;
    QueryPredicates& operator=(const QueryPredicates&) = delete;

    // True when no recognised predicate of the match's pattern fails. text/length are the
    // bytes the match's tree was parsed from.
    bool evaluate(const TSQueryMatch& match, const char* text, std::uint32_t length);

private:
    struct Cache;
    const TSQuery* query_;
    std::unique_ptr<Cache> cache_;
};

// The same filter for one match, with nothing kept between calls.
bool EvaluatePredicates(const TSQuery* query, const TSQueryMatch& match, const char* text,
                        std::uint32_t length);

// The value of the first well-formed `set! key value` of the pattern, or the empty string.
std::string GetPatternProperty(const TSQuery* query, std::uint32_t patternIndex,
                               std::string_view key);

} // namespace brindle
