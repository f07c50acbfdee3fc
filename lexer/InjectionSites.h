// The injection sites of one document, kept between passes: each site's bytes, language and
// tree, the parsers that made them, and their update after an edit.
#pragma once

#include "grammar/Grammar.h"
#include "grammar/TreeSitterHandles.h"
#include "lexer/passes/EditRecord.h"
#include "lexer/passes/Folding.h"
#include "lexer/passes/Injections.h"
#include "lexer/passes/StaleRanges.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brindle {

struct Grammar;
class GrammarLookup;
class RegexBudget;

// An injection site as kept between passes: the content bytes [start, end) of the document,
// the injected grammar, and the tree of those bytes parsed as a document of their own (offsets
// count from start). Only sites that can be highlighted are kept: a grammar with a language
// and a highlights query, content inside the text and not empty, a tree.
struct KeptSite {
    std::uint32_t start;
    std::uint32_t end;
    std::string language;
    const Grammar* grammar;
    TreePtr tree;
    // The site's folds, made on first demand; valid while foldsValid.
    std::vector<FoldCandidate> folds;
    bool foldsValid = false;
};

// Fields:
//   grammars   where injected languages are looked up; borrowed, may be null (no sites).
//   query      the capture kinds and pattern properties of the host grammar's injections
//              query, made by the first pass that runs it.
//   sites      in order of their starts (sites of one start in the order the injections query
//              found them).
//   parsers    one parser per injected language.
class InjectionSites {
public:
    explicit InjectionSites(GrammarLookup* lookup) : grammars(lookup) {}
    InjectionSites(const InjectionSites&) = delete;
    InjectionSites& operator=(const InjectionSites&) = delete;
    // Trees go before the parsers that made them.
    ~InjectionSites() { sites.clear(); }

    // Whether the host grammar injects anything this state can look up.
    bool active() const { return query.has_value(); }

    // A fresh pass: the sites of an earlier text go, and those of this one are looked for when
    // a request reaches their bytes (see collectUnknown). Does nothing without an injections
    // query or a lookup. The query's predicates draw on `budget` and its runs on `allowance`
    // (both borrowed, both kept for later edits, may be null), as the first call gives them.
    void collect(const Grammar& host, std::string_view text, RegexBudget* budget,
                 QueryAllowance* allowance = nullptr);

    // Brings the sites from the old text to the new one: the injections matches that the old
    // tree shows in the changed stretches go with their sites; those the new tree shows there
    // come in. A site found again with the same language and bytes keeps its tree; one whose
    // bytes changed is parsed again with its old tree edited to match. Every site that went or
    // came is appended to repaint. A changed stretch longer than `wholeRun` is not searched:
    // the old sites that reach into it go, the matches over its first and last bytes (the only
    // ones that reach out of it) come in, and the sites inside it are looked for when a request
    // reaches them.
    void edit(const EditRecord& record, const Grammar& host, std::vector<ByteRange>& repaint,
              std::uint32_t wholeRun);

    // Finds and parses the sites not yet looked for in `range` of the text under root, so that
    // every site reaching into it is known. Returns whether a site came.
    bool collectUnknown(ByteRange range, const Grammar& host, TSNode root, std::string_view text);

    void clear() {
        sites.clear();
        unknown.clear();
    }
    std::span<const KeptSite> all() const { return sites; }
    std::span<KeptSite> all() { return sites; }

    std::size_t approximateBytes() const;

private:
    TSParser* parserFor(const TSLanguage* language);
    bool keep(const InjectionSite& site, std::string_view text, TreePtr tree, std::size_t at);
    bool known(const InjectionSite& site, std::size_t count) const;
    std::size_t positionFor(std::uint32_t start) const;

    // The grammars of the sites' trees and parsers; goes after them.
    GrammarHold held;
    GrammarLookup* grammars;
    std::optional<InjectionsQuery> query;
    std::vector<KeptSite> sites;
    std::vector<std::pair<const TSLanguage*, ParserPtr>> parsers;
    // The bytes whose sites are not yet looked for: sites reaching into them from outside are
    // known, those inside are not.
    StaleRanges unknown;
};

} // namespace brindle
