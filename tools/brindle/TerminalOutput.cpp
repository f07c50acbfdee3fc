// Coloured text for a terminal.
#include "tools/brindle/Outputs.h"

#include <algorithm>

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

TerminalWriter::TerminalWriter(const StyledDocument& styled, const TerminalLook& look)
    : styled_(styled), lineNumbers_(look.lineNumbers), width_(numberWidth(styled.lastLine)),
      line_(styled.document.LineFromPosition(styled.range.start)) {
    for (int style = 0; style < kStyleCountForTerminal; ++style)
        parameters_[style] = look.colour ? styleParameters(look.theme, look.depth, style) : "";
}

void TerminalWriter::lineNumber(std::string& out) {
    if (!lineNumbers_ || !atLineStart_)
        return;
    const std::string number = std::to_string(line_ + 1);
    out.append(static_cast<std::size_t>(width_) - std::min<std::size_t>(number.size(), width_),
               ' ');
    out += number;
    out += " \xE2\x94\x82 "; // a box-drawing vertical line: │
    atLineStart_ = false;
}

void TerminalWriter::write(Position start, Position end, std::string& out) {
    const std::string& text = styled_.document.text();
    const std::string_view view = text;
    const auto size = static_cast<Position>(text.size());
    Position at = start;
    while (at < end) {
        const char c = text[static_cast<std::size_t>(at)];
        lineNumber(out);
        if (c == '\n' || c == '\r') {
            closeColour(out);
            // Line ends go out uncoloured. A CR followed by an LF ends its line with the LF.
            out += c;
            if (c == '\n' || at + 1 >= size || text[static_cast<std::size_t>(at) + 1] != '\n') {
                atLineStart_ = true;
                ++line_;
            }
            last_ = c;
            ++at;
            continue;
        }
        // A piece: bytes of one style up to a line end.
        const int style = styled_.styleAt(at);
        Position pieceEnd = at + 1;
        while (pieceEnd < end) {
            const char next = text[static_cast<std::size_t>(pieceEnd)];
            if (next == '\n' || next == '\r' || styled_.styleAt(pieceEnd) != style)
                break;
            ++pieceEnd;
        }
        const std::string& colour =
            style >= 0 && style < kStyleCountForTerminal ? parameters_[style] : parameters_[0];
        // A piece that goes on where the last part stopped, in the same colour, is part of the
        // same run: it stays inside the colour already open, as if written in one part.
        if (style != openStyle_) {
            closeColour(out);
            if (!colour.empty()) {
                out += "\x1b[" + colour + "m";
                openStyle_ = style;
            }
        }
        out += view.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(pieceEnd - at));
        if (pieceEnd < end)
            closeColour(out);
        last_ = text[static_cast<std::size_t>(pieceEnd - 1)];
        at = pieceEnd;
    }
}

void TerminalWriter::closeColour(std::string& out) {
    if (openStyle_ >= 0)
        out += "\x1b[0m";
    openStyle_ = -1;
}

void TerminalWriter::finish(std::string& out) {
    closeColour(out);
    if (last_ != '\n' && last_ != '\r')
        out += '\n';
}

std::string renderTerminal(const StyledDocument& styled, const TerminalLook& look) {
    TerminalWriter writer(styled, look);
    std::string out;
    writer.write(styled.range.start, styled.range.end, out);
    writer.finish(out);
    return out;
}

} // namespace brindle::tools
