// The three ways the command-line host shows a styled document: machine-readable runs and fold
// levels, coloured terminal text, and a self-contained HTML page.
#pragma once

#include "tools/brindle/StyledDocument.h"

#include <string>
#include <string_view>

namespace brindle::tools {

// The dump: a header naming the lexer and the range, then "runs" with one line per run
// ("start end style name", end excluded), then "levels" with one line per folded line
// ("line level", the level in hexadecimal as the editor stores it).
std::string renderDump(const StyledDocument& styled);

// The bytes of the range; with colour, each run wrapped in the ANSI colour of its style, every
// colour closed before a line end so nothing bleeds into the next line or the prompt.
std::string renderTerminal(const StyledDocument& styled, bool colour);

// A page needing nothing else: the whole text with one CSS class per style name, line numbers
// and fold markers in a gutter, and a legend of the lexer's named styles.
std::string renderHtml(const StyledDocument& styled, std::string_view title);

} // namespace brindle::tools
