// The recording document used by the lexer tests.
#include "support/RecordingDocument.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace brindle::test {

RecordingDocument::RecordingDocument(std::string text)
    : text_(std::move(text)), styles_(text_.size(), kUnstyled) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\n' ||
            (text_[i] == '\r' && (i + 1 == text_.size() || text_[i + 1] != '\n')))
            lineStarts_.push_back(static_cast<Position>(i + 1));
    }
    levels_.assign(lineStarts_.size(), kNoLevel);
}

void RecordingDocument::record(std::string operation, std::vector<std::int64_t> arguments) const {
    calls_.push_back({std::move(operation), std::move(arguments)});
}

std::vector<std::string> RecordingDocument::operations() const {
    std::vector<std::string> names;
    for (const Call& call : calls_)
        names.push_back(call.operation);
    return names;
}

int BRINDLE_METHOD RecordingDocument::Version() const {
    record("Version");
    return 3;
}

void BRINDLE_METHOD RecordingDocument::SetErrorStatus(int status) {
    record("SetErrorStatus", {status});
}

Position BRINDLE_METHOD RecordingDocument::Length() const {
    record("Length");
    return static_cast<Position>(text_.size());
}

void BRINDLE_METHOD RecordingDocument::GetCharRange(char* buffer, Position position,
                                                    Position length) const {
    record("GetCharRange", {position, length});
    for (Position i = 0; i < length; ++i) {
        const Position at = position + i;
        buffer[i] = at >= 0 && at < Length() ? text_[static_cast<std::size_t>(at)] : '\0';
    }
}

char BRINDLE_METHOD RecordingDocument::StyleAt(Position position) const {
    record("StyleAt", {position});
    return position >= 0 && static_cast<std::size_t>(position) < styles_.size()
               ? styles_[static_cast<std::size_t>(position)]
               : 0;
}

Position BRINDLE_METHOD RecordingDocument::LineFromPosition(Position position) const {
    record("LineFromPosition", {position});
    if (lineAnswer_ >= 0)
        return lineAnswer_;
    if (position <= 0)
        return 0;
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position);
    return static_cast<Position>(after - lineStarts_.begin()) - 1;
}

Position BRINDLE_METHOD RecordingDocument::LineStart(Position line) const {
    record("LineStart", {line});
    if (line < 0)
        return 0;
    if (static_cast<std::size_t>(line) >= lineStarts_.size())
        return static_cast<Position>(text_.size());
    return lineStarts_[static_cast<std::size_t>(line)];
}

int BRINDLE_METHOD RecordingDocument::GetLevel(Position line) const {
    record("GetLevel", {line});
    return line >= 0 && static_cast<std::size_t>(line) < levels_.size()
               ? levels_[static_cast<std::size_t>(line)]
               : kNoLevel;
}

int BRINDLE_METHOD RecordingDocument::SetLevel(Position line, int level) {
    record("SetLevel", {line, level});
    if (line < 0 || static_cast<std::size_t>(line) >= levels_.size()) {
        ADD_FAILURE() << "SetLevel(" << line << ") beyond the last line";
        return kNoLevel;
    }
    const int previous = levels_[static_cast<std::size_t>(line)];
    levels_[static_cast<std::size_t>(line)] = level;
    return previous;
}

int BRINDLE_METHOD RecordingDocument::GetLineState(Position line) const {
    record("GetLineState", {line});
    return 0;
}

int BRINDLE_METHOD RecordingDocument::SetLineState(Position line, int state) {
    record("SetLineState", {line, state});
    return 0;
}

void BRINDLE_METHOD RecordingDocument::StartStyling(Position position) {
    record("StartStyling", {position});
    stylingPosition_ = position;
}

bool BRINDLE_METHOD RecordingDocument::SetStyleFor(Position length, char style) {
    record("SetStyleFor", {length, style});
    for (Position i = 0; i < length; ++i) {
        const std::size_t at = static_cast<std::size_t>(stylingPosition_ + i);
        if (at < styles_.size())
            styles_[at] = style;
    }
    stylingPosition_ += length;
    return true;
}

bool BRINDLE_METHOD RecordingDocument::SetStyles(Position length, const char* styles) {
    record("SetStyles", {length});
    if (length < 0 || stylingPosition_ < 0 ||
        static_cast<std::size_t>(stylingPosition_ + length) > styles_.size()) {
        ADD_FAILURE() << "SetStyles(" << length << ") at " << stylingPosition_
                      << " beyond the document end";
        return false;
    }
    if (length > 0 && styles == nullptr) {
        ADD_FAILURE() << "SetStyles without a buffer";
        return false;
    }
    std::copy(styles, styles + length, styles_.begin() + stylingPosition_);
    stylingPosition_ += length;
    return true;
}

void BRINDLE_METHOD RecordingDocument::DecorationSetCurrentIndicator(int indicator) {
    record("DecorationSetCurrentIndicator", {indicator});
}

void BRINDLE_METHOD RecordingDocument::DecorationFillRange(Position position, int value,
                                                           Position fillLength) {
    record("DecorationFillRange", {position, value, fillLength});
}

void BRINDLE_METHOD RecordingDocument::ChangeLexerState(Position start, Position end) {
    record("ChangeLexerState", {start, end});
}

int BRINDLE_METHOD RecordingDocument::CodePage() const {
    record("CodePage");
    return 65001;
}

bool BRINDLE_METHOD RecordingDocument::IsDBCSLeadByte(char) const {
    record("IsDBCSLeadByte");
    return false;
}

const char* BRINDLE_METHOD RecordingDocument::BufferPointer() {
    record("BufferPointer");
    return nullBuffer_ ? nullptr : text_.data();
}

int BRINDLE_METHOD RecordingDocument::GetLineIndentation(Position line) {
    record("GetLineIndentation", {line});
    return 0;
}

Position BRINDLE_METHOD RecordingDocument::LineEnd(Position line) const {
    record("LineEnd", {line});
    return line + 1 < lineCount() ? lineStarts_[static_cast<std::size_t>(line + 1)]
                                  : static_cast<Position>(text_.size());
}

Position BRINDLE_METHOD RecordingDocument::GetRelativePosition(Position start,
                                                               Position characterOffset) const {
    record("GetRelativePosition", {start, characterOffset});
    return start + characterOffset;
}

int BRINDLE_METHOD RecordingDocument::GetCharacterAndWidth(Position position,
                                                           Position* width) const {
    record("GetCharacterAndWidth", {position});
    if (width)
        *width = 1;
    return position >= 0 && position < Length() ? static_cast<unsigned char>(text_[position]) : 0;
}

} // namespace brindle::test
