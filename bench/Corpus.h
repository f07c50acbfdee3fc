// The benchmark corpus: sample files of the repository repeated into documents of a set size,
// each with a twin that differs from it in one byte.
#pragma once

#include <tree_sitter/api.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace brindle::bench {

// Fields:
//   label     the row name in benchmark names and the summary ("python", "json-5MB", ...).
//   language  the grammar that styles it.
//   text      the document.
//   twin      text with one digit changed near the middle: a document that is new to a lexer
//             that has just styled text, with nearly the same tree.
struct CorpusFile {
    std::string label;
    std::string language;
    std::string text;
    std::string twin;
};

// The samples of a language: the sources among the golden examples of the tests, then the
// benchmark's own samples, each list sorted by path.
std::vector<std::filesystem::path> sampleFiles(const std::filesystem::path& sourceDir,
                                               const std::string& language);

// The document of the language made from its samples, about targetBytes long (never shorter),
// shaped so that it stays one well-formed document: JSON values become the elements of one
// array, each copy of a Lua chunk becomes a block of its own (a chunk's return may only end
// it), the samples of other languages (HTML pages and fragments too) follow each other.
// With a grammar given, samples that the grammar parses with errors are left out. Empty when
// the language has no samples (left).
std::string buildDocument(const std::filesystem::path& sourceDir, const std::string& language,
                          std::size_t targetBytes, const TSLanguage* cleanWith = nullptr);

// Whether the grammar parses the text with an error or a missing node anywhere in its tree.
bool parsesWithErrors(const TSLanguage* grammar, const std::string& text);

// The text broken on purpose near both ends: a line holding an unclosed bracket a few
// percent into it and a line holding an unclosed string (an unclosed tag in HTML) a few
// percent before its end, each inserted at a line start.
std::string brokenDocument(const std::string& text, const std::string& language);

// The text with one ASCII digit near its middle replaced by another digit (or, without digits,
// one letter by another), so that the two texts differ in exactly one byte.
std::string twinOf(const std::string& text);

// The corpus of the benchmark run: python, javascript, c, rust of about 1 MB, JSON of 5 MB and
// an HTML page of about 1 MB full of script and style blocks.
std::vector<CorpusFile> buildCorpus(const std::filesystem::path& sourceDir);

} // namespace brindle::bench
