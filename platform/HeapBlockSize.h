// The size the C library's heap gave a block: at least what was asked for, and the same figure
// whenever it is asked, so that what is counted when a block is made and when it goes agree.
#pragma once

#include <cstddef>
#include <malloc.h>

namespace brindle::platform {

// The usable size of a block from malloc, calloc or realloc; 0 for null.
inline std::size_t heapBlockSize(void* block) {
    if (block == nullptr)
        return 0;
#if defined(_WIN32)
    return _msize(block);
#else
    return malloc_usable_size(block);
#endif
}

} // namespace brindle::platform
