// POSIX backend of library loading: dlopen, dlsym and dlclose.
#include "platform/DynamicLibrary.h"
#include "platform/Utf16Conversion.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace brindle::platform {

void LibraryCloser::operator()(void* library) const noexcept {
    dlclose(library);
}

LibraryHandle loadLibrary(const std::u16string& path) {
    const std::string file = utf8FromUtf16(path);
    // Only a regular file can be a library; dlopen of a named pipe would wait for a writer.
    struct stat info {};
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    // RTLD_LOCAL keeps each grammar's symbols to itself; RTLD_NOW fails a broken library here
    // rather than at its first call.
    return LibraryHandle(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
}

void* findSymbol(const LibraryHandle& library, const std::string& name) {
    if (!library)
        return nullptr;
    return dlsym(library.get(), name.c_str());
}

} // namespace brindle::platform
