// The dump format, for scripts and tests.
#include "tools/brindle/Outputs.h"

#include <cstdio>

namespace brindle::tools {

// Writes a styled document as plain text in fixed order: lexer and range, the style runs, then the
// fold level of each line from firstLine through lastLine.
std::string renderDump(const StyledDocument& styled) {
    std::string out;
    out += "lexer " + styled.lexerName + "\n";
    out += "range " + std::to_string(styled.range.start) + " " + std::to_string(styled.range.end) +
           "\n";
    out += "runs\n";
    for (const StyleRun& run : styled.runs()) {
        out += std::to_string(run.start) + " " + std::to_string(run.end) + " " +
               std::to_string(run.style) + " " + styled.styleName(run.style) + "\n";
    }
    out += "levels\n";
    for (Position line = styled.firstLine; line <= styled.lastLine; ++line) {
        char level[16];
        // Four hex digits are a minimum, not a limit; a fold header at the base level prints as
        // 0x2400.
        std::snprintf(level, sizeof level, "0x%04X", styled.document.GetLevel(line));
        out += std::to_string(line) + " " + level + "\n";
    }
    return out;
}

} // namespace brindle::tools
