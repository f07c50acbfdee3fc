// The recording layer over the shared document, used by the lexer tests.
#include "support/RecordingDocument.h"

#include <gtest/gtest.h>

namespace brindle::test {

using tools::HostDocument;

// Logs document calls by name and arguments, then hands them to HostDocument, which holds the
// text, styles and levels. The entry is made before the call is passed on, so the log follows the
// order in which the lexer called. SetLevel and SetStyles also turn faults that HostDocument notes
// during the call into failures of the running test. Two settings, lineAnswer_ and nullBuffer_,
// replace a real answer with a chosen one.
RecordingDocument::RecordingDocument(std::string text)
    : HostDocument(std::move(text), tools::kUnwrittenMarks) {}

// Const because the const document methods log too, so the call list has to be changeable in a
// const object.
void RecordingDocument::record(std::string operation, std::vector<std::int64_t> arguments) const {
    calls_.push_back({std::move(operation), std::move(arguments)});
}

// The argument is the size of the fault list taken ahead of a call, so entries from that index on
// are new: with 2 before and 3 after, only faults()[2] is reported. ADD_FAILURE does not stop the
// test, and the caller still returns its result.
void RecordingDocument::failOnFaultsSince(std::size_t before) const {
    for (std::size_t i = before; i < faults().size(); ++i)
        ADD_FAILURE() << faults()[i];
}

// Names come in call order with repeats kept, so a test can compare whole sequences.
std::vector<std::string> RecordingDocument::operations() const {
    std::vector<std::string> names;
    for (const Call& call : calls_)
        names.push_back(call.operation);
    return names;
}

int BRINDLE_METHOD RecordingDocument::Version() const {
    record("Version");
    // The class name in front is needed here and in the other overrides: a plain Version() would
    // call this same method again without end.
    return HostDocument::Version();
}

void BRINDLE_METHOD RecordingDocument::SetErrorStatus(int status) {
    record("SetErrorStatus", {status});
    HostDocument::SetErrorStatus(status);
}

Position BRINDLE_METHOD RecordingDocument::Length() const {
    record("Length");
    return HostDocument::Length();
}

void BRINDLE_METHOD RecordingDocument::GetCharRange(char* buffer, Position position,
                                                    Position length) const {
    // The buffer pointer stays out of the log, as its value differs from run to run.
    record("GetCharRange", {position, length});
    HostDocument::GetCharRange(buffer, position, length);
}

char BRINDLE_METHOD RecordingDocument::StyleAt(Position position) const {
    record("StyleAt", {position});
    return HostDocument::StyleAt(position);
}

Position BRINDLE_METHOD RecordingDocument::LineFromPosition(Position position) const {
    record("LineFromPosition", {position});
    // A negative value means no override. Zero is a real answer, the first line, hence the
    // comparison with >= 0. A chosen answer is returned for every position, and the call is logged
    // all the same.
    if (lineAnswer_ >= 0)
        return lineAnswer_;
    return HostDocument::LineFromPosition(position);
}

Position BRINDLE_METHOD RecordingDocument::LineStart(Position line) const {
    record("LineStart", {line});
    return HostDocument::LineStart(line);
}

int BRINDLE_METHOD RecordingDocument::GetLevel(Position line) const {
    record("GetLevel", {line});
    return HostDocument::GetLevel(line);
}

int BRINDLE_METHOD RecordingDocument::SetLevel(Position line, int level) {
    record("SetLevel", {line, level});
    // Has to be read before the call is passed on, or a fault from this very call would count as
    // old.
    const std::size_t before = faults().size();
    const int previous = HostDocument::SetLevel(line, level);
    failOnFaultsSince(before);
    return previous;
}

int BRINDLE_METHOD RecordingDocument::GetLineState(Position line) const {
    record("GetLineState", {line});
    return HostDocument::GetLineState(line);
}

int BRINDLE_METHOD RecordingDocument::SetLineState(Position line, int state) {
    record("SetLineState", {line, state});
    return HostDocument::SetLineState(line, state);
}

void BRINDLE_METHOD RecordingDocument::StartStyling(Position position) {
    record("StartStyling", {position});
    HostDocument::StartStyling(position);
}

bool BRINDLE_METHOD RecordingDocument::SetStyleFor(Position length, char style) {
    // The style is logged as a number of type char: where char is signed, style 200 appears as
    // -56.
    record("SetStyleFor", {length, style});
    return HostDocument::SetStyleFor(length, style);
}

bool BRINDLE_METHOD RecordingDocument::SetStyles(Position length, const char* styles) {
    // Only the length is logged; a test that wants the style bytes has to read them back from the
    // document.
    record("SetStyles", {length});
    const std::size_t before = faults().size();
    const bool written = HostDocument::SetStyles(length, styles);
    failOnFaultsSince(before);
    return written;
}

void BRINDLE_METHOD RecordingDocument::DecorationSetCurrentIndicator(int indicator) {
    record("DecorationSetCurrentIndicator", {indicator});
    HostDocument::DecorationSetCurrentIndicator(indicator);
}

void BRINDLE_METHOD RecordingDocument::DecorationFillRange(Position position, int value,
                                                           Position fillLength) {
    record("DecorationFillRange", {position, value, fillLength});
    HostDocument::DecorationFillRange(position, value, fillLength);
}

void BRINDLE_METHOD RecordingDocument::ChangeLexerState(Position start, Position end) {
    record("ChangeLexerState", {start, end});
    HostDocument::ChangeLexerState(start, end);
}

int BRINDLE_METHOD RecordingDocument::CodePage() const {
    record("CodePage");
    return HostDocument::CodePage();
}

bool BRINDLE_METHOD RecordingDocument::IsDBCSLeadByte(char ch) const {
    // The character asked about is not part of the entry.
    record("IsDBCSLeadByte");
    return HostDocument::IsDBCSLeadByte(ch);
}

const char* BRINDLE_METHOD RecordingDocument::BufferPointer() {
    record("BufferPointer");
    // HostDocument is asked even when the caller is to get null, so the setting changes the answer
    // and nothing else.
    const char* buffer = HostDocument::BufferPointer();
    return nullBuffer_ ? nullptr : buffer;
}

int BRINDLE_METHOD RecordingDocument::GetLineIndentation(Position line) {
    record("GetLineIndentation", {line});
    return HostDocument::GetLineIndentation(line);
}

Position BRINDLE_METHOD RecordingDocument::LineEnd(Position line) const {
    record("LineEnd", {line});
    return HostDocument::LineEnd(line);
}

Position BRINDLE_METHOD RecordingDocument::GetRelativePosition(Position start,
                                                               Position characterOffset) const {
    record("GetRelativePosition", {start, characterOffset});
    return HostDocument::GetRelativePosition(start, characterOffset);
}

int BRINDLE_METHOD RecordingDocument::GetCharacterAndWidth(Position position,
                                                           Position* width) const {
    // Width is where the answer goes, not an input, so only the position is logged.
    record("GetCharacterAndWidth", {position});
    return HostDocument::GetCharacterAndWidth(position, width);
}

} // namespace brindle::test
