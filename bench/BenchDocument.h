// A lean document for the benchmarks: the text, one style byte per text byte and one fold level
// per line, with none of the call recording of the test double, so that what is timed is the
// lexer and not the document.
#pragma once

#include "host/IDocument.h"

#include <string>
#include <vector>

namespace brindle::bench {

class BenchDocument final : public IDocument {
public:
    explicit BenchDocument(std::string text);

    const std::string& text() const { return text_; }
    const std::string& styles() const { return styles_; }
    const std::vector<int>& levels() const { return levels_; }
    Position lineCount() const { return static_cast<Position>(lineStarts_.size()); }

    int BRINDLE_METHOD Version() const override { return 3; }
    void BRINDLE_METHOD SetErrorStatus(int) override {}
    Position BRINDLE_METHOD Length() const override;
    void BRINDLE_METHOD GetCharRange(char* buffer, Position position,
                                     Position length) const override;
    char BRINDLE_METHOD StyleAt(Position position) const override;
    Position BRINDLE_METHOD LineFromPosition(Position position) const override;
    Position BRINDLE_METHOD LineStart(Position line) const override;
    int BRINDLE_METHOD GetLevel(Position line) const override;
    int BRINDLE_METHOD SetLevel(Position line, int level) override;
    int BRINDLE_METHOD GetLineState(Position) const override { return 0; }
    int BRINDLE_METHOD SetLineState(Position, int) override { return 0; }
    void BRINDLE_METHOD StartStyling(Position position) override;
    bool BRINDLE_METHOD SetStyleFor(Position length, char style) override;
    bool BRINDLE_METHOD SetStyles(Position length, const char* styles) override;
    void BRINDLE_METHOD DecorationSetCurrentIndicator(int) override {}
    void BRINDLE_METHOD DecorationFillRange(Position, int, Position) override {}
    void BRINDLE_METHOD ChangeLexerState(Position, Position) override {}
    int BRINDLE_METHOD CodePage() const override { return 65001; }
    bool BRINDLE_METHOD IsDBCSLeadByte(char) const override { return false; }
    const char* BRINDLE_METHOD BufferPointer() override { return text_.data(); }
    int BRINDLE_METHOD GetLineIndentation(Position) override { return 0; }
    Position BRINDLE_METHOD LineEnd(Position line) const override;
    Position BRINDLE_METHOD GetRelativePosition(Position start, Position offset) const override;
    int BRINDLE_METHOD GetCharacterAndWidth(Position position, Position* width) const override;

private:
    std::string text_;
    std::string styles_;
    std::vector<int> levels_;
    // Line starts as the editor counts lines: after LF, after CR not followed by LF, after CRLF.
    std::vector<Position> lineStarts_;
    Position stylingPosition_ = 0;
};

} // namespace brindle::bench
