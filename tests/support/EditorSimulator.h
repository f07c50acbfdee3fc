// An editor that a test types into: a document whose text changes, kept the way Scintilla keeps
// its buffers (inserted bytes take style 0, new lines take the level of the line they push
// down, a removed line hands its header flag to the line above), and a driver that calls a
// lexer's Lex and Fold exactly when and where Scintilla does: from the start of the line
// holding the styled end, which every edit moves back to the edit, up to the screen's end when
// painting, then to the end of the document in chunks of lines when idle (as Notepad++ sets
// it), everything between the styled end and a new screen after a jump, and a new lexer with
// cleared styles and levels and a whole-document pass on a tab switch.
#pragma once

#include "host/IDocument.h"
#include "host/ILexer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle::test {

// Scintilla's document as a lexer sees it, with the editing operations the simulator uses.
//   text_        the bytes; BufferPointer hands them out, valid until the next edit.
//   styles_      one style per byte; 0 for bytes no lexer has written.
//   levels_      one fold level per line; 1024 (the base level) where none was set.
//   lineStarts_  the first byte of every line; lines end after LF, CR not before LF, CRLF.
//   stylingAt_   where the next SetStyles writes.
//   endStyled_   Scintilla's styled end: every byte before it counts as styled. Edits move it
//                back to the edit; styling moves it to where the last write ended.
class EditingDocument final : public IDocument {
public:
    static constexpr int kBaseLevel = 1024;

    explicit EditingDocument(std::string text);

    const std::string& text() const { return text_; }
    const std::string& styles() const { return styles_; }
    const std::vector<int>& levels() const { return levels_; }
    Position endStyled() const { return endStyled_; }
    Position lineCount() const { return static_cast<Position>(lineStarts_.size()); }
    // Every call outside the document a lexer made, one line each.
    const std::vector<std::string>& faults() const { return faults_; }

    void insert(Position position, std::string_view bytes);
    void erase(Position position, Position length);
    // SCI_CLEARDOCUMENTSTYLE: every style 0, every level the base level.
    void clearStylesAndLevels();

    int BRINDLE_METHOD Version() const override { return 2; }
    void BRINDLE_METHOD SetErrorStatus(int) override {}
    Position BRINDLE_METHOD Length() const override { return static_cast<Position>(text_.size()); }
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
    int BRINDLE_METHOD GetLineIndentation(Position line) override;
    Position BRINDLE_METHOD LineEnd(Position line) const override;
    Position BRINDLE_METHOD GetRelativePosition(Position start,
                                                Position characterOffset) const override;
    int BRINDLE_METHOD GetCharacterAndWidth(Position position, Position* width) const override;

private:
    void indexLines();
    bool validLine(Position line) const { return line >= 0 && line < lineCount(); }

    std::string text_;
    std::string styles_;
    std::vector<int> levels_;
    std::vector<Position> lineStarts_;
    Position stylingAt_ = 0;
    Position endStyled_ = 0;
    mutable std::vector<std::string> faults_;
};

// One edit as the user makes it: at position, the bytes removed and the bytes put in their
// place (a replacement is a removal then an insertion, as the editor performs it).
struct Edit {
    Position position = 0;
    std::string removed;
    std::string inserted;
};

// The editor around one document. The lexer maker is called for the first lexer and on every
// tab switch; each lexer is released when the next one comes or the simulator goes.
//   linesOnScreen    how many lines a paint styles from the top line
//   idleChunkLines   how many lines one idle step styles past the styled end
class EditorSimulator {
public:
    using LexerMaker = std::function<ILexer5*()>;

    EditorSimulator(LexerMaker makeLexer, std::string text, Position linesOnScreen = 30,
                    Position idleChunkLines = 12);
    ~EditorSimulator();
    EditorSimulator(const EditorSimulator&) = delete;
    EditorSimulator& operator=(const EditorSimulator&) = delete;

    EditingDocument& document() { return document_; }
    Position topLine() const { return topLine_; }

    // Makes the edit (removal first), remembers it for undo, and paints.
    void edit(const Edit& change);
    // Undoes the last edit not yet undone and paints; false when there is none.
    bool undo();
    // Paints the screen: styles to the start of the line after the screen's last line.
    void paint();
    // Paints, styling no further than the given number of lines past the styled end, as a
    // paint whose time runs out does; idle styling then does the rest.
    void paintBounded(Position lines);
    // Scrolls so that the line is the top line, and paints.
    void jump(Position line);
    // One idle step: styles the next chunk of lines; false once everything is styled.
    bool idleStep();
    // Idle steps until the whole document is styled (bounded, in case a lexer writes nothing).
    void idleToEnd();
    // Notepad++ activating the document's tab: a new lexer, styles and levels cleared, then
    // the whole document styled and folded.
    void switchTab();

    // Every Lex call made so far, as (start, length).
    const std::vector<std::pair<Position, Position>>& lexCalls() const { return lexCalls_; }
    // Whether the lexer was called since the last edit: only then is what the editor counts as
    // styled (every byte before its styled end, every line up to the one holding it) meant to
    // be right. An edit below the screen waits for idle time or a jump.
    bool styledSinceEdit() const { return styledSinceEdit_; }

private:
    void apply(Position position, std::string_view removed, std::string_view inserted);
    // Scintilla's EnsureStyledTo: from the start of the styled end's line up to position.
    void ensureStyledTo(Position position);
    void colourise(Position start, Position end);
    Position screenEnd() const;

    LexerMaker makeLexer_;
    ILexer5* lexer_ = nullptr;
    EditingDocument document_;
    Position linesOnScreen_;
    Position idleChunkLines_;
    Position topLine_ = 0;
    std::vector<Edit> undoStack_;
    std::vector<std::pair<Position, Position>> lexCalls_;
    bool styledSinceEdit_ = false;
};

} // namespace brindle::test
