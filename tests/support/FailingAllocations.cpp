// The test run's global operator new and delete, over malloc and free, with one allocation
// made to fail on request. Shared libraries the tests load (the plug-in library) allocate
// through these as well, since the executable's definitions take precedence.
#include "support/FailingAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace brindle::test {

namespace {

std::atomic<bool> armed{false};
std::atomic<std::int64_t> remaining{0};
std::atomic<bool> failed{false};

void* allocate(std::size_t size) {
    if (armed.load(std::memory_order_relaxed) && remaining.fetch_sub(1) == 0) {
        failed = true;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void* allocateNoThrow(std::size_t size) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

FailingAllocations::FailingAllocations(std::int64_t failAt) {
    failed = false;
    remaining = failAt;
    armed = true;
}

FailingAllocations::~FailingAllocations() {
    armed = false;
}

bool FailingAllocations::injected() const {
    return failed;
}

} // namespace brindle::test

// Every unaligned form, so that allocation and release always pair malloc with free (also under
// the address sanitizer, which checks the pairing).
void* operator new(std::size_t size) {
    return brindle::test::allocate(size);
}
void* operator new[](std::size_t size) {
    return brindle::test::allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return brindle::test::allocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return brindle::test::allocateNoThrow(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
