// Driving a lexer over a document: the calls the editor makes, in its order.
#include "tools/brindle/StyledDocument.h"

#include <algorithm>

namespace brindle::tools {

namespace {

// Runs one lexer over a text and gathers the result in a single value that can be queried without
// the lexer. styleDocument fills the document and copies the lexer's names; the member functions
// then only read them. A null string from the lexer becomes an empty one.
std::string textOrEmpty(const char* text) {
    return text != nullptr ? std::string(text) : "";
}

} // namespace

std::string StyledDocument::styleName(int style) const {
    // An empty name falls through to the numbered form too, so a style the lexer left unnamed
    // still gets a label.
    if (style >= 0 && static_cast<std::size_t>(style) < styleNames.size() &&
        !styleNames[static_cast<std::size_t>(style)].empty())
        return styleNames[static_cast<std::size_t>(style)];
    return "STYLE_" + std::to_string(style);
}

int StyledDocument::styleAt(Position position) const {
    // Where char is signed, style 200 would come out as -56 without the cast.
    return static_cast<unsigned char>(document.StyleAt(position));
}

std::vector<StyleRun> StyledDocument::runs() const {
    std::vector<StyleRun> result;
    for (Position at = range.start; at < range.end; ++at) {
        const int style = styleAt(at);
        // Styles 5 5 0 from position 0 give the runs 0-2 and 2-3; an empty range gives none.
        if (!result.empty() && result.back().style == style)
            result.back().end = at + 1;
        else
            result.push_back({at, at + 1, style});
    }
    return result;
}

StyledDocument prepareDocument(ILexer5* lexer, std::string text, ByteRange range) {
    StyledDocument styled{HostDocument(std::move(text)), range, 0, 0, {}, {}, {}};
    styled.firstLine = styled.document.LineFromPosition(range.start);
    styled.lastLine = styled.document.LineFromPosition(range.end);
    if (lexer == nullptr)
        return styled;
    styled.lexerName = textOrEmpty(lexer->GetName());
    const int named = lexer->NamedStyles();
    for (int style = 0; style < named; ++style) {
        styled.styleNames.push_back(textOrEmpty(lexer->NameOfStyle(style)));
        styled.styleDescriptions.push_back(textOrEmpty(lexer->DescriptionOfStyle(style)));
    }
    return styled;
}

namespace {

// Calls in a row that style nothing before a stretch is left as it is. A call that styles nothing
// but asks to be called again (ChangeLexerState: a long parse goes on in slices, one a call, and
// the lexer gives it up past its own limit) is no stall.
constexpr int kMaxStalls = 8;

// The end of the stretch from `from`: see styleStretch.
Position stretchEnd(const std::string& text, Position from, Position end) {
    if (end - from <= kStretchBytes)
        return end;
    const auto aim = static_cast<std::size_t>(from + kStretchBytes);
    const std::size_t limit = std::min(static_cast<std::size_t>(end), aim + kStretchBytes);
    const std::size_t lineEnd = text.find('\n', aim);
    if (lineEnd < limit)
        return static_cast<Position>(lineEnd + 1);
    // A long line is cut where it is, but not between a CR and its LF.
    return static_cast<Position>(text[aim - 1] == '\r' && text[aim] == '\n' ? aim + 1 : aim);
}

} // namespace

Position styleStretch(ILexer5* lexer, StyledDocument& styled, Position from, bool fold,
                      Reach reach) {
    const Position rangeEnd = styled.range.end;
    const std::string& text = styled.document.text();
    if (lexer == nullptr)
        return stretchEnd(text, from, rangeEnd);
    HostDocument& document = styled.document;
    // The style before the stretch is where the editor's lexers resume.
    const int initialStyle = from > 0 ? styled.styleAt(from - 1) : 0;
    // Asking for the rest of the range gives the same styles as shorter requests, in fewer
    // calls: a Brindle lexer bounds the work of one call and gives a request reaching the
    // document's end a larger budget, so the parse and paints of 10 MB take some forty calls
    // instead of five hundred. A shorter first request (firstLinesSoon) is painted in less time
    // once its parse is done, and the first lines are what a reader waits for.
    const Position asked = reach == Reach::firstLinesSoon && from == styled.range.start
                               ? stretchEnd(text, from, rangeEnd)
                               : rangeEnd;
    Position end = from;
    int stalls = 0;
    do {
        const std::size_t changes = document.lexerStateChanges();
        lexer->Lex(static_cast<PositionU>(from), asked - from, initialStyle, &document);
        // Where the lexer's last write stopped is how far the editor counts the text styled.
        if (document.styledEnd() > from) {
            end = std::min(document.styledEnd(), asked);
            break;
        }
        if (document.lexerStateChanges() == changes)
            ++stalls;
    } while (from < asked && stalls < kMaxStalls);
    // A lexer that styles nothing leaves a stretch as long as a plain one unstyled.
    if (end == from)
        end = stretchEnd(text, from, rangeEnd);
    if (fold)
        lexer->Fold(static_cast<PositionU>(from), end - from, initialStyle, &document);
    return end;
}

StyledDocument styleDocument(ILexer5& lexer, std::string text, ByteRange range) {
    StyledDocument styled = prepareDocument(&lexer, std::move(text), range);
    Position at = range.start;
    do
        at = styleStretch(&lexer, styled, at, true);
    while (at < range.end);
    return styled;
}

} // namespace brindle::tools
