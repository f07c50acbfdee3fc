// The plug-in host's document.
#include "HostDocument.h"

#include <algorithm>

namespace brindle::host {

namespace {
// The document-interface version of the editors this host stands in for.
constexpr int kDocumentVersion = 3;
// UTF-8, the code page the editor gives documents that the plug-in styles.
constexpr int kCodePageUtf8 = 65001;
} // namespace

// styles_ is sized from text_, not from the moved-from parameter; this relies on text_ being
// declared before styles_. For "a\r\nb\rc" the line starts become 0, 3 and 5.
HostDocument::HostDocument(std::string text)
    : text_(std::move(text)), styles_(text_.size(), kUnstyled) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // A CR before an LF is passed over and the LF ends the line, so CRLF counts once. A text
        // ending in a line end gets a last, empty line that starts at Length().
        if (text_[i] == '\n' ||
            (text_[i] == '\r' && (i + 1 == text_.size() || text_[i + 1] != '\n')))
            lineStarts_.push_back(static_cast<Position>(i + 1));
    }
    // Sized after the index is complete, so that validLine guards these two vectors as well as the
    // line starts.
    levels_.assign(lineStarts_.size(), kNoLevel);
    lineStates_.assign(lineStarts_.size(), 0);
}

int BRINDLE_METHOD HostDocument::Version() const {
    return kDocumentVersion;
}

void BRINDLE_METHOD HostDocument::SetErrorStatus(int status) {
    fault("SetErrorStatus(" + std::to_string(status) + ")");
}

Position BRINDLE_METHOD HostDocument::Length() const {
    return static_cast<Position>(text_.size());
}

// Copies exactly length bytes and adds no terminator. A bad range, or a null buffer even for zero
// bytes, is recorded and leaves the buffer untouched.
void BRINDLE_METHOD HostDocument::GetCharRange(char* buffer, Position position,
                                               Position length) const {
    if (buffer == nullptr || position < 0 || length < 0 || position + length > Length()) {
        fault("GetCharRange(" + std::to_string(position) + ", " + std::to_string(length) + ")");
        return;
    }
    std::copy_n(text_.begin() + position, length, buffer);
}

// Outside the text the answer is 0 and no fault; a byte inside it that was never styled gives
// kUnstyled.
char BRINDLE_METHOD HostDocument::StyleAt(Position position) const {
    if (position < 0 || position >= Length())
        return 0;
    return styles_[static_cast<std::size_t>(position)];
}

Position BRINDLE_METHOD HostDocument::LineFromPosition(Position position) const {
    if (position <= 0)
        return 0;
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position);
    return static_cast<Position>(after - lineStarts_.begin()) - 1;
}

// Lines out of range are clamped: negative ones to 0, those past the last to Length().
Position BRINDLE_METHOD HostDocument::LineStart(Position line) const {
    if (line <= 0)
        return 0;
    if (line >= lineCount())
        return Length();
    return lineStarts_[static_cast<std::size_t>(line)];
}

int BRINDLE_METHOD HostDocument::GetLevel(Position line) const {
    return validLine(line) ? levels_[static_cast<std::size_t>(line)] : kNoLevel;
}

// Returns the level it replaces, which is kNoLevel on the first call for a line.
int BRINDLE_METHOD HostDocument::SetLevel(Position line, int level) {
    if (!validLine(line)) {
        fault("SetLevel(" + std::to_string(line) + ") beyond the last line");
        return kNoLevel;
    }
    const int previous = levels_[static_cast<std::size_t>(line)];
    levels_[static_cast<std::size_t>(line)] = level;
    return previous;
}

int BRINDLE_METHOD HostDocument::GetLineState(Position line) const {
    return validLine(line) ? lineStates_[static_cast<std::size_t>(line)] : 0;
}

// Unlike SetLevel, a line out of range is ignored here without a fault.
int BRINDLE_METHOD HostDocument::SetLineState(Position line, int state) {
    if (!validLine(line))
        return 0;
    const int previous = lineStates_[static_cast<std::size_t>(line)];
    lineStates_[static_cast<std::size_t>(line)] = state;
    return previous;
}

