// Compiling and searching regular expressions: the length limit, the engine's reasons, and
// the metered search with its budget.
#include "lexer/passes/RegexSearch.h"

#include <algorithm>
#include <new>

namespace brindle {

namespace {

// The engine's reason without the copy of the expression it appends, with the place:
// "Unmatched [ or [^ in character class declaration (at byte 8)".
std::string reasonOf(const boost::regex_error& error) {
    std::string reason = error.what();
    if (const std::size_t end = reason.find("  The error occurred"); end != std::string::npos)
        reason.resize(end);
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' '))
        reason.pop_back();
    return reason + " (at byte " + std::to_string(error.position()) + ")";
}

} // namespace

void RegexBudget::startPass(std::uint64_t textLength) noexcept {
    left = kRegexPassBase + kRegexPassPerByte * textLength;
}

void RegexBudget::draw(std::uint64_t characters) noexcept {
    left -= std::min(characters, left);
}

RegexCompile compileRegex(std::string_view source, boost::regex& expression,
                          std::string* why) noexcept {
    if (source.size() > kLongestRegex)
        return RegexCompile::TooLong;
    try {
        // A copy that ends with a zero byte: Boost's parser reads one byte past an expression
        // that ends inside a class with a backslash, and a view need not be followed by one.
        const std::string terminated(source);
        expression.assign(terminated.data(), terminated.data() + terminated.size(), kRegexSyntax);
        return RegexCompile::Compiled;
    } catch (const std::bad_alloc&) {
        return RegexCompile::OutOfMemory;
    } catch (const boost::regex_error& error) {
        try {
            if (why != nullptr)
                *why = reasonOf(error);
        } catch (...) {
            // The reason is for people; the verdict stands without it.
        }
        return RegexCompile::Invalid;
    } catch (...) {
        return RegexCompile::Invalid;
    }
}

std::uint64_t regexSearchAllowance(std::size_t subjectLength) noexcept {
    return kRegexSearchBase + kRegexSearchPerByte * static_cast<std::uint64_t>(subjectLength);
}

RegexSearch searchRegex(const boost::regex& expression, std::string_view subject,
                        RegexScratch& scratch, RegexBudget& pass) noexcept {
    const std::uint64_t allowance =
        std::min(regexSearchAllowance(subject.size()), pass.remaining());
    if (allowance == 0)
        return RegexSearch::Abandoned;
    std::uint64_t left = allowance;
    const char* first = subject.empty() ? "" : subject.data();
    RegexSearch result = RegexSearch::Abandoned;
    try {
        result =
            boost::regex_search(MeteredIterator(first, &left),
                                MeteredIterator(first + subject.size(), &left), scratch, expression)
                ? RegexSearch::Found
                : RegexSearch::NotFound;
    } catch (...) {
        result = RegexSearch::Abandoned;
    }
    pass.draw(allowance - left);
    return result;
}

RegexSearch searchRegex(const boost::regex& expression, std::string_view subject) noexcept {
    try {
        RegexScratch scratch;
        RegexBudget unlimited;
        return searchRegex(expression, subject, scratch, unlimited);
    } catch (...) {
        return RegexSearch::Abandoned;
    }
}

} // namespace brindle
