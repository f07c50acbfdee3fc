// The lexer object: construction, Release, the "fold" property, named styles and the fixed
// answers of the interface. Lex and Fold hand over to the highlighting and folding passes.
#include "lexer/TreeSitterILexer.h"

#include "grammar/Grammar.h"
#include "grammar/LanguageNames.h"
#include "host/StyleNames.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace brindle {

namespace {

constexpr const char* kFoldProperty = "fold";

bool isFoldProperty(const char* name) {
    return name != nullptr && std::strcmp(name, kFoldProperty) == 0;
}

} // namespace

TreeSitterILexer::TreeSitterILexer(const Grammar* grammar_, GrammarLookup* grammars,
                                   std::weak_ptr<DocumentCache> cache_)
    : grammar(grammar_), state(std::make_unique<DocumentState>(grammar_, grammars)),
      cache(std::move(cache_)) {
    name = makeLexerName(grammar ? std::string_view(grammar->name) : std::string_view());
}

TreeSitterILexer::~TreeSitterILexer() = default;

int BRINDLE_METHOD TreeSitterILexer::Version() const {
    return kLexerVersion5;
}

void BRINDLE_METHOD TreeSitterILexer::Release() {
    // The document may come back with a new lexer: its state waits in the cache.
    try {
        if (const std::shared_ptr<DocumentCache> documents = cache.lock())
            documents->put(std::move(state));
    } catch (...) {
        // Not kept, then; the state goes with the lexer.
    }
    delete this;
}

const char* BRINDLE_METHOD TreeSitterILexer::PropertyNames() {
    return "fold\n";
}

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

const char* BRINDLE_METHOD TreeSitterILexer::DescribeWordListSets() {
    return "";
}

Position BRINDLE_METHOD TreeSitterILexer::WordListSet(int, const char*) {
    return -1;
}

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

void* BRINDLE_METHOD TreeSitterILexer::PrivateCall(int, void*) {
    return nullptr;
}

int BRINDLE_METHOD TreeSitterILexer::LineEndTypesSupported() {
    return 0;
}

int BRINDLE_METHOD TreeSitterILexer::AllocateSubStyles(int, int) {
    return -1;
}

int BRINDLE_METHOD TreeSitterILexer::SubStylesStart(int) {
    return -1;
}

int BRINDLE_METHOD TreeSitterILexer::SubStylesLength(int) {
    return 0;
}

int BRINDLE_METHOD TreeSitterILexer::StyleFromSubStyle(int subStyle) {
    return subStyle;
}

int BRINDLE_METHOD TreeSitterILexer::PrimaryStyleFromStyle(int style) {
    return style;
}

void BRINDLE_METHOD TreeSitterILexer::FreeSubStyles() {}

void BRINDLE_METHOD TreeSitterILexer::SetIdentifiers(int, const char*) {}

int BRINDLE_METHOD TreeSitterILexer::DistanceToSecondaryStyles() {
    return 0;
}

const char* BRINDLE_METHOD TreeSitterILexer::GetSubStyleBases() {
    return "";
}

int BRINDLE_METHOD TreeSitterILexer::NamedStyles() {
    return kStyleCount;
}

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

const char* BRINDLE_METHOD TreeSitterILexer::GetName() {
    return name.c_str();
}

int BRINDLE_METHOD TreeSitterILexer::GetIdentifier() {
    return 0;
}

const char* BRINDLE_METHOD TreeSitterILexer::PropertyGet(const char* key) {
    if (!isFoldProperty(key))
        return "";
    return foldEnabled ? "1" : "0";
}

void TreeSitterILexer::lex(PositionU startPos, Position lengthDoc, IDocument& document) {
    if (!grammar || !grammar->highlightsQuery)
        return;
    const Position documentLength = document.Length();
    const char* text = document.BufferPointer();
    if (text == nullptr || documentLength <= 0)
        return;
    const std::string_view view(text, static_cast<std::size_t>(documentLength));
    // A new lexer of a document seen before (the editor makes one on every tab switch) takes
    // up the state the earlier lexer left; its first Lex then costs a comparison, or an
    // incremental pass when the document changed meanwhile.
    if (!lookedUp) {
        lookedUp = true;
        if (const std::shared_ptr<DocumentCache> documents = cache.lock()) {
            if (!state->holds(view)) {
                if (std::unique_ptr<DocumentState> found = documents->take(grammar, view))
                    state = std::move(found);
            }
        }
    }
    if (!state->update(view))
        return;
    const std::string_view styles = state->styles();
    const auto length = static_cast<std::uint64_t>(styles.size());

    // The range is cut at the document end, compared as unsigned values. The editor never
    // asks for a start beyond the end; such a request, like a negative length, styles nothing
    // there rather than asking the document to style bytes it does not have.
    if (startPos > length)
        return;
    std::uint64_t endPos = static_cast<std::uint64_t>(startPos) + static_cast<PositionU>(lengthDoc);
    endPos = std::min<std::uint64_t>(endPos, length);
    endPos = std::max<std::uint64_t>(endPos, startPos);
    const auto count = static_cast<Position>(endPos - startPos);
    document.StartStyling(static_cast<Position>(startPos));
    document.SetStyles(count, count > 0 ? styles.data() + startPos : nullptr);
}

void TreeSitterILexer::fold(PositionU startPos, Position lengthDoc, IDocument& document) {
    if (!foldEnabled || !state || !state->syntaxTree())
        return;
    const Position length = document.Length();
    std::uint64_t endPos = static_cast<std::uint64_t>(startPos) + static_cast<PositionU>(lengthDoc);
    if (length >= 0)
        endPos = std::min<std::uint64_t>(endPos, static_cast<std::uint64_t>(length));
    const Position firstLine = document.LineFromPosition(static_cast<Position>(startPos));
    const Position lastLine = document.LineFromPosition(static_cast<Position>(endPos));

    // Rows past the tree's last row are covered by no node.
    const std::vector<FoldLineInfo>& records = state->foldRecords();
    for (Position line = firstLine; line <= lastLine; ++line) {
        const bool covered = line >= 0 && static_cast<std::size_t>(line) < records.size();
        document.SetLevel(
            line, foldLevel(covered ? records[static_cast<std::size_t>(line)] : FoldLineInfo{}));
    }
}

} // namespace brindle
