// Shared pieces of the fuzz targets: a document that checks every call a lexer makes on it, and
// a grammar lookup over the built grammar pack.
#pragma once

#include "grammar/Grammar.h"
#include "lexer/GrammarLookup.h"
#include "host/IDocument.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brindle::fuzz {

// Aborts the fuzz run (so libFuzzer records the input) when a condition that must always hold
// does not.
void require(bool condition, const char* what);

// A document over a fixed text that checks the protocol of Lex and Fold: one StartStyling at
// the range start and one SetStyles covering exactly the range with styles 0 to 13; one
// SetLevel per line of the range, in order, with a level within 1024..4095 plus the header flag.
// It keeps what was written, so that a target can compare the results of different calls.
class CheckingDocument final : public IDocument {
public:
    explicit CheckingDocument(std::string text);

    // Starts expecting one styling of [start, end) / one fold of lines [firstLine, lastLine].
    void expectStyling(Position start, Position end);
    void expectFold(Position firstLine, Position lastLine);
    // Checks that what was expected has happened completely.
    void finishStyling();
    void finishFold();

    int BRINDLE_METHOD Version() const override { return 3; }
    void BRINDLE_METHOD SetErrorStatus(int) override {}
    Position BRINDLE_METHOD Length() const override { return static_cast<Position>(text_.size()); }
    void BRINDLE_METHOD GetCharRange(char*, Position, Position) const override;
    char BRINDLE_METHOD StyleAt(Position) const override;
    Position BRINDLE_METHOD LineFromPosition(Position position) const override;
    Position BRINDLE_METHOD LineStart(Position line) const override;
    int BRINDLE_METHOD GetLevel(Position) const override;
    int BRINDLE_METHOD SetLevel(Position line, int level) override;
    int BRINDLE_METHOD GetLineState(Position) const override;
    int BRINDLE_METHOD SetLineState(Position, int) override;
    void BRINDLE_METHOD StartStyling(Position position) override;
    bool BRINDLE_METHOD SetStyleFor(Position, char) override;
    bool BRINDLE_METHOD SetStyles(Position length, const char* styles) override;
    void BRINDLE_METHOD DecorationSetCurrentIndicator(int) override {}
    void BRINDLE_METHOD DecorationFillRange(Position, int, Position) override {}
    void BRINDLE_METHOD ChangeLexerState(Position, Position) override {}
    int BRINDLE_METHOD CodePage() const override { return 65001; }
    bool BRINDLE_METHOD IsDBCSLeadByte(char) const override { return false; }
    const char* BRINDLE_METHOD BufferPointer() override { return text_.data(); }
    int BRINDLE_METHOD GetLineIndentation(Position) override { return 0; }
    Position BRINDLE_METHOD LineEnd(Position line) const override;
    Position BRINDLE_METHOD GetRelativePosition(Position start, Position offset) const override {
        return start + offset;
    }
    int BRINDLE_METHOD GetCharacterAndWidth(Position, Position*) const override;

    Position lineCount() const { return static_cast<Position>(lineStarts_.size()); }
    const std::string& text() const { return text_; }
    // One byte per text byte: the last style written there, or kUnstyled.
    const std::string& styles() const { return styles_; }
    // One level per line: the last one set, or kNoLevel.
    const std::vector<int>& levels() const { return levels_; }

    static constexpr char kUnstyled = static_cast<char>(0xFF);
    static constexpr int kNoLevel = -1;

private:
    std::string text_;
    std::string styles_;
    std::vector<int> levels_;
    std::vector<Position> lineStarts_;
    Position styleStart_ = -1, styleEnd_ = -1, stylingAt_ = -1;
    int startStylingCalls_ = 0, setStylesCalls_ = 0;
    Position nextLine_ = 0, lastLine_ = -1;
    bool folding_ = false;
};

// Loads grammars of the pack by name from the build's grammar folder, each at most once.
class PackLookup final : public GrammarLookup {
public:
    const Grammar* getGrammar(std::string_view languageName) override;

private:
    std::map<std::string, std::unique_ptr<Grammar>, std::less<>> grammars_;
};

// The pack's grammar folder, as the loader takes it.
std::u16string grammarFolder();

} // namespace brindle::fuzz
