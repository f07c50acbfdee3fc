// Query predicates: the walk over a pattern's predicate steps that tests one match, its
// decoded and cached form for the highlighting pass, and the lookup of set! properties.
#include "lexer/Predicates.h"

#include "lexer/RegexSyntax.h"
#include "lexer/SimplePattern.h"

#include <boost/regex.hpp>

#include <new>
#include <optional>
#include <vector>

namespace brindle {

namespace {

using Step = TSQueryPredicateStep;

// Result groups the engine fills during a search; never read. Kept by the caller so that a
// warmed-up object lets searches run without allocating.
using SearchScratch = boost::match_results<const char*>;

enum class TestKind : std::uint8_t { Match, NotMatch, Eq, NotEq };

enum class Search { Found, NotFound, Abandoned };

enum class Compile { Compiled, Invalid, OutOfMemory };

std::string_view stringValue(const TSQuery* query, std::uint32_t id) noexcept {
    std::uint32_t length = 0;
    const char* value = ts_query_string_value_for_id(query, id, &length);
    return {value, length};
}

bool isString(const Step& step) noexcept {
    return step.type == TSQueryPredicateStepTypeString;
}

// The pattern's steps and their count; none for a null query or a pattern index out of range
// (the runtime does not check the index).
const Step* patternSteps(const TSQuery* query, std::uint32_t patternIndex,
                         std::uint32_t& count) noexcept {
    count = 0;
    if (query == nullptr || patternIndex >= ts_query_pattern_count(query))
        return nullptr;
    return ts_query_predicates_for_pattern(query, patternIndex, &count);
}

// The index of the step after the first Done step at or after `from`, or n when there is none.
std::uint32_t afterDone(const Step* steps, std::uint32_t n, std::uint32_t from) noexcept {
    for (std::uint32_t i = from; i < n; ++i) {
        if (steps[i].type == TSQueryPredicateStepTypeDone)
            return i + 1;
    }
    return n;
}

std::optional<TestKind> testKind(std::string_view name) noexcept {
    if (name == "match?")
        return TestKind::Match;
    if (name == "not-match?")
        return TestKind::NotMatch;
    if (name == "eq?")
        return TestKind::Eq;
    if (name == "not-eq?")
        return TestKind::NotEq;
    return std::nullopt;
}

bool isMatchTest(TestKind kind) noexcept {
    return kind == TestKind::Match || kind == TestKind::NotMatch;
}

// Calls visit(kind, captureId, second) for every well-formed text predicate among the steps,
// in step order, and stops with false as soon as visit returns false (the predicate failed).
// `second` is the step after the capture: the expression of a match test; for an eq test a
// string, a capture, or the Done step of a single-argument predicate. Everything else (other
// names, directives, predicates with too few or wrongly typed arguments, steps beyond the
// arguments used) is passed over. Both the uncached walk and the decoder go through here, so
// they see the same predicates.
template <typename Visit>
bool forEachTest(const TSQuery* query, const Step* steps, std::uint32_t n, Visit&& visit) {
    std::uint32_t i = 0;
    while (i < n) {
        if (!isString(steps[i])) {
            i = afterDone(steps, n, i);
            continue;
        }
        const std::optional<TestKind> kind = testKind(stringValue(query, steps[i].value_id));
        if (kind && i + 3 <= n && steps[i + 1].type == TSQueryPredicateStepTypeCapture &&
            (!isMatchTest(*kind) || isString(steps[i + 2]))) {
            if (!visit(*kind, steps[i + 1].value_id, steps[i + 2]))
                return false;
        }
        // The predicate, tested or passed over, ends at the first Done step after its name.
        i = afterDone(steps, n, i + 1);
    }
    return true;
}

// The text of the first capture of the id in the match (in array order), or the empty text
// when the id is absent or the node's range is empty or not inside the text.
std::string_view captureText(const TSQueryMatch& match, std::uint32_t captureId, const char* text,
                             std::uint32_t length) noexcept {
    for (std::uint16_t k = 0; k < match.capture_count; ++k) {
        const TSQueryCapture& capture = match.captures[k];
        if (capture.index != captureId)
            continue;
        const std::uint32_t start = ts_node_start_byte(capture.node);
        const std::uint32_t end = ts_node_end_byte(capture.node);
        if (text != nullptr && start < length && end <= length && start < end)
            return {text + start, end - start};
        return {};
    }
    return {};
}

Compile compile(std::string_view source, boost::regex& expression) noexcept {
    try {
        expression.assign(source.data(), source.data() + source.size(), kRegexSyntax);
        return Compile::Compiled;
    } catch (const std::bad_alloc&) {
        return Compile::OutOfMemory;
    } catch (...) {
        return Compile::Invalid;
    }
}

// Whether any part of the subject matches. Boost gives up with an exception (never by
// exhausting the thread's stack) when the search grows too complex or needs too much memory;
// that is Abandoned.
Search search(const boost::regex& expression, std::string_view subject,
              SearchScratch& scratch) noexcept {
    const char* first = subject.empty() ? "" : subject.data();
    try {
        return boost::regex_search(first, first + subject.size(), scratch, expression)
                   ? Search::Found
                   : Search::NotFound;
    } catch (...) {
        return Search::Abandoned;
    }
}

// The outcome of a match test once searched: an abandoned search leaves it satisfied.
bool matchTestPasses(TestKind kind, Search result) noexcept {
    if (result == Search::Abandoned)
        return true;
    return (result == Search::Found) == (kind == TestKind::Match);
}

bool eqTestPasses(TestKind kind, std::string_view first, std::string_view second) noexcept {
    return (first == second) == (kind == TestKind::Eq);
}

constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

} // namespace

bool EvaluatePredicates(const TSQuery* query, const TSQueryMatch& match, const char* text,
                        std::uint32_t length) noexcept {
    std::uint32_t n = 0;
    const Step* steps = patternSteps(query, match.pattern_index, n);
    if (n == 0)
        return true;
    SearchScratch scratch;
    boost::regex expression;
    return forEachTest(
        query, steps, n, [&](TestKind kind, std::uint32_t capture, const Step& second) {
            const std::string_view first = captureText(match, capture, text, length);
            if (isMatchTest(kind)) {
                if (compile(stringValue(query, second.value_id), expression) != Compile::Compiled)
                    return true;
                return matchTestPasses(kind, search(expression, first, scratch));
            }
            std::string_view other;
            if (isString(second))
                other = stringValue(query, second.value_id);
            else if (second.type == TSQueryPredicateStepTypeCapture)
                other = captureText(match, second.value_id, text, length);
            return eqTestPasses(kind, first, other);
        });
}

// One well-formed text predicate, decoded.
//   kind       which test
//   capture    capture id of the first argument
//   operand    eq tests: what the second argument is (a capture, or a literal: a string or,
//              for a single-argument predicate, the empty text)
//   value      match tests: index into Cache::expressions; eq tests with a capture operand:
//              its capture id
//   literal    eq tests with a literal operand; points into the query's string table
struct DecodedTest {
    enum class Operand : std::uint8_t { Literal, Capture };
    TestKind kind;
    Operand operand;
    std::uint32_t capture;
    std::uint32_t value;
    std::string_view literal;
};

// One distinct expression of the query and its compiled form, made on first use.
// Uncompiled until then, and again after a compile that ran out of memory (tried next time).
// simple is the expression's decoded form when it is one of the simple shapes (a class
// sequence or a word list): it answers most searches without the engine, with the engine's
// answer, which matters because highlights queries test such expressions on nearly every
// identifier.
struct CachedExpression {
    enum class State : std::uint8_t { Uncompiled, Compiled, Invalid };
    std::string_view source; // points into the query's string table
    State state = State::Uncompiled;
    boost::regex regex;
    std::optional<SimplePattern> simple;
};

// tests        every pattern's tests, pattern after pattern, each pattern's in step order
// firstTest    pattern p's tests are tests[firstTest[p], firstTest[p + 1]); one entry more
//              than the query has patterns
// expressions  one per distinct string id used as an expression (the runtime keeps one id per
//              distinct string, so equal expressions share a slot)
// scratch      reused by every search, so that searches stop allocating once it has grown
struct QueryPredicates::Cache {
    std::vector<DecodedTest> tests;
    std::vector<std::uint32_t> firstTest;
    std::vector<CachedExpression> expressions;
    SearchScratch scratch;
};

QueryPredicates::QueryPredicates(const TSQuery* query) noexcept : query_(query) {
    if (query == nullptr)
        return;
    try {
        auto cache = std::make_unique<Cache>();
        const std::uint32_t patternCount = ts_query_pattern_count(query);
        std::vector<std::uint32_t> slotOfString(ts_query_string_count(query), kNoSlot);
        cache->firstTest.reserve(patternCount + 1);
        for (std::uint32_t pattern = 0; pattern < patternCount; ++pattern) {
            cache->firstTest.push_back(static_cast<std::uint32_t>(cache->tests.size()));
            std::uint32_t n = 0;
            const Step* steps = ts_query_predicates_for_pattern(query, pattern, &n);
            forEachTest(
                query, steps, n, [&](TestKind kind, std::uint32_t capture, const Step& second) {
                    DecodedTest test{kind, DecodedTest::Operand::Literal, capture, 0, {}};
                    if (isMatchTest(kind)) {
                        std::uint32_t& slot = slotOfString.at(second.value_id);
                        if (slot == kNoSlot) {
                            slot = static_cast<std::uint32_t>(cache->expressions.size());
                            cache->expressions.emplace_back();
                            cache->expressions.back().source = stringValue(query, second.value_id);
                        }
                        test.value = slot;
                    } else if (isString(second)) {
                        test.literal = stringValue(query, second.value_id);
                    } else if (second.type == TSQueryPredicateStepTypeCapture) {
                        test.operand = DecodedTest::Operand::Capture;
                        test.value = second.value_id;
                    }
                    cache->tests.push_back(test);
                    return true;
                });
        }
        cache->firstTest.push_back(static_cast<std::uint32_t>(cache->tests.size()));
        cache_ = std::move(cache);
    } catch (...) {
        cache_.reset();
    }
}

QueryPredicates::~QueryPredicates() = default;

bool QueryPredicates::hasPredicates(std::uint32_t patternIndex) const noexcept {
    if (!cache_)
        return query_ != nullptr;
    const std::vector<std::uint32_t>& firstTest = cache_->firstTest;
    return patternIndex < firstTest.size() - 1 &&
           firstTest[patternIndex] != firstTest[patternIndex + 1];
}

bool QueryPredicates::evaluate(const TSQueryMatch& match, const char* text,
                               std::uint32_t length) noexcept {
    if (!cache_)
        return EvaluatePredicates(query_, match, text, length);
    Cache& cache = *cache_;
    const std::uint32_t pattern = match.pattern_index;
    if (pattern >= cache.firstTest.size() - 1)
        return true;
    const std::uint32_t end = cache.firstTest[pattern + 1];
    for (std::uint32_t k = cache.firstTest[pattern]; k < end; ++k) {
        const DecodedTest& test = cache.tests[k];
        const std::string_view first = captureText(match, test.capture, text, length);
        if (isMatchTest(test.kind)) {
            CachedExpression& expression = cache.expressions[test.value];
            if (expression.state == CachedExpression::State::Uncompiled) {
                const Compile result = compile(expression.source, expression.regex);
                if (result == Compile::Compiled) {
                    expression.state = CachedExpression::State::Compiled;
                    // Decoded only once the engine has accepted the source, so that an
                    // expression it refuses stays refused.
                    try {
                        expression.simple = SimplePattern::parse(expression.source);
                    } catch (...) {
                        expression.simple.reset();
                    }
                } else if (result == Compile::Invalid) {
                    expression.state = CachedExpression::State::Invalid;
                }
            }
            if (expression.state != CachedExpression::State::Compiled)
                continue;
            std::optional<bool> found;
            if (expression.simple)
                found = expression.simple->search(first);
            const Search result = found ? (*found ? Search::Found : Search::NotFound)
                                        : search(expression.regex, first, cache.scratch);
            if (!matchTestPasses(test.kind, result))
                return false;
        } else {
            const std::string_view second = test.operand == DecodedTest::Operand::Capture
                                                ? captureText(match, test.value, text, length)
                                                : test.literal;
            if (!eqTestPasses(test.kind, first, second))
                return false;
        }
    }
    return true;
}

std::string_view patternPropertyView(const TSQuery* query, std::uint32_t patternIndex,
                                     std::string_view key) noexcept {
    std::uint32_t n = 0;
    const Step* steps = patternSteps(query, patternIndex, n);
    if (n <= 2)
        return {};
    // Every string step is looked at, not only the first of each predicate.
    std::uint32_t i = 0;
    while (i + 2 < n) {
        if (!isString(steps[i]) || stringValue(query, steps[i].value_id) != "set!" ||
            !isString(steps[i + 1])) {
            ++i;
            continue;
        }
        if (stringValue(query, steps[i + 1].value_id) != key) {
            i = afterDone(steps, n, i);
            continue;
        }
        // A set! without a value, or with a capture for one, does not count.
        if (isString(steps[i + 2]))
            return stringValue(query, steps[i + 2].value_id);
        ++i;
    }
    return {};
}

std::string GetPatternProperty(const TSQuery* query, std::uint32_t patternIndex,
                               std::string_view key) noexcept {
    try {
        return std::string(patternPropertyView(query, patternIndex, key));
    } catch (...) {
        return {};
    }
}

} // namespace brindle
