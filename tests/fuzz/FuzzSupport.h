// Shared pieces of the fuzz targets: a document that checks every call a lexer makes on it, and
// a grammar lookup over the built grammar pack.
#pragma once

#include "grammar/Grammar.h"
#include "lexer/GrammarLookup.h"
#include "tools/common/HostDocument.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brindle::fuzz {

// Aborts the fuzz run (so libFuzzer records the input) when a condition that must always hold
// does not.
void require(bool condition, const char* what);

// A checking layer over the document every host of ours uses, for the protocol of Lex and
// Fold: one StartStyling at or before the range start and one SetStyles from there to the range
// end with styles 0 to 13; SetLevel for lines in increasing order, none after the range and
// each line of the range, with a level within 1024..4095 plus the header flag; no call a lexer
// never makes. The shared document keeps what was
// written (kUnstyled and kNoLevel where nothing was), so that a target can compare the results
// of different calls.
class CheckingDocument final : public tools::HostDocument {
public:
    explicit CheckingDocument(std::string text);

    // Starts expecting one styling of [start, end) / one fold of lines [firstLine, lastLine].
    void expectStyling(Position start, Position end);
    void expectFold(Position firstLine, Position lastLine);
    // Checks that what was expected has happened completely.
    void finishStyling();
    void finishFold();

    void BRINDLE_METHOD GetCharRange(char*, Position, Position) const override;
    char BRINDLE_METHOD StyleAt(Position) const override;
    int BRINDLE_METHOD GetLevel(Position) const override;
    int BRINDLE_METHOD SetLevel(Position line, int level) override;
    int BRINDLE_METHOD GetLineState(Position) const override;
    int BRINDLE_METHOD SetLineState(Position, int) override;
    void BRINDLE_METHOD StartStyling(Position position) override;
    bool BRINDLE_METHOD SetStyleFor(Position, char) override;
    bool BRINDLE_METHOD SetStyles(Position length, const char* styles) override;
    int BRINDLE_METHOD GetCharacterAndWidth(Position, Position*) const override;

    static constexpr char kUnstyled = tools::kUnstyled;
    static constexpr int kNoLevel = tools::kNoLevel;

private:
    Position styleStart_ = -1, styleEnd_ = -1, stylingAt_ = -1;
    int startStylingCalls_ = 0, setStylesCalls_ = 0;
    Position firstLine_ = 0, nextLine_ = 0, lastLine_ = -1, lastSetLine_ = -1;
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
