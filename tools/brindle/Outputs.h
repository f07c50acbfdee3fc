// The three ways the command-line host shows a styled document: machine-readable runs and fold
// levels, coloured terminal text, and a self-contained HTML page.
#pragma once

#include "tools/brindle/StyledDocument.h"
#include "tools/brindle/TerminalTheme.h"

#include <string>
#include <string_view>

namespace brindle::tools {

// The dump: a header naming the lexer and the range, then "runs" with one line per run
// ("start end style name", end excluded), then "levels" with one line per folded line
// ("line level", the level in hexadecimal as the editor stores it).
std::string renderDump(const StyledDocument& styled);

// The styles a terminal theme colours: 0..13; others look like 0.
inline constexpr int kStyleCountForTerminal = 14;

// How the terminal output looks: whether it is coloured, the theme and the depth it is shown
// in, and whether each line starts with its number.
struct TerminalLook {
    bool colour = false;
    Theme theme = Theme::Ansi;
    ColourDepth depth = ColourDepth::Sixteen;
    bool lineNumbers = false;
};

// The bytes of the range as the terminal shows them, written a part at a time as the parts are
// styled: with colour, each run wrapped in the colour of its style, every colour closed before
// a line end so nothing bleeds into the next line or the prompt; with line numbers, each line
// led by its number (the document's, counted as the editor counts: CRLF, a lone CR and LF each
// end one line) and a bar. Every byte of the range goes out once, in order.
class TerminalWriter {
public:
    TerminalWriter(const StyledDocument& styled, const TerminalLook& look);
    // Appends the bytes [start, end) of the range; each part starts where the last one ended.
    void write(Position start, Position end, std::string& out);
    // Ends the output with a line end, so that the prompt or the next file starts on its own
    // line even where the range or the file stops inside a line.
    void finish(std::string& out);

private:
    void lineNumber(std::string& out);
    void closeColour(std::string& out);

    const StyledDocument& styled_;
    bool lineNumbers_;
    std::string parameters_[kStyleCountForTerminal];
    int width_;
    Position line_;
    bool atLineStart_ = true;
    char last_ = '\n';
    int openStyle_ = -1; // the style whose colour the last part left open, or -1
};

// The whole range through a TerminalWriter.
std::string renderTerminal(const StyledDocument& styled, const TerminalLook& look);

// A page needing nothing else: the whole text with one CSS class per style name, line numbers
// and fold markers in a gutter, and a legend of the lexer's named styles. The colours are the
// light palette's, or the dark one's where the reader's system prefers dark. The title is
// escaped and made valid UTF-8 (a file name need not be). A document with no lexer is shown
// plain, and says so, with no legend.
std::string renderHtml(const StyledDocument& styled, std::string_view title);

} // namespace brindle::tools
