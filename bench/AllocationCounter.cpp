// The counting allocator of the benchmark binary: every block is measured with
// malloc_usable_size when it is made and when it is freed, so the two always agree whatever
// the caller believes the size to be.
#include "bench/AllocationCounter.h"

#include <tree_sitter/api.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace brindle::bench {

namespace {

// Keeps a running total of the heap bytes in use and the highest total seen. Allocations arrive
// from two sides, the callbacks handed to the Tree-sitter runtime and the global operator new
// forms, and both end in counted(), which adds the block to live and raises peak. Frees go through
// uncounted(), which subtracts. The two counters are constant-initialized, so allocations made by
// other static initializers already find them ready.
std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> peak{0};

void* counted(void* block) {
    if (block != nullptr) {
        const auto size = static_cast<std::int64_t>(malloc_usable_size(block));
        // fetch_add returns the total from before the addition, so size is added again to get the
        // new one: with live at 100 and a block of 24, now is 124.
        const std::int64_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
        if (now > peak.load(std::memory_order_relaxed))
            peak.store(now, std::memory_order_relaxed);
    }
    return block;
}

void uncounted(void* block) {
    if (block != nullptr)
        live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)),
                       std::memory_order_relaxed);
}

void* countedMalloc(std::size_t size) {
    return counted(std::malloc(size));
}

void* countedCalloc(std::size_t count, std::size_t size) {
    return counted(std::calloc(count, size));
}

// Because the old block leaves the count before the new one enters it, a move never shows both in
// the peak: growing a block from 104 to 200 usable bytes takes live down by 104, then up by 200.
void* countedRealloc(void* block, std::size_t size) {
    // The old block is uncounted first: realloc may free it even when it returns null for a
    // size of 0, and a failed realloc leaves it in place, so it is counted again then.
    uncounted(block);
    void* moved = std::realloc(block, size);
    if (moved == nullptr && size != 0)
        return counted(block);
    return counted(moved);
}

} // namespace

void countedFree(void* block) {
    // The block must be measured while it is still allocated, so this comes before free().
    uncounted(block);
    std::free(block);
}

void* newBlock(std::size_t size) {
    // malloc(0) may return null, which would look like a failure here, while operator new has to
    // return a non-null pointer even for size 0.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    return counted(block);
}

void* newAlignedBlock(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc is given a multiple of the alignment: 100 bytes at alignment 64 become 163 /
    // 64 * 64 = 128. Size 0 rounds to 0, so one full alignment unit is requested instead.
    const std::size_t rounded = (size + align - 1) / align * align;
    void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded);
    if (block == nullptr)
        throw std::bad_alloc();
    return counted(block);
}

void countTreeSitterAllocations() {
    ts_set_allocator(countedMalloc, countedCalloc, countedRealloc, countedFree);
}

std::int64_t liveHeapBytes() {
    return live.load(std::memory_order_relaxed);
}

std::int64_t peakHeapBytes() {
    return peak.load(std::memory_order_relaxed);
}

void resetHeapPeak() {
    // The peak restarts at the live total, not at 0, so a caller that also noted liveHeapBytes()
    // can subtract it and get the growth alone.
    peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

} // namespace brindle::bench

// The replaceable global allocation functions, all of them, so that no form bypasses the count.
using brindle::bench::countedFree;
using brindle::bench::newAlignedBlock;
using brindle::bench::newBlock;

void* operator new(std::size_t size) {
    return newBlock(size);
}
void* operator new[](std::size_t size) {
    return newBlock(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return newAlignedBlock(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return newAlignedBlock(size, alignment);
}
// newBlock() reports failure by throwing, and an exception leaving a noexcept function would end
// the process, so it is turned into the null that nothrow callers test for.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return newBlock(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return newBlock(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return newAlignedBlock(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return newAlignedBlock(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept {
    countedFree(block);
}
void operator delete[](void* block) noexcept {
    countedFree(block);
}
// The size passed by the compiler is not needed, since uncounted() asks the C library for the same
// figure that was added.
void operator delete(void* block, std::size_t) noexcept {
    countedFree(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    countedFree(block);
}
// Blocks from aligned_alloc are released with plain free(), so the aligned forms need no path of
// their own.
void operator delete(void* block, std::align_val_t) noexcept {
    countedFree(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    countedFree(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    countedFree(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    countedFree(block);
}
// The nothrow forms of delete are called when a constructor throws inside a new (std::nothrow)
// expression.
void operator delete(void* block, const std::nothrow_t&) noexcept {
    countedFree(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    countedFree(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    countedFree(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    countedFree(block);
}
