// The lexer object: construction, Release, the "fold" property, named styles and the fixed
// answers of the interface. Lex and Fold hand over to the highlighting and folding passes.
#include "lexer/TreeSitterILexer.h"

#include "catalog/Grammar.h"
#include "catalog/LanguageNames.h"
#include "lexer/StyleNames.h"

#include <cstring>

namespace brindle {

namespace {

constexpr const char* kFoldProperty = "fold";

bool isFoldProperty(const char* name) {
    return name != nullptr && std::strcmp(name, kFoldProperty) == 0;
}

} // namespace

TreeSitterILexer::TreeSitterILexer(const Grammar* grammar_, GrammarLookup* grammars_)
    : grammar(grammar_), grammars(grammars_) {
    name = makeLexerName(grammar ? std::string_view(grammar->name) : std::string_view());
    parser.reset(ts_parser_new());
    // A language of an ABI version the runtime refuses leaves the parser without a language:
    // the passes then find no tree and do nothing.
    if (parser && grammar && grammar->language)
        ts_parser_set_language(parser.get(), grammar->language);
}

// The tree goes before the parser that made it.
TreeSitterILexer::~TreeSitterILexer() {
    tree.reset();
    parser.reset();
}

int BRINDLE_METHOD TreeSitterILexer::Version() const { return kLexerVersion5; }

void BRINDLE_METHOD TreeSitterILexer::Release() { delete this; }

const char* BRINDLE_METHOD TreeSitterILexer::PropertyNames() { return "fold\n"; }

int BRINDLE_METHOD TreeSitterILexer::PropertyType(const char* key) {
    return isFoldProperty(key) ? kPropertyTypeBoolean : -1;
}

const char* BRINDLE_METHOD TreeSitterILexer::DescribeProperty(const char* key) {
    return isFoldProperty(key) ? "Enable code folding" : "";
}

Position BRINDLE_METHOD TreeSitterILexer::PropertySet(const char* key, const char* value) {
    if (!isFoldProperty(key))
        return -1;
    foldEnabled = value != nullptr && value[0] == '1';
    // 0: the whole document is to be styled and folded again.
    return 0;
}

const char* BRINDLE_METHOD TreeSitterILexer::DescribeWordListSets() { return ""; }

Position BRINDLE_METHOD TreeSitterILexer::WordListSet(int, const char*) { return -1; }

void BRINDLE_METHOD TreeSitterILexer::Lex(PositionU startPos, Position lengthDoc, int,
                                          IDocument* document) {
    if (document == nullptr)
        return;
    try {
        lex(startPos, lengthDoc, *document);
    } catch (...) {
        // Nothing may cross into the editor; an unfinished pass simply styles nothing more.
    }
}

void BRINDLE_METHOD TreeSitterILexer::Fold(PositionU startPos, Position lengthDoc, int,
                                           IDocument* document) {
    if (document == nullptr)
        return;
    try {
        fold(startPos, lengthDoc, *document);
    } catch (...) {
    }
}

void* BRINDLE_METHOD TreeSitterILexer::PrivateCall(int, void*) { return nullptr; }

int BRINDLE_METHOD TreeSitterILexer::LineEndTypesSupported() { return 0; }

int BRINDLE_METHOD TreeSitterILexer::AllocateSubStyles(int, int) { return -1; }

int BRINDLE_METHOD TreeSitterILexer::SubStylesStart(int) { return -1; }

int BRINDLE_METHOD TreeSitterILexer::SubStylesLength(int) { return 0; }

int BRINDLE_METHOD TreeSitterILexer::StyleFromSubStyle(int subStyle) { return subStyle; }

int BRINDLE_METHOD TreeSitterILexer::PrimaryStyleFromStyle(int style) { return style; }

void BRINDLE_METHOD TreeSitterILexer::FreeSubStyles() {}

void BRINDLE_METHOD TreeSitterILexer::SetIdentifiers(int, const char*) {}

int BRINDLE_METHOD TreeSitterILexer::DistanceToSecondaryStyles() { return 0; }

const char* BRINDLE_METHOD TreeSitterILexer::GetSubStyleBases() { return ""; }

int BRINDLE_METHOD TreeSitterILexer::NamedStyles() { return kStyleCount; }

const char* BRINDLE_METHOD TreeSitterILexer::NameOfStyle(int style) {
    const NamedStyle* row = namedStyle(style);
    return row ? row->name : "";
}

const char* BRINDLE_METHOD TreeSitterILexer::TagsOfStyle(int style) {
    const NamedStyle* row = namedStyle(style);
    return row ? row->tag : "";
}

const char* BRINDLE_METHOD TreeSitterILexer::DescriptionOfStyle(int style) {
    const NamedStyle* row = namedStyle(style);
    return row ? row->description : "";
}

const char* BRINDLE_METHOD TreeSitterILexer::GetName() { return name.c_str(); }

int BRINDLE_METHOD TreeSitterILexer::GetIdentifier() { return 0; }

const char* BRINDLE_METHOD TreeSitterILexer::PropertyGet(const char* key) {
    if (!isFoldProperty(key))
        return "";
    return foldEnabled ? "1" : "0";
}

void TreeSitterILexer::lex(PositionU, Position, IDocument&) {}

void TreeSitterILexer::fold(PositionU, Position, IDocument&) {}

} // namespace brindle
