// Fault injection for C++ allocations: the test run's global operator new can be told to throw
// std::bad_alloc at one chosen allocation, so tests can prove that no exception crosses an
// exported function. Idle unless a FailingAllocations object is alive.
#pragma once

#include <cstdint>

namespace brindle::test {

// While alive, the allocation numbered failAt (0 = the next one) in the whole process throws
// std::bad_alloc; every other allocation succeeds. One object at a time.
class FailingAllocations {
public:
    explicit FailingAllocations(std::int64_t failAt);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // Whether the chosen allocation has been reached (and failed).
    bool injected() const;
};

} // namespace brindle::test
