// The HTML page: styled text, line numbers, fold markers and a legend, with its CSS inline.
#include "tools/brindle/Outputs.h"

#include "styles/StylePalette.h"

#include <algorithm>

namespace brindle::tools {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// A style name as a CSS class: letters, digits, '-' and '_' kept, anything else as '_'.
std::string cssClass(const StyledDocument& styled, int style) {
    std::string name = styled.styleName(style);
    for (char& c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!keep)
            c = '_';
    }
    if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name[0] == '-')
        name.insert(0, "s");
    return name;
}

void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

// Document bytes as page text: escaped, with bytes that are not well-formed UTF-8 (and NUL,
// which a page may not hold) shown as U+FFFD so the page itself stays valid UTF-8.
void appendDocumentText(std::string& out, const HostDocument& document, Position start,
                        Position end) {
    const std::string& text = document.text();
    Position at = start;
    while (at < end) {
        Position width = 1;
        document.GetCharacterAndWidth(at, &width);
        const auto byte = static_cast<unsigned char>(text[static_cast<std::size_t>(at)]);
        if ((width == 1 && byte >= 0x80) || byte == 0 || at + width > end) {
            out += kReplacementCharacter;
            at += 1;
            continue;
        }
        appendEscaped(out, std::string_view(text).substr(static_cast<std::size_t>(at),
                                                         static_cast<std::size_t>(width)));
        at += width;
    }
}

// The text with every byte that does not begin a well-formed UTF-8 sequence (an overlong
// form, a surrogate, a code point above U+10FFFF, a cut sequence), and every NUL, replaced by
// U+FFFD.
std::string validUtf8(std::string_view text) {
    std::string out;
    const auto size = static_cast<Position>(text.size());
    for (Position at = 0; at < size;) {
        const Position width = utf8Width(text, at);
        const auto lead = static_cast<unsigned char>(text[static_cast<std::size_t>(at)]);
        if ((width == 1 && lead >= 0x80) || lead == 0)
            out += kReplacementCharacter;
        else
            out += text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(width));
        at += width;
    }
    return out;
}

int foldDepth(int level) {
    return (level & kFoldLevelNumberMask) - kFoldLevelBase;
}

// The gutter mark of a line, drawn as the editor draws its fold margin: the head of a fold (a
// header line followed by a deeper one), the inside of a fold, its last line, or nothing.
std::string_view foldMarker(const HostDocument& document, Position line) {
    const int level = document.GetLevel(line);
    const int depth = foldDepth(level);
    const int nextDepth =
        line + 1 < document.lineCount() ? foldDepth(document.GetLevel(line + 1)) : 0;
    if ((level & kFoldLevelHeaderFlag) && nextDepth > depth)
        return "\xE2\x96\xBE"; // black down-pointing small triangle: an open fold
    if (depth <= 0)
        return " ";
    return nextDepth < depth ? "\xE2\x94\x94" : "\xE2\x94\x82"; // box drawings: └, │
}

// The look of a style in a palette; numbers it has no look for look like style 0.
const StyleLook& lookOf(const Palette& colours, int style) {
    const auto index = static_cast<unsigned>(style);
    return colours.styles[index < colours.styles.size() ? index : 0];
}

// The page's colours from one palette: its background and text, the gutter, and a rule per
// style class.
std::string paletteRules(const StyledDocument& styled, int styleCount, const Palette& colours,
                         std::string_view indent) {
    const bool dark = colours.kind == PaletteKind::Dark;
    std::string rules;
    rules += std::string(indent) + "body { background: #" + rgbText(colours.background) +
             "; color: #" + rgbText(colours.styles[0].foreground) + " }\n";
    rules +=
        std::string(indent) + "pre.code { border-color: " + (dark ? "#555555" : "#DDDDDD") + " }\n";
    rules += std::string(indent) + ".number { color: " + (dark ? "#9A9A9A" : "#767676") + " }\n";
    rules += std::string(indent) + ".fold { color: " + (dark ? "#AAAAAA" : "#707070") + " }\n";
    rules += std::string(indent) +
             "table.legend td { border-color: " + (dark ? "#444444" : "#EEEEEE") + " }\n";
    for (int style = 0; style < styleCount; ++style) {
        const StyleLook& look = lookOf(colours, style);
        rules += std::string(indent) + "." + cssClass(styled, style) + " { color: #" +
                 rgbText(look.foreground);
        if (look.fontStyle == FontStyle::Bold)
            rules += "; font-weight: bold";
        else if (look.fontStyle == FontStyle::Italic)
            rules += "; font-style: italic";
        rules += " }\n";
    }
    return rules;
}

} // namespace

