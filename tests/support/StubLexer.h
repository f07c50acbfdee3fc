// The one stand-in lexer of the tests: every ILexer5 method with the protocol's neutral answer
// (no properties, word lists, sub-styles or named styles), so that a test's own lexer writes
// only the calls it is about. Header-only: fixture libraries built apart include it too.
#pragma once

#include "host/ILexer.h"

namespace brindle::test {

// Lex and Fold do nothing and Release leaves the object alone (a test that hands its lexer
// out with new overrides it to delete itself); derived lexers override what they answer.
class StubLexer : public ILexer5 {
public:
    int BRINDLE_METHOD Version() const override { return kLexerVersion5; }
    void BRINDLE_METHOD Release() override {}
    const char* BRINDLE_METHOD PropertyNames() override { return ""; }
    int BRINDLE_METHOD PropertyType(const char*) override { return -1; }
    const char* BRINDLE_METHOD DescribeProperty(const char*) override { return ""; }
    Position BRINDLE_METHOD PropertySet(const char*, const char*) override { return -1; }
    const char* BRINDLE_METHOD DescribeWordListSets() override { return ""; }
    Position BRINDLE_METHOD WordListSet(int, const char*) override { return -1; }
    void BRINDLE_METHOD Lex(PositionU, Position, int, IDocument*) override {}
    void BRINDLE_METHOD Fold(PositionU, Position, int, IDocument*) override {}
    void* BRINDLE_METHOD PrivateCall(int, void*) override { return nullptr; }
    int BRINDLE_METHOD LineEndTypesSupported() override { return 0; }
    int BRINDLE_METHOD AllocateSubStyles(int, int) override { return -1; }
    int BRINDLE_METHOD SubStylesStart(int) override { return -1; }
    int BRINDLE_METHOD SubStylesLength(int) override { return 0; }
    int BRINDLE_METHOD StyleFromSubStyle(int subStyle) override { return subStyle; }
    int BRINDLE_METHOD PrimaryStyleFromStyle(int style) override { return style; }
    void BRINDLE_METHOD FreeSubStyles() override {}
    void BRINDLE_METHOD SetIdentifiers(int, const char*) override {}
    int BRINDLE_METHOD DistanceToSecondaryStyles() override { return 0; }
    const char* BRINDLE_METHOD GetSubStyleBases() override { return ""; }
    int BRINDLE_METHOD NamedStyles() override { return 0; }
    const char* BRINDLE_METHOD NameOfStyle(int) override { return ""; }
    const char* BRINDLE_METHOD TagsOfStyle(int) override { return ""; }
    const char* BRINDLE_METHOD DescriptionOfStyle(int) override { return ""; }
    const char* BRINDLE_METHOD GetName() override { return "stub"; }
    int BRINDLE_METHOD GetIdentifier() override { return 0; }
    const char* BRINDLE_METHOD PropertyGet(const char*) override { return ""; }

protected:
    // Made and ended only as a lexer of a test's own kind.
    StubLexer() = default;
    ~StubLexer() = default;
};

} // namespace brindle::test
