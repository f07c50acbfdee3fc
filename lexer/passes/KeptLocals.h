// The resolution of a long painted range, kept so that painting part of it, and an edit that
// changes no scope outside the changed stretches, need no run over all of it: an edit that adds,
// removes, renames or restyles a definition resolves again the references of that name in the
// scope that owns it. A whole-file scope (a Lua chunk) would otherwise make every keystroke
// query and resolve the whole file again. An edit with a long changed stretch (a quote or a
// comment that takes in the rest of the file) cuts it short at the change instead, and the paints
// after it work the rest out again from there, a slice at a time.
#pragma once

#include "lexer/passes/ByteRange.h"
#include "lexer/passes/HighlightSpan.h"
#include "lexer/passes/Locals.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brindle {

// Fields:
//   covers      the painted range: whole outermost local scopes and what lies between them, so
//               no reference inside it resolves through anything outside it.
//   locals      its scopes and its definitions with their styles; names view the text the
//               lexer keeps (see viewNames); references are left empty.
//   references  the range keys of every reference inside `covers`, resolved or not, ascending
//               and distinct: a reference's name is its text, so those of one name are found
//               again when a definition of it comes, goes or changes its style.
//   resolved    every resolved reference inside `covers`, one per range, ascending by range.
//   resolving   the range keys of the references that resolve to some definition, whatever its
//               style, ascending (for `#is? local`); empty unless kept withNodes.
//   definitionKeys  the range keys of the definitions, ascending.
//   withNodes   whether `resolving` is kept.
//   sweepEnd    where the kept range ends: the resolution is exact over `covers`, and from its
//               end to sweepEnd it is being worked out again a slice at a time, from the start
//               on (see cutKept and extendKept); those bytes wait to be painted. covers.end
//               when nothing is left to work out.
struct KeptLocals {
    ByteRange covers;
    std::uint32_t sweepEnd = 0;
    Locals locals;
    std::vector<std::uint64_t> references;
    std::vector<ResolvedReference> resolved;
    std::vector<std::uint64_t> resolving;
    std::vector<std::uint64_t> definitionKeys;
    bool withNodes = false;

    bool holds(ByteRange range) const {
        return covers.start <= range.start && range.end <= covers.end;
    }
    bool sweeping() const { return covers.end < sweepEnd; }
    // The whole kept range: the exact part and what is left to work out.
    ByteRange extent() const { return {covers.start, std::max(covers.end, sweepEnd)}; }
    std::size_t approximateBytes() const;
};

// What a pass over `covers` found, resolved (`resolved` as resolveLocalsKeeping gives it), kept.
// With withNodes, also which references are locals.
KeptLocals keepLocals(const Locals& locals, std::span<const ResolvedReference> resolved,
                      ByteRange covers, bool withNodes);

// The locals captures of query runs over several ranges of one tree: the captures of run k are
// captures[starts[k], starts[k + 1]) (the last run's reach the end), in delivery order, and its
// query range is ranges[k].
struct LocalRuns {
    std::vector<LocalCapture> captures;
    std::vector<std::uint32_t> starts;
    std::vector<ByteRange> ranges;
};

// One locals run per range, appended to `runs`.
void gatherLocalRuns(const LocalsQuery& query, TSNode root, std::span<const ByteRange> ranges,
                     LocalRuns& runs);

// The long changed stretches, whose runs before and after the edit are over their first and
// last bytes alone (see appendStretchRuns): whatever is kept inside one goes, and whatever a run
// over all of it after the edit finds comes. What lies inside them is painted whole, and
// every reference inside them is resolved again.
//   before, after  their query ranges in old and new offsets, ascending
//   inside         one run over each of them after the edit
struct LongStretches {
    std::vector<ByteRange> before;
    std::vector<ByteRange> after;
    LocalRuns inside;
};

// What an edit does to the kept scopes and definitions, found from the runs over the changed
// stretches before the edit (old offsets) and after it.
//   removedScopes  indices into kept.locals.scopes of the scopes that went, each inside a
//                  changed stretch.
//   addedScopes    the scopes that came, each inside a changed stretch, in new offsets.
//   removed        indices into kept.locals.definitions of the definitions that went (a name
//                  renamed goes, and comes under its new name; one whose owner changed goes and
//                  comes with its new owner).
//   added          the definitions that came, in new offsets, names viewing the new text, each
//                  with the range of the scope that owns it and the run that found it, in the
//                  order the runs collected them.
//   reresolved     ranges (new offsets) whose references are resolved again: the parts outside
//                  the long stretches of scopes that cross one and changed.
struct AddedDefinition {
    std::string_view name;
    std::uint32_t start;
    std::uint32_t end;
    ByteRange owner;
    std::uint32_t run;
};
struct AddedScope {
    ByteRange range;
    bool inherits;
};
struct DefinitionEdit {
    std::vector<std::uint32_t> removedScopes;
    std::vector<AddedScope> addedScopes;
    std::vector<std::uint32_t> removed;
    std::vector<AddedDefinition> added;
    std::vector<ByteRange> reresolved;
};

