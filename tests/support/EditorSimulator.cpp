// The simulated editor: Scintilla's buffers under edits, and its styling calls.
#include "support/EditorSimulator.h"

#include <algorithm>
#include <string>

namespace brindle::test {

EditorSimulator::EditorSimulator(LexerMaker makeLexer, std::string text, Position linesOnScreen,
                                 Position idleChunkLines)
    : makeLexer_(std::move(makeLexer)), document_(std::move(text)), linesOnScreen_(linesOnScreen),
      idleChunkLines_(idleChunkLines), idleLines_(idleChunkLines) {
    lexer_ = makeLexer_();
    paint();
}

EditorSimulator::~EditorSimulator() {
    if (lexer_)
        lexer_->Release();
}

void EditorSimulator::apply(Position position, std::string_view removed,
                            std::string_view inserted) {
    if (removed.empty() && inserted.empty())
        return;
    if (!removed.empty())
        document_.deleteText(position, static_cast<Position>(removed.size()));
    if (!inserted.empty())
        document_.insertText(position, inserted);
    styledSinceEdit_ = false;
    idleLines_ = idleChunkLines_;
}

void EditorSimulator::edit(const Edit& change) {
    apply(change.position, change.removed, change.inserted);
    undoStack_.push_back(change);
    paint();
    heal(change.position + static_cast<Position>(change.inserted.size()));
}

bool EditorSimulator::undo() {
    if (undoStack_.empty())
        return false;
    const Edit change = undoStack_.back();
    undoStack_.pop_back();
    apply(change.position, change.inserted, change.removed);
    paint();
    heal(change.position + static_cast<Position>(change.removed.size()));
    return true;
}

// The start of the line after the screen's last line, as Scintilla styles up to.
Position EditorSimulator::screenEnd() const {
    return document_.LineStart(topLine_ + linesOnScreen_ + 1);
}

void EditorSimulator::paint() {
    topLine_ = std::min(topLine_, document_.lineCount() - 1);
    Position target = screenEnd();
    if (paintBudget_ > 0) {
        const Position line = document_.LineFromPosition(document_.styledEnd());
        target = std::min(target, document_.LineStart(line + paintBudget_));
    }
    ensureStyledTo(target);
}

// Scintilla's idle work after a modification: style up to two lines past it, within the
// window, and when that changed the style at its end (a comment or string opened), the rest of
// the window too.
void EditorSimulator::heal(Position position) {
    const Position windowEnd = screenEnd();
    const Position target =
        std::min(windowEnd, document_.LineStart(document_.LineFromPosition(position) + 2));
    const char styleAtEnd = document_.StyleAt(target - 1);
    ensureStyledTo(target);
    if (windowEnd > target && styleAtEnd != document_.StyleAt(target - 1))
        ensureStyledTo(windowEnd);
}

void EditorSimulator::jump(Position line) {
    topLine_ = std::clamp<Position>(line, 0, document_.lineCount() - 1);
    paint();
}

bool EditorSimulator::idleStep() {
    if (document_.styledEnd() >= document_.Length())
        return false;
    const Position line = document_.LineFromPosition(document_.styledEnd());
    ensureStyledTo(document_.LineStart(line + idleLines_));
    idleLines_ = std::min(idleLines_ * 2, kMaxIdleChunkLines);
    return document_.styledEnd() < document_.Length();
}

void EditorSimulator::idleToEnd() {
    // A lexer may style nothing for some calls (a parse in slices, a check against a fresh
    // parse): the bound only stops one that never finishes.
    for (Position steps = document_.lineCount() + 100'000; steps > 0 && idleStep(); --steps) {
    }
}

void EditorSimulator::switchTab() {
    if (lexer_)
        lexer_->Release();
    lexer_ = makeLexer_();
}

void EditorSimulator::chooseLanguage() {
    if (lexer_)
        lexer_->Release();
    lexer_ = makeLexer_();
    colourise(0, document_.Length());
}

void EditorSimulator::ensureStyledTo(Position position) {
    if (position <= document_.styledEnd())
        return;
    colourise(document_.LineStart(document_.LineFromPosition(document_.styledEnd())), position);
}

// Scintilla's LexInterface::Colourise: the style before the start as the initial style, and
// Fold right after Lex with the same range; nothing at all for an empty range.
void EditorSimulator::colourise(Position start, Position end) {
    const Position length = end - start;
    const int initStyle = start > 0 ? static_cast<unsigned char>(document_.StyleAt(start - 1)) : 0;
    if (length <= 0 || lexer_ == nullptr)
        return;
    lexCalls_.emplace_back(start, length);
    styledSinceEdit_ = true;
    const std::size_t asked = document_.lexerStateChanges();
    lexer_->Lex(static_cast<PositionU>(start), length, initStyle, &document_);
    lexer_->Fold(static_cast<PositionU>(start), length, initStyle, &document_);
    // Asked for a range again: the editor redraws, and the paint styles the screen if its
    // styled end is short of it.
    if (document_.lexerStateChanges() != asked && !repainting_) {
        repainting_ = true;
        for (int repaints = 0; repaints < 1000 && document_.styledEnd() < screenEnd(); ++repaints) {
            const Position before = document_.styledEnd();
            const std::size_t askedBefore = document_.lexerStateChanges();
            paint();
            if (document_.styledEnd() == before && document_.lexerStateChanges() == askedBefore)
                break;
        }
        repainting_ = false;
    }
}

} // namespace brindle::test
