// Building the scope forest and sweeping query ranges through it.
#include "lexer/passes/LocalsScopeForest.h"

#include <algorithm>
#include <numeric>

namespace brindle {

ScopeForest buildScopeForest(std::span<const LocalScope> scopes) {
    ScopeForest forest;
    for (std::uint32_t index = 0; index < scopes.size(); ++index) {
        if (scopes[index].start < scopes[index].end)
            forest.scopeOf.push_back(index);
    }
    std::sort(forest.scopeOf.begin(), forest.scopeOf.end(), [&](std::uint32_t a, std::uint32_t b) {
        const LocalScope& x = scopes[a];
        const LocalScope& y = scopes[b];
        if (x.start != y.start)
            return x.start < y.start;
        if (x.end != y.end)
            return x.end > y.end;
        return a > b;
    });
    const std::size_t count = forest.scopeOf.size();
    forest.ranges.resize(count);
    forest.parent.assign(count, kNoLocal);
    forest.depth.assign(count, 0);
    std::vector<std::uint32_t> open;
    for (std::uint32_t node = 0; node < count; ++node) {
        const LocalScope& scope = scopes[forest.scopeOf[node]];
        forest.ranges[node] = {scope.start, scope.end};
        while (!open.empty() && forest.ranges[open.back()].end <= scope.start)
            open.pop_back();
        if (!open.empty()) {
            if (scope.end > forest.ranges[open.back()].end) {
                forest.nested = false;
                return forest;
            }
            forest.parent[node] = open.back();
            forest.depth[node] = forest.depth[open.back()] + 1;
        }
        open.push_back(node);
    }
    forest.subtreeEnd.resize(count);
    std::vector<std::uint32_t> subtreeSize(count, 1);
    for (std::uint32_t node = static_cast<std::uint32_t>(count); node-- > 0;) {
        forest.subtreeEnd[node] = node + subtreeSize[node];
        if (forest.parent[node] != kNoLocal)
            subtreeSize[forest.parent[node]] += subtreeSize[node];
    }
    return forest;
}

// One sweep by start over the queries and the nodes with a stack of the open nodes: the stack is
// always a node and its ancestors, so ends never grow towards its top, and the innermost node
// holding [start, end) is found by a binary search over it.
std::vector<std::uint32_t> innermostNodes(const ScopeForest& forest,
                                          std::span<const LocalRange> queries) {
    std::vector<std::uint32_t> result(queries.size(), kNoLocal);
    std::vector<std::uint32_t> byStart(queries.size());
    std::iota(byStart.begin(), byStart.end(), 0u);
    std::sort(byStart.begin(), byStart.end(), [&](std::uint32_t a, std::uint32_t b) {
        return queries[a].start < queries[b].start;
    });
    std::vector<std::uint32_t> open;
    std::uint32_t next = 0;
    for (const std::uint32_t query : byStart) {
        const LocalRange range = queries[query];
        while (next < forest.size() && forest.ranges[next].start <= range.start) {
            // The parent of a node is never closed before the node opens: the node starts
            // inside it, at or before this query's start.
            while (!open.empty() && open.back() != forest.parent[next])
                open.pop_back();
            open.push_back(next++);
        }
        while (!open.empty() && forest.ranges[open.back()].end <= range.start)
            open.pop_back();
        const auto holding =
            std::partition_point(open.begin(), open.end(), [&](std::uint32_t node) {
                return forest.ranges[node].end >= range.end;
            });
        if (holding != open.begin())
            result[query] = *(holding - 1);
    }
    return result;
}

} // namespace brindle
