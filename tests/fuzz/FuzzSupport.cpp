// The checking document and the pack lookup shared by the fuzz targets.
#include "FuzzSupport.h"

#include "folder/LanguageNames.h"
#include "host/StyleNames.h"
#include "platform/Utf16Conversion.h"

#include <cstdio>
#include <cstdlib>

namespace brindle::fuzz {

void require(bool condition, const char* what) {
    // The check is an ordinary function, so unlike assert it stays active when NDEBUG is defined.
    // The message is written before abort, which ends the process without running destructors.
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

CheckingDocument::CheckingDocument(std::string text)
    : HostDocument(std::move(text), tools::kUnwrittenMarks) {}

void CheckingDocument::expectStyling(Position start, Position end) {
    styleStart_ = start;
    styleEnd_ = end;
    // -1 means that no StartStyling has come yet in this round. Both counters restart too, so one
    // document can serve several Lex calls in turn.
    stylingAt_ = -1;
    startStylingCalls_ = setStylesCalls_ = 0;
}

void CheckingDocument::finishStyling() {
    require(startStylingCalls_ == 1, "one StartStyling per Lex");
    require(setStylesCalls_ == 1, "one SetStyles per Lex");
    require(faults().empty(), "no misuse of the document");
    // With the range start at -1, no position can meet StartStyling's check, so a write outside an
    // expected styling aborts.
    styleStart_ = styleEnd_ = -1;
}

void CheckingDocument::expectFold(Position firstLine, Position lastLine) {
    firstLine_ = nextLine_ = firstLine;
    lastLine_ = lastLine;
    lastSetLine_ = -1;
    folding_ = true;
}

void CheckingDocument::finishFold() {
    require(nextLine_ == lastLine_ + 1, "one SetLevel for every line of the range");
    require(faults().empty(), "no misuse of the document");
    folding_ = false;
}

void CheckingDocument::GetCharRange(char*, Position, Position) const {
    require(false, "GetCharRange is never called");
}

char CheckingDocument::StyleAt(Position) const {
    require(false, "StyleAt is never called");
    return 0;
}

int CheckingDocument::GetLevel(Position) const {
    require(false, "GetLevel is never called");
    return 0;
}

int CheckingDocument::SetLevel(Position line, int level) {
    require(folding_, "SetLevel only inside Fold");
    // Lines before the range whose level changed come first, in increasing order, then every
    // line of the range.
    require(line > lastSetLine_, "SetLevel for lines in increasing order");
    // Lines before the range may be skipped, lines inside it may not: with a range of 3 to 5, the
    // calls 1, 3, 4, 5 pass, but 3 followed by 5 fails because nextLine_ is 4.
    require(line < firstLine_ || line == nextLine_, "SetLevel for every line of the range");
    require(line <= lastLine_, "SetLevel for no line after the range");
    lastSetLine_ = line;
    // The low twelve bits hold the number: 0x2401 is a header at level 1025. A level that grew to
    // 4096 masks to 0 and fails the lower bound.
    const int number = level & 0x0FFF;
    require(number >= 1024 && number <= 4095, "fold level within 1024..4095");
    require((level & ~0x2FFF) == 0, "no flag but the header flag");
    require(line >= 0 && line < lineCount(), "SetLevel for a line of the document");
    if (line >= firstLine_)
        ++nextLine_;
    return HostDocument::SetLevel(line, level);
}

int CheckingDocument::GetLineState(Position) const {
    require(false, "GetLineState is never called");
    return 0;
}

int CheckingDocument::SetLineState(Position, int) {
    require(false, "SetLineState is never called");
    return 0;
}

void CheckingDocument::StartStyling(Position position) {
    // Bytes before the range whose style changed are restyled in the same write.
    require(position >= 0 && position <= styleStart_, "StartStyling at or before the range start");
    ++startStylingCalls_;
    stylingAt_ = position;
    HostDocument::StartStyling(position);
}

bool CheckingDocument::SetStyleFor(Position, char) {
    require(false, "SetStyleFor is never called");
    return false;
}

bool CheckingDocument::SetStyles(Position length, const char* styles) {
    require(startStylingCalls_ == 1 && stylingAt_ >= 0, "SetStyles after StartStyling");
    // The length counts from where StartStyling was placed: for a range of 100 to 200 started at
    // 90, it must be 110.
    require(stylingAt_ + length == styleEnd_, "SetStyles ends at the range end");
    require(length == 0 || styles != nullptr, "SetStyles has a buffer");
    for (Position i = 0; i < length; ++i)
        require(static_cast<unsigned char>(styles[i]) < kStyleCount, "styles 0 to 13 only");
    ++setStylesCalls_;
    return HostDocument::SetStyles(length, styles);
}

int CheckingDocument::GetCharacterAndWidth(Position, Position*) const {
    require(false, "GetCharacterAndWidth is never called");
    return 0;
}

std::u16string grammarFolder() {
    return platform::utf16FromUtf8(BRINDLE_GRAMMAR_DIR);
}

const Grammar* PackLookup::getGrammar(std::string_view languageName) {
    if (languageName.empty())
        return nullptr;
    if (auto found = grammars_.find(languageName); found != grammars_.end())
        return found->second.get();
    auto grammar = std::make_unique<Grammar>();
    // A grammar without a compiled highlights query counts as absent, just like one that fails to
    // load.
    if (!grammar->load(grammarFolder(), widenName(languageName)) || !grammar->highlightsQuery)
        grammar.reset();
    // A null result is stored as well, so a failed name is not loaded again. Entries are never
    // removed, so returned pointers stay valid as long as this lookup lives.
    return grammars_.emplace(std::string(languageName), std::move(grammar)).first->second.get();
}

} // namespace brindle::fuzz
