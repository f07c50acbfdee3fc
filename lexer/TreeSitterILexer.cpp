// The lexer object: construction, Release, the "fold" property, named styles and the fixed
// answers of the interface. Lex and Fold hand over to the highlighting and folding passes.
#include "lexer/TreeSitterILexer.h"

#include "grammar/Grammar.h"
#include "grammar/LanguageNames.h"
#include "host/PrivateCalls.h"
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
      cache(std::move(cache_)), boundToCache(!cache.expired()) {
    held.add(grammar);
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
    if (document == nullptr || catalogueGone())
        return;
    try {
        lex(startPos, lengthDoc, *document);
    } catch (...) {
        // Nothing may cross into the editor; an unfinished pass simply styles nothing more.
    }
}

void BRINDLE_METHOD TreeSitterILexer::Fold(PositionU startPos, Position lengthDoc, int,
                                           IDocument* document) {
    if (document == nullptr || catalogueGone())
        return;
    try {
        fold(startPos, lengthDoc, *document);
    } catch (...) {
    }
}

void* BRINDLE_METHOD TreeSitterILexer::PrivateCall(int operation, void*) {
    if (operation == kPrivateCallPlainReason && !state->gaveUp().empty())
        return const_cast<char*>(state->gaveUp().c_str());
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
    // incremental pass when the document changed meanwhile. What the editor's buffer holds
    // came with that state.
    if (!lookedUp) {
        lookedUp = true;
        if (const std::shared_ptr<DocumentCache> documents = cache.lock()) {
            if (!state->holds(view)) {
                if (std::unique_ptr<DocumentState> found = documents->take(grammar, view))
                    state = std::move(found);
            }
        }
    }
    // The editor asks from where the text may have changed: whatever this pass writes or not,
    // what was known of the editor's styles from there on may be stale.
    forgetStylesFrom(state->painted, static_cast<std::uint32_t>(std::min<PositionU>(
                                         startPos, std::numeric_limits<std::uint32_t>::max())));
    // The range is cut at the document end, compared as unsigned values. The editor never
    // asks for a start beyond the end or for a negative length; such a request styles nothing
    // rather than asking the document to style bytes it does not have (the text is parsed all
    // the same, so that Fold describes it).
    const auto length = static_cast<std::uint64_t>(view.size());
    const bool inRange = startPos <= length && lengthDoc >= 0;
    std::uint64_t endPos =
        inRange ? static_cast<std::uint64_t>(startPos) + static_cast<PositionU>(lengthDoc) : 0;
    endPos = std::min<std::uint64_t>(endPos, length);
    endPos = std::max<std::uint64_t>(endPos, inRange ? startPos : 0);
    // A request for the whole document, or for all of it from the styled end on: the editor
    // restyling a buffer, or a feature that reads every style right after the call.
    const bool toEnd = inRange && endPos == length;
    const bool whole = toEnd && startPos == 0;

    // A whole request gets the larger parse budget once per parse: while the parse it started
    // is unfinished, a whole request again (every request of a document of one line is one)
    // gets a slice like any other, so that no run of calls holds the editor for long.
    const bool wholeParse = whole && !(state->parsePending() && wholeParseGranted);
    const DocumentState::Progress progress =
        state->advance(view, wholeParse ? kWholeWork : kSliceWork, whole);
    wholeParseGranted = state->parsePending() && (wholeParse || wholeParseGranted);
    if (progress == DocumentState::Progress::pending) {
        // The parse goes on in the next call; the editor's buffer keeps what it shows (after an
        // edit, the old styles moved with the text). The styled end goes back to the start of
        // the request, so that the editor asks again: a request for the whole document comes
        // with the styled end at its end when a language is chosen, and nothing else would
        // call. A host that styles only when it paints comes back once the range is redrawn.
        if (inRange) {
            document.StartStyling(static_cast<Position>(startPos));
            document.ChangeLexerState(static_cast<Position>(startPos),
                                      static_cast<Position>(endPos));
        }
        return;
    }
    if (progress != DocumentState::Progress::ready || !inRange)
        return;
    // While the results wait for their check against a fresh parse, each call does a slice of
    // it, but for the call that brought them (a keystroke's) on a text too long to be parsed
    // within the slice: that check waits for the calls after it. What the check finds different
    // is painted like any stale byte.
    if (state->converging() && (!state->advancedText() || length <= kVerifyInCall))
        state->verify(kSliceWork);
    // Trees the state let go are walked by the release thread, and their blocks given back to
    // the heap a share a call, by calls other than a keystroke's.
    if (!state->advancedText())
        state->releaseSome();
    // The call that brought the results to a new text (a keystroke's) has parsed and worked out
    // what changed: it paints what was asked for and no more, and the calls after it (idle
    // styling) paint the rest. A request reaching the end gets the larger paint budget once per
    // results, and slices after that.
    std::uint64_t paintBudget = kSlicePaint;
    if (toEnd && state->stamp() != wholePaintStamp) {
        paintBudget = kWholePaint;
        wholePaintStamp = state->stamp();
    }
    const auto exactEnd =
        state->paintTo(static_cast<std::uint32_t>(endPos), static_cast<std::uint32_t>(startPos),
                       paintBudget, toEnd || !state->advancedText());
    const std::string_view styles = state->styles();
    if (styles.size() != length)
        return;
    std::uint32_t writeEnd = exactEnd;
    // The last byte stays unstyled in the editor's eyes until the check is done and the trees
    // the state let go are given back to the heap, so that the editor keeps calling (idle
    // styling goes on while its styled end is short of the end), and the call that finds a
    // difference can repaint it wherever it lies.
    if ((state->converging() || state->releasing()) && writeEnd == length && writeEnd > startPos)
        --writeEnd;
    writeStyles(document, styles,
                std::min<std::uint32_t>(static_cast<std::uint32_t>(startPos), writeEnd), writeEnd);
    lexedStamp = state->stamp();
    lexedStart = startPos;
    lexedEnd = endPos;
    // The last byte held back for a check is exact all the same: the levels need not wait.
    lexedTo = exactEnd;
    if (writeEnd < endPos)
        document.ChangeLexerState(static_cast<Position>(writeEnd), static_cast<Position>(endPos));
}

