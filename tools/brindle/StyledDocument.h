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

// Styles and folds the range of the text with the lexer, as the editor does on a repaint:
// Lex over the range, then Fold over the same range. The range must lie within the text.
StyledDocument styleDocument(ILexer5& lexer, std::string text, ByteRange range);

} // namespace brindle::tools