// The scopes and definitions an edit adds and removes, with the kept ranges still in old offsets
// and the names viewing the old text; nullopt when the kept resolution cannot follow the edit.
// Only captures touching `covers` count: no reference inside it resolves through the others.
// - Scopes: those not inside their run's range must be the same before and after (ranges moved
//   by the edit, inheritance, in the same order). Those inside it may come and go: every
//   reference and definition they hold lies inside the run's range too, and is found by the
//   runs. No two of them may share a range, and those that come must lie inside `covers`.
// - Definitions: one found in both runs (the same range moved, the same name, the same owner:
//   the smallest scope its run collected before it that holds it) is the same definition. One
//   that comes must share bytes with its run's range, so that every scope that holds it is in
//   the run and its owner there is the one a run over the whole scope gives.
// - Long stretches: what the runs over their ends find inside them is not compared; every
//   scope and definition kept inside one goes, and every one the run over all of it finds
//   comes. A scope that crosses one may come or go if it defines nothing kept outside them.
std::optional<DefinitionEdit> planDefinitionEdit(const KeptLocals& kept, const LocalRuns& before,
                                                 std::string_view oldText, const LocalRuns& after,
                                                 std::string_view newText, const TextEdit& edit,
                                                 const LongStretches& longStretches);

// The ranges at which two lists of spans, each sorted by range, then priority, pattern index
// and style, hold different spans: where a definition's style may have changed.
std::vector<ByteRange> differingRanges(std::span<const HighlightSpan> before,
                                       std::span<const HighlightSpan> after);

// Appends the spans the highlights query gives over a range of the new tree, its `#is? local`
// predicates reading `nodes` (ignored when null).
using SpansOver =
    std::function<void(ByteRange range, const LocalNodes* nodes, std::vector<HighlightSpan>& out)>;

// Applies the plan to the kept resolution (moved with the edit; names of kept definitions view
// the old text, those added the new one). The definitions added, and those at `restyled` ranges,
// take their styles from the spans over exactly their ranges. Every reference whose name is
// that of a definition that came, went or changed its style, inside the scope that owns it and
// not before it, is resolved again; those whose style (or whether they are locals) changed, and
// the ranges of the definitions that came and went, are appended to `repaint`. False when the
// resolution cannot follow: an owner not kept, a scope that went with definitions left in it,
// scopes sharing a range, or a definition that came whose name its scope defines with another
// style in a definition kept or found by another run (the collection order of the two, which
// decides between them, is known only to a run over the whole scope).
// References inside `cleared` (the long stretches, new offsets) are left to replaceReferences.
bool applyDefinitionEdit(KeptLocals& kept, const DefinitionEdit& plan,
                         std::span<const ByteRange> restyled, std::span<const ByteRange> cleared,
                         std::string_view newText, const SpansOver& spansOver,
                         std::vector<ByteRange>& repaint);

// Moves every range with the edit. Names still view the old text (see viewNames).
void moveWithEdit(KeptLocals& kept, const TextEdit& edit);

// Makes the definitions' names view `text` (the kept text after an edit).
void viewNames(KeptLocals& kept, std::string_view text);

// The references of the changed stretches: those `gone` held before the edit (moved to new
// offsets), and every one kept inside `cleared` (new offsets), are forgotten, and those `came`
// finds after it are resolved against the kept scopes and definitions and kept. Definition
// names must view text with the same bytes as `text` at their ranges.
void replaceReferences(KeptLocals& kept, std::span<const LocalCapture> gone,
                       std::span<const LocalCapture> came, std::string_view text,
                       const TextEdit& edit, std::span<const ByteRange> cleared = {});

// Gives every span whose range is a resolved reference's the style of its definition, as
// resolveLocals does for the spans of a pass over all of `covers`.
void restyleResolved(const KeptLocals& kept, std::span<HighlightSpan> spans);

// The nodes that are locals, for the `#is? local` predicates of a run inside `covers`.
LocalNodes keptLocalNodes(const KeptLocals& kept);

// The locals captures of a run over a range of the new tree, appended to `out`.
using CapturesOver = std::function<void(ByteRange range, std::vector<LocalCapture>& out)>;

// Cuts the kept resolution (moved with the edit) short at `at` or before it, for an edit whose
// changes all lie at or after `at` (a long changed stretch, whose scopes and definitions would
// otherwise all be compared at once): what is kept from the cut on goes and is worked out again
// by extendKept, from the cut on, a slice at a time; references before the cut resolve through
// definitions before them alone, which the edit left as they were. The cut goes back past the
// start of every definition whose style may have changed (`restyled`), of every definition or
// reference that crosses it, and of every kept scope crossing it that the new tree
// (`capturesOver`) does not have crossing it too, from the same start and with the same
// inheritance; the ends of the others follow the new tree. Returns the cut (at the start of
// `covers` when nothing of it is left exact), or nullopt when it would go back before that (the
// resolution must then go). The bytes from the cut to sweepEnd must be painted again.
std::optional<std::uint32_t> cutKept(KeptLocals& kept, std::uint32_t at,
                                     std::span<const ByteRange> restyled,
                                     const CapturesOver& capturesOver);

// Extends the exact part of the kept resolution over `range`, which starts where it ends and
// ends at or before sweepEnd, from `captures`, those of a locals run over the range: the scopes,
// definitions and references that start inside it are added, the definitions to the smallest
// scope holding them (scopes kept that reach into the range come before the range's own), and the
// references resolved against everything kept before them. `spansOver` gives the highlights
// spans over the range (its `#is? local` predicates reading the kept locals), appended to
// `spans` and restyled by the resolution. False when the run's scopes that reach into the range
// from before it are not those kept (the resolution must then go; `spans` are then not
// restyled).
bool extendKept(KeptLocals& kept, std::span<const LocalCapture> captures, std::string_view text,
                ByteRange range, const SpansOver& spansOver, std::vector<HighlightSpan>& spans);

} // namespace brindle
