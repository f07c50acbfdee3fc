// Comment toggling as a function over text: which lines or which stretch a selection covers,
// whether to add or remove the markers, and the edits that do it with the indentation kept.
// The editor command only reads the text and the selection and applies the result.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// A language's comment markers; an empty string means the language has none of that kind.
struct CommentMarkers {
    std::string_view line;
    std::string_view blockStart;
    std::string_view blockEnd;

    bool hasLine() const { return !line.empty(); }
    bool hasBlock() const { return !blockStart.empty() && !blockEnd.empty(); }
};

// The bytes [start, start + length) of the text replaced by `text`.
struct CommentEdit {
    std::size_t start = 0;
    std::size_t length = 0;
    std::string text;

    bool operator==(const CommentEdit&) const = default;
};

// A selection as the editor keeps it: the anchor where it began and the caret where it ends
// (either may be the greater; equal for a bare caret). Byte offsets into the text.
struct TextSelection {
    std::size_t anchor = 0;
    std::size_t caret = 0;

    bool operator==(const TextSelection&) const = default;
};

// What toggling does: the edits, sorted by start and not overlapping (each start is an
// offset into the text before any edit), and the selection afterwards, in the text after all
// of them.
struct CommentToggle {
    std::vector<CommentEdit> edits;
    TextSelection selection;
};

// Toggles comments over the selection:
//  - a selection whose text, blanks at its ends aside, is one block comment (it starts with the
//    block start and its first block end is its end) loses the markers (and one space inside
//    each, when there is one);
//  - a bare caret on a line that is one block comment, in a language whose line marker begins
//    its block start (Lua), unwraps that line the same way;
//  - otherwise, in a language with a line comment, the lines the selection touches (a selection
//    ending at the start of a line leaves that line out; a bare caret is its line) are
//    commented, the marker and a space at the least indentation of their non-blank lines, or,
//    when every non-blank line already starts with the marker after its indentation, have the
//    marker and one space after it removed. Blank lines stay as they are unless all are blank;
//  - in a language with block comments only, the selection's text (or the caret line without
//    its indentation) is wrapped in the markers, or loses them when it already is one comment.
// The selection grows or shrinks with the text it covers; a bare caret keeps its place in its
// line's text. nullopt when there is nothing to do: no markers, a selection outside the text,
// or a block comment that would end early because the text holds the block end.
std::optional<CommentToggle> toggleComment(std::string_view text, TextSelection selection,
                                           const CommentMarkers& markers);

// The text with the edits applied (edits as toggleComment returns them).
std::string appliedEdits(std::string_view text, const std::vector<CommentEdit>& edits);

// Where a comment command looks for the language: for a bare caret, the first non-blank byte
// of its line (where a line comment goes); for a selection, the first non-blank byte of the
// line it starts on, or its start when that lies further into the line. On a blank line, the
// selection's start. Clamped to the text.
std::size_t commentLanguagePosition(std::string_view text, TextSelection selection);

} // namespace brindle
