// Highlighting injection sites from scratch, for the tests and the benchmarks.
#include "tests/support/InjectionHighlighting.h"

#include "grammar/Grammar.h"
#include "grammar/TreeSitterHandles.h"
#include "lexer/GrammarLookup.h"
#include "lexer/passes/HighlightPass.h"
#include "lexer/passes/PreparedQuery.h"

#include <string>
#include <utility>
#include <vector>

namespace brindle {

void highlightInjections(std::span<const InjectionSite> sites, std::string_view text,
                         GrammarLookup& grammars, PreparedQueries& queries,
                         const CaptureStyleMap& styles, std::vector<HighlightSpan>& spans) {
    // Each site gets its own copy of its bytes; the buffer itself is reused between sites.
    std::string copy;
    // One parser per injected language serves all its sites of the pass. Every parse is from
    // scratch, and a completed parse resets the parser (stack, lexer, external scanner, which
    // each parse creates anew), so a reused parser gives the tree a new one would: the spans
    // are the same, without the cost of making and warming a parser for every site.
    std::vector<std::pair<const TSLanguage*, ParserPtr>> parsers;
    const auto parserFor = [&parsers](const TSLanguage* language) -> TSParser* {
        for (const auto& [known, parser] : parsers) {
            if (known == language)
                return parser.get();
        }
        ParserPtr parser(ts_parser_new());
        if (!parser)
            return nullptr;
        // A language the runtime refuses leaves the parser without one: no tree, nothing added.
        ts_parser_set_language(parser.get(), language);
        parsers.emplace_back(language, std::move(parser));
        return parsers.back().second.get();
    };
    for (const InjectionSite& site : sites) {
        const Grammar* grammar = grammars.getGrammar(site.language);
        if (grammar == nullptr || !grammar->highlightsQuery || grammar->language == nullptr)
            continue;
        if (site.start >= text.size() || site.end > text.size() || site.start >= site.end)
            continue;
        copy.assign(text.substr(site.start, site.end - site.start));
        const auto length = static_cast<std::uint32_t>(copy.size());

        TSParser* parser = parserFor(grammar->language);
        if (parser == nullptr)
            continue;
        const TreePtr tree(ts_parser_parse_string(parser, nullptr, copy.data(), length));
        if (!tree)
            continue;
        PreparedQuery& highlights = queries.get(grammar->highlightsQuery.get(), styles);
        collectHighlights(highlights, ts_tree_root_node(tree.get()), copy.data(), length,
                          SpanOrigin{site.start, true}, spans);
    }
    // The trees went with their iterations; the parsers that made them go now (a tree does not
    // need its parser).
}

} // namespace brindle
