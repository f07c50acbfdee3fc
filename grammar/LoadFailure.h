// Why a query source or a grammar could not be used: kind, file and place, kept for whoever
// adds a grammar (the check command, tests). The editor is shown nothing of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brindle {

// What kept a query source from compiling. The first three are our own refusals (the length
// limit and the safety scan), the rest the runtime's error kinds.
enum class QueryErrorKind {
    None,
    TooLong,         // longer than kMaxQuerySourceBytes
    TooDeep,         // nested deeper than kMaxQueryNesting
    EmptyRepetition, // a "+" repeating a pattern that can match no node
    Syntax,
    NodeType,
    Field,
    Capture,
    Structure,
    Language, // the language's ABI version is one the runtime does not read
};

// Fields:
//   kind    None when the source compiled.
//   offset  byte offset in the source where the error lies (0 when it has no place).
//   line    1-based line of offset, 0 when the error has no place (TooLong, Language).
//   column  1-based column of offset, in bytes from the line's start.
//   token   the name at offset the runtime did not know (node type, field, capture), or the
//           bytes it could not read (syntax), cut to a few dozen bytes; may be empty.
struct QueryError {
    QueryErrorKind kind = QueryErrorKind::None;
    std::size_t offset = 0;
    std::size_t line = 0;
    std::size_t column = 0;
    std::string token;
};

// The error at the offset of the source, its line, column and token filled in.
QueryError queryErrorAt(QueryErrorKind kind, std::string_view source, std::size_t offset);

// What went wrong, in a few words: "unknown node type \"foo\"". Empty for None.
std::string describeQueryError(const QueryError& error);

// The steps of loading a grammar that can fail, in the order they are taken.
enum class LoadFailureKind {
    UnsafeName,      // the language name breaks the name rule (grammarNameProblem)
    NoLibrary,       // tree-sitter-<name>.dll is missing or cannot be loaded
    NoEntryFunction, // the library does not export tree_sitter_<name>
    NoLanguage,      // the entry function returned no language
    LanguageVersion, // the language's ABI version is outside what the runtime reads
    NoQueryFile,     // the highlights file is missing, or a query file cannot be read
    QueryFailed,     // a query file does not compile, or the safety scan refused it
};

// Fields:
//   kind    the step that failed.
//   file    the file it concerns, without its folder: the library, or the query file.
//   detail  what the step found, in a few words (why the name is refused, the system's reason
//           for a library that does not load, the entry function's name, the version); may be
//           empty.
//   query   for QueryFailed, the compiler's error with its place in the file.
struct LoadFailure {
    LoadFailureKind kind = LoadFailureKind::NoLibrary;
    std::string file;
    std::string detail;
    QueryError query;
};

// One line for a person: "file:line:column: reason", or "file: reason" when the failure has
// no place in the file.
std::string describeLoadFailure(const LoadFailure& failure);

} // namespace brindle
