// The editor's lines of a text: where each starts, and where its first and last solid bytes lie,
// kept up to date in place as the text is edited.
#include "lexer/passes/LineTable.h"

#include "lexer/passes/BufferGrowth.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace brindle {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr std::uint32_t kNoSolid = LineTable::kNone;

// The position of the first byte c in text[from, limit), or limit when there is none.
std::uint32_t find(std::string_view text, char c, std::uint32_t from, std::uint32_t limit) {
    // Never memchr over no bytes: the text of an empty document may have no address.
    if (from >= limit)
        return limit;
    const void* found = std::memchr(text.data() + from, c, limit - from);
    return found ? static_cast<std::uint32_t>(static_cast<const char*>(found) - text.data())
                 : limit;
}

// The number of line ends in text: every LF and every CR not followed by an LF. memchr finds
// them, so counting first costs far less than the pass that records the lines.
std::size_t countLineEnds(std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    std::size_t ends = 0;
    for (std::uint32_t at = find(text, '\n', 0, length); at < length;
         at = find(text, '\n', at + 1, length))
        ++ends;
    for (std::uint32_t at = find(text, '\r', 0, length); at < length;
         at = find(text, '\r', at + 1, length)) {
        if (at + 1 == length || text[at + 1] != '\n')
            ++ends;
    }
    return ends;
}

// Walks the lines of text from position at, the start of a line or a byte inside one: solid
// is the first solid byte of that line before at, or kNoSolid when the line is blank up to at.
// For each line that ends with its next line starting at or before limit, calls
// endLine(solid, next) with the line's first solid byte (kNoSolid for a blank line) and the
// start of the next line. Returns the first solid byte before limit of the line still open
// there. Bytes from limit on are read only to tell whether a CR just before limit ends a line.
template <typename EndLine>
std::uint32_t walkLines(std::string_view text, std::uint32_t at, std::uint32_t limit,
                        std::uint32_t solid, EndLine&& endLine) {
    const std::size_t length = text.size();
    // The next LF and CR below limit (limit when none), each looked for again only once the
    // walk has passed it: a text without CRs is searched for one once, not once per line.
    std::uint32_t lf = find(text, '\n', at, limit);
    std::uint32_t cr = find(text, '\r', at, limit);
    for (;;) {
        if (solid == kNoSolid) {
            std::uint32_t byte = at;
            while (byte < limit && (text[byte] == ' ' || text[byte] == '\t'))
                ++byte;
            // Inside a line a CR or LF is always its line end: the line is blank.
            if (byte < limit && text[byte] != '\r' && text[byte] != '\n')
                solid = byte;
        }
        if (lf < at)
            lf = find(text, '\n', at, limit);
        if (cr < at)
            cr = find(text, '\r', at, limit);
        std::uint32_t next = 0;
        if (cr < lf) {
            // A CR followed by an LF ends the line with that LF, which may lie at limit.
            const bool pair = cr + 1 < length && text[cr + 1] == '\n';
            next = pair ? cr + 2 : cr + 1;
            if (next > limit)
                return solid;
        } else if (lf < limit) {
            next = lf + 1;
        } else {
            return solid;
        }
        endLine(solid, next);
        solid = kNoSolid;
        at = next;
    }
}

// Empties lines and makes room for exactly count elements, keeping its buffer when that is
// not far larger.
void resetFor(std::vector<std::uint32_t>& lines, std::size_t count) {
    lines.clear();
    if (lines.capacity() > count + count / 2 + 64)
        std::vector<std::uint32_t>().swap(lines);
    lines.reserve(count);
}

// Makes lines [first, first + oldCount) of lines into newCount elements (those added hold 0),
// moving the elements after them. Growth leaves a little slack; a buffer that ends up far
// larger than its elements is given back.
void splice(std::vector<std::uint32_t>& lines, std::size_t first, std::size_t oldCount,
            std::size_t newCount) {
    const auto at = lines.begin() + static_cast<std::ptrdiff_t>(first + oldCount);
    if (newCount > oldCount) {
        const std::size_t added = newCount - oldCount;
        if (lines.size() + added > lines.capacity()) {
            const auto offset = at - lines.begin();
            reserveWithSlack(lines, lines.size() + added);
            lines.insert(lines.begin() + offset, added, 0);
        } else {
            lines.insert(at, added, 0);
        }
    } else if (newCount < oldCount) {
        lines.erase(at - static_cast<std::ptrdiff_t>(oldCount - newCount), at);
        if (lines.capacity() > 2 * lines.size() + 1024)
            lines.shrink_to_fit();
    }
}

} // namespace

void LineTable::assign(std::string_view text) {
    length_ = static_cast<std::uint32_t>(text.size());
    const std::size_t lineCount = countLineEnds(text) + 1;
    resetFor(starts_, lineCount);
    resetFor(firstSolid_, lineCount);
    resetFor(lastSolidLine_, lineCount);

    starts_.push_back(0);
    std::uint32_t lastSolidLine = kNone;
    const auto record = [&](std::uint32_t solid) {
        if (solid != kNone)
            lastSolidLine = static_cast<std::uint32_t>(firstSolid_.size());
        firstSolid_.push_back(solid);
        lastSolidLine_.push_back(lastSolidLine);
    };
    const std::uint32_t open =
        walkLines(text, 0, length_, kNone, [&](std::uint32_t solid, std::uint32_t next) {
            record(solid);
            starts_.push_back(next);
        });
    record(open);
}

