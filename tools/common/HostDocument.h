// The one document of our own that every host we write hands to a lexer (the command-line host,
// the Windows test host, the tests, fuzzers and benchmarks): a byte text with the editor's line
// index, the styles and fold levels the lexer writes, and a record of every misuse.
#pragma once

#include "host/IDocument.h"
#include "host/ILexer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brindle::tools {

// Fold-level bits as the editor stores them: the depth above a base of 0x400 in the low 12 bits,
// a flag for lines holding only white space, and a flag for the first line of a fold.
inline constexpr int kFoldLevelBase = 0x400;
inline constexpr int kFoldLevelNumberMask = 0x0FFF;
inline constexpr int kFoldLevelWhiteFlag = 0x1000;
inline constexpr int kFoldLevelHeaderFlag = 0x2000;

// What a byte's style and a line's fold level are before a lexer writes them. The defaults are
// those of a freshly opened editor document; a host that must tell unwritten bytes and lines
// from written ones passes values no lexer writes instead.
struct InitialMarks {
    char style = 0;
    int level = kFoldLevelBase;
};

// A style byte no lexer writes and a level no fold pass sets, for hosts that must see what was
// left unwritten.
inline constexpr char kUnstyled = static_cast<char>(0xFF);
inline constexpr int kNoLevel = -1;
inline constexpr InitialMarks kUnwrittenMarks{kUnstyled, kNoLevel};

// Fields:
//   text_        the bytes; BufferPointer hands them out. Only the editing operations change
//                them (a host that types into the document), never a lexer's call.
//   initial_     the style and level of what no lexer has written; GetLevel answers its level
//                for lines that do not exist.
//   styles_      one style byte per text byte.
//   levels_      one fold level per line.
//   lineStates_  one per line, 0 until set.
//   lineStarts_  the first byte of every line. Lines end as the editor ends them: after LF,
//                after CR not followed by LF, after CRLF; the last line may be empty.
//   stylingAt_   where the next SetStyles or SetStyleFor writes; always within 0..Length().
//                It is also the editor's styled end: every edit moves it back to the edit.
//   faults_      one line per misuse, in order (see faults()).
// Layers (recording the calls, checking a protocol) derive from it and override the methods they
// watch; the core never calls its own virtual methods, so a layer sees only the lexer's calls.
class HostDocument : public IDocument {
public:
    explicit HostDocument(std::string text, InitialMarks initial = {});

    const std::string& text() const { return text_; }
    const std::string& styles() const { return styles_; }
    const std::vector<int>& levels() const { return levels_; }
    Position lineCount() const { return static_cast<Position>(lineStarts_.size()); }
    // Every misuse seen so far, one line each: writes and reads outside the document, SetStyles
    // without a buffer, the calls a lexer never makes (SetErrorStatus, decorations), and a
    // ChangeLexerState outside the document. The document still answers each such call as the
    // editor would: writes are clipped to the document, reads outside it give NUL bytes.
    const std::vector<std::string>& faults() const { return faults_; }

    // Edits as the editor makes them, for hosts that type into the document. The styles and
    // levels move with the text as the editor moves them: inserted bytes take style 0, new
    // lines take the level of the line they push down (the initial level past the last line),
    // and each removed line hands its header flag to the line above it, except that the line
    // before a removed last line loses its flag. The styled end moves back to the edit.
    void insertText(Position position, std::string_view bytes);
    void deleteText(Position position, Position length);
    // Every style 0 and every level the initial one, as the editor clears them; the styled end
    // is then the document end (the editor clears by styling every byte).
    void clearStylesAndLevels();
    // Where the editor counts its styling done: StartStyling sets it, each write moves it on.
    Position styledEnd() const { return stylingAt_; }
    // Moves the styled end back to position when it lies after it, as the editor does before it
    // asks a lexer to style from there.
    void moveStyledEndBack(Position position);
    // How many times the lexer asked to be called again for a range (ChangeLexerState).
    std::size_t lexerStateChanges() const { return lexerStateChanges_; }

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
    void indexLines();
    // Const because reads outside the document are faults too.
    void fault(std::string what) const { faults_.push_back(std::move(what)); }
    bool validLine(Position line) const { return line >= 0 && line < lineCount(); }
    Position size() const { return static_cast<Position>(text_.size()); }
    Position startOfLine(Position line) const;
    Position endOfLine(Position line) const;
    // Writes at the styling position for SetStyles (styles) and SetStyleFor (style, when styles
    // is null), clipped to the document end.
    bool writeStyles(Position length, const char* styles, char style, const char* operation);

    std::string text_;
    InitialMarks initial_;
    std::string styles_;
    std::vector<int> levels_;
    std::vector<int> lineStates_;
    std::vector<Position> lineStarts_;
    Position stylingAt_ = 0;
    std::size_t lexerStateChanges_ = 0;
    mutable std::vector<std::string> faults_;
};

// The length of the well-formed UTF-8 sequence at the position (within the text), or 1 for a
// byte that does not begin one (a stray continuation byte, an over-long form, a surrogate,
// beyond U+10FFFF, a cut sequence): the editor's characters, and what a page may show as text.
Position utf8Width(std::string_view text, Position position);

// Styles and folds [start, end) of the document as the editor does when it needs those styles:
// Lex and Fold of [start, end), then, while the styled end is short of end (a lexer may style
// less than it is asked, or nothing while a parse goes on in slices), of chunks of up to 128 KB
// from the start of the line the styled end is on, as the editor's idle styling goes on.
// Returns the number of Lex calls made.
std::size_t styleAsEditor(ILexer5& lexer, HostDocument& document, Position start, Position end,
                          int initStyle = 0);

} // namespace brindle::tools
