// The lexer object the editor holds for one document: the ILexer5 interface over one Grammar.
#pragma once

#include "host/ILexer.h"
#include "lexer/DocumentCache.h"
#include "lexer/DocumentState.h"
#include "lexer/passes/Repaint.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

struct Grammar;
class GrammarLookup;

// Lex and Fold are two steps each: the document state (DocumentState) works out the styles
// and fold records of the whole text, then the lexer writes the requested range of them to the
// document.
//
// Fields:
//   grammar        borrowed from the catalogue, never freed here; may be null.
//   state          the whole-document results of this lexer's document; owned, never null.
//                  Release hands it to the cache.
//   cache          where states of released lexers wait for a new lexer of their document;
//                  the first Lex looks there once (lookedUp). May be empty, and may end first:
//                  it ends with its catalogue, and a lexer given one (boundToCache) then
//                  does nothing more, for the catalogue's lookup is gone.
//   name           "treesitter." + the grammar's language name; GetName returns it.
//   foldEnabled    the "fold" property; true at construction.
// What was last written into the editor's styles and levels belongs to the document, so it is
// kept in the state: a lexer taking the state over from the cache repaints what differs from it.
// Created with new by the catalogue, ended by Release() (delete this); no virtual destructor.
class TreeSitterILexer final : public ILexer5 {
public:
    TreeSitterILexer(const Grammar* grammar, GrammarLookup* grammars,
                     std::weak_ptr<DocumentCache> cache = {});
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
    const TSTree* syntaxTree() const { return state->syntaxTree(); }
    const Grammar* lexerGrammar() const { return grammar; }
    // For tests and tools: the state this lexer works on (owned by it).
    DocumentState& documentState() { return *state; }

private:
    ~TreeSitterILexer();

    void lex(PositionU startPos, Position lengthDoc, IDocument& document);
    void fold(PositionU startPos, Position lengthDoc, IDocument& document);
    void writeStyles(IDocument& document, std::string_view styles, std::uint32_t startPos,
                     std::uint32_t endPos);

public:
    // The work one call may do. An ordinary request (the screen, or a chunk of idle styling)
    // parses for kSliceWork progress reports and paints about kSlicePaint bytes past its start
    // (a keystroke's call, which parsed, paints what it was asked for alone);
    // a request for the whole document (the editor restyling a buffer, or a feature that reads
    // every style right after) gets the larger kWholeWork and kWholePaint, so that a document
    // of half a megabyte or so is done in that one call (a quarter of a second). Either way what is
    // left waits for the next call, and the styled end stops where the styles are exact.
    static constexpr std::uint64_t kSliceWork = 300;
    static constexpr std::uint64_t kSlicePaint = 64u << 10;
    static constexpr std::uint64_t kWholeWork = 6'000;
    static constexpr std::uint64_t kWholePaint = 512u << 10;
    // A request for the whole of a text up to this long gets every line's level from its Fold
    // even where its Lex stopped short (some tens of milliseconds a megabyte), so that folding
    // all of a document just opened folds all of it; a longer text's levels follow its styles
    // (see fold).
    static constexpr std::uint64_t kWholeFoldBytes = 1u << 20;
    // A text this short is checked against a fresh parse in the call that edited it: the
    // parse fits in one slice.
    static constexpr std::uint64_t kVerifyInCall = 16u << 10;

private:
    void writeLevels(IDocument& document, std::span<const int> levels, std::size_t firstLine,
                     std::size_t lastLine);

    // Whether the lexer was made with a live cache: the catalogue's lexers are, and their
    // calls do nothing once it has gone (with the catalogue it belongs to).
    bool catalogueGone() const { return boundToCache && cache.expired(); }

    // The grammar, held while the lexer lives; goes after the state.
    GrammarHold held;
    const Grammar* grammar;
    std::unique_ptr<DocumentState> state;
    std::weak_ptr<DocumentCache> cache;
    bool boundToCache = false;
    bool lookedUp = false;
    std::string name;
    bool foldEnabled = true;
    // Whether the unfinished parse was given the whole request's budget, and the results whose
    // paint was: each is given once (see lex).
    bool wholeParseGranted = false;
    std::uint64_t wholePaintStamp = 0;
    // The range the last Lex was asked for, where it left the styles it wrote exact, and for
    // which results: the Fold that follows it with the same range sets the levels of the lines
    // before (see fold).
    std::uint64_t lexedStamp = 0;
    std::uint64_t lexedStart = 0;
    std::uint64_t lexedEnd = 0;
    std::uint32_t lexedTo = 0;
};

} // namespace brindle
