// The predicates of query patterns ("match?", "not-match?", "eq?", "not-eq?", "any-of?",
// "not-any-of?", "is?" and "is-not?" local), one table of them, and the set! properties of a
// pattern.
#pragma once

#include "lexer/passes/RegexSearch.h"

#include <tree_sitter/api.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace brindle {

struct LocalNodes;

// What one argument of a predicate may be.
enum class PredicateOperand : std::uint8_t { None, Capture, String, CaptureOrString };

// The arguments a predicate takes: the one description the lexer reads predicates by and the
// check command checks them against.
//   first           the kind of the first argument
//   second          the kind of the second; None for a predicate of one argument
//   repeats         further arguments of the second's kind may follow, as many as wanted
//   secondOptional  the lexer reads a missing second argument as the empty text (a check still
//                   asks for it: "#eq? @c" compares with nothing)
//   expression      the second argument is a regular expression
//   words           the arguments for a person: "a capture and an expression"
// A predicate of fixed length (not repeats) takes 1 argument when second is None, else 2; the
// lexer does not look at arguments after those.
struct PredicateShape {
    PredicateOperand first;
    PredicateOperand second;
    bool repeats;
    bool secondOptional;
    bool expression;
    std::string_view words;
};

// The one property "#is?" and "#is-not?" test: whether the captured nodes are locals (a
// definition of the locals query, or a reference that resolves to one). Any other property is
// ignored.
inline constexpr std::string_view kLocalProperty = "local";

// The shape of the predicate of that name as the query holds it ("eq?", without the "#"), or
// null for a name the lexer does not evaluate: it ignores such a predicate. Names are compared
// as exact byte strings. The shape lives as long as the program.
const PredicateShape* predicateShape(std::string_view name) noexcept;

// Whether the step can be the argument of that kind.
bool operandFits(PredicateOperand operand, const TSQueryPredicateStep& step) noexcept;

// Whether the lexer evaluates a predicate of the shape with these arguments (the steps between
// its name and its Done step): their kinds fit, with the leniency of secondOptional and of the
// unread arguments after a predicate of fixed length. False means the predicate is ignored.
bool predicateFits(const PredicateShape& shape,
                   std::span<const TSQueryPredicateStep> arguments) noexcept;

// The predicate filter of one compiled query, with every regular expression compiled at most
// once (including the fact that it failed to compile). The query is borrowed and must outlive
// this object. Not thread-safe: the compiled expressions are cached on first use.
// Accepts and rejects exactly the matches that evaluatePredicates accepts and rejects.
class QueryPredicates {
public:
    // Decodes the predicates of every pattern of the query (which may be null: then every
    // match passes). Never throws; when memory runs out here, evaluate() falls back to
    // evaluatePredicates. Searches draw on `pass` (borrowed; it must outlive this object), or,
    // when it is null, are bounded one by one only.
    explicit QueryPredicates(const TSQuery* compiled, RegexBudget* budget = nullptr) noexcept;
    ~QueryPredicates();
    QueryPredicates(const QueryPredicates&) = delete;
    QueryPredicates& operator=(const QueryPredicates&) = delete;

    // True when no recognised predicate of the match's pattern fails. text/length are the
    // bytes the match's tree was parsed from; text may be null when length is 0. A pattern
    // without text predicates costs two array reads. Never throws.
    bool evaluate(const TSQueryMatch& match, const char* text, std::uint32_t length) noexcept;

    // Whether some pattern tests `#is? local` or `#is-not? local`, so that the caller has to
    // find the local nodes of the text before evaluating.
    bool usesLocals() const noexcept { return anyLocalTest; }

    // The local nodes that `#is? local` and `#is-not? local` read from now on (borrowed; the
    // caller clears it before they go). While null those predicates are ignored: no locals are
    // known for the text.
    void useLocals(const LocalNodes* nodes) noexcept { locals = nodes; }

private:
    struct Cache;
    const TSQuery* query;
    RegexBudget* pass;
    const LocalNodes* locals = nullptr;
    bool anyLocalTest = false;
    std::unique_ptr<Cache> cache; // null when decoding ran out of memory
};

// Lets a filter read local nodes for the life of this object (a scope of one query run), and
// no longer: the pointer is cleared however the scope ends.
class UsingLocals {
public:
    UsingLocals(QueryPredicates& filter, const LocalNodes* nodes) noexcept : predicates(filter) {
        predicates.useLocals(nodes);
    }
    ~UsingLocals() { predicates.useLocals(nullptr); }
    UsingLocals(const UsingLocals&) = delete;
    UsingLocals& operator=(const UsingLocals&) = delete;

private:
    QueryPredicates& predicates;
};

// The same filter for one match, with nothing kept between calls: every expression is
// compiled anew and searched by the engine alone, each search bounded on its own. The query may
// be null (every match passes). `locals` as for QueryPredicates::useLocals. Never throws.
bool evaluatePredicates(const TSQuery* query, const TSQueryMatch& match, const char* text,
                        std::uint32_t length, const LocalNodes* locals = nullptr) noexcept;

// The value of the first well-formed `set! key value` of the pattern, or the empty string
// (also for a null query, a pattern index out of range, or when memory runs out). Never
// throws.
std::string patternProperty(const TSQuery* query, std::uint32_t patternIndex,
                            std::string_view key) noexcept;

// patternProperty without the copy: the view points into the query's own string table and
// stays valid as long as the query lives.
std::string_view patternPropertyView(const TSQuery* query, std::uint32_t patternIndex,
                                     std::string_view key) noexcept;

} // namespace brindle
