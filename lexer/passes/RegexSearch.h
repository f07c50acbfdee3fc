// The regular-expression engine as queries and grammar metadata use it: its syntax, compiling
// with a length limit and a reason for what does not compile, and searches bounded by a work
// budget that counts every character the engine looks at.
#pragma once

#include <boost/regex.hpp>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace brindle {

// The ECMAScript grammar, case-sensitive. Boost's ECMAScript syntax is Perl's, where "^" and
// "$" also match at line breaks inside the text and "." matches a line break; no_mod_m and
// no_mod_s turn both off, so that anchors hold only at the ends of the subject and "." stops at
// a line break, as in ECMAScript without its multiline option.
inline constexpr boost::regex::flag_type kRegexSyntax =
    boost::regex::ECMAScript | boost::regex::optimize | boost::regex::no_mod_m |
    boost::regex::no_mod_s;

// Bounds on the engine, chosen far beyond what real queries need (the pack's longest expression
// is 442 bytes, and its searches look at each character of a capture a few times at most) and
// far below what a hostile expression would take:
//   kLongestRegex         longer expressions are refused, like ones that do not compile: the
//                         engine's own limit on a search grows with the square of the length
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
// own allowance, or over what the pass has left, gives up; once the pass has nothing left,
// every further search gives up at once.
class RegexBudget {
public:
    // A new pass over a text of textLength bytes.
    void startPass(std::uint64_t textLength) noexcept;
    std::uint64_t remaining() const noexcept { return left; }
    // Takes what a search looked at from what is left.
    void draw(std::uint64_t characters) noexcept;

private:
    std::uint64_t left = ~std::uint64_t{0};
};

// The engine reads the subject through this iterator, which counts every character it looks at
// against an allowance and, once the allowance is spent, stops the search by throwing
// RegexAllowanceSpent (Boost unwinds its own state and lets the exception through). Every step
// of the engine's backtracking that can repeat without end looks at a character, so the count
// bounds the work of a search whatever the expression. Otherwise a plain random-access iterator
// over the bytes, so the engine keeps its fast paths.
struct RegexAllowanceSpent {};

class MeteredIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    MeteredIterator() = default;
    MeteredIterator(const char* position, std::uint64_t* allowance)
        : at(position), left(allowance) {}

    reference operator*() const {
        if (*left == 0)
            throw RegexAllowanceSpent{};
        --*left;
        return *at;
    }
    reference operator[](difference_type n) const { return *(*this + n); }
    MeteredIterator& operator++() {
        ++at;
        return *this;
    }
    MeteredIterator operator++(int) {
        MeteredIterator old = *this;
        ++at;
        return old;
    }
    MeteredIterator& operator--() {
        --at;
        return *this;
    }
    MeteredIterator operator--(int) {
        MeteredIterator old = *this;
        --at;
        return old;
    }
    MeteredIterator& operator+=(difference_type n) {
        at += n;
        return *this;
    }
    MeteredIterator& operator-=(difference_type n) {
        at -= n;
        return *this;
    }
    friend MeteredIterator operator+(MeteredIterator i, difference_type n) { return i += n; }
    // The whole random-access set, though the engine uses only part of it: clang sees the
    // rest unused.
    [[maybe_unused]] friend MeteredIterator operator+(difference_type n, MeteredIterator i) {
        return i += n;
    }
    [[maybe_unused]] friend MeteredIterator operator-(MeteredIterator i, difference_type n) {
        return i -= n;
    }
    friend difference_type operator-(const MeteredIterator& a, const MeteredIterator& b) {
        return a.at - b.at;
    }
    friend bool operator==(const MeteredIterator& a, const MeteredIterator& b) {
        return a.at == b.at;
    }
    [[maybe_unused]] friend auto operator<=>(const MeteredIterator& a, const MeteredIterator& b) {
        return a.at <=> b.at;
    }

private:
    const char* at = nullptr;
    std::uint64_t* left = nullptr;
};

// Result groups the engine fills during a search; never read. Kept by the caller so that a
// warmed-up object lets searches run without allocating.
using RegexScratch = boost::match_results<MeteredIterator>;

enum class RegexCompile : std::uint8_t { Compiled, Invalid, TooLong, OutOfMemory };

// Compiles the source with kRegexSyntax into `expression`. An expression longer than
// kLongestRegex is refused (TooLong) before the engine sees it; one the engine rejects is
// Invalid, and then, when `why` is given, *why holds the engine's reason with the place in the
// expression ("Unmatched [ ... at position 2"). OutOfMemory may succeed on another try. Never
// throws.
RegexCompile compileRegex(std::string_view source, boost::regex& expression,
                          std::string* why = nullptr) noexcept;

enum class RegexSearch : std::uint8_t { Found, NotFound, Abandoned };

// The characters one search over a subject of that many bytes may look at: enough for every
// real expression, which looks at a character a few times at most (anchored class sequences and
// word lists once, an unanchored literal about once per start position), and far too few for
// backtracking without end.
std::uint64_t regexSearchAllowance(std::size_t subjectLength) noexcept;

// Whether any part of the subject matches the compiled expression. The search may look at
// regexSearchAllowance characters, and no more than the pass has left; what it looked at is
// drawn from the pass. Over its allowance it is Abandoned, as when Boost gives up with an
// exception (never by exhausting the thread's stack) because the search grows too complex or
// needs too much memory. A pass with nothing left abandons every search at once. Never throws.
RegexSearch searchRegex(const boost::regex& expression, std::string_view subject,
                        RegexScratch& scratch, RegexBudget& pass) noexcept;

// searchRegex with a scratch of its own, bounded only by the one search's allowance.
RegexSearch searchRegex(const boost::regex& expression, std::string_view subject) noexcept;

} // namespace brindle
