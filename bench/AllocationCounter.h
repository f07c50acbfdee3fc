// Counts the bytes the benchmark process holds on the heap, both through the Tree-sitter
// runtime's allocator and through C++ operator new, so a benchmark can report how much a lexer
// needs on top of what it started with.
#pragma once

#include <cstdint>

namespace brindle::bench {

// Routes the Tree-sitter runtime's allocations through the counter. Call once, before any
// runtime object exists: a block must be freed by the allocator that made it.
void countTreeSitterAllocations();

// Bytes allocated and not yet freed, as the C library sizes the blocks.
std::int64_t liveHeapBytes();

// The highest value liveHeapBytes() reached since the last resetHeapPeak().
std::int64_t peakHeapBytes();

// Starts a new peak from the current live bytes.
void resetHeapPeak();

} // namespace brindle::bench
