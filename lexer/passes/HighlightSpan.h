// The styled byte ranges a highlighting pass collects, and the keys that name a node's range.
#pragma once

#include <cstdint>

namespace brindle {

// The priority of every span of an injected language: above every pattern index.
inline constexpr std::uint32_t kInjectedPriority = 0xFFFFFFFFu;

// One styled range found by a query, document offsets, start < end.
//   priority     the pattern index of the match for the document's own highlights query;
//                kInjectedPriority for a span of an injected language.
//   patternIndex the pattern index of the match in the query that produced it (the injected
//                language's own query for injected spans): orders injected spans that start
//                at the same byte as the host's spans are ordered.
struct HighlightSpan {
    std::uint32_t start;
    std::uint32_t end;
    std::uint8_t style;
    std::uint32_t priority;
    std::uint32_t patternIndex;
};

// A node's exact byte range packed into 64 bits, start in the high half.
inline constexpr std::uint64_t rangeKey(std::uint32_t start, std::uint32_t end) {
    return (static_cast<std::uint64_t>(start) << 32) | end;
}

} // namespace brindle
