// Highlight capture names to style numbers: a fixed table of 65 names with a fallback that
// drops the last dotted component until a name matches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tree_sitter/api.h>

namespace brindle {

class CaptureStyleMap {
public:
    // Fills the map with the fixed table.
    CaptureStyleMap();

    // The style of the longest leading part of the name that ends at a full stop (or the whole
    // name) and is in the table; 0 when none is. Never fails.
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
    std::unordered_map<std::string, std::uint8_t, Hash, std::equal_to<>> styles_;
};

} // namespace brindle
