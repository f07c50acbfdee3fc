// Deciding what to write to the editor: the requested range, plus whatever before it a new
// result changed since the lexer last wrote there.
#include "lexer/passes/Repaint.h"

#include "lexer/passes/BufferGrowth.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cstring>

namespace brindle {

namespace {

constexpr std::uint32_t kCompareBlock = 256;

// Whether the known range [start, end) reaches the request's start, so that everything before
// the request that the lexer knows lies in one piece right up to it.
bool reaches(std::size_t start, std::size_t end, std::size_t requestStart) {
    return start < end && start <= requestStart && requestStart <= end;
}

} // namespace

StyleWrite planStyleWrite(const PaintedStyles& painted, std::string_view fresh,
                          std::uint32_t startPos, std::uint32_t endPos) {
    BRINDLE_ASSERT(startPos <= endPos && endPos <= fresh.size());
    StyleWrite write{startPos, endPos};
    if (!reaches(painted.start, painted.end, startPos))
        return write;
    const std::uint32_t to = std::min<std::uint32_t>(startPos, painted.styles.size());
    // The first byte that differs, found block by block with memcmp and then byte by byte in the
    // first block that differs: the same byte a plain scan finds, without visiting megabytes of
    // equal styles one at a time on every call.
    std::uint32_t at = painted.start;
    while (at + kCompareBlock <= to &&
           std::memcmp(painted.styles.data() + at, fresh.data() + at, kCompareBlock) == 0)
        at += kCompareBlock;
    while (at < to && painted.styles[at] == fresh[at])
        ++at;
    write.start = at;
    return write;
}

void recordStyleWrite(PaintedStyles& painted, std::string_view fresh, StyleWrite write) {
    if (painted.styles.size() < write.end) {
        reserveWithSlack(painted.styles, write.end);
        painted.styles.resize(write.end);
    }
    std::copy(fresh.begin() + write.start, fresh.begin() + write.end,
              painted.styles.begin() + write.start);
    if (!reaches(painted.start, painted.end, write.start))
        painted.start = write.start;
    painted.end = write.end;
    if (painted.start == painted.end)
        painted.start = painted.end = 0;
}

void forgetStylesFrom(PaintedStyles& painted, std::uint32_t position) {
    painted.end = std::min(painted.end, position);
    if (painted.end <= painted.start)
        painted.start = painted.end = 0;
}

std::vector<std::size_t> planLevelWrites(const PaintedLevels& painted, std::span<const int> fresh,
                                         std::size_t firstLine, std::size_t lastLine) {
    std::vector<std::size_t> lines;
    if (reaches(painted.first, painted.end, firstLine)) {
        const std::size_t to = std::min(firstLine, painted.levels.size());
        for (std::size_t line = painted.first; line < to; ++line)
            if (painted.levels[line] != fresh[line])
                lines.push_back(line);
    }
    for (std::size_t line = firstLine; line <= lastLine; ++line)
        lines.push_back(line);
    return lines;
}

void recordLevelWrites(PaintedLevels& painted, std::span<const int> fresh,
                       std::span<const std::size_t> lines, std::size_t firstLine,
                       std::size_t lastLine) {
    if (painted.levels.size() <= lastLine)
        painted.levels.resize(lastLine + 1);
    for (const std::size_t line : lines)
        painted.levels[line] = fresh[line];
    if (!reaches(painted.first, painted.end, firstLine))
        painted.first = firstLine;
    painted.end = lastLine + 1;
}

} // namespace brindle
