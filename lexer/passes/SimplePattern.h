// Regular expressions simple enough to answer without the regular-expression engine: the
// anchored character-class sequences and word lists that highlights queries test on nearly
// every identifier. Where they answer, they give the engine's answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// An expression of one of two shapes, decoded from its source:
//   ^ item+ $?          an item is a literal character, "\d", "." or a class "[...]" of
//                       characters, ranges and "\d" (negated with a leading "^"), each
//                       optionally followed by "*", "+" or "?"
//   ^(word|word...)$    words of literal characters, none empty
// Literal characters are the printable ASCII characters other than \ ^ $ . | ? * + ( ) [ ] { }
// and, escaped with a backslash, those characters, "/", "-" and "_". Any other source, another
// escape among them, is not taken: the fast path answers only what it fully understands.
class SimplePattern {
public:
    // The decoded expression, or nullopt when the source has any other shape. Meant for sources
    // that the engine compiled: an expression the engine refuses must not get this far.
    static std::optional<SimplePattern> parse(std::string_view source);

    // Whether a search of the expression finds a match in the subject, or nullopt when the
    // subject holds a byte outside printable ASCII (0x20 to 0x7E): line breaks, where the
    // anchors' meaning would matter, and bytes whose class may depend on the locale are left to
    // the engine. The subject is a whole capture text, so "^" and "$" hold at its two ends.
    std::optional<bool> search(std::string_view subject) const;

private:
    // One step of a sequence: the characters it takes (bit c set for ASCII code c) and how
    // often: exactly once, at most once, or any number of times. "x+" is held as "x x*".
    struct Item {
        enum class Count : std::uint8_t { one, optional, any };
        std::uint64_t low = 0;  // codes 0 to 63
        std::uint64_t high = 0; // codes 64 to 127
        Count count = Count::one;
        bool takes(unsigned char c) const {
            return c < 64 ? (low >> c) & 1u : c < 128 && ((high >> (c - 64)) & 1u);
        }
    };

    bool searchSequence(std::string_view subject) const;

    // Either items (with anchoredEnd) or words (sorted) is the expression.
    std::vector<Item> items_;
    bool anchoredEnd_ = false;
    std::vector<std::string> words_;
};

} // namespace brindle