// The end of the text is a valid place to start. A position outside is recorded but still stored,
// so the next write is refused by writeStyles as well.
void BRINDLE_METHOD HostDocument::StartStyling(Position position) {
    if (position < 0 || position > Length())
        fault("StartStyling(" + std::to_string(position) + ") outside the document");
    stylingPosition_ = position;
}

// All or nothing: the range is checked before the first byte is written. In a text of 9 bytes with
// styling at 6, a length of 4 is a fault and changes nothing, while 3 writes to the end.
bool HostDocument::writeStyles(Position length, const char* styles, char style,
                               const char* operation) {
    if (length < 0 || stylingPosition_ < 0 || stylingPosition_ + length > Length()) {
        fault(std::string(operation) + "(" + std::to_string(length) + ") at " +
              std::to_string(stylingPosition_) + " beyond the document end");
        return false;
    }
    // A null buffer selects the single style for the whole run.
    for (Position i = 0; i < length; ++i)
        styles_[static_cast<std::size_t>(stylingPosition_ + i)] = styles ? styles[i] : style;
    // Moves on so that successive calls continue where the last one stopped, without another
    // StartStyling.
    stylingPosition_ += length;
    return true;
}

bool BRINDLE_METHOD HostDocument::SetStyleFor(Position length, char style) {
    return writeStyles(length, nullptr, style, "SetStyleFor");
}

bool BRINDLE_METHOD HostDocument::SetStyles(Position length, const char* styles) {
    // Has to be caught here, because writeStyles takes a null buffer as a request to fill and
    // would write style 0. Null with a length of zero goes through and writes nothing.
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

void BRINDLE_METHOD HostDocument::ChangeLexerState(Position start, Position end) {
    fault("ChangeLexerState(" + std::to_string(start) + ", " + std::to_string(end) + ")");
}

int BRINDLE_METHOD HostDocument::CodePage() const {
    return kCodePageUtf8;
}

// UTF-8 has no double-byte lead bytes, which agrees with the code page reported above.
bool BRINDLE_METHOD HostDocument::IsDBCSLeadByte(char) const {
    return false;
}

// Stays valid for the document's lifetime, as no method changes text_ after construction.
const char* BRINDLE_METHOD HostDocument::BufferPointer() {
    return text_.data();
}

// Counts columns, not bytes: a tab moves to the next multiple of 8, so from column 3 to 8 and from
// 8 to 16. The first other character, a line end included, stops the count.
int BRINDLE_METHOD HostDocument::GetLineIndentation(Position line) {
    if (!validLine(line))
        return 0;
    int indentation = 0;
    for (Position i = LineStart(line); i < Length(); ++i) {
        const char c = text_[static_cast<std::size_t>(i)];
        if (c == ' ')
            ++indentation;
        else if (c == '\t')
            indentation = (indentation / 8 + 1) * 8;
        else
            break;
    }
    return indentation;
}

Position BRINDLE_METHOD HostDocument::LineEnd(Position line) const {
    // The position of the line's end-of-line characters (the next line's start without them).
    if (line < 0)
        return 0;
    // The last line has no line end to take off.
    if (line + 1 >= lineCount())
        return Length();
    Position end = lineStarts_[static_cast<std::size_t>(line + 1)];
    if (end > 0 && text_[static_cast<std::size_t>(end - 1)] == '\n')
        --end;
    if (end > LineStart(line) && text_[static_cast<std::size_t>(end - 1)] == '\r')
        --end;
    return end;
}

Position BRINDLE_METHOD HostDocument::GetRelativePosition(Position start,
                                                          Position characterOffset) const {
    // Bytes are characters here: the host does not decode UTF-8 for this.
    const Position position = start + characterOffset;
    // The end itself is a valid result: in 9 bytes, 8 plus 1 gives 9, but 8 plus 2 gives -1.
    return position < 0 || position > Length() ? -1 : position;
}

int BRINDLE_METHOD HostDocument::GetCharacterAndWidth(Position position, Position* width) const {
    if (width != nullptr)
        *width = position >= 0 && position < Length() ? 1 : 0;
    // The cast keeps bytes above 127 positive: 0xC3 comes back as 195. Outside the text both
    // character and width are 0, which tells that case from a real zero byte of width 1.
    return position >= 0 && position < Length()
               ? static_cast<unsigned char>(text_[static_cast<std::size_t>(position)])
               : 0;
}

} // namespace brindle::host
