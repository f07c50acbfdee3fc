// Shared helpers of the highlighting and folding tests: grammars of the pack (optionally with
// a highlights query of the test's own), lexers that release themselves, and style rendering.
#pragma once

#include "grammar/Grammar.h"
#include "grammar/TreeSitterHandles.h"
#include "host/LexerHandle.h"
#include "lexer/TreeSitterILexer.h"
#include "support/RecordingDocument.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brindle::test {

// A sample of the pack: a file of tests/examples and its language (the folder's name).
struct PackSample {
    std::string language;
    std::filesystem::path path;
    friend void PrintTo(const PackSample& sample, std::ostream* out) {
        *out << sample.path.filename().string();
    }
};

// Every sample of the pack but the golden files, ordered by path.
inline std::vector<PackSample> packSamples() {
    std::vector<PackSample> found;
    for (const auto& folder :
         std::filesystem::directory_iterator(kSourceDir / "tests" / "examples")) {
        for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
            const std::string extension = file.path().extension().string();
            if (extension != ".golden" && extension != ".new")
                found.push_back({folder.path().filename().string(), file.path()});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const PackSample& a, const PackSample& b) { return a.path < b.path; });
    return found;
}

// A style for each exact node range (rangeKey), as the locals tests give definitions theirs.
using RangeStyles = std::unordered_map<std::uint64_t, std::uint8_t>;

// A tree of the language for the text; the text must outlive it.
inline TreePtr parse(const TSLanguage* language, std::string_view text) {
    ParserPtr parser(ts_parser_new());
    ts_parser_set_language(parser.get(), language);
    return TreePtr(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                          static_cast<std::uint32_t>(text.size())));
}

inline TreePtr parse(const Grammar& grammar, std::string_view text) {
    return parse(grammar.language, text);
}

// A grammar of the pack, or null (with a test failure) when it does not load.
inline std::unique_ptr<Grammar> loadPackGrammar(const std::u16string& language) {
    auto grammar = std::make_unique<Grammar>();
    if (!grammar->load(widePath(kGrammarDir), language) || !grammar->language) {
        ADD_FAILURE() << "grammar of the pack does not load";
        return nullptr;
    }
    return grammar;
}

// A grammar of the pack whose highlights query is replaced by the given source (and whose
// locals and injections queries are dropped), or null when the source does not compile.
inline std::unique_ptr<Grammar> grammarWithHighlights(const std::u16string& language,
                                                      std::string_view highlights) {
    auto grammar = loadPackGrammar(language);
    if (!grammar)
        return nullptr;
    uint32_t errorOffset = 0;
    TSQueryError error = TSQueryErrorNone;
    grammar->highlightsQuery.reset(ts_query_new(grammar->language, highlights.data(),
                                                static_cast<uint32_t>(highlights.size()),
                                                &errorOffset, &error));
    grammar->localsQuery.reset();
    grammar->injectionsQuery.reset();
    if (!grammar->highlightsQuery) {
        ADD_FAILURE() << "test query does not compile at byte " << errorOffset;
        return nullptr;
    }
    return grammar;
}

// Calls print as "Operation(arguments)" in test failures.
inline void PrintTo(const RecordingDocument::Call& call, std::ostream* out) {
    *out << call.operation << "(";
    for (std::size_t i = 0; i < call.arguments.size(); ++i)
        *out << (i ? ", " : "") << call.arguments[i];
    *out << ")";
}

using LexerPtr = LexerHandleOf<TreeSitterILexer>;

inline LexerPtr makeLexer(const Grammar* grammar) {
    return LexerPtr(new TreeSitterILexer(grammar, nullptr));
}

// The styles a fresh lexer writes for the whole text.
inline std::string styleWhole(const Grammar* grammar, const std::string& text) {
    RecordingDocument document(text);
    makeLexer(grammar)->Lex(0, static_cast<Position>(text.size()), 0, &document);
    return document.styles();
}

// Style bytes as one character each: 0-9, then a-d for 10-13, '.' for a byte never written,
// '?' for anything else. Lets a table row spell out the styles of a short text.
inline std::string styleCodes(std::string_view styles) {
    std::string codes;
    for (const char style : styles) {
        const auto value = static_cast<unsigned char>(style);
        if (style == RecordingDocument::kUnstyled)
            codes.push_back('.');
        else if (value < 10)
            codes.push_back(static_cast<char>('0' + value));
        else if (value < 14)
            codes.push_back(static_cast<char>('a' + value - 10));
        else
            codes.push_back('?');
    }
    return codes;
}

} // namespace brindle::test
