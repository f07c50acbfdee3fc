// The host programs' document: bytes, styles, fold levels and line states, with lines counted
// as the editor counts them, UTF-8 characters, and misuse recorded rather than fatal.
#include "tools/common/HostDocument.h"

#include <algorithm>

namespace brindle::tools {

namespace {

// The interface release whose 24 slots this document implements. A later release number would
// promise a lexer interfaces this document does not offer.
constexpr int kDocumentVersion = 2;
// The document's code page as the editor reports it: UTF-8.
constexpr int kCodePageUtf8 = 65001;
// What the editor answers for a position that cannot be reached.
constexpr Position kInvalidPosition = -1;
// Tab stops every 8 columns, the editor's default.
constexpr int kTabWidth = 8;

bool isContinuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

} // namespace

Position utf8Width(std::string_view text, Position position) {
    const auto at = [&](Position offset) {
        return static_cast<unsigned char>(text[static_cast<std::size_t>(position + offset)]);
    };
    const Position left = static_cast<Position>(text.size()) - position;
    const unsigned char lead = at(0);
    Position width = 1;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        width = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        width = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        width = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 1;
    }
    if (left < width || at(1) < low || at(1) > high)
        return 1;
    for (Position i = 2; i < width; ++i) {
        if (!isContinuation(at(i)))
            return 1;
    }
    return width;
}

HostDocument::HostDocument(std::string text, InitialMarks initial)
    : text_(std::move(text)), initial_(initial), styles_(text_.size(), initial.style) {
    indexLines();
    levels_.assign(lineStarts_.size(), initial_.level);
    lineStates_.assign(lineStarts_.size(), 0);
}

void HostDocument::indexLines() {
    lineStarts_.assign(1, 0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        const bool lineFeed = text_[i] == '\n';
        const bool loneReturn = text_[i] == '\r' && (i + 1 == text_.size() || text_[i + 1] != '\n');
        if (lineFeed || loneReturn)
            lineStarts_.push_back(static_cast<Position>(i + 1));
    }
}

// The lines added are counted from the line index, so that a CR and an LF meeting or parting
// at the edit count as the editor counts them.
void HostDocument::insertText(Position position, std::string_view bytes) {
    position = std::clamp<Position>(position, 0, size());
    const auto below = static_cast<std::size_t>(LineFromPosition(position) + 1);
    const auto linesBefore = static_cast<std::size_t>(lineCount());
    text_.insert(static_cast<std::size_t>(position), bytes);
    styles_.insert(static_cast<std::size_t>(position), bytes.size(), 0);
    indexLines();
    const std::size_t added = static_cast<std::size_t>(lineCount()) -
                              std::min(linesBefore, static_cast<std::size_t>(lineCount()));
    const int level = below < levels_.size() ? levels_[below] : initial_.level;
    levels_.insert(levels_.begin() + static_cast<std::ptrdiff_t>(below), added, level);
    lineStates_.insert(lineStates_.begin() + static_cast<std::ptrdiff_t>(below), added, 0);
    levels_.resize(lineStarts_.size(), initial_.level);
    lineStates_.resize(lineStarts_.size(), 0);
    stylingAt_ = std::min(stylingAt_, position);
}

void HostDocument::deleteText(Position position, Position length) {
    position = std::clamp<Position>(position, 0, size());
    length = std::clamp<Position>(length, 0, size() - position);
    const auto below = static_cast<std::size_t>(LineFromPosition(position) + 1);
    const auto linesBefore = static_cast<std::size_t>(lineCount());
    text_.erase(static_cast<std::size_t>(position), static_cast<std::size_t>(length));
    styles_.erase(static_cast<std::size_t>(position), static_cast<std::size_t>(length));
    indexLines();
    std::size_t removed =
        linesBefore - std::min(linesBefore, static_cast<std::size_t>(lineCount()));
    for (; removed > 0 && below < levels_.size(); --removed) {
        const int header = levels_[below] & kFoldLevelHeaderFlag;
        levels_.erase(levels_.begin() + static_cast<std::ptrdiff_t>(below));
        lineStates_.erase(lineStates_.begin() + static_cast<std::ptrdiff_t>(below));
        if (below == levels_.size() - 1)
            levels_[below - 1] &= ~kFoldLevelHeaderFlag;
        else
            levels_[below - 1] |= header;
    }
    levels_.resize(lineStarts_.size(), initial_.level);
    lineStates_.resize(lineStarts_.size(), 0);
    stylingAt_ = std::min(stylingAt_, position);
}

void HostDocument::clearStylesAndLevels() {
    std::fill(styles_.begin(), styles_.end(), 0);
    std::fill(levels_.begin(), levels_.end(), initial_.level);
    stylingAt_ = size();
}

int BRINDLE_METHOD HostDocument::Version() const {
    return kDocumentVersion;
}

