// Local scopes: the scopes, definitions and references a locals query finds in a document, and
// the resolution that gives each reference the style of the definition it refers to.
#pragma once

#include "lexer/passes/ByteRange.h"
#include "lexer/passes/HighlightSpan.h"
#include "lexer/passes/QueryBudget.h"

#include <tree_sitter/api.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace brindle {

// What a capture of a locals query stands for; only the exact names count.
enum class LocalCaptureKind : std::uint8_t { other, scope, definition, reference };

// The numbers of a locals query that every pass needs, worked out once per query:
//   captureKinds   the kind of each capture id ("local.scope", "local.definition",
//                  "local.reference"; any other name, a longer one included, is `other`).
//   inheritsByPattern  per pattern: false exactly when the pattern sets local.scope-inherits
//                  to "false".
//   allowance      the query work its runs draw on; null (or not started) for a budget per run
//                  (see CursorBudget).
// The query and the allowance are borrowed and must outlive this object.
struct LocalsQuery {
    explicit LocalsQuery(const TSQuery* query, QueryAllowance* allowance = nullptr);

    const TSQuery* query;
    std::vector<LocalCaptureKind> captureKinds;
    std::vector<bool> inheritsByPattern;
    QueryAllowance* allowance;
};

// One capture of a locals query as the cursor delivered it: start < end is not guaranteed
// (empty nodes), and nothing has been checked against the text yet. `inherits` is the
// pattern's local.scope-inherits and matters only for scopes.
struct LocalCapture {
    LocalCaptureKind kind;
    std::uint32_t start;
    std::uint32_t end;
    bool inherits = true;
};

// A name defined in a scope. `name` views the document text (owned by the document buffer for
// the duration of the Lex call). style is -1 until resolution finds a host highlights span of
// exactly [start, end), then the style of the one that paints last.
struct LocalDefinition {
    std::string_view name;
    std::uint32_t start;
    std::uint32_t end;
    std::int32_t style = -1;
};

// A use of a name; `name` views the document text like a definition's.
struct LocalReference {
    std::string_view name;
    std::uint32_t start;
    std::uint32_t end;
};

// A captured scope, half-open [start, end). inherits false stops the search for a definition
// at this scope. Its definitions are Locals::definitions[firstDefinition, +definitionCount),
// in the order they were collected.
struct LocalScope {
    std::uint32_t start;
    std::uint32_t end;
    bool inherits;
    std::uint32_t firstDefinition = 0;
    std::uint32_t definitionCount = 0;
};

// Everything one pass collects with the locals query.
//   scopes       ascending by start, then by length; scopes of the same range keep the order
//                in which they were collected.
//   definitions  grouped by owning scope in the order of `scopes`, each group in collection
//                order.
//   references   in collection order.
struct Locals {
    std::vector<LocalScope> scopes;
    std::vector<LocalDefinition> definitions;
    std::vector<LocalReference> references;

    std::span<const LocalDefinition> definitionsOf(const LocalScope& scope) const {
        return {definitions.data() + scope.firstDefinition, scope.definitionCount};
    }
};

// Runs the locals query over the tree below root and appends every capture, in delivery order
// and capture order, to `captures`. Predicates of the query do not filter its matches. When no
// query cursor can be made nothing is appended; a run over budget appends the captures of the
// matches before the stop.
// With a range, only the matches the runtime finds intersecting it.
void gatherLocalCaptures(const LocalsQuery& query, TSNode root, std::vector<LocalCapture>& captures,
                         ByteRange range = {});

// The same run keeping only the non-empty scopes, as byte ranges in delivery order: what the
// scopes alone need, without holding every definition and reference at once.
void gatherLocalScopes(const LocalsQuery& query, TSNode root, std::vector<ByteRange>& scopes,
                       ByteRange range = {});

// Builds scopes, definitions and references from captures in delivery order. A definition
// belongs to the smallest scope collected before it that holds its range (the first collected
// among scopes of equal length) and is dropped without one; definitions and references that do
// not lie inside the text are ignored; scopes are kept unchecked. Names view `text`.
// Owners are found on the nesting of the scopes (see LocalsPlainSearch.h for the plain search it
// agrees with).
Locals buildLocals(std::span<const LocalCapture> captures, std::string_view text);

// gatherLocalCaptures followed by buildLocals.
Locals collectLocals(const LocalsQuery& query, TSNode root, std::string_view text);

// Resolution over the spans of the document's own highlights query, in collection order.
// Gives each definition the style of the span that paints last over exactly its range (-1 when
// none has it), resolves each reference to the first qualifying definition (same name, starting
// at or before the reference, with a style) of the innermost candidate scope, and sets the
// style of every span whose range equals a resolved reference's range. Never adds or removes
// spans. Candidates are searched by ascending length; scopes of the same range in collection
// order (only scopes that cross each other can have equal lengths and different ranges: those
// go by start). References are resolved on the nesting of the scopes, with the results of the
// plain search of LocalsPlainSearch.h.
void resolveLocals(Locals& locals, std::span<HighlightSpan> spans);

// The nodes that are locals of one pass, for the `#is? local` and `#is-not? local` predicates of
// a highlights query: every definition that found its scope, and every reference that resolves
// to one of them by the rules of resolveLocals, whatever style (if any) the definition gets.
// `ranges` holds their rangeKey values, ascending and distinct.
struct LocalNodes {
    std::vector<std::uint64_t> ranges;

    bool contains(std::uint32_t start, std::uint32_t end) const;
};

LocalNodes findLocalNodes(const Locals& locals);

// A resolved reference's exact range and the style of the definition it resolves to.
struct ResolvedReference {
    std::uint32_t start;
    std::uint32_t end;
    std::uint8_t style;
};

// resolveLocals, also giving what it resolved: one entry per range of a resolved reference,
// ascending by range (the last collected reference of a range decides, as for the spans).
std::vector<ResolvedReference> resolveLocalsKeeping(Locals& locals, std::span<HighlightSpan> spans);

// The style each reference of `locals` resolves to (-1 when none) by the rules of
// resolveLocals, from the definitions' styles as they stand; with everyDefinitionStyled, as if
// every definition had a style (whether a reference is a local at all). A few references among
// many scopes are searched plainly, many on the nesting of the scopes: the results are the same.
std::vector<std::int32_t> referenceStylesFor(const Locals& locals, bool everyDefinitionStyled);

} // namespace brindle
