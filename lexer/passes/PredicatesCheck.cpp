// Checking a compiled query's predicates against the lexer's table of predicate shapes, and
// placing each finding in the source by reading the source as the runtime's parser does.
#include "lexer/passes/PredicatesCheck.h"

#include "lexer/passes/CaptureStyleMap.h"
#include "lexer/passes/Predicates.h"
#include "lexer/passes/RegexSearch.h"

#include <algorithm>
#include <optional>
#include <set>
#include <span>

namespace brindle {

namespace {

using Step = TSQueryPredicateStep;

// --- Reading the source -----------------------------------------------------------------------

// A predicate as the source spells it: the offset of its "#" (or "."), and of each argument.
struct SpelledPredicate {
    std::size_t at = 0;
    std::vector<std::size_t> arguments;
};

// The bytes of names, as the runtime's parser takes them (its iswalnum also takes letters
// beyond ASCII, which are bytes from 0x80 on in UTF-8).
bool isNameStart(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == '-' || c >= 0x80;
}

// A dot, "?" or "!" may continue a name but not begin one, so "eq?" and "is-not?" are each scanned
// as one name, while a "." right after "(" is left for read() to take as the start of a predicate.
bool isNameByte(unsigned char c) {
    return isNameStart(c) || c == '.' || c == '?' || c == '!';
}

// One forward pass over the source. The helpers share the cursor `at`: each starts where the
// cursor stands and leaves it after what it consumed. An unterminated string can push the cursor
// beyond the end, so the loops test `at < source.size()` and not inequality.
class SourceReader {
public:
    explicit SourceReader(std::string_view text) : source(text) {}

    // Every predicate of the source in order, and where each capture name is first written.
    void read(std::vector<SpelledPredicate>& predicates,
              std::vector<std::pair<std::string_view, std::size_t>>& captures) {
        // Names are views into the source. Only the first spelling of a capture is kept, so a
        // capture used in twenty patterns yields one entry, at its first "@".
        std::set<std::string_view> seen;
        while (at < source.size()) {
            const char c = source[at];
            if (c == ';') {
                skipComment();
            } else if (c == '"') {
                // Strings and comments are skipped whole, so that an "@", "(" or ";" inside an
                // expression is not taken for syntax.
                skipString();
            } else if (c == '@') {
                // The offset kept is that of the "@" itself. The cursor moves on even when no name
                // follows, so a bare "@" is left unrecorded and cannot stall the loop.
                const std::size_t start = at++;
                const std::string_view name = scanName();
                if (!name.empty() && seen.insert(name).second)
                    captures.emplace_back(name, start);
            } else if (c == '(') {
                ++at;
                // Space and comments may stand between "(" and "#". When something else follows,
                // the cursor stays on it and the next turn of the loop reads it, which is how
                // nested parentheses are reached.
                skipSpace();
                if (at < source.size() && (source[at] == '#' || source[at] == '.'))
                    predicates.push_back(readPredicate());
            } else {
                ++at;
            }
        }
    }

private:
    void skipComment() {
        // Stops on the newline, not after it; the caller's loop then passes it as ordinary white
        // space.
        while (at < source.size() && source[at] != '\n')
            ++at;
    }

    void skipString() {
        for (++at; at < source.size() && source[at] != '"'; ++at) {
            // The byte after a backslash is passed over with it, so an escaped quote does not end
            // the string.
            if (source[at] == '\\')
                ++at;
        }
        ++at;
    }

    void skipSpace() {
        while (at < source.size()) {
            const char c = source[at];
            if (c == ';')
                skipComment();
            else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
                ++at;
            else
                break;
        }
    }

    std::string_view scanName() {
        // When the byte here cannot start a name, the cursor stays put and the result is empty,
        // which callers read as "no name".
        const std::size_t start = at;
        if (at < source.size() && isNameStart(static_cast<unsigned char>(source[at]))) {
            while (at < source.size() && isNameByte(static_cast<unsigned char>(source[at])))
                ++at;
        }
        return source.substr(start, at - start);
    }

