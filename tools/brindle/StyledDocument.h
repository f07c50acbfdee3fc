// One document styled and folded by a lexer as the editor does it: Lex then Fold over a byte
// range, with what the lexer says about its styles.
#pragma once

#include "host/ILexer.h"
#include "tools/common/HostDocument.h"

#include <string>
#include <vector>

namespace brindle::tools {

// A half-open byte range of the document.
struct ByteRange {
    Position start = 0;
    Position end = 0;
};

// One maximal run of bytes of one style.
struct StyleRun {
    Position start;
    Position end;
    int style;
};

// Fields:
//   document       the text with the styles and levels the lexer wrote.
//   range          the bytes that were styled; the rest keep style 0.
//   firstLine, lastLine  the lines the fold pass was asked for: those holding range.start and
//                  range.end (inclusive).
//   lexerName      what the lexer calls itself (GetName).
//   styleNames, styleDescriptions  NameOfStyle and DescriptionOfStyle of 0..NamedStyles()-1.
struct StyledDocument {
    HostDocument document;
    ByteRange range;
    Position firstLine = 0;
    Position lastLine = 0;
    std::string lexerName;
    std::vector<std::string> styleNames;
    std::vector<std::string> styleDescriptions;

    // The lexer's name for a style, or "STYLE_<n>" for a number it does not name.
    std::string styleName(int style) const;
    // The style of a byte, as the unsigned number the editor shows.
    int styleAt(Position position) const;
    // The runs of equal style covering the range, in order.
    std::vector<StyleRun> runs() const;
};

// The document of the text before anything is styled, with what the lexer says of itself and
// its styles; every byte style 0, every level the base one. With no lexer (a file no grammar
// is for), the document stays so: shown plain. The range must lie within the text.
StyledDocument prepareDocument(ILexer5* lexer, std::string text, ByteRange range);

// The length a stretch of a file shown plain aims at: small enough that the first lines go out
// at once, large enough that the writes cost little beside the work.
inline constexpr Position kStretchBytes = 64 << 10;

// How far the requests of a stretch reach.
enum class Reach {
    // To the end of the range: a request reaching the document's end gets a Brindle lexer's
    // larger budget, for the parse and for the paint.
    restOfRange,
    // The first stretch of the range asks for about kStretchBytes, the later ones for the rest
    // of the range: a lexer paints less for a shorter request, so the first lines go out as
    // soon as the parse is done.
    firstLinesSoon,
};

// Styles the next stretch of the range from `from` (and folds it, when `fold`) as the editor
// styles a document part by part: Lex from `from` as far as `reach` says, then Fold over the
// stretch. The stretch is what the lexer styled: it ends where the lexer's write stopped (its
// styled end), at the request's end at the latest. A call that styles nothing is made again,
// while the lexer asks to be called again (a parse going on in slices) or up to a few times in
// a row without. A lexer that styles nothing at all, and a file with no lexer, go in stretches
// of about kStretchBytes that keep style 0 and end after a line end when one comes within as
// many bytes again, never between a CR and its LF. Returns the stretch's end. The first call of
// a document makes a call even for an empty range, so that its line gets its level.
Position styleStretch(ILexer5* lexer, StyledDocument& styled, Position from, bool fold,
                      Reach reach = Reach::restOfRange);

// Styles and folds the range of the text with the lexer, a stretch at a time as above.
StyledDocument styleDocument(ILexer5& lexer, std::string text, ByteRange range);

} // namespace brindle::tools
