// Growing the buffers a lexer keeps as long as the document.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brindle {

// Makes room for `size` bytes in buffer, keeping its content. A buffer that has to grow gets
// the size and a little slack rather than the doubling the library gives a string: buffers as
// long as the document grow by a keystroke at a time, and doubling one would hold twice its
// length for good.
inline void reserveWithSlack(std::string& buffer, std::size_t size) {
    if (size <= buffer.capacity())
        return;
    // A string reserved afresh gets exactly what it asks for; the old bytes are copied over.
    std::string grown;
    grown.reserve(size + size / 32 + 64);
    grown.assign(buffer);
    buffer.swap(grown);
}

// The same for an array: a vector's reserve gives exactly what it asks for and keeps the
// elements.
template <typename T> void reserveWithSlack(std::vector<T>& buffer, std::size_t size) {
    if (size > buffer.capacity())
        buffer.reserve(size + size / 32 + 64);
}

} // namespace brindle
