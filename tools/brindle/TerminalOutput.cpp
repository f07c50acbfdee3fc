// Coloured text for a terminal.
#include "tools/brindle/Outputs.h"

namespace brindle::tools {

namespace {

// The width of the number column: the digits of the last line's number.
int numberWidth(Position lastLine) {
    int digits = 1;
    for (Position number = lastLine + 1; number >= 10; number /= 10)
        ++digits;
    return digits;
}

} // namespace

std::string renderTerminal(const StyledDocument& styled, const TerminalLook& look) {
    const std::string& text = styled.document.text();
    const auto byte = [&](Position at) { return text[static_cast<std::size_t>(at)]; };
    const auto bytes = [&](Position start, Position end) {
        return std::string_view(text).substr(static_cast<std::size_t>(start),
                                             static_cast<std::size_t>(end - start));
    };
    std::string parameters[kStyleCountForTerminal];
    for (int style = 0; style < kStyleCountForTerminal; ++style)
        parameters[style] = look.colour ? styleParameters(look.theme, look.depth, style) : "";

    const int width = numberWidth(styled.lastLine);
    Position line = styled.document.LineFromPosition(styled.range.start);
    bool atLineStart = true;
    std::string out;
    const auto lineNumber = [&] {
        if (!look.lineNumbers || !atLineStart)
            return;
        const std::string number = std::to_string(line + 1);
        out.append(static_cast<std::size_t>(width) - std::min<std::size_t>(number.size(), width),
                   ' ');
        out += number;
        out += " \xE2\x94\x82 "; // a box-drawing vertical line: │
        atLineStart = false;
    };

    for (const StyleRun& run : styled.runs()) {
        const std::string& colour = run.style >= 0 && run.style < kStyleCountForTerminal
                                        ? parameters[run.style]
                                        : parameters[0];
        Position at = run.start;
        while (at < run.end) {
            // One piece per line: the line end itself goes out uncoloured.
            Position pieceEnd = at;
            while (pieceEnd < run.end && byte(pieceEnd) != '\n' && byte(pieceEnd) != '\r')
                ++pieceEnd;
            if (pieceEnd > at) {
                lineNumber();
                if (colour.empty()) {
                    out += bytes(at, pieceEnd);
                } else {
                    out += "\x1b[" + colour + "m";
                    out += bytes(at, pieceEnd);
                    out += "\x1b[0m";
                }
            }
            if (pieceEnd < run.end) {
                // One line end: CRLF, a lone CR or LF, as the editor counts lines.
                lineNumber();
                const Position endLength =
                    byte(pieceEnd) == '\r' && pieceEnd + 1 < static_cast<Position>(text.size()) &&
                            byte(pieceEnd + 1) == '\n'
                        ? 2
                        : 1;
                out += bytes(pieceEnd, pieceEnd + endLength);
                atLineStart = true;
                ++line;
                pieceEnd += endLength;
            }
            at = pieceEnd;
        }
    }
    // The output ends with a line end, so that the prompt or the next file starts on its own
    // line even where the range or the file stops inside a line.
    if (!out.empty() && out.back() != '\n' && out.back() != '\r')
        out += '\n';
    return out;
}

} // namespace brindle::tools
