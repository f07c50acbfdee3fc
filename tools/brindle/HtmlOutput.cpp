// The HTML page: styled text, line numbers, fold markers and a legend, with its CSS inline.
#include "tools/brindle/Outputs.h"

#include "tools/common/StylePalette.h"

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

std::string styleRules(const StyledDocument& styled, int styleCount) {
    std::string rules;
    for (int style = 0; style < styleCount; ++style) {
        const StyleLook& look = styleLook(style);
        rules += "." + cssClass(styled, style) + " { color: #" + rgbText(look.foreground);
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
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    appendEscaped(out, title);
    out += "</title>\n<style>\n"
           "body { margin: 1.5em; background: #" +
           rgbText(kBackground) +
           "; color: #000000; font-family: sans-serif; }\n"
           "pre.code { font-family: monospace; font-size: 14px; line-height: 1.35; "
           "border: 1px solid #DDDDDD; padding: 0.5em 0; overflow-x: auto; }\n"
           ".number { color: #999999; display: inline-block; width: 4ch; text-align: right; }\n"
           ".fold { color: #777777; display: inline-block; width: 2ch; text-align: center; }\n"
           ".number, .fold { user-select: none; }\n"
           "table.legend { border-collapse: collapse; margin-top: 1em; font-size: 14px; }\n"
           "table.legend td { padding: 0.15em 0.8em; border-bottom: 1px solid #EEEEEE; }\n"
           "table.legend td.sample { font-family: monospace; }\n";
    out += styleRules(styled, styleCount);
    out += "</style>\n</head>\n<body>\n<h1>";
    appendEscaped(out, title);
    out += "</h1>\n<p>Styled and folded by the lexer <code>";
    appendEscaped(out, styled.lexerName);
    out += "</code>.</p>\n<pre class=\"code\">";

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
    out += "</pre>\n<table class=\"legend\">\n";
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
