// The capture-name table (styles/CaptureStyles) in a hash map, with its dotted-prefix fallback.
#include "lexer/passes/CaptureStyleMap.h"

#include "host/StyleNames.h"

namespace brindle {

CaptureStyleMap::CaptureStyleMap() {
    const std::span<const CaptureStyleRow> table = captureStyleTable();
    styleByName.reserve(table.size());
    for (const CaptureStyleRow& row : table)
        styleByName.emplace(row.name, row.style);
}

std::optional<std::uint8_t> CaptureStyleMap::matchedStyle(std::string_view captureName) const {
    // Each cut is a view of a shorter prefix of the name; no copy is made.
    for (std::string_view prefix = captureName;;) {
        if (const auto found = styleByName.find(prefix); found != styleByName.end())
            return found->second;
        const std::size_t dot = prefix.rfind('.');
        if (dot == std::string_view::npos)
            return std::nullopt;
        prefix = prefix.substr(0, dot);
        if (prefix.empty())
            return std::nullopt;
    }
}

std::uint8_t CaptureStyleMap::styleFor(std::string_view captureName) const {
    return matchedStyle(captureName).value_or(std::uint8_t{SCE_TS_DEFAULT});
}

std::vector<std::uint8_t> CaptureStyleMap::stylesForQuery(const TSQuery* query) const {
    std::vector<std::uint8_t> styles;
    const uint32_t count = query ? ts_query_capture_count(query) : 0;
    styles.reserve(count);
    for (uint32_t id = 0; id < count; ++id) {
        uint32_t length = 0;
        const char* name = ts_query_capture_name_for_id(query, id, &length);
        styles.push_back(styleFor(std::string_view(name, length)));
    }
    return styles;
}

} // namespace brindle
