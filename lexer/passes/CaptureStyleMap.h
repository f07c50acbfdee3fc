// Highlight capture names to style numbers: the fixed table of styles/CaptureStyles.h in a hash
// map, with a fallback that drops the last dotted component until a name matches.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tree_sitter/api.h>

#include "styles/CaptureStyles.h"

namespace brindle {

class CaptureStyleMap {
public:
    // Fills the map with the fixed table.
    CaptureStyleMap();

    // The style of the longest leading part of the name that ends at a full stop (or the whole
    // name) and is in the table; nullopt when none is. Never fails.
    std::optional<std::uint8_t> matchedStyle(std::string_view captureName) const;

    // matchedStyle, or the default style (0) when no row matches. Never fails.
    std::uint8_t styleFor(std::string_view captureName) const;

    // styleFor of every capture name of the query, indexed by capture id: names are turned
    // into numbers once per query so the per-capture loop only indexes an array.
    std::vector<std::uint8_t> stylesForQuery(const TSQuery* query) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::uint8_t, Hash, std::equal_to<>> styleByName;
};

} // namespace brindle
