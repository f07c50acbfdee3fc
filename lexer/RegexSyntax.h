// How the text predicates compile their regular expressions, shared by the predicates and by
// the tests that hold other matchers to the engine's answers.
#pragma once

#include <boost/regex.hpp>

namespace brindle {

// The ECMAScript grammar, case-sensitive. Boost's ECMAScript syntax is Perl's, where "^" and
// "$" also match at line breaks inside the text and "." matches a line break; no_mod_m and
// no_mod_s turn both off, so that anchors hold only at the ends of the capture text and "."
// stops at a line break, as in ECMAScript without its multiline option.
inline constexpr boost::regex::flag_type kRegexSyntax =
    boost::regex::ECMAScript | boost::regex::optimize | boost::regex::no_mod_m |
    boost::regex::no_mod_s;

} // namespace brindle
