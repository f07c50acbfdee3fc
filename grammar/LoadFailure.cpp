// Places and words for the failures of query compiling and grammar loading.
#include "grammar/LoadFailure.h"

#include "grammar/QueryCompiler.h"

#include <algorithm>

namespace brindle {

namespace {

// Enough of a name or of unreadable bytes to recognise them on a line.
constexpr std::size_t kMaxTokenBytes = 40;

// The same set as isIdentifierPart in the query scan, so a quoted token covers what the scan takes
// as one name. Bytes from 0x80 up count, which keeps names with UTF-8 characters in one piece;
// callers must cast to unsigned char, or a signed char would be negative there and fail the test.
bool isNameByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == '-' || c == '.' || c == '?' || c == '!' || c >= 0x80;
}

// The bytes at the offset that a person would point at: a name (the runtime's offset of an
// unknown capture points at its '@'), else the rest of the line.
std::string tokenAt(QueryErrorKind kind, std::string_view source, std::size_t offset) {
    // An error may lie at the very end, such as offset 2 of "(x", where there is no byte to read.
    if (offset >= source.size())
        return {};
    std::size_t start = offset;
    // For "(x) @foo" with offset 4, start becomes 5 and the token "foo". Left on the '@', which is
    // no name byte, the token would come out empty.
    if (kind == QueryErrorKind::Capture && source[start] == '@')
        ++start;
    std::size_t end = start;
    if (kind == QueryErrorKind::NodeType || kind == QueryErrorKind::Field ||
        kind == QueryErrorKind::Capture) {
        while (end < source.size() && isNameByte(static_cast<unsigned char>(source[end])))
            ++end;
        // A node type may be given as a string: "(\"+\") @operator".
        if (end == start && source[start] == '"') {
            end = source.find('"', start + 1);
            // The quotes stay in the token; an unclosed string runs to the end of the source.
            end = end == std::string_view::npos ? source.size() : end + 1;
        }
    } else if (kind == QueryErrorKind::Syntax) {
        // Without a line break find returns npos, the largest value, so min picks the end of the
        // source.
        end = std::min(source.find('\n', start), source.size());
        // When the offset is on the line break itself, end equals start; stepping back then would
        // make end - start wrap around.
        if (end > start && source[end - 1] == '\r')
            --end;
    }
    // For the remaining kinds end still equals start, so they get an empty token.
    return std::string(source.substr(start, std::min(end - start, kMaxTokenBytes)));
}

} // namespace

QueryError queryErrorAt(QueryErrorKind kind, std::string_view source, std::size_t offset) {
    QueryError error;
    error.kind = kind;
    if (kind == QueryErrorKind::None || kind == QueryErrorKind::TooLong ||
        kind == QueryErrorKind::Language)
        return error;
    error.offset = std::min(offset, source.size());
    const std::string_view before = source.substr(0, error.offset);
    error.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    // For "(a)\n(b)" and offset 5, one line break precedes it, so line is 2; the break is at 3, so
    // column is 5 - 4 + 1 = 2.
    error.column = error.offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    error.token = tokenAt(kind, source, error.offset);
    return error;
}

std::string describeQueryError(const QueryError& error) {
    // The leading space belongs to the quoted part, so an empty token leaves no trailing blank in
    // the message.
    const std::string quoted = error.token.empty() ? "" : " \"" + error.token + "\"";
    switch (error.kind) {
    case QueryErrorKind::None:
        return {};
    case QueryErrorKind::TooLong:
        return "refused: longer than the " + std::to_string(kMaxQuerySourceBytes) +
               " bytes a query may have";
    case QueryErrorKind::TooDeep:
        return "refused: nested more than " + std::to_string(kMaxQueryNesting) + " levels deep";
    case QueryErrorKind::EmptyRepetition:
        return "refused: \"+\" repeats a pattern that can match no node";
    case QueryErrorKind::Syntax:
        return error.token.empty() ? "syntax error at the end" : "syntax error at" + quoted;
    case QueryErrorKind::NodeType:
        return "unknown node type" + quoted;
    case QueryErrorKind::Field:
        return "unknown field" + quoted;
    case QueryErrorKind::Capture:
        return "unknown capture" + quoted;
    case QueryErrorKind::Structure:
        return "impossible pattern: the grammar has no such structure";
    case QueryErrorKind::Language:
        return "the language's ABI version is not one the runtime reads";
    }
    // Each enumerator returns above; this is for a value outside the enumeration.
    return "unknown error";
}

std::string describeLoadFailure(const LoadFailure& failure) {
    std::string line = failure.file;
    if (failure.kind == LoadFailureKind::QueryFailed && failure.query.line > 0)
        line +=
            ":" + std::to_string(failure.query.line) + ":" + std::to_string(failure.query.column);
    line += ": ";
    // The bracketed form serves the cases where detail is an optional extra; the others build
    // failure.detail into their sentence.
    const std::string detail = failure.detail.empty() ? "" : " (" + failure.detail + ")";
    switch (failure.kind) {
    case LoadFailureKind::UnsafeName:
        return line + failure.detail;
    case LoadFailureKind::NoLibrary:
        return line + "the library cannot be loaded" + detail;
    case LoadFailureKind::NoEntryFunction:
        return line + "the library does not export " + failure.detail;
    case LoadFailureKind::NoLanguage:
        return line + failure.detail + " returned no language";
    case LoadFailureKind::LanguageVersion:
        return line + "language ABI " + failure.detail;
    case LoadFailureKind::NoQueryFile:
        return line + "cannot be read" + detail;
    case LoadFailureKind::QueryFailed:
        return line + describeQueryError(failure.query);
    }
    return line + "unknown failure";
}

} // namespace brindle
