// Decoding and searching the simple regular expressions of highlights queries.
#include "lexer/passes/SimplePattern.h"

#include <algorithm>
#include <cstring>

namespace brindle {

namespace {

// The characters with a meaning of their own outside a class.
constexpr std::string_view kSpecial = "\\^$.|?*+()[]{}";

bool isPrintable(char c) {
    return c >= 0x20 && c <= 0x7E;
}

bool isLiteral(char c) {
    return isPrintable(c) && kSpecial.find(c) == std::string_view::npos;
}

// The characters a backslash is known to make stand for themselves: the special characters,
// "/", "-" and "_". Every other escape goes to the engine, which gives many of them meanings of
// their own: letters ("\d", "\w", "\b"), digits (back references) and punctuation ("\<" and
// "\>" word boundaries, "\`" and "\'" the ends of the text).
bool isEscapable(char c) {
    return c != 0 &&
           (kSpecial.find(c) != std::string_view::npos || c == '/' || c == '-' || c == '_');
}

// The largest sequence searched with a one-word state set: one state per item and one after.
constexpr std::size_t kMaxItems = 63;

} // namespace

std::optional<SimplePattern> SimplePattern::parse(std::string_view source) {
    if (source.size() < 2 || source.front() != '^')
        return std::nullopt;
    SimplePattern pattern;

    // ^(word|word...)$
    if (source.size() >= 4 && source[1] == '(' && source.substr(source.size() - 2) == ")$") {
        const std::string_view body = source.substr(2, source.size() - 4);
        std::size_t from = 0;
        while (from <= body.size()) {
            const std::size_t bar = std::min(body.find('|', from), body.size());
            const std::string_view word = body.substr(from, bar - from);
            if (word.empty() || !std::all_of(word.begin(), word.end(), isLiteral))
                return std::nullopt;
            pattern.words_.emplace_back(word);
            from = bar + 1;
        }
        std::sort(pattern.words_.begin(), pattern.words_.end());
        return pattern;
    }

    // ^ item+ $?
    std::string_view rest = source.substr(1);
    if (rest.back() == '$' && !(rest.size() >= 2 && rest[rest.size() - 2] == '\\')) {
        pattern.anchoredEnd_ = true;
        rest.remove_suffix(1);
    }
    const auto add = [](Item& item, unsigned char c) {
        if (c < 64)
            item.low |= std::uint64_t{1} << c;
        else
            item.high |= std::uint64_t{1} << (c - 64);
    };
    const auto addRange = [&add](Item& item, unsigned char from, unsigned char to) {
        for (unsigned c = from; c <= to; ++c)
            add(item, static_cast<unsigned char>(c));
    };
    std::size_t i = 0;
    while (i < rest.size()) {
        Item item;
        const char c = rest[i];
        if (c == '\\' && i + 1 < rest.size() && rest[i + 1] == 'd') {
            addRange(item, '0', '9');
            i += 2;
        } else if (c == '\\' && i + 1 < rest.size() && isEscapable(rest[i + 1])) {
            add(item, static_cast<unsigned char>(rest[i + 1]));
            i += 2;
        } else if (c == '.') {
            // No line break reaches a search: every printable character.
            addRange(item, 0x20, 0x7E);
            ++i;
        } else if (c == '[') {
            ++i;
            const bool negated = i < rest.size() && rest[i] == '^';
            if (negated)
                ++i;
            bool first = true;
            bool closed = false;
            while (i < rest.size()) {
                const char member = rest[i];
                if (member == ']' && !first) {
                    closed = true;
                    ++i;
                    break;
                }
                first = false;
                char low = 0;
                if (member == '\\' && i + 1 < rest.size() && rest[i + 1] == 'd') {
                    addRange(item, '0', '9');
                    i += 2;
                    // "\d" cannot start a range.
                    if (i < rest.size() && rest[i] == '-' && i + 1 < rest.size() &&
                        rest[i + 1] != ']')
                        return std::nullopt;
                    continue;
                }
                if (member == '\\' && i + 1 < rest.size() && isEscapable(rest[i + 1])) {
                    low = rest[i + 1];
                    i += 2;
                } else if (isPrintable(member) && member != '\\' && member != '[' &&
                           member != ']') {
                    low = member;
                    ++i;
                } else {
                    return std::nullopt;
                }
                // A range, unless the dash ends the class.
                if (i + 1 < rest.size() && rest[i] == '-' && rest[i + 1] != ']') {
                    char high = rest[i + 1];
                    if (high == '\\' && i + 2 < rest.size() && isEscapable(rest[i + 2])) {
                        high = rest[i + 2];
                        i += 3;
                    } else if (isPrintable(high) && high != '\\' && high != '[') {
                        i += 2;
                    } else {
                        return std::nullopt;
                    }
                    if (low > high)
                        return std::nullopt;
                    addRange(item, static_cast<unsigned char>(low),
                             static_cast<unsigned char>(high));
                } else {
                    add(item, static_cast<unsigned char>(low));
                }
            }
            if (!closed)
                return std::nullopt;
            if (negated) {
                // Subjects are printable ASCII: the complement within it.
                Item printable;
                addRange(printable, 0x20, 0x7E);
                item.low = printable.low & ~item.low;
                item.high = printable.high & ~item.high;
            }
        } else if (isLiteral(c)) {
            add(item, static_cast<unsigned char>(c));
            ++i;
        } else {
            return std::nullopt;
        }

        // Its count: a quantifier, which must not be followed by another one ("*?", "+*").
        char quantifier = 0;
        if (i < rest.size() && (rest[i] == '*' || rest[i] == '+' || rest[i] == '?')) {
            quantifier = rest[i];
            ++i;
            if (i < rest.size() &&
                (rest[i] == '*' || rest[i] == '+' || rest[i] == '?' || rest[i] == '{'))
                return std::nullopt;
        }
        if (quantifier == '+') {
            pattern.items_.push_back(item);
            item.count = Item::Count::any;
        } else if (quantifier == '*') {
            item.count = Item::Count::any;
        } else if (quantifier == '?') {
            item.count = Item::Count::optional;
        }
        pattern.items_.push_back(item);
        if (pattern.items_.size() > kMaxItems)
            return std::nullopt;
    }
    if (pattern.items_.empty())
        return std::nullopt;
    return pattern;
}

std::optional<bool> SimplePattern::search(std::string_view subject) const {
    if (!std::all_of(subject.begin(), subject.end(), isPrintable))
        return std::nullopt;
    if (items_.empty())
        return std::binary_search(words_.begin(), words_.end(), subject);
    return searchSequence(subject);
}

// The sequence is matched from the subject's start: the set of items the match may stand
// before, one bit each, with the bit after the last item meaning the whole sequence matched.
bool SimplePattern::searchSequence(std::string_view subject) const {
    const std::size_t count = items_.size();
    const std::uint64_t done = std::uint64_t{1} << count;
    // Items that may match nothing are passed over: from a state, the states after them.
    const auto close = [this, count](std::uint64_t states) {
        for (std::size_t j = 0; j < count; ++j) {
            if (((states >> j) & 1u) && items_[j].count != Item::Count::one)
                states |= std::uint64_t{1} << (j + 1);
        }
        return states;
    };
    std::uint64_t states = close(1);
    for (const char c : subject) {
        if (!anchoredEnd_ && (states & done))
            return true;
        std::uint64_t next = 0;
        for (std::size_t j = 0; j < count; ++j) {
            if (!((states >> j) & 1u) || !items_[j].takes(static_cast<unsigned char>(c)))
                continue;
            next |= std::uint64_t{1} << (items_[j].count == Item::Count::any ? j : j + 1);
        }
        states = close(next);
        if (states == 0)
            return false;
    }
    return (states & done) != 0;
}

} // namespace brindle