// The requested range always goes to the editor, and so does every byte before it whose new
// style differs from what was last written there: after an edit the editor asks from the
// edited line on, but the new text can restyle earlier bytes too. One StartStyling and one
// SetStyles, ending at the requested end (or where the styles are exact, when they are not yet
// as far as it), where the editor then takes its styled end to be.
void TreeSitterILexer::writeStyles(IDocument& document, std::string_view styles,
                                   std::uint32_t startPos, std::uint32_t endPos) {
    // The bytes the editor holds from the results they were last written from: while those
    // results stand (an editor styling on in chunks, or scrolling), no byte before the request
    // can differ, and the comparison is left out. The write is the same either way.
    PaintedStyles& painted = state->painted;
    const std::uint64_t stamp = state->stamp();
    const StyleWrite write = stamp != 0 && stamp == state->paintedStamp
                                 ? StyleWrite{startPos, endPos}
                                 : planStyleWrite(painted, styles, startPos, endPos);
    const auto count = static_cast<Position>(write.end - write.start);
    document.StartStyling(static_cast<Position>(write.start));
    document.SetStyles(count, count > 0 ? styles.data() + write.start : nullptr);
    recordStyleWrite(painted, styles, write);
    state->paintedStamp = stamp;
}

void TreeSitterILexer::fold(PositionU startPos, Position lengthDoc, IDocument& document) {
    // While a parse is unfinished the results describe an earlier text: the editor's levels
    // stay as they are until the call that finishes it.
    if (foldEnabled && state->parsePending())
        return;
    if (!foldEnabled || !state->hasResults()) {
        // Levels are no longer kept up to date: what the editor holds is unknown from now on.
        state->paintedLevels = PaintedLevels{};
        return;
    }
    const Position length = document.Length();
    // As for Lex: a start past the end or a negative length sets no level.
    if (length < 0 || startPos > static_cast<PositionU>(length) || lengthDoc < 0)
        return;
    // An empty document is never parsed, so the state still holds the text before it: its one
    // line gets the base level rather than the level the old first line had.
    if (length == 0) {
        document.SetLevel(0, kFoldBaseLevel);
        state->paintedLevels = PaintedLevels{};
        return;
    }
    const std::uint64_t endPos = std::min<std::uint64_t>(
        startPos + static_cast<PositionU>(lengthDoc), static_cast<std::uint64_t>(length));
    Position firstLine = document.LineFromPosition(static_cast<Position>(startPos));
    Position lastLine = document.LineFromPosition(static_cast<Position>(endPos));
    // The editor calls Fold after Lex with the same range. Where that Lex left its styles short
    // of the range's end inside its last line (its slice spent on a long line), the levels follow
    // it: those of the lines wholly before its exact end are set, and the calls that go on from
    // there set the rest. A line's level takes the folds that start on it, and the injected
    // languages' sites found there: on a text of one long line, finding them all at once held
    // the editor seconds at 55 MB. A request for the whole of a text of a megabyte or less sets
    // every level all the same.
    const bool wholeAndShort =
        startPos == 0 && endPos == static_cast<std::uint64_t>(length) && endPos <= kWholeFoldBytes;
    // Only where what is left lies on the request's last line or two (a text's last line break
    // ends one: the empty line after it is the request's last): levels made a chunk at a time
    // are made again over every line each time, which over a long text of many lines costs more
    // than making them once.
    if (lexedStamp != 0 && lexedStamp == state->stamp() && lexedStart == startPos &&
        lexedEnd == endPos && lexedTo < endPos && !wholeAndShort &&
        document.LineFromPosition(static_cast<Position>(lexedTo)) + 1 >= lastLine) {
        lastLine = document.LineFromPosition(static_cast<Position>(lexedTo)) - 1;
        if (lastLine < firstLine)
            return;
    }

    // The levels are those of the text the tree was parsed from, which the editor's Lex call
    // just before handed over. The lines are the document's own: whatever line numbers the
    // host answers, no line outside them is set, so an absurd answer cannot make this loop
    // run for ever.
    const std::uint64_t stamp = state->stamp();
    const std::vector<int>& levels =
        state->foldLevelsTo(static_cast<std::size_t>(std::max<Position>(lastLine, 0)));
    if (levels.empty())
        return;
    // The folds' query runs gave the text up (they draw on its allowance too): the styles the
    // editor was given for it go back to the default style, and its styled end stays.
    const PaintedStyles& painted = state->painted;
    if (state->stamp() != stamp && painted.end > painted.start &&
        state->styles().size() == static_cast<std::size_t>(length))
        writeStyles(document, state->styles(), painted.end, painted.end);
    const auto lineCount = static_cast<Position>(levels.size());
    firstLine = std::clamp<Position>(firstLine, 0, lineCount - 1);
    lastLine = std::clamp<Position>(lastLine, 0, lineCount - 1);
    writeLevels(document, levels, static_cast<std::size_t>(firstLine),
                static_cast<std::size_t>(lastLine));
}

// Every line of the fold range gets its level, and so does every line before it whose new level
// differs from what this lexer last set there (an edit on one line can make the line above it a
// fold header, or end a fold some lines up).
void TreeSitterILexer::writeLevels(IDocument& document, std::span<const int> levels,
                                   std::size_t firstLine, std::size_t lastLine) {
    // As for styles: under the results the known lines were set from, none of them differs.
    const std::uint64_t stamp = state->stamp();
    PaintedLevels& paintedLevels = state->paintedLevels;
    const std::vector<std::size_t> lines = planLevelWrites(
        stamp != 0 && stamp == state->paintedLevelsStamp ? PaintedLevels{} : paintedLevels, levels,
        firstLine, lastLine);
    for (const std::size_t line : lines)
        document.SetLevel(static_cast<Position>(line), levels[line]);
    recordLevelWrites(paintedLevels, levels, lines, firstLine, lastLine);
    state->paintedLevelsStamp = stamp;
}

} // namespace brindle
