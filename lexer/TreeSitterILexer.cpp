// The lexer object: construction, Release, the "fold" property, named styles and the fixed
// answers of the interface. Lex and Fold hand over to the highlighting and folding passes.
#include "lexer/TreeSitterILexer.h"

#include "grammar/Grammar.h"
#include "grammar/LanguageNames.h"
#include "host/StyleNames.h"
#include "lexer/Folding.h"
#include "lexer/HighlightPass.h"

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

int BRINDLE_METHOD TreeSitterILexer::Version() const {
    return kLexerVersion5;
}

void BRINDLE_METHOD TreeSitterILexer::Release() {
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
    if (!parser || !grammar || !grammar->highlightsQuery)
        return;
    const Position documentLength = document.Length();
    const char* text = document.BufferPointer();
    if (text == nullptr || documentLength <= 0)
        return;
    // Offsets inside a pass are 32-bit. A document of 4 GiB or more is not styled at all
    // rather than styled at wrapped offsets, and the tree of an earlier text goes, as after a
    // failed parse, so that folding does not describe a text that is no longer there.
    if (static_cast<std::uint64_t>(documentLength) > std::numeric_limits<std::uint32_t>::max()) {
        dropTree();
        return;
    }
    const auto length = static_cast<std::uint32_t>(documentLength);

    // Each byte's style depends only on the whole text, never on the requested range: a text
    // unchanged since the last complete pass is styled from the styles that pass painted for
    // the whole document, which are exactly what parsing and querying again would give. The
    // tree then stays the one parsed from that same text.
    if (!keptStylesMatch(text, length) && !highlightDocument(text, length))
        return;

    // The range is cut at the document end, compared as unsigned values. The editor never
    // asks for a start beyond the end or for a negative length; such a request styles nothing
    // rather than asking the document to style bytes it does not have (the text is parsed all
    // the same, so that Fold describes it).
    if (startPos > length || lengthDoc < 0)
        return;
    std::uint64_t endPos = static_cast<std::uint64_t>(startPos) + static_cast<PositionU>(lengthDoc);
    endPos = std::min<std::uint64_t>(endPos, length);
    endPos = std::max<std::uint64_t>(endPos, startPos);
    const auto count = static_cast<Position>(endPos - startPos);
    document.StartStyling(static_cast<Position>(startPos));
    document.SetStyles(count, count > 0 ? keptStyles.data() + startPos : nullptr);
}

bool TreeSitterILexer::keptStylesMatch(const char* text, std::uint32_t length) const {
    return keptValid && tree && keptText.size() == length &&
           std::memcmp(keptText.data(), text, length) == 0;
}

// Whatever was kept from a tree goes with it.
void TreeSitterILexer::dropTree() {
    keptValid = false;
    keptFoldValid = false;
    injectedTrees.clear();
    tree.reset();
}

bool TreeSitterILexer::highlightDocument(const char* text, std::uint32_t length) {
    dropTree();
    // Every pass parses the whole text from scratch, read in place: no old tree is handed to
    // the parser. A parser without a language gives no tree.
    tree.reset(ts_parser_parse_string(parser.get(), nullptr, text, length));
    if (!tree)
        return false;
    const TSNode root = ts_tree_root_node(tree.get());

    const std::string_view textView(text, length);
    Locals locals;
    if (grammar->localsQuery) {
        if (!localsQuery)
            localsQuery.emplace(grammar->localsQuery.get());
        locals = collectLocals(*localsQuery, root, textView);
    }

    std::vector<HighlightSpan> spans;
    spans.reserve(lastSpanCount);
    // Local resolution finds the styles of definitions among the spans themselves, so no map
    // of styles by range is gathered.
    PreparedQuery& highlights = queries.get(grammar->highlightsQuery.get(), captureStyles);
    if (!collectHighlights(highlights, root, text, length, SpanOrigin{}, spans, nullptr))
        return false;
    lastSpanCount = spans.size();

    // Only the document's own spans exist yet: injected ones, added below, are never restyled.
    resolveLocals(locals, spans);

    if (grammar->injectionsQuery && grammars) {
        if (!injectionsQuery)
            injectionsQuery.emplace(grammar->injectionsQuery.get());
        std::vector<InjectionSite> sites;
        collectInjections(*injectionsQuery, root, textView, grammar->name, sites);
        highlightInjections(sites, textView, *grammars, queries, captureStyles, spans,
                            &injectedTrees);
    }

    sortSpans(spans);
    keptStyles.resize(length);
    paintSpans(spans, 0, length, keptStyles.data());
    keptText.assign(text, length);
    keptValid = true;
    return true;
}

void TreeSitterILexer::fold(PositionU startPos, Position lengthDoc, IDocument& document) {
    // The levels are made from the text the tree was parsed from, which the last complete
    // highlighting pass kept; the editor calls Fold right after Lex on the same text.
    if (!foldEnabled || !tree || !keptValid)
        return;
    const Position length = document.Length();
    // As for Lex: a start past the end or a negative length sets no level.
    if (length < 0 || startPos > static_cast<PositionU>(length) || lengthDoc < 0)
        return;
    const std::uint64_t endPos = std::min<std::uint64_t>(
        startPos + static_cast<PositionU>(lengthDoc), static_cast<std::uint64_t>(length));
    Position firstLine = document.LineFromPosition(static_cast<Position>(startPos));
    Position lastLine = document.LineFromPosition(static_cast<Position>(endPos));

    // A line's level depends only on the tree and the text, never on the range asked for: the
    // levels of every line are made by the first Fold after a parse, and every Fold on the
    // same tree reads its lines from them.
    if (!keptFoldValid) {
        foldDocument(keptText);
        keptFoldValid = true;
    }
    // The lines are the document's own: whatever line numbers the host answers, no line
    // outside them is set, so an absurd answer cannot make this loop run for ever.
    const auto lineCount = static_cast<Position>(keptLevels.size());
    firstLine = std::clamp<Position>(firstLine, 0, lineCount - 1);
    lastLine = std::clamp<Position>(lastLine, 0, lineCount - 1);
    for (Position line = firstLine; line <= lastLine; ++line)
        document.SetLevel(line, keptLevels[static_cast<std::size_t>(line)]);
}

void TreeSitterILexer::foldDocument(std::string_view text) {
    const FoldLines lines(text);
    std::vector<FoldCandidate> candidates;
    const auto foldQuery = [this](const Grammar* of) {
        return of && of->foldsQuery ? &foldQueries.get(of->foldsQuery.get()) : nullptr;
    };
    collectFoldCandidates(ts_tree_root_node(tree.get()), 0, text, lines, foldQuery(grammar),
                          candidates);
    for (const InjectedTree& site : injectedTrees)
        collectFoldCandidates(ts_tree_root_node(site.tree.get()), site.offset, text, lines,
                              foldQuery(site.grammar), candidates);
    foldLevels(candidates, lines.count(), keptLevels);
}

} // namespace brindle
