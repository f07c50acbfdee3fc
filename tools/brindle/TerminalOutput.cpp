// Coloured text for a terminal.
#include "tools/brindle/Outputs.h"

#include "tools/common/StylePalette.h"

namespace brindle::tools {

std::string renderTerminal(const StyledDocument& styled, bool colour) {
    const std::string& text = styled.document.text();
    const auto bytes = [&](Position start, Position end) {
        return std::string_view(text).substr(static_cast<std::size_t>(start),
                                             static_cast<std::size_t>(end - start));
    };
    if (!colour)
        return std::string(bytes(styled.range.start, styled.range.end));

    std::string out;
    for (const StyleRun& run : styled.runs()) {
        const std::string_view ansi = ansiParameters(run.style);
        Position at = run.start;
        while (at < run.end) {
            // One piece per line: the line end itself goes out uncoloured.
            Position pieceEnd = at;
            while (pieceEnd < run.end && text[static_cast<std::size_t>(pieceEnd)] != '\n' &&
                   text[static_cast<std::size_t>(pieceEnd)] != '\r')
                ++pieceEnd;
            if (pieceEnd > at) {
                if (ansi.empty()) {
                    out += bytes(at, pieceEnd);
                } else {
                    out += "\x1b[";
                    out += ansi;
                    out += "m";
                    out += bytes(at, pieceEnd);
                    out += "\x1b[0m";
                }
            }
            Position lineEnd = pieceEnd;
            while (lineEnd < run.end && (text[static_cast<std::size_t>(lineEnd)] == '\n' ||
                                         text[static_cast<std::size_t>(lineEnd)] == '\r'))
                ++lineEnd;
            out += bytes(pieceEnd, lineEnd);
            at = lineEnd;
        }
    }
    return out;
}

} // namespace brindle::tools
