// Highlight capture names to Brindle's style numbers: the fixed table, and the fallback that
// drops the last dotted component until a name matches. The lexer turns a query's names into
// numbers with it (lexer/passes/CaptureStyleMap); the style files list the styles a language's
// queries can give.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace brindle {

// One row of the table: a capture name and the style it paints.
struct CaptureStyleRow {
    std::string_view name;
    std::uint8_t style;
};

// The table itself, in its own order; it lives as long as the program.
std::span<const CaptureStyleRow> captureStyleTable() noexcept;

// The style of the longest leading part of the name that ends at a full stop (or the whole
// name) and is in the table; SCE_TS_DEFAULT when none is. Never fails.
int captureStyleOf(std::string_view captureName);

} // namespace brindle
