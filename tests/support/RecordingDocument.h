// The test double for the editor's document: the document every host of ours uses, with a
// sentinel for bytes never styled and lines never folded, and the ordered list of calls.
#pragma once

#include "tools/common/HostDocument.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brindle::test {

// Each call is recorded, then answered by the shared document as the editor answers it. A
// SetLevel beyond the last line and a SetStyles past the document end or without a buffer fail
// the running test; the document's other faults are kept in faults().
class RecordingDocument final : public tools::HostDocument {
public:
    // A style byte that no lexer writes: marks bytes that were never styled.
    static constexpr char kUnstyled = tools::kUnstyled;
    // The level of a line that SetLevel never touched.
    static constexpr int kNoLevel = tools::kNoLevel;

    explicit RecordingDocument(std::string text);

    // One call made on the document, in order: the operation's name and its integer arguments.
    struct Call {
        std::string operation;
        std::vector<std::int64_t> arguments;
        bool operator==(const Call&) const = default;
    };

    const std::vector<Call>& calls() const { return calls_; }

    // Forgets the calls (styles and levels stay).
    void clearCalls() { calls_.clear(); }
    // Returns BufferPointer as null, as a host without a contiguous buffer would.
    void setNullBuffer(bool value) { nullBuffer_ = value; }
    // Makes LineFromPosition answer this line for every position, as a broken host might;
    // a negative value restores the true answers.
    void setLineAnswer(Position line) { lineAnswer_ = line; }
    // The operation names of the calls, in order.
    std::vector<std::string> operations() const;

    int BRINDLE_METHOD Version() const override;
    void BRINDLE_METHOD SetErrorStatus(int status) override;
    Position BRINDLE_METHOD Length() const override;
    void BRINDLE_METHOD GetCharRange(char* buffer, Position position,
                                     Position length) const override;
    char BRINDLE_METHOD StyleAt(Position position) const override;
    Position BRINDLE_METHOD LineFromPosition(Position position) const override;
    Position BRINDLE_METHOD LineStart(Position line) const override;
    int BRINDLE_METHOD GetLevel(Position line) const override;
    int BRINDLE_METHOD SetLevel(Position line, int level) override;
    int BRINDLE_METHOD GetLineState(Position line) const override;
    int BRINDLE_METHOD SetLineState(Position line, int state) override;
    void BRINDLE_METHOD StartStyling(Position position) override;
    bool BRINDLE_METHOD SetStyleFor(Position length, char style) override;
    bool BRINDLE_METHOD SetStyles(Position length, const char* styles) override;
    void BRINDLE_METHOD DecorationSetCurrentIndicator(int indicator) override;
    void BRINDLE_METHOD DecorationFillRange(Position position, int value,
                                            Position fillLength) override;
    void BRINDLE_METHOD ChangeLexerState(Position start, Position end) override;
    int BRINDLE_METHOD CodePage() const override;
    bool BRINDLE_METHOD IsDBCSLeadByte(char ch) const override;
    const char* BRINDLE_METHOD BufferPointer() override;
    int BRINDLE_METHOD GetLineIndentation(Position line) override;
    Position BRINDLE_METHOD LineEnd(Position line) const override;
    Position BRINDLE_METHOD GetRelativePosition(Position start,
                                                Position characterOffset) const override;
    int BRINDLE_METHOD GetCharacterAndWidth(Position position, Position* width) const override;

private:
    void record(std::string operation, std::vector<std::int64_t> arguments = {}) const;
    // Fails the running test with each fault the shared document recorded since `before`.
    void failOnFaultsSince(std::size_t before) const;

    bool nullBuffer_ = false;
    Position lineAnswer_ = -1;
    mutable std::vector<Call> calls_;
};

} // namespace brindle::test
