// The languages at a position: parse, find the injection sites holding it, go one level down.
#include "plugin/LanguageAtPosition.h"

#include "grammar/Grammar.h"
#include "grammar/TreeSitterHandles.h"
#include "lexer/GrammarLookup.h"
#include "lexer/passes/Injections.h"

#include <cstdint>
#include <limits>

namespace brindle {

std::vector<std::string> languagesAtPosition(std::string_view text, std::string_view language,
                                             std::size_t position, GrammarLookup& grammars) {
    // The name as given goes in first, so each early return below still gives a list with one
    // entry.
    std::vector<std::string> languages{std::string(language)};
    const Grammar* grammar = grammars.getGrammar(language);
    // Tree-sitter counts bytes in 32 bits. This check makes the casts of length and position below
    // lossless, and inner texts are only ever shorter.
    if (grammar == nullptr || text.size() > std::numeric_limits<std::uint32_t>::max())
        return languages;
    // The grammar's own name, the one the editor's lexer carries.
    languages.back() = grammar->name;
    const ParserPtr parser(ts_parser_new());
    if (!parser)
        return languages;
    std::vector<InjectionSite> sites;
    // The list already holds the document's language, so a limit of 8 allows at most 7 injections
    // below it.
    while (languages.size() < kMaxInjectionDepth && position < text.size() &&
           grammar->injectionsQuery) {
        // Tree-sitter refuses a grammar whose ABI version it does not support. The names found so
        // far are then the answer.
        if (!ts_parser_set_language(parser.get(), grammar->language))
            break;
        const TreePtr tree(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                                  static_cast<std::uint32_t>(text.size())));
        if (!tree)
            break;
        InjectionsQuery query(grammar->injectionsQuery.get());
        sites.clear();
        const auto at = static_cast<std::uint32_t>(position);
        // Only the one byte at the position is of interest, so the range given is a single byte
        // wide.
        collectInjections(query, ts_tree_root_node(tree.get()), text, grammar->name, sites,
                          ByteRange{at, at + 1});
        const InjectionSite* narrowest = nullptr;
        const Grammar* inner = nullptr;
        for (const InjectionSite& site : sites) {
            // Sites are half-open: one from 10 to 20 holds bytes 10 to 19. The check against the
            // text's size keeps the substr below within bounds.
            if (site.start > at || at >= site.end || site.end > text.size())
                continue;
            // Of two equally wide sites the earlier one stays. Testing the width first also avoids
            // looking up grammars for sites that could not win.
            if (narrowest != nullptr && site.end - site.start >= narrowest->end - narrowest->start)
                continue;
            // A site becomes the narrowest only if its language has a grammar, so a narrower one
            // without a grammar does not hide a wider one that can be followed.
            if (const Grammar* found = grammars.getGrammar(site.language)) {
                narrowest = &site;
                inner = found;
            }
        }
        if (narrowest == nullptr)
            break;
        // Still a view of the caller's text; the sites (which may view the query) go next round.
        text = text.substr(narrowest->start, narrowest->end - narrowest->start);
        // The position must follow the text into the site: byte 120 in a site from 100 to 150
        // becomes byte 20 of a 50-byte text.
        position -= narrowest->start;
        grammar = inner;
        languages.push_back(grammar->name);
    }
    return languages;
}

} // namespace brindle
