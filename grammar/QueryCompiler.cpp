// The safety scan of query sources, and their compilation.
#include "grammar/QueryCompiler.h"

#include "grammar/LoadFailure.h"

#include <cstdint>
#include <vector>

namespace brindle {

namespace {

bool isSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The runtime's identifiers (node types, field, capture and predicate names). It classifies
// the code points of other characters with the C library's locale-dependent wide-character
// functions, so their bytes are taken as whatever lets the scan miss nothing: inside a name
// they continue it, between tokens they count as white space, which never ends a run of
// suffixes.
bool isIdentifierStart(unsigned char c) {
    return isAsciiAlnum(c) || c == '_' || c == '-';
}

bool isIdentifierPart(unsigned char c) {
    return isIdentifierStart(c) || c == '.' || c == '?' || c == '!' || c >= 0x80;
}

// What an open parenthesis or bracket holds; the runtime tells a parenthesis by the first
// character after it.
enum class OpenKind { Node, Group, Predicate, Alternation };

// One open parenthesis or bracket.
//   kind         what it holds
//   hasPatterns  a pattern was completed inside it (predicates, anchors and field names are
//                no patterns)
//   allEmpty     every pattern completed inside it can match no node: makes a group empty
//   anyEmpty     some pattern completed inside it can match no node: makes an alternation
//                empty (one of its branches matches nothing)
struct Open {
    OpenKind kind;
    bool hasPatterns = false;
    bool allEmpty = true;
    bool anyEmpty = false;
};

// Reads the source once, as the runtime's parser would, keeping an explicit stack of the open
// parentheses and brackets. A pattern just completed stays pending while its suffixes follow
// (quantifiers, captures, white space, comments); a "+" among them over a pattern that can
// match no node is the shape the runtime never finishes with.
class SafetyScan {
public:
    explicit SafetyScan(std::string_view source) : source_(source) {}

    // Whether the source is safe; when it is not, refusal() says why and where.
    bool safe() {
        while (position_ < source_.size()) {
            const auto c = static_cast<unsigned char>(source_[position_]);
            if (isSpace(c) || c >= 0x80) {
                ++position_;
                continue;
            }
            switch (c) {
            case ';':
                skipComment();
                continue;
            case '?':
            case '*':
                ++position_;
                if (pending_)
                    pendingEmpty_ = true;
                continue;
            case '+':
                ++position_;
                if (pending_ && pendingEmpty_)
                    return refuse(QueryErrorKind::EmptyRepetition, position_ - 1);
                continue;
            case '@':
                ++position_;
                skipIdentifier();
                continue;
            default:
                break;
            }

            commitPending();
            switch (c) {
            case '(':
            case '[':
                if (open_.size() == kMaxQueryNesting)
                    return refuse(QueryErrorKind::TooDeep, position_);
                ++position_;
                open_.push_back({c == '[' ? OpenKind::Alternation : kindAfterParenthesis()});
                break;
            case ')':
            case ']':
                ++position_;
                // Unbalanced: the runtime stops here with a syntax error.
                if (open_.empty())
                    return true;
                closeInnermost();
                break;
            case '"':
                skipString();
                completePattern(false);
                break;
            case '_':
                // The runtime takes a lone underscore as the wildcard, one character long.
                ++position_;
                completePattern(false);
                break;
            case '!':
            case '#':
                // A negated field, or the name of a predicate.
                ++position_;
                skipIdentifier();
                break;
            default:
                // Node types and field names complete no pattern of their own: the node's
                // parenthesis does, and a field prefixes the next pattern. The rest (anchors,
                // colons, anything the runtime refuses) ends a run of suffixes and nothing else.
                if (isIdentifierStart(c))
                    skipIdentifier();
                else
                    ++position_;
                break;
            }
        }
        return true;
    }

    QueryErrorKind refusal() const { return refusal_; }
    std::size_t refusalOffset() const { return refusalOffset_; }

private:
    bool refuse(QueryErrorKind kind, std::size_t offset) {
        refusal_ = kind;
        refusalOffset_ = offset;
        return false;
    }

    void skipComment() {
        while (position_ < source_.size() && source_[position_] != '\n')
            ++position_;
    }

    void skipIdentifier() {
        while (position_ < source_.size() &&
               isIdentifierPart(static_cast<unsigned char>(source_[position_])))
            ++position_;
    }

