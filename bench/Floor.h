// The floor of a highlighting pass: the work that every whole-document Lex of this design has
// to do, written directly on the Tree-sitter API and doing nothing with what it finds. The
// lexer's own cost is measured against it.
#pragma once

#include "grammar/TreeSitterHandles.h"
#include "lexer/GrammarLookup.h"
#include "lexer/passes/Predicates.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {
struct Grammar;
}

namespace brindle::bench {

// One run of the floor: a fresh parse of the whole text; the highlights query and, where the
// grammar has them, the locals and injections queries run to their last match with
// ts_query_cursor_next_match; and for each injection site, a copy of its text, a parse of the
// copy with the injected grammar and a run of that grammar's highlights query. Sites are found
// as the lexer finds them: from the matches whose text predicates hold, the language from the
// pattern's "injection.language" or "injection.self" property or else from the first captured
// injection.language node, the content from the last injection.content capture.
//
// The grammar and the lookup are borrowed and must outlive the floor.
class Floor {
public:
    Floor(const Grammar& grammar, GrammarLookup& grammars);

    // Runs the floor over the text once. The result counts the matches seen (so that no part of
    // the work can be left out by the compiler); sitesSeen() tells how many injection sites the
    // run parsed.
    std::uint64_t run(std::string_view text);
    std::size_t sitesSeen() const { return sites_; }

    // The incremental floor of one keystroke, on a document whose text and tree the floor keeps
    // (begin() parses it from scratch): the kept tree edited (ts_tree_edit) and parsed again
    // with it, ts_tree_get_changed_ranges, the highlights query and, where the grammar has
    // them, the locals and injections queries limited to the screen [screenStart, screenEnd)
    // with ts_query_cursor_set_byte_range, the injection sites found there parsed (not
    // queried), and the fold levels of the screen's rows counted from the nodes that reach
    // into it. The edit is the editor's: the caller works it out.
    void begin(std::string_view text);
    std::uint64_t keystroke(std::string_view text, const TSInputEdit& edit,
                            std::uint32_t screenStart, std::uint32_t screenEnd);

private:
    // What one pattern of the injections query says about its language.
    struct InjectionPattern {
        std::string language; // the "injection.language" property, or empty
        bool self = false;    // "injection.self" set to a non-empty value
    };
    struct Site {
        std::string_view language; // borrowed from the pattern or from the text of this run
        std::uint32_t start = 0;
        std::uint32_t end = 0;
    };

    std::uint64_t drain(const TSQuery* query, TSNode root);
    void findSites(TSNode root, std::string_view text);
    TSParser* parserFor(const TSLanguage* language);

    const Grammar& grammar_;
    GrammarLookup& grammars_;
    ParserPtr parser_;
    TreePtr tree_;
    std::vector<std::uint32_t> rowLevels_;
    QueryCursorPtr cursor_;
    std::vector<InjectionPattern> injectionPatterns_;
    QueryPredicates injectionPredicates_;
    std::uint32_t contentCapture_ = UINT32_MAX;
    std::uint32_t languageCapture_ = UINT32_MAX;
    std::vector<Site> siteList_;
    std::vector<std::pair<const TSLanguage*, ParserPtr>> injectedParsers_;
    std::size_t sites_ = 0;
};

} // namespace brindle::bench