    // At the "#" of a predicate: its arguments up to its ")".
    SpelledPredicate readPredicate() {
        // For #eq? @c "x") with the "#" at offset 0, the result is at 0 and arguments {5, 8}, and
        // the cursor ends at 12, after the ")". Captures named in here are not added to read()'s
        // list.
        SpelledPredicate predicate;
        predicate.at = at++;
        scanName();
        for (skipSpace(); at < source.size(); skipSpace()) {
            const char c = source[at];
            if (c == ')') {
                ++at;
                break;
            }
            predicate.arguments.push_back(at);
            if (c == '"') {
                skipString();
            } else if (c == '@' || isNameStart(static_cast<unsigned char>(c))) {
                // Only a capture has a mark to step over. A bare word such as local in "#is-not?
                // local" is scanned from its first byte and counts as an argument too.
                at += c == '@';
                if (scanName().empty())
                    break;
            } else {
                break; // the runtime refuses such a source; nothing more to place
            }
        }
        return predicate;
    }

    std::string_view source;
    std::size_t at = 0;
};

// --- Checking the steps -----------------------------------------------------------------------

std::string_view stringValue(const TSQuery* query, std::uint32_t id) {
    std::uint32_t length = 0;
    const char* value = ts_query_string_value_for_id(query, id, &length);
    return {value, length};
}

std::string_view captureName(const TSQuery* query, std::uint32_t id) {
    std::uint32_t length = 0;
    const char* name = ts_query_capture_name_for_id(query, id, &length);
    return {name, length};
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string countOf(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " argument" : " arguments");
}

const char* operandWords(PredicateOperand operand) {
    switch (operand) {
    case PredicateOperand::None:
        break;
    case PredicateOperand::Capture:
        return "a capture";
    case PredicateOperand::String:
        return "a string";
    case PredicateOperand::CaptureOrString:
        return "a capture or a string";
    }
    return "nothing";
}

// One finding before it is placed: the argument it concerns (npos: the predicate itself).
struct Finding {
    std::size_t argument;
    bool note;
    std::string message;
};

// The largest std::size_t is no valid index, so checkQuery's bounds test on the argument fails for
// it and the finding lands on the predicate itself.
constexpr std::size_t kWhole = static_cast<std::size_t>(-1);

// What is wrong with a known predicate's arguments, as the table's shape has them; nothing when
// they are right.
std::optional<Finding> checkShape(const TSQuery* query, std::uint32_t pattern,
                                  std::string_view name, const PredicateShape& shape,
                                  std::span<const Step> arguments) {
    const std::string predicate = quoted("#" + std::string(name));
    // The same test the decoder uses, so the messages below agree with what the lexer does with
    // this predicate.
    const bool read = predicateFits(shape, arguments);
    // secondOptional is deliberately left out of the minimum: "#eq? @c" is evaluated, yet still
    // reported.
    const std::size_t least = shape.second == PredicateOperand::None ? 1 : 2;
    // With repeats the upper bound is the given count, so only the lower one can fail: "#any-of?"
    // accepts five arguments but not one. For "#eq?" both bounds are 2.
    const std::size_t most = shape.repeats ? arguments.size() : least;
    if (arguments.size() < least || arguments.size() > most) {
        std::string message =
            predicate + " takes " + std::string(shape.words) + ", not " + countOf(arguments.size());
        if (!read)
            message += ": the test is ignored";
        else if (arguments.size() < least)
            message += ": it compares with the empty text";
        else
            message += ": the rest are not read";
        // `most` is also the index of the first surplus argument: with three arguments to "#eq?"
        // the finding points at index 2, the third. Too few arguments leave nothing to point at,
        // hence kWhole.
        return Finding{arguments.size() > most ? most : kWhole, false, message};
    }
    // The count is right from here on, so a shape without a second operand has exactly one
    // argument and its None is not compared with a step.
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const PredicateOperand expected = k == 0 ? shape.first : shape.second;
        if (!operandFits(expected, arguments[k]))
            return Finding{k, false,
                           "argument " + std::to_string(k + 1) + " of " + predicate + " must be " +
                               operandWords(expected) + ": the test is ignored"};
    }
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        if (arguments[k].type != TSQueryPredicateStepTypeCapture)
            continue;
        const std::uint32_t id = arguments[k].value_id;
        // Capture ids are shared by the whole query, so a name can be known to it and still belong
        // to another pattern. A zero quantifier says that this pattern does not capture it.
        if (ts_query_capture_quantifier_for_id(query, pattern, id) == TSQuantifierZero)
            return Finding{k, false,
                           quoted("@" + std::string(captureName(query, id))) +
                               " is not captured by this pattern: " + predicate +
                               " reads the empty text for it"};
    }
    if (shape.expression) {
        // An expression shape has a second operand, so the count check above guarantees
        // arguments[1], and the kind check that it is a string.
        const std::string_view source = stringValue(query, arguments[1].value_id);
        // Compiled only to learn the result and the reason, then dropped; the lexer's cache
        // compiles its own copy.
        boost::regex expression;
        std::string why;
        switch (compileRegex(source, expression, &why)) {
        case RegexCompile::Compiled:
        // Running out of memory says nothing about the expression, so it is not reported.
        case RegexCompile::OutOfMemory:
            break;
        case RegexCompile::Invalid:
            return Finding{1, false,
                           "the expression of " + predicate + " does not compile: " + why +
                               ": the test is ignored"};
        case RegexCompile::TooLong:
            return Finding{1, false,
                           "the expression of " + predicate + " is longer than the " +
                               std::to_string(kLongestRegex) +
                               " bytes one may have: the test is ignored"};
        }
    }
    if (shape.first == PredicateOperand::String && shape.second == PredicateOperand::None &&
        stringValue(query, arguments[0].value_id) != kLocalProperty)
        return Finding{0, false,
                       predicate + " knows only the property " + quoted(kLocalProperty) +
                           ": the test is ignored"};
    return std::nullopt;
}

