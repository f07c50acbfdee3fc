// A highlights query made ready for one lexer: capture ids turned into styles and the
// predicate filter with its compiled expressions, kept per query for the lexer's lifetime.
#pragma once

#include "grammar/TreeSitterHandles.h"
#include "lexer/CaptureStyleMap.h"
#include "lexer/Predicates.h"

#include <tree_sitter/api.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace brindle {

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
};

// The prepared form of every query one lexer has run: the document's own highlights query
// and those of injected languages. Names are mapped and expressions compiled once per query
// and lexer instead of at every capture; the results are those of mapping each name anew.
class PreparedQueries {
public:
    // The prepared form of the query, made on first request with the given map. The result is
    // owned by this cache and lives as long as it; the query must outlive the cache.
    PreparedQuery& get(const TSQuery* query, const CaptureStyleMap& styles);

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
