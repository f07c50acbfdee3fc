// The document the command-line host hands to a lexer: the file's bytes with the styles and fold
// levels the lexer writes, answering every slot of the editor's document interface.
#pragma once

#include "plugin/IDocument.h"

#include <string>
#include <vector>

namespace brindle::tools {

// Fold-level bits as the editor stores them: the depth above a base of 0x400 in the low 12 bits,
// a flag for lines holding only white space, and a flag for the first line of a fold.
inline constexpr int kFoldLevelBase = 0x400;
inline constexpr int kFoldLevelNumberMask = 0x0FFF;
inline constexpr int kFoldLevelWhiteFlag = 0x1000;
inline constexpr int kFoldLevelHeaderFlag = 0x2000;

// Fields:
//   text_        the bytes as read from the file, never changed; BufferPointer hands them out.
//   styles_      one style byte per text byte; 0 until a lexer writes one, as in a fresh editor.
//   levels_      one fold level per line; kFoldLevelBase until a lexer sets one.
//   lineStates_  one per line, 0 until set.
//   lineStarts_  the first byte of every line. Lines end as the editor ends them: after LF,
//                after CR not followed by LF, after CRLF; the last line may be empty.
//   stylingAt_   where the next SetStyles or SetStyleFor writes.
class HostDocument final : public IDocument {
public:
    explicit HostDocument(std::string text);

    const std::string& text() const { return text_; }
    const std::string& styles() const { return styles_; }
    const std::vector<int>& levels() const { return levels_; }
    Position lineCount() const { return static_cast<Position>(lineStarts_.size()); }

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
    bool validLine(Position line) const { return line >= 0 && line < lineCount(); }

    std::string text_;
    std::string styles_;
    std::vector<int> levels_;
    std::vector<int> lineStates_;
    std::vector<Position> lineStarts_;
    Position stylingAt_ = 0;
    int errorStatus_ = 0;
};

} // namespace brindle::tools
