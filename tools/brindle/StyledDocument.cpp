// Driving a lexer over a document: the calls the editor makes, in its order.
#include "tools/brindle/StyledDocument.h"

namespace brindle::tools {

namespace {

std::string textOrEmpty(const char* text) {
    return text != nullptr ? std::string(text) : "";
}

} // namespace

std::string StyledDocument::styleName(int style) const {
    if (style >= 0 && static_cast<std::size_t>(style) < styleNames.size() &&
        !styleNames[static_cast<std::size_t>(style)].empty())
        return styleNames[static_cast<std::size_t>(style)];
    return "STYLE_" + std::to_string(style);
}

int StyledDocument::styleAt(Position position) const {
    return static_cast<unsigned char>(document.StyleAt(position));
}

std::vector<StyleRun> StyledDocument::runs() const {
    std::vector<StyleRun> result;
    for (Position at = range.start; at < range.end; ++at) {
        const int style = styleAt(at);
        if (!result.empty() && result.back().style == style)
            result.back().end = at + 1;
        else
            result.push_back({at, at + 1, style});
    }
    return result;
}

StyledDocument styleDocument(ILexer5& lexer, std::string text, ByteRange range) {
    StyledDocument styled{HostDocument(std::move(text)), range, 0, 0, {}, {}, {}};
    HostDocument& document = styled.document;
    const Position length = range.end - range.start;
    // The style before the range is where the editor's lexers resume; nothing is styled yet,
    // so it is the default style.
    const int initialStyle = range.start > 0 ? styled.styleAt(range.start - 1) : 0;
    styleAsEditor(lexer, document, range.start, range.start + length, initialStyle);

    styled.firstLine = document.LineFromPosition(range.start);
    styled.lastLine = document.LineFromPosition(range.end);
    styled.lexerName = textOrEmpty(lexer.GetName());
    const int named = lexer.NamedStyles();
    for (int style = 0; style < named; ++style) {
        styled.styleNames.push_back(textOrEmpty(lexer.NameOfStyle(style)));
        styled.styleDescriptions.push_back(textOrEmpty(lexer.DescriptionOfStyle(style)));
    }
    return styled;
}

} // namespace brindle::tools
