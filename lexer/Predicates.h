// The predicates of query patterns ("match?", "not-match?", "eq?", "not-eq?", "any-of?",
// "not-any-of?", "is?" and "is-not?" local), one table of them, and the set! properties of a
// pattern.
#pragma once

#include <tree_sitter/api.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace brindle {

struct LocalNodes;

// Bounds on the regular-expression engine, chosen far beyond what real queries need (the pack's
// longest expression is 442 bytes, and its searches look at each character of a capture a few
// times at most) and far below what a hostile expression would take:
//   kLongestRegex         longer expressions are refused, like ones that do not compile
//   kRegexSearch*         characters one search may look at: base + per byte of its subject
//   kRegexPass*           characters all the searches of one highlighting pass may look at:
//                         base + per byte of the document
inline constexpr std::size_t kLongestRegex = 4096;
inline constexpr std::uint64_t kRegexSearchBase = 10000;
inline constexpr std::uint64_t kRegexSearchPerByte = 64;
inline constexpr std::uint64_t kRegexPassBase = std::uint64_t{1} << 24;
inline constexpr std::uint64_t kRegexPassPerByte = 64;

// What the engine may still do in one highlighting pass, counted in characters looked at and
// shared by every query of the pass (the document's own, its injections query and the injected
// languages' highlights queries). Until the first startPass it is unlimited. A search over its
// own allowance, or over what the pass has left, gives up (its predicate is ignored); once the
// pass has nothing left, every further search gives up at once.
class RegexBudget {
public:
    // A new pass over a text of textLength bytes.
    void startPass(std::uint64_t textLength) noexcept;
    std::uint64_t remaining() const noexcept { return remaining_; }
    // Takes what a search looked at from what is left.
    void draw(std::uint64_t characters) noexcept;

private:
    std::uint64_t remaining_ = ~std::uint64_t{0};
};

// The predicate filter of one compiled query, with every regular expression compiled at most
// once (including the fact that it failed to compile). The query is borrowed and must outlive
// this object. Not thread-safe: the compiled expressions are cached on first use.
// Accepts and rejects exactly the matches that EvaluatePredicates accepts and rejects.
class QueryPredicates {
public:
    // Decodes the predicates of every pattern of the query (which may be null: then every
    // match passes). Never throws; when memory runs out here, evaluate() falls back to
    // EvaluatePredicates. Searches draw on `pass` (borrowed; it must outlive this object), or,
    // when it is null, are bounded one by one only.
    explicit QueryPredicates(const TSQuery* query, RegexBudget* pass = nullptr) noexcept;
    ~QueryPredicates();
    QueryPredicates(const QueryPredicates&) = delete;
    QueryPredicates& operator=(const QueryPredicates&) = delete;

    // True when no recognised predicate of the match's pattern fails. text/length are the
    // bytes the match's tree was parsed from; text may be null when length is 0. A pattern
    // without text predicates costs two array reads. Never throws.
    bool evaluate(const TSQueryMatch& match, const char* text, std::uint32_t length) noexcept;

    // Whether some pattern tests `#is? local` or `#is-not? local`, so that the caller has to
    // find the local nodes of the text before evaluating.
    bool usesLocals() const noexcept { return usesLocals_; }

    // The local nodes that `#is? local` and `#is-not? local` read from now on (borrowed; the
    // caller clears it before they go). While null those predicates are ignored: no locals are
    // known for the text.
    void useLocals(const LocalNodes* nodes) noexcept { locals_ = nodes; }

private:
    struct Cache;
    const TSQuery* query_;
    RegexBudget* pass_;
    const LocalNodes* locals_ = nullptr;
    bool usesLocals_ = false;
    std::unique_ptr<Cache> cache_; // null when decoding ran out of memory
};

// Lets a filter read local nodes for the life of this object (a scope of one query run), and
// no longer: the pointer is cleared however the scope ends.
class UsingLocals {
public:
    UsingLocals(QueryPredicates& predicates, const LocalNodes* nodes) noexcept
        : predicates_(predicates) {
        predicates_.useLocals(nodes);
    }
    ~UsingLocals() { predicates_.useLocals(nullptr); }
    UsingLocals(const UsingLocals&) = delete;
    UsingLocals& operator=(const UsingLocals&) = delete;

private:
    QueryPredicates& predicates_;
};

// The same filter for one match, with nothing kept between calls: every expression is
// compiled anew and searched by the engine alone, each search bounded on its own. The query may
// be null (every match passes). `locals` as for QueryPredicates::useLocals. Never throws.
bool EvaluatePredicates(const TSQuery* query, const TSQueryMatch& match, const char* text,
                        std::uint32_t length, const LocalNodes* locals = nullptr) noexcept;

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