// The known predicate a name that is not one was probably meant to be: the same name ending in
// "?" ("eq" and "eq!" for "eq?"); empty when there is none.
std::string meantPredicate(std::string_view name) {
    std::string meant(name);
    while (!meant.empty() && (meant.back() == '?' || meant.back() == '!'))
        meant.pop_back();
    meant += '?';
    return meant != name && predicateShape(meant) ? meant : std::string();
}

// What is wrong with one predicate (name and arguments); nothing when it is right.
std::optional<Finding> checkPredicate(const TSQuery* query, std::uint32_t pattern,
                                      std::string_view name, std::span<const Step> arguments) {
    if (const PredicateShape* shape = predicateShape(name))
        return checkShape(query, pattern, name, *shape, arguments);
    const std::string spelled = quoted("#" + std::string(name));
    const std::string meant = meantPredicate(name);
    // Tested before the directive case below, so that "eq!" gets a suggestion instead of being
    // noted as a directive. "set!" gets past it because the table has no "set?".
    if (!meant.empty())
        return Finding{kWhole, false,
                       "unknown predicate " + spelled + ": it is ignored (did you mean " +
                           quoted("#" + meant) + "?)"};
    if (name == "set!") {
        const bool strings = std::all_of(arguments.begin(), arguments.end(), [](const Step& step) {
            return step.type == TSQueryPredicateStepTypeString;
        });
        if (arguments.empty() || arguments.size() > 2 || !strings)
            return Finding{kWhole, false,
                           "\"#set!\" takes a key and an optional value, both strings: it is "
                           "not read"};
        return std::nullopt;
    }
    // Other names ending in "!" are notes, while an unknown name without it is a full finding.
    if (!name.empty() && name.back() == '!')
        return Finding{kWhole, true, spelled + " is a directive the lexer does not apply"};
    return Finding{kWhole, false, "unknown predicate " + spelled + ": it is ignored"};
}

