// Loading a shared library by path, finding an exported function in it, and freeing it.
#pragma once

#include <memory>
#include <string>

namespace brindle::platform {

struct LibraryCloser {
    void operator()(void* library) const noexcept;
};

// An owned loaded library; the library is freed when the handle goes.
using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

// Loads the library at the path; a null handle when it cannot be loaded, and then, when reason
// is given, *reason says why in a few words (the system's own message where it has one).
LibraryHandle loadLibrary(const std::u16string& path, std::string* reason = nullptr);

// The address of the exported symbol, or null. Valid while the library stays loaded.
void* findSymbol(const LibraryHandle& library, const std::string& name);

} // namespace brindle::platform
