// The simulated editor: Scintilla's buffers under edits, and its styling calls.
#include "support/EditorSimulator.h"

#include <algorithm>
#include <string>

namespace brindle::test {

namespace {

constexpr int kHeaderFlag = 0x2000;

} // namespace

EditingDocument::EditingDocument(std::string text)
    : text_(std::move(text)), styles_(text_.size(), 0) {
    indexLines();
    levels_.assign(lineStarts_.size(), kBaseLevel);
}

void EditingDocument::indexLines() {
    lineStarts_.assign(1, 0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\n' ||
            (text_[i] == '\r' && (i + 1 == text_.size() || text_[i + 1] != '\n')))
            lineStarts_.push_back(static_cast<Position>(i + 1));
    }
}

// Scintilla inserts the new lines after the edited one, each with the level of the line it
// pushes down (the base level past the last line). The simulator's edits hold no CR, so the
// lines added are the LFs inserted.
void EditingDocument::insert(Position position, std::string_view bytes) {
    position = std::clamp<Position>(position, 0, Length());
    const Position line = LineFromPosition(position);
    text_.insert(static_cast<std::size_t>(position), bytes);
    styles_.insert(static_cast<std::size_t>(position), bytes.size(), 0);
    const auto added = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    const auto below = static_cast<std::size_t>(line + 1);
    const int level = below < levels_.size() ? levels_[below] : kBaseLevel;
    levels_.insert(levels_.begin() + static_cast<std::ptrdiff_t>(below), added, level);
    indexLines();
    endStyled_ = std::min(endStyled_, position);
}

// Scintilla removes the lines after the edited one one by one; each hands its header flag to
// the line above it, except that the line above the last one loses its flag.
void EditingDocument::erase(Position position, Position length) {
    position = std::clamp<Position>(position, 0, Length());
    length = std::clamp<Position>(length, 0, Length() - position);
    const Position line = LineFromPosition(position);
    const auto removed = static_cast<std::size_t>(
        std::count(text_.begin() + position, text_.begin() + position + length, '\n'));
    text_.erase(static_cast<std::size_t>(position), static_cast<std::size_t>(length));
    styles_.erase(static_cast<std::size_t>(position), static_cast<std::size_t>(length));
    const auto at = static_cast<std::size_t>(line + 1);
    for (std::size_t i = 0; i < removed; ++i) {
        const int header = levels_[at] & kHeaderFlag;
        levels_.erase(levels_.begin() + static_cast<std::ptrdiff_t>(at));
        if (at == levels_.size() - 1)
            levels_[at - 1] &= ~kHeaderFlag;
        else
            levels_[at - 1] |= header;
    }
    indexLines();
    endStyled_ = std::min(endStyled_, position);
}

// Scintilla clears styles by styling the whole document 0, which leaves its styled end at the
// document end: only an explicit request styles it again.
void EditingDocument::clearStylesAndLevels() {
    std::fill(styles_.begin(), styles_.end(), 0);
    std::fill(levels_.begin(), levels_.end(), kBaseLevel);
    endStyled_ = Length();
}

void BRINDLE_METHOD EditingDocument::GetCharRange(char* buffer, Position position,
                                                  Position length) const {
    if (position < 0 || length < 0 || position + length > Length())
        faults_.push_back("GetCharRange outside the document");
    for (Position i = 0; i < length; ++i) {
        const Position at = position + i;
        buffer[i] = at >= 0 && at < Length() ? text_[static_cast<std::size_t>(at)] : '\0';
    }
}

char BRINDLE_METHOD EditingDocument::StyleAt(Position position) const {
    return position >= 0 && position < Length() ? styles_[static_cast<std::size_t>(position)] : 0;
}

Position BRINDLE_METHOD EditingDocument::LineFromPosition(Position position) const {
    if (position <= 0)
        return 0;
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position);
    return static_cast<Position>(after - lineStarts_.begin()) - 1;
}

Position BRINDLE_METHOD EditingDocument::LineStart(Position line) const {
    if (line < 0)
        return 0;
    return line < lineCount() ? lineStarts_[static_cast<std::size_t>(line)] : Length();
}

int BRINDLE_METHOD EditingDocument::GetLevel(Position line) const {
    return validLine(line) ? levels_[static_cast<std::size_t>(line)] : kBaseLevel;
}

int BRINDLE_METHOD EditingDocument::SetLevel(Position line, int level) {
    if (!validLine(line)) {
        faults_.push_back("SetLevel(" + std::to_string(line) + ") outside the document");
        return kBaseLevel;
    }
    const int previous = levels_[static_cast<std::size_t>(line)];
    levels_[static_cast<std::size_t>(line)] = level;
    return previous;
}

// Scintilla's styled end is where styling is: StartStyling sets it, every write moves it on.
void BRINDLE_METHOD EditingDocument::StartStyling(Position position) {
    if (position < 0 || position > Length())
        faults_.push_back("StartStyling(" + std::to_string(position) + ") outside the document");
    stylingAt_ = std::clamp<Position>(position, 0, Length());
    endStyled_ = stylingAt_;
}

