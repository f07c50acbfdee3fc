// The editor's lexer interface, in the slot order the host calls it by (Scintilla's ILexer4,
// followed by the three operations ILexer5 adds). No virtual destructor: Release ends a lexer.
#pragma once

#include "host/HostTypes.h"
#include "host/IDocument.h"

namespace brindle {

class ILexer4 {
public:
    // One slot a line, numbered as the host numbers them.
    // clang-format off
    virtual int BRINDLE_METHOD Version() const = 0;                                   // 0
    virtual void BRINDLE_METHOD Release() = 0;                                        // 1
    virtual const char* BRINDLE_METHOD PropertyNames() = 0;                           // 2
    virtual int BRINDLE_METHOD PropertyType(const char* name) = 0;                    // 3
    virtual const char* BRINDLE_METHOD DescribeProperty(const char* name) = 0;        // 4
    virtual Position BRINDLE_METHOD PropertySet(const char* key, const char* value) = 0; // 5
    virtual const char* BRINDLE_METHOD DescribeWordListSets() = 0;                    // 6
    virtual Position BRINDLE_METHOD WordListSet(int n, const char* wordList) = 0;     // 7
    virtual void BRINDLE_METHOD Lex(PositionU startPos, Position lengthDoc, int initStyle,
                                    IDocument* document) = 0;                         // 8
    virtual void BRINDLE_METHOD Fold(PositionU startPos, Position lengthDoc, int initStyle,
                                     IDocument* document) = 0;                        // 9
    virtual void* BRINDLE_METHOD PrivateCall(int operation, void* pointer) = 0;       // 10
    virtual int BRINDLE_METHOD LineEndTypesSupported() = 0;                           // 11
    virtual int BRINDLE_METHOD AllocateSubStyles(int styleBase, int numberStyles) = 0; // 12
    virtual int BRINDLE_METHOD SubStylesStart(int styleBase) = 0;                     // 13
    virtual int BRINDLE_METHOD SubStylesLength(int styleBase) = 0;                    // 14
    virtual int BRINDLE_METHOD StyleFromSubStyle(int subStyle) = 0;                   // 15
    virtual int BRINDLE_METHOD PrimaryStyleFromStyle(int style) = 0;                  // 16
    virtual void BRINDLE_METHOD FreeSubStyles() = 0;                                  // 17
    virtual void BRINDLE_METHOD SetIdentifiers(int style, const char* identifiers) = 0; // 18
    virtual int BRINDLE_METHOD DistanceToSecondaryStyles() = 0;                       // 19
    virtual const char* BRINDLE_METHOD GetSubStyleBases() = 0;                        // 20
    virtual int BRINDLE_METHOD NamedStyles() = 0;                                     // 21
    virtual const char* BRINDLE_METHOD NameOfStyle(int style) = 0;                    // 22
    virtual const char* BRINDLE_METHOD TagsOfStyle(int style) = 0;                    // 23
    virtual const char* BRINDLE_METHOD DescriptionOfStyle(int style) = 0;             // 24
    // clang-format on

protected:
    ~ILexer4() = default;
};

class ILexer5 : public ILexer4 {
public:
    // One slot a line, numbered as the host numbers them.
    // clang-format off
    virtual const char* BRINDLE_METHOD GetName() = 0;                                 // 25
    virtual int BRINDLE_METHOD GetIdentifier() = 0;                                   // 26
    virtual const char* BRINDLE_METHOD PropertyGet(const char* key) = 0;              // 27
    // clang-format on

protected:
    ~ILexer5() = default;
};

// The version number an ILexer5 lexer reports from Version().
inline constexpr int kLexerVersion5 = 3;
// PropertyType's code for a boolean property.
inline constexpr int kPropertyTypeBoolean = 0;

} // namespace brindle
