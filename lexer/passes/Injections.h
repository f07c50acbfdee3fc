// Language injections: the stretches of a document that its injections query hands to another
// language.
#pragma once

#include "grammar/TreeSitterHandles.h"
#include "lexer/passes/ByteRange.h"
#include "lexer/passes/Predicates.h"
#include "lexer/passes/QueryBudget.h"

#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brindle {

// What a capture of an injections query stands for; only the exact names count.
enum class InjectionCaptureKind : std::uint8_t { other, content, language };

// The numbers of an injections query that every pass needs, worked out once per query:
//   captureKinds        the kind of each capture id ("injection.content",
//                       "injection.language").
//   languageByPattern   per pattern, the value of its injection.language property; empty when
//                       unset. Views the query's own string table.
//   selfByPattern       per pattern, whether injection.self is set to a non-empty value.
//   predicates          the query's text predicates, which filter its matches as those of a
//                       highlights query filter theirs (a guard such as `#eq? @name "cdef"`
//                       decides whether a string is C at all).
//   allowance           the query work its runs draw on; null (or not started) for a budget
//                       per run (see CursorBudget).
// The query is borrowed and must outlive this object (and so must the views and the
// allowance).
struct InjectionsQuery {
    // Searches of the query's predicates draw on `pass` (borrowed), when one is given.
    explicit InjectionsQuery(const TSQuery* query, RegexBudget* pass = nullptr,
                             QueryAllowance* allowance = nullptr);
    InjectionsQuery(const InjectionsQuery&) = delete;
    InjectionsQuery& operator=(const InjectionsQuery&) = delete;

    const TSQuery* query;
    std::vector<InjectionCaptureKind> captureKinds;
    std::vector<std::string_view> languageByPattern;
    std::vector<bool> selfByPattern;
    QueryPredicates predicates;
    QueryAllowance* allowance;
};

// One stretch of the document to highlight with another grammar: content bytes [start, end)
// of the document, not yet checked against the text. `language` is the catalogue key; it views
// the document text, the injections query's strings or the host grammar's name, all of which
// outlive the highlighting pass.
struct InjectionSite {
    std::string_view language;
    std::uint32_t start;
    std::uint32_t end;
};

// One capture of an injections match, in capture order.
struct InjectionCapture {
    InjectionCaptureKind kind;
    std::uint32_t start;
    std::uint32_t end;
};

// The site of one match: language from the pattern's injection.language property, else the
// host language when the pattern sets injection.self, else the text of the first
// injection.language capture that lies inside the text and is not empty; content from the last
// injection.content capture. Nothing without content or without language.
std::optional<InjectionSite> siteOfMatch(std::string_view patternLanguage, bool patternSelf,
                                         std::span<const InjectionCapture> captures,
                                         std::string_view text, std::string_view hostLanguage);

// Runs the injections query over the tree below root and appends the site of every match whose
// text predicates hold (evaluated against `text`), in delivery order, to `sites`. When no query
// cursor can be made nothing is appended; a run over budget appends the sites of the matches
// before the stop.
// With a range, only the matches the runtime finds intersecting it.
void collectInjections(InjectionsQuery& query, TSNode root, std::string_view text,
                       std::string_view hostLanguage, std::vector<InjectionSite>& sites,
                       ByteRange range = {});

} // namespace brindle
