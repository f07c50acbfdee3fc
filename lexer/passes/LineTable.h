// The editor's lines of one text, and the fold of a range of its bytes: the lines from its first
// byte to its last solid one.
#pragma once

#include "lexer/passes/ByteRange.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brindle {

// One fold: the lines of a node from the line of its first byte to the line of its last byte
// that is not a space, tab, CR or LF. Only lastLine > firstLine makes a fold.
struct FoldCandidate {
    std::uint32_t firstLine;
    std::uint32_t lastLine;
    friend bool operator==(const FoldCandidate&, const FoldCandidate&) = default;
};

// The editor's lines of one text: LF, a CR not followed by LF, and CRLF each end a line, so a
// text with n line ends has n + 1 lines (the last one possibly empty).
// Fields:
//   starts_          the first byte of each line; starts_[0] is 0.
//   firstSolid_      per line, the first byte of the line that is not a space or tab and not
//                    its line end; kNone for a blank line.
//   lastSolidLine_   per line, the greatest line at or before it that is not blank; kNone when
//                    there is none.
//   length_          the length of the text.
// With the last two, the line of the last non-blank byte of any range is found in constant
// time, without scanning back over trailing blanks (a walk asks it for every node).
class LineTable {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The lines of an empty text: one empty line.
    LineTable() { assign({}); }
    explicit LineTable(std::string_view text) { assign(text); }

    // Replaces the lines with those of text (at most 4 GiB - 2). The arrays are made as long as
    // the lines need, reusing their capacity unless it is far more than that.
    void assign(std::string_view text);

    // Makes the lines those of text, the text these lines were of changed by edit. Only the
    // lines the edit can reach are found again in its bytes: from the line of the byte before
    // it (a CR there may become or stop being the first half of a CRLF) to the line of its old
    // end; the lines after move by the edit's byte and line deltas. The result equals
    // LineTable(text). An edit that does not fit these lines and text makes them afresh.
    void edit(const TextEdit& edit, std::string_view text);

    std::size_t count() const { return starts_.size(); }
    std::span<const std::uint32_t> starts() const { return starts_; }

    // The line holding the byte at position; the last line for a position at or past the end.
    std::uint32_t lineOf(std::uint32_t position) const;

    // The fold of the bytes [start, end) of the text (cut at its end), or none when the line
    // of its last non-blank byte is not after the line of its first byte.
    std::optional<FoldCandidate> foldOf(std::uint32_t start, std::uint32_t end) const;

    friend bool operator==(const LineTable&, const LineTable&) = default;

private:
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> firstSolid_;
    std::vector<std::uint32_t> lastSolidLine_;
    std::uint32_t length_ = 0;
};

} // namespace brindle
