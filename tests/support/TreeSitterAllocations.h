// A counting allocator installed into the Tree-sitter runtime for the whole test run, so tests
// can prove that every runtime object they caused to be made was freed again.
#pragma once

#include <cstdint>

namespace brindle::test {

// Blocks allocated through the runtime and not yet freed.
std::int64_t liveTreeSitterAllocations();

} // namespace brindle::test
