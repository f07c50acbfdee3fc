// Comment toggling over text: the lines or the stretch a selection covers, and the edits.
#include "plugin/CommentToggle.h"

#include <algorithm>
#include <tuple>

namespace brindle {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isSpace(char c) {
    return isBlank(c) || c == '\r' || c == '\n';
}

std::size_t lineStartOf(std::string_view text, std::size_t position) {
    const std::size_t newline = text.rfind('\n', position == 0 ? 0 : position - 1);
    return position == 0 || newline == std::string_view::npos ? 0 : newline + 1;
}

// The end of the line's content: before its "\n" or "\r\n", or the end of the text.
std::size_t contentEndOf(std::string_view text, std::size_t lineStart) {
    std::size_t end = text.find('\n', lineStart);
    if (end == std::string_view::npos)
        return text.size();
    if (end > lineStart && text[end - 1] == '\r')
        --end;
    return end;
}

std::size_t indentEndOf(std::string_view text, std::size_t lineStart, std::size_t contentEnd) {
    std::size_t at = lineStart;
    while (at < contentEnd && isBlank(text[at]))
        ++at;
    return at;
}

// A position moved by the edits before it. `stayAtInsertion`: a position at the very place of
// an insertion stays before the inserted text (the start of a selection, which then covers it);
// otherwise it follows the text. A position inside removed bytes goes to where they were.
std::size_t mapped(std::size_t position, const std::vector<CommentEdit>& edits,
                   bool stayAtInsertion) {
    std::ptrdiff_t shift = 0;
    for (const CommentEdit& edit : edits) {
        if (edit.start > position)
            break;
        if (edit.start == position && edit.length == 0 && stayAtInsertion)
            break;
        if (position < edit.start + edit.length)
            return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(edit.start) + shift);
        shift += static_cast<std::ptrdiff_t>(edit.text.size()) -
                 static_cast<std::ptrdiff_t>(edit.length);
    }
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(position) + shift);
}

TextSelection mappedSelection(TextSelection selection, const std::vector<CommentEdit>& edits) {
    if (selection.anchor == selection.caret) {
        const std::size_t caret = mapped(selection.caret, edits, false);
        return {caret, caret};
    }
    const bool forward = selection.anchor < selection.caret;
    const std::size_t start = mapped(std::min(selection.anchor, selection.caret), edits, true);
    const std::size_t end = mapped(std::max(selection.anchor, selection.caret), edits, false);
    return forward ? TextSelection{start, end} : TextSelection{end, start};
}

// [begin, end) without the blanks and line ends at either side.
std::pair<std::size_t, std::size_t> trimmed(std::string_view text, std::size_t begin,
                                            std::size_t end) {
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return {begin, end};
}

// Whether [begin, end) is one block comment: the start marker first, and its first end marker
// (after the start marker) at its very end.
bool isOneBlockComment(std::string_view text, std::size_t begin, std::size_t end,
                       const CommentMarkers& markers) {
    const std::string_view stretch = text.substr(begin, end - begin);
    if (stretch.size() < markers.blockStart.size() + markers.blockEnd.size() ||
        !stretch.starts_with(markers.blockStart))
        return false;
    return stretch.find(markers.blockEnd, markers.blockStart.size()) ==
           stretch.size() - markers.blockEnd.size();
}

// The edits removing the block markers around [begin, end), with one space inside each.
std::vector<CommentEdit> unwrapped(std::string_view text, std::size_t begin, std::size_t end,
                                   const CommentMarkers& markers) {
    std::size_t startLength = markers.blockStart.size();
    std::size_t endStart = end - markers.blockEnd.size();
    const std::size_t inner = begin + startLength;
    if (inner < endStart && text[inner] == ' ')
        ++startLength;
    if (endStart > begin + startLength && text[endStart - 1] == ' ')
        --endStart;
    return {{begin, startLength, {}}, {endStart, end - endStart, {}}};
}

std::optional<std::vector<CommentEdit>> blockToggled(std::string_view text, std::size_t begin,
                                                     std::size_t end,
                                                     const CommentMarkers& markers) {
    if (isOneBlockComment(text, begin, end, markers))
        return unwrapped(text, begin, end, markers);
    // A block end inside would close the new comment early and leave the rest as code.
    if (text.substr(begin, end - begin).find(markers.blockEnd) != std::string_view::npos)
        return std::nullopt;
    if (begin == end)
        return std::vector<CommentEdit>{
            {begin, 0, std::string(markers.blockStart) + "  " + std::string(markers.blockEnd)}};
    return std::vector<CommentEdit>{{begin, 0, std::string(markers.blockStart) + " "},
                                    {end, 0, " " + std::string(markers.blockEnd)}};
}

struct LineSpan {
    std::size_t start;
    std::size_t indentEnd;
    std::size_t contentEnd;

    bool blank() const { return indentEnd == contentEnd; }
};

// The lines from the one holding `first` to the one holding `last`.
std::vector<LineSpan> linesBetween(std::string_view text, std::size_t first, std::size_t last) {
    std::vector<LineSpan> lines;
    std::size_t start = lineStartOf(text, first);
    while (true) {
        const std::size_t contentEnd = contentEndOf(text, start);
        lines.push_back({start, indentEndOf(text, start, contentEnd), contentEnd});
        const std::size_t next = text.find('\n', contentEnd);
        if (next == std::string_view::npos || next + 1 > last)
            break;
        start = next + 1;
    }
    return lines;
}