// 1-based line and byte column of the offset.
void place(std::string_view source, std::size_t offset, QueryFinding& finding) {
    // Clamped so that substr cannot throw.
    offset = std::min(offset, source.size());
    const std::string_view before = source.substr(0, offset);
    finding.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    // In "a\n  @b" the "@" is at offset 4 and the last newline before it at 1, so the line is 2
    // and the column 4 - 2 + 1 = 3.
    finding.column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
}

} // namespace

std::vector<QueryFinding> checkQuery(const TSQuery* query, std::string_view source,
                                     const CaptureStyleMap* styles) {
    std::vector<QueryFinding> findings;
    if (query == nullptr)
        return findings;
    std::vector<SpelledPredicate> spelled;
    std::vector<std::pair<std::string_view, std::size_t>> captures;
    // The reader is a temporary, but the capture names view `source`, so they outlive it.
    SourceReader(source).read(spelled, captures);

    std::vector<std::pair<std::size_t, QueryFinding>> placed; // by offset, for source order
    const std::uint32_t patternCount = ts_query_pattern_count(query);
    for (std::uint32_t pattern = 0; pattern < patternCount; ++pattern) {
        const std::size_t start = ts_query_start_byte_for_pattern(query, pattern);
        const std::size_t end = ts_query_end_byte_for_pattern(query, pattern);
        // The pattern's predicates in the source, in the order of its step runs.
        auto next = std::lower_bound(
            spelled.begin(), spelled.end(), start,
            [](const SpelledPredicate& predicate, std::size_t at) { return predicate.at < at; });
        std::uint32_t n = 0;
        const Step* steps = ts_query_predicates_for_pattern(query, pattern, &n);
        // Each turn takes one run of steps. For a name, a capture, a string and Done, i is 0 and
        // done 3, which gives two arguments, and the next run starts at 4.
        for (std::uint32_t i = 0; i < n;) {
            std::uint32_t done = i;
            while (done < n && steps[done].type != TSQueryPredicateStepTypeDone)
                ++done;
            // One spelled predicate is consumed per run, whether or not the run is checked or has
            // a finding, to keep source and steps in step. It is null when the pattern's range
            // holds no more of them.
            const SpelledPredicate* where =
                next != spelled.end() && next->at < end ? &*next++ : nullptr;
            if (steps[i].type == TSQueryPredicateStepTypeString) {
                const std::span<const Step> arguments(steps + i + 1, done - i - 1);
                if (std::optional<Finding> found = checkPredicate(
                        query, pattern, stringValue(query, steps[i].value_id), arguments)) {
                    // Falls back from the argument to the predicate's "#", and from there to the
                    // start of the pattern.
                    std::size_t offset = where ? where->at : start;
                    if (where && found->argument < where->arguments.size())
                        offset = where->arguments[found->argument];
                    // Line and column stay 0 until place() fills them in after the sort.
                    placed.push_back({offset, {0, 0, found->note, std::move(found->message)}});
                }
            }
            i = done + 1;
        }
    }
    if (styles != nullptr) {
        for (const auto& [name, at] : captures) {
            if (!styles->matchedStyle(name))
                placed.push_back({at,
                                  {0, 0, true,
                                   "capture " + quoted("@" + std::string(name)) +
                                       " matches no style name: it is painted in the default "
                                       "style"}});
        }
    }
    // Stable, so findings at the same offset, such as several that fell back to one pattern's
    // start, keep the order in which they were found.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    findings.reserve(placed.size());
    for (auto& [offset, finding] : placed) {
        place(source, offset, finding);
        findings.push_back(std::move(finding));
    }
    return findings;
}

} // namespace brindle
