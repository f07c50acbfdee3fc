// The resolution of a long painted range, kept so that painting part of it, and an edit that
// changes none of its scopes and definitions, need no run over all of it. A whole-file scope
// (a Lua chunk) would otherwise make every keystroke query and resolve the whole file again.
#pragma once

#include "lexer/passes/ByteRange.h"
#include "lexer/passes/HighlightSpan.h"
#include "lexer/passes/Locals.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace brindle {

// Fields:
//   covers      the painted range: whole outermost local scopes and what lies between them, so
//               no reference inside it resolves through anything outside it.
//   locals      its scopes and its definitions with their styles; names view the text the
//               lexer keeps (see viewNames); references are left empty.
//   resolved    every resolved reference inside `covers`, one per range, ascending by range.
//   resolving   the range keys of the references that resolve to some definition, whatever its
//               style, ascending (for `#is? local`); empty unless kept withNodes.
//   definitionKeys  the range keys of the definitions, ascending.
//   withNodes   whether `resolving` is kept.
struct KeptLocals {
    ByteRange covers;
    Locals locals;
    std::vector<ResolvedReference> resolved;
    std::vector<std::uint64_t> resolving;
    std::vector<std::uint64_t> definitionKeys;
    bool withNodes = false;

    bool holds(ByteRange range) const {
        return covers.start <= range.start && range.end <= covers.end;
    }
    std::size_t approximateBytes() const;
};

// What a pass over `covers` found, resolved (`resolved` as resolveLocalsKeeping gives it), kept.
// With withNodes, also which references are locals.
KeptLocals keepLocals(const Locals& locals, std::span<const ResolvedReference> resolved,
                      ByteRange covers, bool withNodes);

// Whether the locals captures of the changed stretches before an edit (old offsets) and after it
// find the same scopes and definitions: the same kinds, ranges moved by the edit, inheritance
// and names, in the same order. References are not compared. Then no reference outside the
// stretches resolves differently, as long as no definition's style changed.
bool sameScopesAndDefinitions(std::span<const LocalCapture> before, std::string_view oldText,
                              std::span<const LocalCapture> after, std::string_view newText,
                              const TextEdit& edit);

// Moves every range with the edit. Names still view the old text (see viewNames).
void moveWithEdit(KeptLocals& kept, const TextEdit& edit);

// Makes the definitions' names view `text` (the kept text after an edit).
void viewNames(KeptLocals& kept, std::string_view text);

// The references of the changed stretches: those `gone` held before the edit (moved to new
// offsets) are forgotten, and those `came` finds after it are resolved against the kept scopes
// and definitions and kept. Definition names must view text with the same bytes as `text` at
// their ranges.
void replaceReferences(KeptLocals& kept, std::span<const LocalCapture> gone,
                       std::span<const LocalCapture> came, std::string_view text,
                       const TextEdit& edit);

// Gives every span whose range is a resolved reference's the style of its definition, as
// resolveLocals does for the spans of a pass over all of `covers`.
void restyleResolved(const KeptLocals& kept, std::span<HighlightSpan> spans);

// The nodes that are locals, for the `#is? local` predicates of a run inside `covers`.
LocalNodes keptLocalNodes(const KeptLocals& kept);

} // namespace brindle
