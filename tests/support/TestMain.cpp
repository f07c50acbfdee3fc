// Test entry point: installs the counting allocator into the Tree-sitter runtime, then runs
// every test.
#include "support/TreeSitterAllocations.h"

#include <gtest/gtest.h>
#include <tree_sitter/api.h>

#include <atomic>
#include <cstdlib>

namespace brindle::test {

namespace {

// Keeps one atomic count of the blocks the Tree-sitter runtime holds. Each wrapper calls its C
// library function and moves the count when a block appears or goes, and main installs all four
// before the tests start, so a block counted down was counted up before.
std::atomic<std::int64_t> live{0};

void* countedMalloc(std::size_t size) {
    void* block = std::malloc(size);
    if (block)
        ++live;
    return block;
}

void* countedCalloc(std::size_t count, std::size_t size) {
    void* block = std::calloc(count, size);
    if (block)
        ++live;
    return block;
}

void* countedRealloc(void* block, std::size_t size) {
    void* moved = std::realloc(block, size);
    // Only a realloc of null makes a new block; one that is resized or moved is still one block.
    if (block == nullptr && moved != nullptr)
        ++live;
    return moved;
}

void countedFree(void* block) {
    if (block)
        --live;
    std::free(block);
}

} // namespace

std::int64_t liveTreeSitterAllocations() {
    return live.load();
}

} // namespace brindle::test

int main(int argc, char** argv) {
    using namespace brindle::test;
    ts_set_allocator(countedMalloc, countedCalloc, countedRealloc, countedFree);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
