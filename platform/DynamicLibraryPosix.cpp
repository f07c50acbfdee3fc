// POSIX backend of library loading: dlopen, dlsym and dlclose.
#include "platform/DynamicLibrary.h"
#include "platform/Utf16Conversion.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::platform {

namespace {

// Whether every part of an ELF file that the loader maps from it lies inside the file. glibc's
// loader maps each segment as its program header says and dies of SIGBUS on touching a page
// past the end of a truncated file (an interrupted copy, say), so such a file is refused here.
// A file that is no ELF object of this process's class passes: dlopen refuses it cleanly.
bool segmentsLieInFile(const std::string& file, off_t fileSize) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};

    ElfW(Ehdr) header{};
    if (pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_phentsize != sizeof(ElfW(Phdr)))
        return true;
    const auto size = static_cast<std::uint64_t>(fileSize);
    for (unsigned index = 0; index < header.e_phnum; ++index) {
        ElfW(Phdr) segment{};
        const std::uint64_t at = header.e_phoff + std::uint64_t{index} * sizeof segment;
        if (at > size || pread(fd, &segment, sizeof segment, static_cast<off_t>(at)) !=
                             static_cast<ssize_t>(sizeof segment))
            return false;
        if (segment.p_filesz > 0 &&
            (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
            return false;
    }
    return true;
}

} // namespace

void LibraryCloser::operator()(void* library) const noexcept {
    dlclose(library);
}

LibraryHandle loadLibrary(const std::u16string& path, std::string* reason) {
    const auto refuse = [reason](const char* why) {
        if (reason != nullptr)
            *reason = why;
        return nullptr;
    };
    const std::string file = utf8FromUtf16(path);
    // Only a regular file can be a library; dlopen of a named pipe would wait for a writer.
    struct stat info {};
    if (stat(file.c_str(), &info) != 0)
        return refuse("not found");
    if (!S_ISREG(info.st_mode))
        return refuse("not a regular file");
    if (!segmentsLieInFile(file, info.st_size))
        return refuse("truncated: a part the loader maps lies past the end of the file");
    // RTLD_LOCAL keeps each grammar's symbols to itself; RTLD_NOW fails a broken library here
    // rather than at its first call.
    LibraryHandle library(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library) {
        const char* message = dlerror();
        return refuse(message != nullptr ? message : "dlopen failed");
    }
    return library;
}

void* findSymbol(const LibraryHandle& library, const std::string& name) {
    if (!library)
        return nullptr;
    return dlsym(library.get(), name.c_str());
}

} // namespace brindle::platform