// The lexer reports no errors to the editor: a call is a fault.
void BRINDLE_METHOD HostDocument::SetErrorStatus(int status) {
    fault("SetErrorStatus(" + std::to_string(status) + ")");
}

Position BRINDLE_METHOD HostDocument::Length() const {
    return size();
}

void BRINDLE_METHOD HostDocument::GetCharRange(char* buffer, Position position,
                                               Position length) const {
    if (buffer == nullptr || length < 0 || position < 0 || position + length > size())
        fault("GetCharRange(" + std::to_string(position) + ", " + std::to_string(length) + ")");
    if (buffer == nullptr || length <= 0)
        return;
    // Bytes outside the document read as NUL, so the caller's buffer is always filled.
    for (Position i = 0; i < length; ++i) {
        const Position at = position + i;
        buffer[i] = at >= 0 && at < size() ? text_[static_cast<std::size_t>(at)] : '\0';
    }
}

char BRINDLE_METHOD HostDocument::StyleAt(Position position) const {
    return position >= 0 && position < size() ? styles_[static_cast<std::size_t>(position)] : 0;
}

Position BRINDLE_METHOD HostDocument::LineFromPosition(Position position) const {
    if (position <= 0)
        return 0;
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position);
    return static_cast<Position>(after - lineStarts_.begin()) - 1;
}

Position BRINDLE_METHOD HostDocument::LineStart(Position line) const {
    return startOfLine(line);
}

Position HostDocument::startOfLine(Position line) const {
    if (line <= 0)
        return 0;
    if (line >= lineCount())
        return size();
    return lineStarts_[static_cast<std::size_t>(line)];
}

int BRINDLE_METHOD HostDocument::GetLevel(Position line) const {
    return validLine(line) ? levels_[static_cast<std::size_t>(line)] : initial_.level;
}

int BRINDLE_METHOD HostDocument::SetLevel(Position line, int level) {
    if (!validLine(line)) {
        fault("SetLevel(" + std::to_string(line) + ") beyond the last line");
        return initial_.level;
    }
    const int previous = levels_[static_cast<std::size_t>(line)];
    levels_[static_cast<std::size_t>(line)] = level;
    return previous;
}

int BRINDLE_METHOD HostDocument::GetLineState(Position line) const {
    return validLine(line) ? lineStates_[static_cast<std::size_t>(line)] : 0;
}

int BRINDLE_METHOD HostDocument::SetLineState(Position line, int state) {
    if (!validLine(line))
        return 0;
    const int previous = lineStates_[static_cast<std::size_t>(line)];
    lineStates_[static_cast<std::size_t>(line)] = state;
    return previous;
}

void BRINDLE_METHOD HostDocument::StartStyling(Position position) {
    if (position < 0 || position > size())
        fault("StartStyling(" + std::to_string(position) + ") outside the document");
    stylingAt_ = std::clamp<Position>(position, 0, size());
}

bool HostDocument::writeStyles(Position length, const char* styles, char style,
                               const char* operation) {
    if (length < 0) {
        fault(std::string(operation) + "(" + std::to_string(length) + ")");
        return false;
    }
    // Styles beyond the document end are dropped, as the editor drops them.
    if (length > size() - stylingAt_)
        fault(std::string(operation) + "(" + std::to_string(length) + ") at " +
              std::to_string(stylingAt_) + " beyond the document end");
    const Position end = stylingAt_ + std::min(length, size() - stylingAt_);
    if (styles != nullptr)
        std::copy(styles, styles + (end - stylingAt_), styles_.begin() + stylingAt_);
    else
        std::fill(styles_.begin() + stylingAt_, styles_.begin() + end, style);
    stylingAt_ = end;
    return true;
}

bool BRINDLE_METHOD HostDocument::SetStyleFor(Position length, char style) {
    return writeStyles(length, nullptr, style, "SetStyleFor");
}

bool BRINDLE_METHOD HostDocument::SetStyles(Position length, const char* styles) {
    if (styles == nullptr && length > 0) {
        fault("SetStyles without a buffer");
        return false;
    }
    return writeStyles(length, styles, 0, "SetStyles");
}

// The lexer draws no indicators and keeps no state between lines: these calls are faults.
void BRINDLE_METHOD HostDocument::DecorationSetCurrentIndicator(int indicator) {
    fault("DecorationSetCurrentIndicator(" + std::to_string(indicator) + ")");
}

void BRINDLE_METHOD HostDocument::DecorationFillRange(Position position, int value,
                                                      Position fillLength) {
    fault("DecorationFillRange(" + std::to_string(position) + ", " + std::to_string(value) + ", " +
          std::to_string(fillLength) + ")");
}

