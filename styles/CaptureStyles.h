// Highlight capture names to Brindle's style numbers: a fixed table of 65 names, and the
// fallback that drops the last dotted component until a name matches. The lexer turns a query's
// names into numbers with it; the style files list the styles a language's queries can give.
#pragma once

#include <span>
#include <string_view>

namespace brindle {

// One row of the table: a capture name and its style.
struct CaptureStyle {
    const char* name;
    int style;
};

// Every row, each name once. Lives as long as the program.
std::span<const CaptureStyle> captureStyleTable();

// The style of the longest leading part of the name that ends at a full stop (or the whole
// name) and is in the table; SCE_TS_DEFAULT when none is. Never fails.
int captureStyleOf(std::string_view captureName);

} // namespace brindle