bool BRINDLE_METHOD EditingDocument::SetStyleFor(Position length, char style) {
    if (length < 0 || stylingAt_ + length > Length()) {
        faults_.push_back("SetStyleFor beyond the document end");
        return false;
    }
    std::fill_n(styles_.begin() + stylingAt_, length, style);
    stylingAt_ += length;
    endStyled_ = stylingAt_;
    return true;
}

bool BRINDLE_METHOD EditingDocument::SetStyles(Position length, const char* styles) {
    if (length < 0 || stylingAt_ + length > Length() || (length > 0 && styles == nullptr)) {
        faults_.push_back("SetStyles(" + std::to_string(length) + ") at " +
                          std::to_string(stylingAt_) + " beyond the document end");
        return false;
    }
    std::copy_n(styles, length, styles_.begin() + stylingAt_);
    stylingAt_ += length;
    endStyled_ = stylingAt_;
    return true;
}

int BRINDLE_METHOD EditingDocument::GetLineIndentation(Position line) {
    int indentation = 0;
    for (Position at = LineStart(line); at < Length(); ++at) {
        const char byte = text_[static_cast<std::size_t>(at)];
        if (byte == ' ')
            ++indentation;
        else if (byte == '\t')
            indentation = (indentation / 8 + 1) * 8;
        else
            break;
    }
    return indentation;
}

Position BRINDLE_METHOD EditingDocument::LineEnd(Position line) const {
    if (line + 1 >= lineCount())
        return Length();
    Position end = lineStarts_[static_cast<std::size_t>(line + 1)];
    if (end > 0 && text_[static_cast<std::size_t>(end - 1)] == '\n')
        --end;
    if (end > LineStart(line) && text_[static_cast<std::size_t>(end - 1)] == '\r')
        --end;
    return end;
}

Position BRINDLE_METHOD EditingDocument::GetRelativePosition(Position start,
                                                             Position characterOffset) const {
    const Position at = start + characterOffset;
    return at >= 0 && at <= Length() ? at : -1;
}

int BRINDLE_METHOD EditingDocument::GetCharacterAndWidth(Position position, Position* width) const {
    if (width)
        *width = 1;
    return position >= 0 && position < Length()
               ? static_cast<unsigned char>(text_[static_cast<std::size_t>(position)])
               : 0;
}

EditorSimulator::EditorSimulator(LexerMaker makeLexer, std::string text, Position linesOnScreen,
                                 Position idleChunkLines)
    : makeLexer_(std::move(makeLexer)), document_(std::move(text)), linesOnScreen_(linesOnScreen),
      idleChunkLines_(idleChunkLines) {
    lexer_ = makeLexer_();
    paint();
}

EditorSimulator::~EditorSimulator() {
    if (lexer_)
        lexer_->Release();
}

void EditorSimulator::apply(Position position, std::string_view removed,
                            std::string_view inserted) {
    if (!removed.empty())
        document_.erase(position, static_cast<Position>(removed.size()));
    if (!inserted.empty())
        document_.insert(position, inserted);
    styledSinceEdit_ = false;
}

void EditorSimulator::edit(const Edit& change) {
    apply(change.position, change.removed, change.inserted);
    undoStack_.push_back(change);
    paint();
}

bool EditorSimulator::undo() {
    if (undoStack_.empty())
        return false;
    const Edit change = undoStack_.back();
    undoStack_.pop_back();
    apply(change.position, change.inserted, change.removed);
    paint();
    return true;
}

// The start of the line after the screen's last line, as Scintilla styles up to.
Position EditorSimulator::screenEnd() const {
    return document_.LineStart(topLine_ + linesOnScreen_ + 1);
}

void EditorSimulator::paint() {
    topLine_ = std::min(topLine_, document_.lineCount() - 1);
    ensureStyledTo(screenEnd());
}

void EditorSimulator::paintBounded(Position lines) {
    const Position line = document_.LineFromPosition(document_.endStyled());
    ensureStyledTo(std::min(screenEnd(), document_.LineStart(line + lines)));
}

void EditorSimulator::jump(Position line) {
    topLine_ = std::clamp<Position>(line, 0, document_.lineCount() - 1);
    paint();
}

bool EditorSimulator::idleStep() {
    if (document_.endStyled() >= document_.Length())
        return false;
    const Position line = document_.LineFromPosition(document_.endStyled());
    ensureStyledTo(document_.LineStart(line + idleChunkLines_));
    return document_.endStyled() < document_.Length();
}

void EditorSimulator::idleToEnd() {
    for (Position steps = document_.lineCount() + 2; steps > 0 && idleStep(); --steps) {
    }
}

void EditorSimulator::switchTab() {
    if (lexer_)
        lexer_->Release();
    lexer_ = makeLexer_();
    document_.clearStylesAndLevels();
    colourise(0, document_.Length());
}

void EditorSimulator::ensureStyledTo(Position position) {
    if (position <= document_.endStyled())
        return;
    colourise(document_.LineStart(document_.LineFromPosition(document_.endStyled())), position);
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
    lexer_->Lex(static_cast<PositionU>(start), length, initStyle, &document_);
    lexer_->Fold(static_cast<PositionU>(start), length, initStyle, &document_);
}

} // namespace brindle::test
