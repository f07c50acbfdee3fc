// Highlighting injection sites from scratch, each site's text parsed as a document of its own:
// the reference the tests and the benchmarks' floor compare the lexer's kept sites against.
#pragma once

#include "lexer/passes/Injections.h"

#include <span>
#include <string_view>
#include <vector>

namespace brindle {

class CaptureStyleMap;
class GrammarLookup;
class PreparedQueries;
struct HighlightSpan;

// Highlights each site, in order, with the grammar `grammars` gives for its language: the
// site's bytes are copied and parsed from scratch as a document of their own, the grammar's
// highlights query runs over that tree with its predicates evaluated against the copy, and
// every capture appends a span at the site's offset with kInjectedPriority and the pattern
// index of its match. Each site's tree goes before the next site. Styles come from `styles`,
// the host lexer's map, through the lexer's prepared queries (whose cursors the runs use). One
// parser per language serves all its sites, which gives the trees a parser per site would; the
// parsers are deleted before the call returns. A site is skipped when its language has no
// grammar or no highlights query, when it does not lie inside the text or is empty, or when no
// parser or tree can be made. Injected text is not searched for further injections and its
// language's locals query is not used.
void highlightInjections(std::span<const InjectionSite> sites, std::string_view text,
                         GrammarLookup& grammars, PreparedQueries& queries,
                         const CaptureStyleMap& styles, std::vector<HighlightSpan>& spans);

} // namespace brindle
