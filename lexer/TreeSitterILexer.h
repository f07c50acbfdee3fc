// The lexer object the editor holds for one document: the ILexer5 interface over one Grammar.
#pragma once

#include "grammar/TreeSitterHandles.h"
#include "host/ILexer.h"
#include "lexer/CaptureStyleMap.h"
#include "lexer/Folding.h"
#include "lexer/Injections.h"
#include "lexer/Locals.h"
#include "lexer/PreparedQuery.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

struct Grammar;
class GrammarLookup;

// Fields:
//   grammar        borrowed from the catalogue, never freed here; may be null.
//   captureStyles  this lexer's own capture-name map, also used for injected languages.
//   parser         owned; null only when none could be created.
//   tree           owned; null until a highlighting pass has parsed. Fold reads it.
//   name           "treesitter." + the grammar's language name; GetName returns it.
//   foldEnabled    the "fold" property; true at construction.
//   grammars       where injected languages are looked up; borrowed, may be null.
//   queries        the prepared form (styles by capture id, predicate filter) of every
//                  highlights query this lexer has run, its own and injected languages'.
//   keptText, keptStyles  the text of the last complete highlighting pass and the styles it
//                  painted for the whole document; keptValid says they belong together and
//                  to tree. A request on unchanged text is answered from them.
//   lastSpanCount  spans of the last pass: the next one reserves that many.
//   localsQuery, injectionsQuery  the capture kinds and pattern properties of the grammar's
//                  locals and injections queries, worked out by the first pass that runs them.
//   keptFold       the fold records of every row of tree, made by the first Fold on it;
//                  keptFoldValid says they belong to tree.
// Created with new by the catalogue, ended by Release() (delete this); no virtual destructor.
class TreeSitterILexer final : public ILexer5 {
public:
    TreeSitterILexer(const Grammar* grammar, GrammarLookup* grammars);
    TreeSitterILexer(const TreeSitterILexer&) = delete;
    TreeSitterILexer& operator=(const TreeSitterILexer&) = delete;

    int BRINDLE_METHOD Version() const override;
    void BRINDLE_METHOD Release() override;
    const char* BRINDLE_METHOD PropertyNames() override;
    int BRINDLE_METHOD PropertyType(const char* name) override;
    const char* BRINDLE_METHOD DescribeProperty(const char* name) override;
    Position BRINDLE_METHOD PropertySet(const char* key, const char* value) override;
    const char* BRINDLE_METHOD DescribeWordListSets() override;
    Position BRINDLE_METHOD WordListSet(int n, const char* wordList) override;
    void BRINDLE_METHOD Lex(PositionU startPos, Position lengthDoc, int initStyle,
                            IDocument* document) override;
    void BRINDLE_METHOD Fold(PositionU startPos, Position lengthDoc, int initStyle,
                             IDocument* document) override;
    void* BRINDLE_METHOD PrivateCall(int operation, void* pointer) override;
    int BRINDLE_METHOD LineEndTypesSupported() override;
    int BRINDLE_METHOD AllocateSubStyles(int styleBase, int numberStyles) override;
    int BRINDLE_METHOD SubStylesStart(int styleBase) override;
    int BRINDLE_METHOD SubStylesLength(int styleBase) override;
    int BRINDLE_METHOD StyleFromSubStyle(int subStyle) override;
    int BRINDLE_METHOD PrimaryStyleFromStyle(int style) override;
    void BRINDLE_METHOD FreeSubStyles() override;
    void BRINDLE_METHOD SetIdentifiers(int style, const char* identifiers) override;
    int BRINDLE_METHOD DistanceToSecondaryStyles() override;
    const char* BRINDLE_METHOD GetSubStyleBases() override;
    int BRINDLE_METHOD NamedStyles() override;
    const char* BRINDLE_METHOD NameOfStyle(int style) override;
    const char* BRINDLE_METHOD TagsOfStyle(int style) override;
    const char* BRINDLE_METHOD DescriptionOfStyle(int style) override;
    const char* BRINDLE_METHOD GetName() override;
    int BRINDLE_METHOD GetIdentifier() override;
    const char* BRINDLE_METHOD PropertyGet(const char* key) override;

    // For tests and tools: the tree the last pass left (borrowed, valid until the next Lex or
    // Release) and the grammar.
    const TSTree* syntaxTree() const { return tree.get(); }
    const Grammar* lexerGrammar() const { return grammar; }

private:
    ~TreeSitterILexer();

    void lex(PositionU startPos, Position lengthDoc, IDocument& document);
    void fold(PositionU startPos, Position lengthDoc, IDocument& document);
    void foldDocument(std::string_view text);
    bool highlightDocument(const char* text, std::uint32_t length);
    bool keptStylesMatch(const char* text, std::uint32_t length) const;
    void dropTree();

    const Grammar* grammar;
    CaptureStyleMap captureStyles;
    ParserPtr parser;
    TreePtr tree;
    std::string name;
    bool foldEnabled = true;
    GrammarLookup* grammars;
    PreparedQueries queries;
    std::string keptText;
    std::string keptStyles;
    bool keptValid = false;
    std::size_t lastSpanCount = 0;
    std::optional<LocalsQuery> localsQuery;
    std::optional<InjectionsQuery> injectionsQuery;
    std::vector<InjectedTree> injectedTrees;
    FoldQueries foldQueries;
    std::vector<int> keptLevels;
    bool keptFoldValid = false;
};

} // namespace brindle
