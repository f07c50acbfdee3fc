// Query predicates: one table of the predicates the lexer knows (name, argument shape,
// evaluator), the decoding of a pattern's predicate steps against it, the evaluation of one
// match, and the lookup of set! properties.
#include "lexer/passes/Predicates.h"

#include "lexer/passes/Locals.h"
#include "lexer/passes/RegexSearch.h"
#include "lexer/passes/SimplePattern.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace brindle {

namespace {

using Step = TSQueryPredicateStep;

std::string_view stringValue(const TSQuery* query, std::uint32_t id) noexcept {
    std::uint32_t length = 0;
    const char* value = ts_query_string_value_for_id(query, id, &length);
    return {value, length};
}

bool isString(const Step& step) noexcept {
    return step.type == TSQueryPredicateStepTypeString;
}

bool isCapture(const Step& step) noexcept {
    return step.type == TSQueryPredicateStepTypeCapture;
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

// One argument of a decoded predicate.
//   kind      a capture, a string, or (the optional second argument of an eq test left out)
//             nothing, which reads as the empty text
//   id        capture id, or for a string its string id
//   text      a string's bytes, in the query's string table
//   slot      for the expression of a match test: its index in Cache::expressions
struct Argument {
    enum class Kind : std::uint8_t { Capture, String, Nothing };
    Kind kind;
    std::uint32_t id = 0;
    std::string_view text;
    std::uint32_t slot = 0;
};

// The shapes of the predicates' arguments (PredicateShape). The lexer reads a predicate whose
// arguments have the shape's kinds, with the leniency the shape allows (a missing second
// argument, arguments after those a shape of fixed length takes); it ignores any other (it
// counts as satisfied).
//   a capture, then an expression           "#match? @c "^[A-Z]""
//   a capture, then a capture or a string   "#eq? @c @d", "#eq? @c "x"" (read: "#eq? @c")
//   a capture, then one or more strings     "#any-of? @c "a" "b""
//   a property name                         "#is-not? local"
constexpr PredicateShape kCaptureExpression{
    PredicateOperand::Capture,    PredicateOperand::String, false, false, true,
    "a capture and an expression"};
constexpr PredicateShape kCaptureOperand{PredicateOperand::Capture,
                                         PredicateOperand::CaptureOrString,
                                         false,
                                         true,
                                         false,
                                         "a capture and a capture or a string"};
constexpr PredicateShape kCaptureStrings{
    PredicateOperand::Capture,          PredicateOperand::String, true, false, false,
    "a capture and one or more strings"};
constexpr PredicateShape kProperty{
    PredicateOperand::String, PredicateOperand::None, false, false, false,
    "the name of a property"};

struct Evaluation;

// Whether the arguments satisfy the predicate, for the match being evaluated. A predicate the
// engine cannot answer (an expression that does not compile, a search it gave up) is satisfied.
using Evaluator = bool (*)(Evaluation& evaluation, std::span<const Argument> arguments);

// One predicate the lexer knows. Adding a predicate is adding a row and its evaluator (and, for
// arguments of a new form, a shape). Directives ("set!") are not rows: they never filter a match,
// and patternPropertyView reads their values.
struct PredicateRow {
    std::string_view name;
    PredicateShape shape;
    Evaluator evaluate;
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

// One well-formed predicate of a pattern: its row and its arguments,
// arguments[firstArgument, firstArgument + argumentCount) of its decoded query.
struct DecodedPredicate {
    const PredicateRow* row;
    std::uint32_t firstArgument;
    std::uint32_t argumentCount;
};

// What the evaluators of one match read and the expression cache they fill.
//   match, text, length   the match and the bytes its tree was parsed from
//   expressions           the query's expressions, by slot
//   fastPath              whether SimplePattern may answer before the engine (the uncached
//                         evaluation asks the engine alone)
//   pass                  the allowance of the pass the searches draw on
//   locals                the local nodes of the text, or null when none are known
struct Evaluation {
    const TSQueryMatch& match;
    const char* text;
    std::uint32_t length;
    std::vector<CachedExpression>& expressions;
    RegexScratch& scratch;
    bool fastPath;
    RegexBudget& pass;
    const LocalNodes* locals;
};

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

// The text an argument stands for: a capture's text, a string's bytes, or the empty text.
std::string_view argumentText(const Evaluation& evaluation, const Argument& argument) noexcept {
    switch (argument.kind) {
    case Argument::Kind::Capture:
        return captureText(evaluation.match, argument.id, evaluation.text, evaluation.length);
    case Argument::Kind::String:
        return argument.text;
    case Argument::Kind::Nothing:
        break;
    }
    return {};
}

// The search of a match test's expression (arguments[1], compiled on first use) in its
// capture's text (arguments[0]); Abandoned also when the expression does not compile.
RegexSearch searchExpression(Evaluation& evaluation, std::span<const Argument> arguments) noexcept {
    CachedExpression& expression = evaluation.expressions[arguments[1].slot];
    if (expression.state == CachedExpression::State::Uncompiled) {
        const RegexCompile result = compileRegex(expression.source, expression.regex);
        if (result == RegexCompile::Compiled) {
            expression.state = CachedExpression::State::Compiled;
            // Decoded only once the engine has accepted the source, so that an expression it
            // refuses stays refused.
            try {
                expression.simple = SimplePattern::parse(expression.source);
            } catch (...) {
                expression.simple.reset();
            }
        } else if (result != RegexCompile::OutOfMemory) {
            expression.state = CachedExpression::State::Invalid;
        }
    }
    if (expression.state != CachedExpression::State::Compiled)
        return RegexSearch::Abandoned;
    const std::string_view subject = argumentText(evaluation, arguments[0]);
    if (evaluation.fastPath && expression.simple) {
        if (const std::optional<bool> found = expression.simple->search(subject))
            return *found ? RegexSearch::Found : RegexSearch::NotFound;
    }
    return searchRegex(expression.regex, subject, evaluation.scratch, evaluation.pass);
}

bool evaluateMatch(Evaluation& evaluation, std::span<const Argument> arguments) {
    return searchExpression(evaluation, arguments) != RegexSearch::NotFound;
}

bool evaluateNotMatch(Evaluation& evaluation, std::span<const Argument> arguments) {
    return searchExpression(evaluation, arguments) != RegexSearch::Found;
}

bool evaluateEq(Evaluation& evaluation, std::span<const Argument> arguments) {
    return argumentText(evaluation, arguments[0]) == argumentText(evaluation, arguments[1]);
}

bool evaluateNotEq(Evaluation& evaluation, std::span<const Argument> arguments) {
    return !evaluateEq(evaluation, arguments);
}

// The capture's text is one of the strings.
bool evaluateAnyOf(Evaluation& evaluation, std::span<const Argument> arguments) {
    const std::string_view text = argumentText(evaluation, arguments[0]);
    for (const Argument& candidate : arguments.subspan(1)) {
        if (candidate.text == text)
            return true;
    }
    return false;
}

bool evaluateNotAnyOf(Evaluation& evaluation, std::span<const Argument> arguments) {
    return !evaluateAnyOf(evaluation, arguments);
}

// How many of the match's captured nodes are locals, and how many nodes it captures; nullopt
// when the property is not "local" or no locals are known for this text (injected text, the
// runs that only find what an edit touched): the predicate is then ignored.
std::optional<std::pair<std::uint32_t, std::uint32_t>>
countLocals(const Evaluation& evaluation, std::span<const Argument> arguments) {
    if (arguments[0].text != kLocalProperty || evaluation.locals == nullptr)
        return std::nullopt;
    std::uint32_t locals = 0;
    for (std::uint16_t k = 0; k < evaluation.match.capture_count; ++k) {
        const TSNode node = evaluation.match.captures[k].node;
        locals += evaluation.locals->contains(ts_node_start_byte(node), ts_node_end_byte(node));
    }
    return std::pair{locals, std::uint32_t{evaluation.match.capture_count}};
}

// Every captured node is a local.
bool evaluateIs(Evaluation& evaluation, std::span<const Argument> arguments) {
    const auto counted = countLocals(evaluation, arguments);
    return !counted || counted->first == counted->second;
}

// No captured node is a local.
bool evaluateIsNot(Evaluation& evaluation, std::span<const Argument> arguments) {
    const auto counted = countLocals(evaluation, arguments);
    return !counted || counted->first == 0;
}

// Every predicate the lexer knows. Names are compared as exact byte strings; any other name is
// ignored.
constexpr PredicateRow kPredicates[] = {
    {"match?", kCaptureExpression, evaluateMatch},
    {"not-match?", kCaptureExpression, evaluateNotMatch},
    {"eq?", kCaptureOperand, evaluateEq},
    {"not-eq?", kCaptureOperand, evaluateNotEq},
    {"any-of?", kCaptureStrings, evaluateAnyOf},
    {"not-any-of?", kCaptureStrings, evaluateNotAnyOf},
    {"is?", kProperty, evaluateIs},
    {"is-not?", kProperty, evaluateIsNot},
};

const PredicateRow* findRow(std::string_view name) noexcept {
    for (const PredicateRow& row : kPredicates) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

Argument captureArgument(const Step& step) noexcept {
    return {Argument::Kind::Capture, step.value_id, {}, 0};
}

Argument stringArgument(const TSQuery* query, const Step& step) noexcept {
    return {Argument::Kind::String, step.value_id, stringValue(query, step.value_id), 0};
}

Argument argumentOf(const TSQuery* query, const Step& step) noexcept {
    return isCapture(step) ? captureArgument(step) : stringArgument(query, step);
}

// The arguments of the predicate whose name is step i, when the steps after it up to its Done
// step fit the shape (predicateFits); false (the predicate is ignored) otherwise.
bool readArguments(const TSQuery* query, const Step* steps, std::uint32_t n, std::uint32_t i,
                   const PredicateShape& shape, std::vector<Argument>& arguments) {
    std::uint32_t end = i + 1;
    while (end < n && steps[end].type != TSQueryPredicateStepTypeDone)
        ++end;
    const std::span<const TSQueryPredicateStep> given(steps + i + 1, end - (i + 1));
    if (!predicateFits(shape, given))
        return false;
    arguments.push_back(argumentOf(query, given[0]));
    if (shape.second == PredicateOperand::None)
        return true;
    if (given.size() == 1) {
        arguments.push_back({Argument::Kind::Nothing, 0, {}, 0});
        return true;
    }
    const std::size_t taken = shape.repeats ? given.size() : 2;
    for (std::size_t k = 1; k < taken; ++k)
        arguments.push_back(argumentOf(query, given[k]));
    return true;
}

// The decoded predicates of every pattern of a query, or of one pattern.
//   predicates    the filtering predicates (directives left out), pattern after pattern, each
//                 pattern's in step order
//   firstOf       pattern p's are predicates[firstOf[p], firstOf[p + 1])
//   arguments     every predicate's arguments
//   expressions   one per distinct string id used as an expression (the runtime keeps one id
//                 per distinct string, so equal expressions share a slot)
struct DecodedPredicates {
    std::vector<DecodedPredicate> predicates;
    std::vector<std::uint32_t> firstOf;
    std::vector<Argument> arguments;
    std::vector<CachedExpression> expressions;
};

// Appends the filtering predicates of one pattern. A predicate is a run of steps that starts
// with a string (its name) and ends at the next Done step; a run that starts with anything else,
// an unknown name and a known name of the wrong shape are passed over. `slotOfString` maps a
// string id to its expression slot and is shared by every pattern of the query.
void decodePattern(const TSQuery* query, std::uint32_t pattern,
                   std::vector<std::uint32_t>& slotOfString, DecodedPredicates& decoded) {
    constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
    std::uint32_t n = 0;
    const Step* steps = patternSteps(query, pattern, n);
    std::uint32_t i = 0;
    while (i < n) {
        if (!isString(steps[i])) {
            i = afterDone(steps, n, i);
            continue;
        }
        const PredicateRow* row = findRow(stringValue(query, steps[i].value_id));
        const auto first = static_cast<std::uint32_t>(decoded.arguments.size());
        if (row && readArguments(query, steps, n, i, row->shape, decoded.arguments)) {
            if (row->shape.expression) {
                // The string is an expression: one slot per distinct string id.
                Argument& argument = decoded.arguments[first + 1];
                if (slotOfString.size() <= argument.id)
                    slotOfString.resize(argument.id + 1, kNoSlot);
                std::uint32_t& slot = slotOfString[argument.id];
                if (slot == kNoSlot) {
                    slot = static_cast<std::uint32_t>(decoded.expressions.size());
                    decoded.expressions.emplace_back();
                    decoded.expressions.back().source = argument.text;
                }
                argument.slot = slot;
            }
            decoded.predicates.push_back(
                {row, first, static_cast<std::uint32_t>(decoded.arguments.size()) - first});
        } else {
            decoded.arguments.resize(first);
        }
        // The predicate, tested or passed over, ends at the first Done step after its name.
        i = afterDone(steps, n, i + 1);
    }
}

// Conjunction in step order: false at the first predicate that fails.
bool evaluateDecoded(const DecodedPredicates& decoded, std::uint32_t from, std::uint32_t to,
                     Evaluation& evaluation) {
    for (std::uint32_t k = from; k < to; ++k) {
        const DecodedPredicate& predicate = decoded.predicates[k];
        const std::span<const Argument> arguments(
            decoded.arguments.data() + predicate.firstArgument, predicate.argumentCount);
        if (!predicate.row->evaluate(evaluation, arguments))
            return false;
    }
    return true;
}

} // namespace

const PredicateShape* predicateShape(std::string_view name) noexcept {
    const PredicateRow* row = findRow(name);
    return row ? &row->shape : nullptr;
}

bool operandFits(PredicateOperand operand, const TSQueryPredicateStep& step) noexcept {
    switch (operand) {
    case PredicateOperand::None:
        return false;
    case PredicateOperand::Capture:
        return isCapture(step);
    case PredicateOperand::String:
        return isString(step);
    case PredicateOperand::CaptureOrString:
        return isCapture(step) || isString(step);
    }
    return false;
}

bool predicateFits(const PredicateShape& shape,
                   std::span<const TSQueryPredicateStep> arguments) noexcept {
    if (arguments.empty() || !operandFits(shape.first, arguments[0]))
        return false;
    if (shape.second == PredicateOperand::None)
        return true;
    if (arguments.size() == 1)
        return shape.secondOptional;
    const std::size_t read = shape.repeats ? arguments.size() : 2;
    for (std::size_t k = 1; k < read; ++k) {
        if (!operandFits(shape.second, arguments[k]))
            return false;
    }
    return true;
}

bool evaluatePredicates(const TSQuery* query, const TSQueryMatch& match, const char* text,
                        std::uint32_t length, const LocalNodes* locals) noexcept {
    try {
        std::uint32_t n = 0;
        patternSteps(query, match.pattern_index, n);
        if (n == 0)
            return true;
        DecodedPredicates decoded;
        std::vector<std::uint32_t> slotOfString;
        decodePattern(query, match.pattern_index, slotOfString, decoded);
        RegexScratch scratch;
        RegexBudget pass;
        Evaluation evaluation{match,   text,  length, decoded.expressions,
                              scratch, false, pass,   locals};
        return evaluateDecoded(decoded, 0, static_cast<std::uint32_t>(decoded.predicates.size()),
                               evaluation);
    } catch (...) {
        // Out of memory: no predicate could be tested, so none fails.
        return true;
    }
}

//   decoded    every pattern's predicates
//   scratch    reused by every search, so that searches stop allocating once it has grown
//   unlimited  the pass drawn on when no pass was given: only each search is bounded
struct QueryPredicates::Cache {
    DecodedPredicates decoded;
    RegexScratch scratch;
    RegexBudget unlimited;
};

QueryPredicates::QueryPredicates(const TSQuery* compiled, RegexBudget* budget) noexcept
    : query(compiled), pass(budget) {
    if (query == nullptr)
        return;
    try {
        auto made = std::make_unique<Cache>();
        DecodedPredicates& decoded = made->decoded;
        const std::uint32_t patternCount = ts_query_pattern_count(query);
        std::vector<std::uint32_t> slotOfString;
        decoded.firstOf.reserve(patternCount + 1);
        for (std::uint32_t pattern = 0; pattern < patternCount; ++pattern) {
            decoded.firstOf.push_back(static_cast<std::uint32_t>(decoded.predicates.size()));
            decodePattern(query, pattern, slotOfString, decoded);
        }
        decoded.firstOf.push_back(static_cast<std::uint32_t>(decoded.predicates.size()));
        for (const DecodedPredicate& predicate : decoded.predicates) {
            anyLocalTest =
                anyLocalTest || ((predicate.row->evaluate == evaluateIs ||
                                  predicate.row->evaluate == evaluateIsNot) &&
                                 decoded.arguments[predicate.firstArgument].text == kLocalProperty);
        }
        cache = std::move(made);
    } catch (...) {
        cache.reset();
    }
}

QueryPredicates::~QueryPredicates() = default;

bool QueryPredicates::evaluate(const TSQueryMatch& match, const char* text,
                               std::uint32_t length) noexcept {
    if (!cache)
        return evaluatePredicates(query, match, text, length, locals);
    DecodedPredicates& decoded = cache->decoded;
    const std::uint32_t pattern = match.pattern_index;
    if (pattern >= decoded.firstOf.size() - 1)
        return true;
    Evaluation evaluation{match,
                          text,
                          length,
                          decoded.expressions,
                          cache->scratch,
                          true,
                          pass ? *pass : cache->unlimited,
                          locals};
    try {
        return evaluateDecoded(decoded, decoded.firstOf[pattern], decoded.firstOf[pattern + 1],
                               evaluation);
    } catch (...) {
        return true;
    }
}

// The one reader of set! directives. Every string step is looked at, not only the first of each
// predicate: a "set!" anywhere followed by the key and a string value counts.
std::string_view patternPropertyView(const TSQuery* query, std::uint32_t patternIndex,
                                     std::string_view key) noexcept {
    std::uint32_t n = 0;
    const Step* steps = patternSteps(query, patternIndex, n);
    if (n <= 2)
        return {};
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

std::string patternProperty(const TSQuery* query, std::uint32_t patternIndex,
                            std::string_view key) noexcept {
    try {
        return std::string(patternPropertyView(query, patternIndex, key));
    } catch (...) {
        return {};
    }
}

} // namespace brindle