std::vector<CommentEdit> lineToggled(std::string_view text, const std::vector<LineSpan>& lines,
                                     std::string_view marker) {
    const bool allBlank =
        std::all_of(lines.begin(), lines.end(), [](const LineSpan& line) { return line.blank(); });
    const bool allCommented =
        !allBlank && std::all_of(lines.begin(), lines.end(), [&](const LineSpan& line) {
            return line.blank() || text.substr(line.indentEnd, line.contentEnd - line.indentEnd)
                                       .starts_with(marker);
        });
    std::vector<CommentEdit> edits;
    if (allCommented) {
        for (const LineSpan& line : lines) {
            if (line.blank())
                continue;
            std::size_t length = marker.size();
            if (line.indentEnd + length < line.contentEnd && text[line.indentEnd + length] == ' ')
                ++length;
            edits.push_back({line.indentEnd, length, {}});
        }
        return edits;
    }
    // The marker goes at the least indentation, so a commented block keeps its shape.
    std::size_t column = std::string_view::npos;
    for (const LineSpan& line : lines) {
        if (!line.blank() || allBlank)
            column = std::min(column, line.indentEnd - line.start);
    }
    for (const LineSpan& line : lines) {
        if (line.blank() && !allBlank)
            continue;
        edits.push_back({line.start + column, 0, std::string(marker) + " "});
    }
    return edits;
}

} // namespace

std::optional<CommentToggle> toggleComment(std::string_view text, TextSelection selection,
                                           const CommentMarkers& markers) {
    if (selection.anchor > text.size() || selection.caret > text.size())
        return std::nullopt;
    if (!markers.hasLine() && !markers.hasBlock())
        return std::nullopt;
    const std::size_t begin = std::min(selection.anchor, selection.caret);
    const std::size_t end = std::max(selection.anchor, selection.caret);
    std::optional<std::vector<CommentEdit>> edits;
    if (markers.hasBlock() && begin != end) {
        const auto [from, to] = trimmed(text, begin, end);
        if (isOneBlockComment(text, from, to, markers))
            edits = unwrapped(text, from, to, markers);
    }
    // Where the line marker begins the block start (Lua's "--" and "--[["), a caret line that is
    // one block comment is that, not a line comment whose removal would leave "[[ x ]]".
    if (!edits && begin == end && markers.hasLine() && markers.hasBlock() &&
        markers.blockStart.starts_with(markers.line)) {
        const std::size_t start = lineStartOf(text, begin);
        const auto [from, to] = trimmed(text, start, contentEndOf(text, start));
        if (isOneBlockComment(text, from, to, markers))
            edits = unwrapped(text, from, to, markers);
    }
    if (!edits && markers.hasLine()) {
        // A selection ending at the start of a line does not reach into that line.
        const std::size_t last = end > begin && lineStartOf(text, end) == end ? end - 1 : end;
        edits = lineToggled(text, linesBetween(text, begin, last), markers.line);
    } else if (!edits) {
        std::size_t from = begin, to = end;
        if (begin == end) {
            const std::size_t start = lineStartOf(text, begin);
            to = contentEndOf(text, start);
            from = indentEndOf(text, start, to);
            while (to > from && isBlank(text[to - 1]))
                --to;
            // On a blank line the empty comment goes where the caret is.
            if (from == to)
                from = to = begin;
        } else {
            std::tie(from, to) = trimmed(text, begin, end);
        }
        edits = blockToggled(text, from, to, markers);
    }
    if (!edits)
        return std::nullopt;
    CommentToggle toggle{std::move(*edits), {}};
    toggle.selection = mappedSelection(selection, toggle.edits);
    // An empty block comment put in at a bare caret takes the caret inside it.
    if (!markers.hasLine() && begin == end && toggle.edits.size() == 1 &&
        toggle.edits[0].length == 0 && toggle.edits[0].start == begin) {
        const std::size_t inside = begin + markers.blockStart.size() + 1;
        toggle.selection = {inside, inside};
    }
    return toggle;
}

std::string appliedEdits(std::string_view text, const std::vector<CommentEdit>& edits) {
    std::string out;
    std::size_t at = 0;
    for (const CommentEdit& edit : edits) {
        out.append(text.substr(at, edit.start - at));
        out += edit.text;
        at = edit.start + edit.length;
    }
    out.append(text.substr(at));
    return out;
}

std::size_t commentLanguagePosition(std::string_view text, TextSelection selection) {
    const std::size_t begin = std::min({selection.anchor, selection.caret, text.size()});
    const std::size_t start = lineStartOf(text, begin);
    const std::size_t contentEnd = contentEndOf(text, start);
    const std::size_t indentEnd = indentEndOf(text, start, contentEnd);
    if (indentEnd == contentEnd)
        return begin;
    // A bare caret stands for its whole line, whose marker goes at the indentation.
    return selection.anchor == selection.caret ? indentEnd : std::max(begin, indentEnd);
}

} // namespace brindle
