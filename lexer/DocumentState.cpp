// Working out a document's whole-document styles and fold records.
#include "lexer/DocumentState.h"

#include "grammar/Grammar.h"
#include "lexer/HighlightPass.h"

#include <cstring>
#include <limits>

namespace brindle {

DocumentState::DocumentState(const Grammar* grammar_, GrammarLookup* grammars_)
    : grammar(grammar_), grammars(grammars_) {
    parser.reset(ts_parser_new());
    // A language of an ABI version the runtime refuses leaves the parser without a language:
    // the passes then find no tree and do nothing.
    if (parser && grammar && grammar->language)
        ts_parser_set_language(parser.get(), grammar->language);
}

// The tree goes before the parser that made it.
DocumentState::~DocumentState() {
    tree.reset();
    parser.reset();
}

bool DocumentState::holds(std::string_view text) const {
    return valid && tree && text_.size() == text.size() &&
           std::memcmp(text_.data(), text.data(), text.size()) == 0;
}

bool DocumentState::update(std::string_view text) {
    if (!parser || !grammar || !grammar->highlightsQuery || text.empty())
        return false;
    // Offsets inside a pass are 32-bit. A document of 4 GiB or more is not styled at all
    // rather than styled at wrapped offsets, and the tree of an earlier text goes, as after a
    // failed parse, so that folding does not describe a text that is no longer there.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        dropTree();
        return false;
    }
    // Each byte's style depends only on the whole text: a text unchanged since the last
    // complete pass keeps the styles that pass painted, which are exactly what parsing and
    // querying again would give. The tree then stays the one parsed from that same text.
    if (holds(text))
        return true;
    return highlightDocument(text);
}

// Whatever was kept from a tree goes with it.
void DocumentState::dropTree() {
    valid = false;
    foldValid = false;
    injectedTrees.clear();
    tree.reset();
}

bool DocumentState::highlightDocument(std::string_view text) {
    dropTree();
    const char* bytes = text.data();
    const auto length = static_cast<std::uint32_t>(text.size());
    // The whole text is parsed read in place. A parser without a language gives no tree.
    tree.reset(ts_parser_parse_string(parser.get(), nullptr, bytes, length));
    if (!tree)
        return false;
    const TSNode root = ts_tree_root_node(tree.get());

    Locals locals;
    if (grammar->localsQuery) {
        if (!localsQuery)
            localsQuery.emplace(grammar->localsQuery.get());
        locals = collectLocals(*localsQuery, root, text);
    }

    std::vector<HighlightSpan> spans;
    spans.reserve(lastSpanCount);
    // Local resolution finds the styles of definitions among the spans themselves, so no map
    // of styles by range is gathered.
    PreparedQuery& highlights = queries.get(grammar->highlightsQuery.get(), captureStyles);
    if (!collectHighlights(highlights, root, bytes, length, SpanOrigin{}, spans))
        return false;
    lastSpanCount = spans.size();

    // Only the document's own spans exist yet: injected ones, added below, are never restyled.
    resolveLocals(locals, spans);

    if (grammar->injectionsQuery && grammars) {
        if (!injectionsQuery)
            injectionsQuery.emplace(grammar->injectionsQuery.get());
        std::vector<InjectionSite> sites;
        collectInjections(*injectionsQuery, root, text, grammar->name, sites);
        highlightInjections(sites, text, *grammars, queries, captureStyles, spans, &injectedTrees);
    }

    sortSpans(spans);
    styles_.resize(length);
    paintSpans(spans, 0, length, styles_.data());
    text_.assign(text);
    valid = true;
    return true;
}

const std::vector<int>& DocumentState::foldLevels() {
    if (!valid || !tree) {
        levels_.clear();
        return levels_;
    }
    // A line's level depends only on the trees and the text: the levels of every line are made
    // once after a parse, and every later request reads them.
    if (!foldValid) {
        const FoldLines lines(text_);
        std::vector<FoldCandidate> candidates;
        const auto foldQuery = [this](const Grammar* of) {
            return of && of->foldsQuery ? &foldQueries.get(of->foldsQuery.get()) : nullptr;
        };
        collectFoldCandidates(ts_tree_root_node(tree.get()), 0, text_, lines, foldQuery(grammar),
                              candidates);
        for (const InjectedTree& site : injectedTrees)
            collectFoldCandidates(ts_tree_root_node(site.tree.get()), site.offset, text_, lines,
                                  foldQuery(site.grammar), candidates);
        brindle::foldLevels(candidates, lines.count(), levels_);
        foldValid = true;
    }
    return levels_;
}

} // namespace brindle