    // From the opening quote past the closing one; a backslash escapes the next byte. The
    // runtime refuses a line break inside a string, so the scan ends the string there.
    void skipString() {
        ++position_;
        while (position_ < source_.size()) {
            const char c = source_[position_];
            if (c == '\\') {
                position_ += 2;
            } else if (c == '"') {
                ++position_;
                return;
            } else if (c == '\n') {
                return;
            } else {
                ++position_;
            }
        }
    }

    // The runtime's rule: a parenthesis followed by a parenthesis, a string or a bracket opens
    // a group; by a dot or a pound sign, a predicate; by anything else, a node.
    OpenKind kindAfterParenthesis() const {
        std::size_t at = position_;
        while (at < source_.size()) {
            const auto c = static_cast<unsigned char>(source_[at]);
            if (c == ';') {
                while (at < source_.size() && source_[at] != '\n')
                    ++at;
            } else if (isSpace(c) || c >= 0x80) {
                ++at;
            } else if (c == '(' || c == '"' || c == '[') {
                return OpenKind::Group;
            } else if (c == '.' || c == '#') {
                return OpenKind::Predicate;
            } else {
                return OpenKind::Node;
            }
        }
        return OpenKind::Node;
    }

    void closeInnermost() {
        const Open closed = open_.back();
        open_.pop_back();
        switch (closed.kind) {
        case OpenKind::Node:
            completePattern(false);
            break;
        case OpenKind::Group:
            completePattern(closed.hasPatterns && closed.allEmpty);
            break;
        case OpenKind::Alternation:
            completePattern(closed.anyEmpty);
            break;
        case OpenKind::Predicate:
            // No pattern, and the runtime reads no suffix after it.
            break;
        }
    }

    void completePattern(bool canMatchNothing) {
        pending_ = true;
        pendingEmpty_ = canMatchNothing;
    }

    // The pending pattern's suffixes are over: it counts towards the innermost open one.
    void commitPending() {
        if (!pending_)
            return;
        pending_ = false;
        if (open_.empty())
            return;
        Open& parent = open_.back();
        parent.hasPatterns = true;
        parent.allEmpty = parent.allEmpty && pendingEmpty_;
        parent.anyEmpty = parent.anyEmpty || pendingEmpty_;
    }

    std::string_view source_;
    std::size_t position_ = 0;
    std::vector<Open> open_;
    bool pending_ = false;
    bool pendingEmpty_ = false;
    QueryErrorKind refusal_ = QueryErrorKind::None;
    std::size_t refusalOffset_ = 0;
};

QueryErrorKind kindOf(TSQueryError error) {
    switch (error) {
    case TSQueryErrorNone:
        return QueryErrorKind::None;
    case TSQueryErrorSyntax:
        return QueryErrorKind::Syntax;
    case TSQueryErrorNodeType:
        return QueryErrorKind::NodeType;
    case TSQueryErrorField:
        return QueryErrorKind::Field;
    case TSQueryErrorCapture:
        return QueryErrorKind::Capture;
    case TSQueryErrorStructure:
        return QueryErrorKind::Structure;
    case TSQueryErrorLanguage:
        return QueryErrorKind::Language;
    }
    return QueryErrorKind::Syntax;
}

} // namespace

QueryError scanQuerySource(std::string_view source) {
    if (source.size() > kMaxQuerySourceBytes)
        return queryErrorAt(QueryErrorKind::TooLong, source, 0);
    SafetyScan scan(source);
    if (scan.safe())
        return {};
    return queryErrorAt(scan.refusal(), source, scan.refusalOffset());
}

bool isQuerySourceSafe(std::string_view source) {
    return SafetyScan(source).safe();
}

QueryPtr compileQuery(const TSLanguage* language, std::string_view source, QueryError* error) {
    QueryError found;
    QueryPtr query;
    if (language != nullptr) {
        found = scanQuerySource(source);
        if (found.kind == QueryErrorKind::None) {
            uint32_t errorOffset = 0;
            TSQueryError errorType = TSQueryErrorNone;
            // An empty view may have no data pointer; the runtime is given a real empty string.
            query.reset(ts_query_new(language, source.empty() ? "" : source.data(),
                                     static_cast<uint32_t>(source.size()), &errorOffset,
                                     &errorType));
            if (errorType != TSQueryErrorNone) {
                query.reset();
                found = queryErrorAt(kindOf(errorType), source, errorOffset);
            }
        }
    }
    if (error != nullptr)
        *error = std::move(found);
    return query;
}

} // namespace brindle
