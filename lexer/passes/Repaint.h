// What a lexer last wrote into the editor's style and fold-level buffers, and which writes bring
// those buffers from there to a new whole-document result: the requested range, and before it
// whatever the new result changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// The editor's style buffer as far as this lexer knows it.
//   styles      indexed by document position; only [start, end) means anything.
//   start, end  bytes [start, end) of the editor's buffer hold styles[start, end): this lexer
//               wrote them and nothing has moved them since. The lexer knows nothing of the
//               editor's other bytes (it never wrote them, or an edit may have moved them).
//               start == end: nothing is known.
struct PaintedStyles {
    std::string styles;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// One StartStyling(start) followed by one SetStyles(end - start) of the new styles from start.
struct StyleWrite {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool operator==(const StyleWrite&) const = default;
};

// The write that leaves the editor's bytes [0, endPos) that this lexer knows, and the
// requested range [startPos, endPos), equal to fresh (the new styles of the whole document):
// it starts at the first byte before startPos whose painted style differs from fresh, or at
// startPos when there is none, and always ends at endPos, where the editor's styled end then
// lies. Bytes before startPos are compared only where painted knows them and only when what
// it knows reaches startPos: the editor styles contiguously, so the bytes before the styled
// end it asks from are ones the lexer wrote; any other case paints the requested range alone.
// Requires startPos <= endPos <= fresh.size() (checked by BRINDLE_ASSERT).
StyleWrite planStyleWrite(const PaintedStyles& painted, std::string_view fresh,
                          std::uint32_t startPos, std::uint32_t endPos);

// Records that the write was made with the bytes of fresh. What painted knew from the write's
// start on goes: an edit there may have moved it, and the write ends where the editor's styled
// end now lies.
void recordStyleWrite(PaintedStyles& painted, std::string_view fresh, StyleWrite write);

// Forgets what painted knows from position on (the text there may have changed and nothing was
// written).
void forgetStylesFrom(PaintedStyles& painted, std::uint32_t position);

// The editor's fold levels as far as this lexer knows them, lines as the editor counts them.
//   levels       indexed by line; only lines [first, end) mean anything.
//   first, end   lines [first, end) of the editor hold levels[first, end): this lexer set them
//                and no edit has moved them since. first == end: nothing is known.
struct PaintedLevels {
    std::vector<int> levels;
    std::size_t first = 0;
    std::size_t end = 0;
};

// The lines to set, in increasing order: the known lines before firstLine whose painted level
// differs from fresh, then every line from firstLine to lastLine. fresh holds the new level of
// every line from 0 to at least lastLine. As for styles, lines before firstLine are compared
// only when the known lines reach firstLine.
std::vector<std::size_t> planLevelWrites(const PaintedLevels& painted, std::span<const int> fresh,
                                         std::size_t firstLine, std::size_t lastLine);

// Records that the lines were set to their fresh levels, the last of them being lastLine, the
// end of the fold range: what painted knew after it goes.
void recordLevelWrites(PaintedLevels& painted, std::span<const int> fresh,
                       std::span<const std::size_t> lines, std::size_t firstLine,
                       std::size_t lastLine);

} // namespace brindle
