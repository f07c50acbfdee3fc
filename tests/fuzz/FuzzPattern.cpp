// Fuzz target: the fast path of "match?" against the regular-expression engine. Wherever
// SimplePattern takes an expression and answers for a subject, its answer must be the engine's.
//
// Input: the expression, then subjects, each after a zero byte (no zero byte: the expression is
// its own subject). Expressions and subjects are cut to 128 bytes, so that the engine's own
// work stays small.
#include "lexer/passes/RegexSearch.h"
#include "lexer/passes/SimplePattern.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace brindle;

namespace {

constexpr std::size_t kLongest = 128;

std::string_view cut(std::string_view text) {
    return text.substr(0, kLongest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    // A copy with a terminating zero byte, as the query's string table holds every expression:
    // Boost's parser reads one byte past an expression that ends inside a class with a
    // backslash.
    const std::string source(cut(input.substr(0, split)));
    boost::regex engine;
    try {
        engine.assign(source.data(), source.data() + source.size(), kRegexSyntax);
    } catch (...) {
        // The fast path is asked only about expressions the engine compiles.
        return 0;
    }
    const auto pattern = SimplePattern::parse(source);
    if (!pattern)
        return 0;

    std::string_view rest =
        split == std::string_view::npos ? std::string_view(source) : input.substr(split + 1);
    while (true) {
        const std::size_t next = rest.find('\0');
        const std::string_view subject = cut(rest.substr(0, next));
        if (const std::optional<bool> fast = pattern->search(subject)) {
            bool found = false;
            try {
                const char* first = subject.empty() ? "" : subject.data();
                found = boost::regex_search(first, first + subject.size(), engine);
            } catch (...) {
                found = *fast; // the engine gave up: nothing to compare
            }
            if (*fast != found) {
                std::fprintf(stderr, "fast path says %d, engine %d: /%.*s/ on \"%.*s\"\n", *fast,
                             found, static_cast<int>(source.size()), source.data(),
                             static_cast<int>(subject.size()), subject.data());
                std::abort();
            }
        }
        if (next == std::string_view::npos || split == std::string_view::npos)
            break;
        rest = rest.substr(next + 1);
    }
    return 0;
}
