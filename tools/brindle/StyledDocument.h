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

// The bytes a stretch of styling aims at: small enough that the first lines go out at once,
// large enough that the calls cost little beside the work.
inline constexpr Position kStretchBytes = 64 << 10;

// Styles the next stretch of the range from `from` (and folds it, when `fold`) as the editor
// styles a document part by part: Lex over the stretch, then Fold over it. The stretch is
// about kStretchBytes long and ends after a line end when one comes within as many bytes
// again, never between a CR and its LF; it ends at range.end at the latest. A lexer that
// styles less than asked is asked again from where it stopped, up to a few times in a row
// without progress. Returns the stretch's end. The first call of a document makes a call even
// for an empty range, so that its line gets its level.
Position styleStretch(ILexer5* lexer, StyledDocument& styled, Position from, bool fold);

// Styles and folds the range of the text with the lexer, a stretch at a time as above.
StyledDocument styleDocument(ILexer5& lexer, std::string text, ByteRange range);

} // namespace brindle::tools
