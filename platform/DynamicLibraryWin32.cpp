// Win32 backend of library loading: LoadLibraryW, GetProcAddress and FreeLibrary.
#include "platform/DynamicLibrary.h"
#include "platform/Win32Text.h"

#include <windows.h>

namespace brindle::platform {

void LibraryCloser::operator()(void* library) const noexcept {
    FreeLibrary(static_cast<HMODULE>(library));
}

LibraryHandle loadLibrary(const std::u16string& path) {
    if (path.empty())
        return nullptr;
    return LibraryHandle(LoadLibraryW(wideText(path)));
}

void* findSymbol(const LibraryHandle& library, const std::string& name) {
    if (!library || name.empty())
        return nullptr;
    // GetProcAddress gives a function pointer type; callers cast the address to the function's
    // real type, as with dlsym.
    return reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(library.get()), name.c_str()));
}

} // namespace brindle::platform