std::string renderHtml(const StyledDocument& styled, std::string_view title) {
    const HostDocument& document = styled.document;
    const std::vector<StyleRun> runs = styled.runs();
    int styleCount = static_cast<int>(styled.styleNames.size());
    for (const StyleRun& run : runs)
        styleCount = std::max(styleCount, run.style + 1);

    std::string out;
    const std::string shownTitle = validUtf8(title);
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"color-scheme\" content=\"light dark\">\n<title>";
    appendEscaped(out, shownTitle);
    out += "</title>\n<style>\n"
           "body { margin: 1.5em; font-family: sans-serif; }\n"
           "pre.code { font-family: monospace; font-size: 14px; line-height: 1.35; "
           "border: 1px solid; padding: 0.5em 0; overflow-x: auto; }\n"
           ".number { display: inline-block; width: 4ch; text-align: right; }\n"
           ".fold { display: inline-block; width: 2ch; text-align: center; }\n"
           ".number, .fold { user-select: none; }\n"
           "table.legend { border-collapse: collapse; margin-top: 1em; font-size: 14px; }\n"
           "table.legend td { padding: 0.15em 0.8em; border-bottom: 1px solid; }\n"
           "table.legend td.sample { font-family: monospace; }\n";
    // The light palette, and the dark one for a reader whose system prefers dark.
    out += paletteRules(styled, styleCount, palette(PaletteKind::Light), "");
    out += "@media (prefers-color-scheme: dark) {\n";
    out += paletteRules(styled, styleCount, palette(PaletteKind::Dark), "  ");
    out += "}\n</style>\n</head>\n<body>\n<h1>";
    appendEscaped(out, shownTitle);
    out += "</h1>\n";
    if (styled.lexerName.empty()) {
        out += "<p>Shown plain: there is no grammar for its language.</p>\n";
    } else {
        out += "<p>Styled and folded by the lexer <code>";
        appendEscaped(out, styled.lexerName);
        out += "</code>.</p>\n";
    }
    out += "<pre class=\"code\">";

    std::size_t nextRun = 0;
    for (Position line = 0; line < document.lineCount(); ++line) {
        const Position lineStart = document.LineStart(line);
        const Position lineEnd = document.LineEnd(line);
        // A document ending in a line end has an empty last line; the page does not show it.
        if (line + 1 == document.lineCount() && line > 0 && lineStart == lineEnd)
            break;
        out +=
            "<span class=\"number\">" + std::to_string(line + 1) + "</span><span class=\"fold\">";
        out += foldMarker(document, line);
        out += "</span> ";
        Position at = lineStart;
        while (at < lineEnd) {
            while (nextRun < runs.size() && runs[nextRun].end <= at)
                ++nextRun;
            // The runs cover the whole document; should they not, the rest is default text.
            const StyleRun run = nextRun < runs.size() ? runs[nextRun] : StyleRun{at, lineEnd, 0};
            const Position pieceEnd = std::min(run.end, lineEnd);
            if (run.style == 0) {
                appendDocumentText(out, document, at, pieceEnd);
            } else {
                out += "<span class=\"" + cssClass(styled, run.style) + "\">";
                appendDocumentText(out, document, at, pieceEnd);
                out += "</span>";
            }
            at = pieceEnd;
        }
        out += "\n";
    }
    out += "</pre>\n";
    if (styled.styleNames.empty())
        return out + "</body>\n</html>\n";
    out += "<table class=\"legend\">\n";
    for (int style = 0; style < static_cast<int>(styled.styleNames.size()); ++style) {
        out += "<tr><td>" + std::to_string(style) + "</td><td class=\"sample " +
               cssClass(styled, style) + "\">";
        appendEscaped(out, styled.styleName(style));
        out += "</td><td>";
        appendEscaped(out, styled.styleDescriptions[static_cast<std::size_t>(style)]);
        out += "</td></tr>\n";
    }
    out += "</table>\n</body>\n</html>\n";
    return out;
}

} // namespace brindle::tools