void LineTable::edit(const TextEdit& edit, std::string_view text) {
    const std::uint32_t oldLength = length_;
    if (edit.start > edit.oldEnd || edit.start > edit.newEnd || edit.oldEnd > oldLength ||
        edit.newEnd > text.size() || oldLength - edit.oldEnd != text.size() - edit.newEnd) {
        assign(text);
        return;
    }
    const auto newLength = static_cast<std::uint32_t>(text.size());
    // Added to every offset after the edit; wraps around for a text that got shorter.
    const std::uint32_t delta = newLength - oldLength;

    // The first line found again: the one holding the byte before the edit. Its start and its
    // bytes before that byte are the same, so is its first solid byte when it lies there.
    std::uint32_t from = 0;
    std::uint32_t first = 0;
    std::uint32_t solid = kNone;
    if (edit.start > 0) {
        from = edit.start - 1;
        first = lineOf(from);
        if (firstSolid_[first] < from)
            solid = firstSolid_[first];
    }
    // The last line found again: the one holding the byte at the old end. The next line starts
    // after a line end in the bytes the edit kept, which ends a line in the new text too.
    const std::uint32_t last = lineOf(edit.oldEnd);
    const bool linesAfter = last + 1 < starts_.size();
    const std::uint32_t lastEnd = linesAfter ? starts_[last + 1] + delta : newLength;
    const std::uint32_t lastSolid = firstSolid_[last];

    // The new bytes are walked twice, to count their lines and then to record them, so that
    // the arrays are spliced once and need no scratch space.
    std::size_t ends = 0;
    walkLines(text, from, edit.newEnd, solid, [&](std::uint32_t, std::uint32_t) { ++ends; });
    const std::size_t oldCount = last - first + 1;
    const std::size_t newCount = ends + 1;
    splice(starts_, first, oldCount, newCount);
    splice(firstSolid_, first, oldCount, newCount);
    splice(lastSolidLine_, first, oldCount, newCount);
    length_ = newLength;

    std::uint32_t line = first;
    std::uint32_t lastSolidLine = first > 0 ? lastSolidLine_[first - 1] : kNone;
    const auto record = [&](std::uint32_t lineSolid) {
        if (lineSolid != kNone)
            lastSolidLine = line;
        firstSolid_[line] = lineSolid;
        lastSolidLine_[line] = lastSolidLine;
    };
    solid =
        walkLines(text, from, edit.newEnd, solid, [&](std::uint32_t lineSolid, std::uint32_t next) {
            record(lineSolid);
            starts_[++line] = next;
        });
    // The line open at the edit's end goes on with the kept bytes of the old last line, up to
    // lastEnd. When it has no solid byte before the edit's end, its first is the old line's
    // when that lay in the kept bytes; when the old line's lay before them, they are looked
    // through (blanks only until the first solid byte).
    if (solid == kNone && lastSolid != kNone) {
        if (lastSolid >= edit.oldEnd) {
            solid = lastSolid + delta;
        } else {
            for (std::uint32_t byte = edit.newEnd; byte < lastEnd; ++byte) {
                if (!isBlank(text[byte])) {
                    solid = byte;
                    break;
                }
            }
        }
    }
    record(solid);

    // The lines after move with their bytes. The blank lines right after the redone ones
    // point back at the last solid line at or before them, which may have moved or gone.
    const bool sameLines = delta == 0 && newCount == oldCount;
    for (++line; line < starts_.size(); ++line) {
        starts_[line] += delta;
        if (firstSolid_[line] != kNone) {
            firstSolid_[line] += delta;
            lastSolidLine = line;
        }
        lastSolidLine_[line] = lastSolidLine;
        // With nothing moved, the lines from a solid one on are as they were.
        if (sameLines && firstSolid_[line] != kNone)
            break;
    }
}

std::uint32_t LineTable::lineOf(std::uint32_t position) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    return static_cast<std::uint32_t>(after - starts_.begin()) - 1;
}

std::optional<FoldCandidate> LineTable::foldOf(std::uint32_t start, std::uint32_t end) const {
    end = std::min(end, length_);
    if (start >= end)
        return std::nullopt;
    const std::uint32_t firstLine = lineOf(start);
    const std::uint32_t endLine = lineOf(end - 1);
    if (endLine <= firstLine)
        return std::nullopt;
    // The range covers every line between the two wholly, and the end line from its start:
    // its last non-blank byte is on the end line when that line has one before end, else on
    // the nearest earlier line that has one.
    const std::uint32_t lastLine =
        firstSolid_[endLine] < end ? endLine : lastSolidLine_[endLine - 1];
    if (lastLine == kNone || lastLine <= firstLine)
        return std::nullopt;
    return FoldCandidate{firstLine, lastLine};
}

} // namespace brindle
