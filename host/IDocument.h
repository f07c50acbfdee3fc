// The editor's document interface, as a lexer sees it: the byte text, styling and fold levels.
// Mirrors the layout of Scintilla's IDocument (slots 0 to 23); the lexer calls only Length,
// LineFromPosition, SetLevel, StartStyling, SetStyles and BufferPointer.
#pragma once

#include "host/HostTypes.h"

namespace brindle {

class IDocument {
public:
    // One slot a line, numbered as the host numbers them.
    // clang-format off
    virtual int BRINDLE_METHOD Version() const = 0;                                      // 0
    virtual void BRINDLE_METHOD SetErrorStatus(int status) = 0;                          // 1
    virtual Position BRINDLE_METHOD Length() const = 0;                                  // 2
    virtual void BRINDLE_METHOD GetCharRange(char* buffer, Position position,
                                             Position length) const = 0;                 // 3
    virtual char BRINDLE_METHOD StyleAt(Position position) const = 0;                    // 4
    virtual Position BRINDLE_METHOD LineFromPosition(Position position) const = 0;       // 5
    virtual Position BRINDLE_METHOD LineStart(Position line) const = 0;                  // 6
    virtual int BRINDLE_METHOD GetLevel(Position line) const = 0;                        // 7
    virtual int BRINDLE_METHOD SetLevel(Position line, int level) = 0;                   // 8
    virtual int BRINDLE_METHOD GetLineState(Position line) const = 0;                    // 9
    virtual int BRINDLE_METHOD SetLineState(Position line, int state) = 0;               // 10
    virtual void BRINDLE_METHOD StartStyling(Position position) = 0;                     // 11
    virtual bool BRINDLE_METHOD SetStyleFor(Position length, char style) = 0;            // 12
    virtual bool BRINDLE_METHOD SetStyles(Position length, const char* styles) = 0;      // 13
    virtual void BRINDLE_METHOD DecorationSetCurrentIndicator(int indicator) = 0;        // 14
    virtual void BRINDLE_METHOD DecorationFillRange(Position position, int value,
                                                    Position fillLength) = 0;            // 15
    virtual void BRINDLE_METHOD ChangeLexerState(Position start, Position end) = 0;      // 16
    virtual int BRINDLE_METHOD CodePage() const = 0;                                     // 17
    virtual bool BRINDLE_METHOD IsDBCSLeadByte(char ch) const = 0;                       // 18
    virtual const char* BRINDLE_METHOD BufferPointer() = 0;                              // 19
    virtual int BRINDLE_METHOD GetLineIndentation(Position line) = 0;                    // 20
    virtual Position BRINDLE_METHOD LineEnd(Position line) const = 0;                    // 21
    virtual Position BRINDLE_METHOD GetRelativePosition(Position start,
                                                        Position characterOffset) const = 0; // 22
    virtual int BRINDLE_METHOD GetCharacterAndWidth(Position position,
                                                    Position* width) const = 0;          // 23
    // clang-format on

protected:
    // The host owns documents; a lexer never deletes one.
    ~IDocument() = default;
};

} // namespace brindle