// A lexer that styled less than it was asked asks the editor to come back for the rest; the
// editor here is whoever drives the lexer (styleAsEditor), so this only counts the asks.
void BRINDLE_METHOD HostDocument::ChangeLexerState(Position start, Position end) {
    if (start < 0 || end < start || end > size())
        fault("ChangeLexerState(" + std::to_string(start) + ", " + std::to_string(end) + ")");
    ++lexerStateChanges_;
}

void HostDocument::moveStyledEndBack(Position position) {
    stylingAt_ = std::clamp<Position>(std::min(stylingAt_, position), 0, size());
}

std::size_t styleAsEditor(ILexer5& lexer, HostDocument& document, Position start, Position end,
                          int initStyle) {
    end = std::min(end, document.Length());
    start = std::clamp<Position>(start, 0, end);
    // A lexer gives up a parse it cannot finish within its own limit, so the calls end; this
    // bound only keeps a broken lexer from holding a test for ever.
    constexpr std::size_t kMaxCalls = 10'000'000;
    // After the first request the editor goes on in chunks of at most this many bytes, as its
    // idle styling does.
    constexpr Position kChunk = 128 << 10;
    std::size_t calls = 0;
    Position from = start;
    Position to = end;
    do {
        document.moveStyledEndBack(from);
        lexer.Lex(static_cast<PositionU>(from), to - from, initStyle, &document);
        lexer.Fold(static_cast<PositionU>(from), to - from, initStyle, &document);
        ++calls;
        const Position styled = document.styledEnd();
        if (styled >= end)
            break;
        // The editor styles on from the start of the line its styled end is on.
        from = std::max<Position>(document.LineStart(document.LineFromPosition(styled)), 0);
        from = std::min(from, end);
        to = std::min(end, std::max(styled, from) + kChunk);
    } while (calls < kMaxCalls);
    return calls;
}

int BRINDLE_METHOD HostDocument::CodePage() const {
    return kCodePageUtf8;
}

// UTF-8 has no double-byte lead bytes.
bool BRINDLE_METHOD HostDocument::IsDBCSLeadByte(char) const {
    return false;
}

const char* BRINDLE_METHOD HostDocument::BufferPointer() {
    return text_.c_str();
}

int BRINDLE_METHOD HostDocument::GetLineIndentation(Position line) {
    if (!validLine(line))
        return 0;
    int column = 0;
    for (Position at = startOfLine(line); at < endOfLine(line); ++at) {
        const char byte = text_[static_cast<std::size_t>(at)];
        if (byte == ' ')
            ++column;
        else if (byte == '\t')
            column = (column / kTabWidth + 1) * kTabWidth;
        else
            break;
    }
    return column;
}

Position BRINDLE_METHOD HostDocument::LineEnd(Position line) const {
    return endOfLine(line);
}

Position HostDocument::endOfLine(Position line) const {
    if (line < 0)
        return 0;
    if (line >= lineCount() - 1)
        return size();
    // The next line's start, less the CR, LF or CRLF that ended this one.
    Position end = lineStarts_[static_cast<std::size_t>(line + 1)];
    if (end > 0 && text_[static_cast<std::size_t>(end - 1)] == '\n')
        --end;
    if (end > 0 && text_[static_cast<std::size_t>(end - 1)] == '\r')
        --end;
    return end;
}

Position BRINDLE_METHOD HostDocument::GetRelativePosition(Position start,
                                                          Position characterOffset) const {
    if (start < 0 || start > size())
        return kInvalidPosition;
    Position at = start;
    for (; characterOffset > 0; --characterOffset) {
        if (at >= size())
            return kInvalidPosition;
        at += utf8Width(text_, at);
    }
    for (; characterOffset < 0; ++characterOffset) {
        if (at <= 0)
            return kInvalidPosition;
        // The character before is the longest well-formed sequence that ends here; a byte
        // that ends none counts alone.
        Position previous = at - 1;
        for (Position from = std::max<Position>(0, at - 4); from < at - 1; ++from) {
            if (utf8Width(text_, from) == at - from) {
                previous = from;
                break;
            }
        }
        at = previous;
    }
    return at;
}

int BRINDLE_METHOD HostDocument::GetCharacterAndWidth(Position position, Position* width) const {
    if (position < 0 || position >= size()) {
        if (width != nullptr)
            *width = 0;
        return 0;
    }
    const Position size = utf8Width(text_, position);
    const auto byte = [&](Position i) {
        return static_cast<unsigned char>(text_[static_cast<std::size_t>(position + i)]);
    };
    int character = byte(0);
    if (size > 1) {
        static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
        character = byte(0) & kLeadMask[size];
        for (Position i = 1; i < size; ++i)
            character = (character << 6) | (byte(i) & 0x3F);
    }
    if (width != nullptr)
        *width = size;
    return character;
}

} // namespace brindle::tools
