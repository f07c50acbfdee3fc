// The benchmarks' document.
#include "bench/BenchDocument.h"

#include <algorithm>
#include <cstring>

namespace brindle::bench {

// Holds a text in memory and answers a lexer's questions about it by byte position and by line,
// storing the styles and fold levels the lexer writes back. The constructor finds the line starts
// once, and the line queries rely on that sorted table. Styling is a sequence: StartStyling() sets
// a position, and each SetStyleFor() or SetStyles() paints from there and moves it on. styles_ is
// sized from text_, so text_ must stay declared before it.
BenchDocument::BenchDocument(std::string text) : text_(std::move(text)), styles_(text_.size(), 0) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // A CR directly before an LF adds no start, as the LF will: "a\r\nb\rc" gives starts 0, 3
        // and 5. A break at the very end opens an empty last line.
        if (text_[i] == '\n' ||
            (text_[i] == '\r' && (i + 1 == text_.size() || text_[i + 1] != '\n')))
            lineStarts_.push_back(static_cast<Position>(i + 1));
    }
    // Has to follow the scan, which settles the number of lines.
    levels_.assign(lineStarts_.size(), 0);
}

Position BRINDLE_METHOD BenchDocument::Length() const {
    return static_cast<Position>(text_.size());
}

void BRINDLE_METHOD BenchDocument::GetCharRange(char* buffer, Position position,
                                                Position length) const {
    for (Position i = 0; i < length; ++i) {
        const Position at = position + i;
        // Positions outside the text read as NUL, so the buffer is filled for the whole length
        // requested.
        buffer[i] = at >= 0 && at < Length() ? text_[static_cast<std::size_t>(at)] : '\0';
    }
}

char BRINDLE_METHOD BenchDocument::StyleAt(Position position) const {
    return position >= 0 && position < Length() ? styles_[static_cast<std::size_t>(position)] : 0;
}

Position BRINDLE_METHOD BenchDocument::LineFromPosition(Position position) const {
    if (position <= 0)
        return 0;
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position);
    return static_cast<Position>(after - lineStarts_.begin()) - 1;
}

Position BRINDLE_METHOD BenchDocument::LineStart(Position line) const {
    if (line <= 0)
        return 0;
    if (line >= lineCount())
        return Length();
    return lineStarts_[static_cast<std::size_t>(line)];
}

Position BRINDLE_METHOD BenchDocument::LineEnd(Position line) const {
    return line + 1 >= lineCount() ? Length() : LineStart(line + 1);
}

int BRINDLE_METHOD BenchDocument::GetLevel(Position line) const {
    return line >= 0 && line < lineCount() ? levels_[static_cast<std::size_t>(line)] : 0;
}

int BRINDLE_METHOD BenchDocument::SetLevel(Position line, int level) {
    if (line < 0 || line >= lineCount())
        return 0;
    levels_[static_cast<std::size_t>(line)] = level;
    return level;
}

void BRINDLE_METHOD BenchDocument::StartStyling(Position position) {
    stylingPosition_ = position;
}

bool BRINDLE_METHOD BenchDocument::SetStyleFor(Position length, char style) {
    // Painting stops at the end of the text, though the styling position moves by the full length:
    // in 10 bytes, a run of 5 from position 8 paints 8 and 9 and leaves the position at 13.
    const Position end = std::min(stylingPosition_ + std::max<Position>(length, 0), Length());
    for (Position at = std::max<Position>(stylingPosition_, 0); at < end; ++at)
        styles_[static_cast<std::size_t>(at)] = style;
    stylingPosition_ += length;
    return true;
}

bool BRINDLE_METHOD BenchDocument::SetStyles(Position length, const char* styles) {
    const Position from = std::max<Position>(stylingPosition_, 0);
    const Position end = std::min(stylingPosition_ + std::max<Position>(length, 0), Length());
    // When the styling position is negative, the style bytes that fall before the text are
    // skipped: from -2 with length 5, styles[2] to styles[4] land on positions 0 to 2.
    if (styles != nullptr && end > from)
        std::memcpy(styles_.data() + from, styles + (from - stylingPosition_),
                    static_cast<std::size_t>(end - from));
    stylingPosition_ += length;
    return true;
}

Position BRINDLE_METHOD BenchDocument::GetRelativePosition(Position start, Position offset) const {
    return std::clamp<Position>(start + offset, 0, Length());
}

int BRINDLE_METHOD BenchDocument::GetCharacterAndWidth(Position position, Position* width) const {
    if (width != nullptr)
        *width = 1;
    return position >= 0 && position < Length()
               ? static_cast<unsigned char>(text_[static_cast<std::size_t>(position)])
               : 0;
}

} // namespace brindle::bench
