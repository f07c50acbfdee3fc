// An editor that a test types into: the document every host of ours uses, edited as the editor
// edits its buffers, and a driver that calls a lexer's Lex and Fold exactly when and where
// Scintilla does: from the start of the line holding the styled end, which every edit moves
// back to the edit, up to the screen's end when painting, then to the end of the document in
// chunks of lines when idle (as Notepad++ sets it; the chunks grow while the lexer keeps up),
// everything between the styled end and a new screen after a jump, a new lexer that is called
// on from the styled end on a tab switch (Notepad++ 8.9.7 keeps the buffers and calls nothing
// more), and one whole-document call by a new lexer when a language is chosen. A lexer that
// styles less than it was asked and asks for the rest (ChangeLexerState) gets a repaint.
#pragma once

#include "host/ILexer.h"
#include "tools/common/HostDocument.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle::test {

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

    tools::HostDocument& document() { return document_; }
    // The lexer now driven (borrowed; valid until the next tab switch).
    ILexer5* lexer() const { return lexer_; }
    Position topLine() const { return topLine_; }

    // Makes the edit (removal first), remembers it for undo, paints, then does the idle work
    // Scintilla queues for a modification (see heal).
    void edit(const Edit& change);
    // Undoes the last edit not yet undone, paints and heals as for an edit; false when there is
    // none.
    bool undo();
    // Paints the screen: styles to the start of the line after the screen's last line, or, with
    // a paint budget, no further than that many lines past the styled end (a paint whose time
    // runs out; idle styling does the rest).
    void paint();
    // The paint budget in lines; 0 for none.
    void setPaintBudget(Position lines) { paintBudget_ = lines; }
    // Scrolls so that the line is the top line, and paints.
    void jump(Position line);
    // One idle step: styles the next chunk of lines; false once everything is styled.
    bool idleStep();
    // Idle steps until the whole document is styled (bounded, in case a lexer writes nothing).
    void idleToEnd();
    // Notepad++ activating the document's tab: a new lexer, the buffers as they are, and no call
    // until painting or idle styling finds the styled end short of where it wants it.
    void switchTab();
    // Choosing the document's language again: a new lexer and one Lex and Fold of the whole
    // document, the buffers and the styled end as they are.
    void chooseLanguage();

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
    void heal(Position position);
    void colourise(Position start, Position end);
    Position screenEnd() const;

    LexerMaker makeLexer_;
    ILexer5* lexer_ = nullptr;
    tools::HostDocument document_;
    Position linesOnScreen_;
    Position idleChunkLines_;
    // The next idle step's lines: idleChunkLines_ after an edit, doubling with each step up to
    // kMaxIdleChunkLines, as the editor's measured speed lets its chunks grow.
    Position idleLines_;
    static constexpr Position kMaxIdleChunkLines = 4096;
    bool repainting_ = false;
    Position topLine_ = 0;
    Position paintBudget_ = 0;
    std::vector<Edit> undoStack_;
    std::vector<std::pair<Position, Position>> lexCalls_;
    bool styledSinceEdit_ = false;
};

} // namespace brindle::test
