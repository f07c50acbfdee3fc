// The plug-in host's document: a byte text with the editor's line index, and the styles and
// fold levels a lexer writes into it. Misuse of the interface is recorded, not fatal, so the
// host can report every fault of a run.
#pragma once

#include "plugin/IDocument.h"

#include <string>
#include <vector>

namespace brindle::host {

class HostDocument final : public IDocument {
public:
    // A style byte no lexer writes: marks bytes that were never styled.
    static constexpr char kUnstyled = static_cast<char>(0xFF);
    // The level of a line that SetLevel never touched.
    static constexpr int kNoLevel = -1;

    explicit HostDocument(std::string text);
    HostDocument(const HostDocument&) = delete;
    HostDocument& operator=(const HostDocument&) = delete;
    ~HostDocument() = default;

    const std::string& styles() const { return styles_; }
    const std::vector<int>& levels() const { return levels_; }
    Position lineCount() const { return static_cast<Position>(lineStarts_.size()); }
    // Every misuse seen so far (out-of-range writes, unexpected operations), one line each.
    const std::vector<std::string>& faults() const { return faults_; }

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
    void fault(std::string what) const { faults_.push_back(std::move(what)); }
    bool validLine(Position line) const { return line >= 0 && line < lineCount(); }
    // Writes styles at the styling position, for SetStyles and SetStyleFor.
    bool writeStyles(Position length, const char* styles, char style, const char* operation);

    std::string text_;
    std::string styles_;
    std::vector<int> levels_;
    std::vector<int> lineStates_;
    // Line starts as the editor counts lines: after LF, after a CR not followed by LF, after CRLF.
    std::vector<Position> lineStarts_;
    Position stylingPosition_ = 0;
    mutable std::vector<std::string> faults_;
};

} // namespace brindle::host
