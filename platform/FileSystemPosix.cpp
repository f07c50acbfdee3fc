// POSIX backend of the file-system queries: stat, opendir with fnmatch, and open/read.
#include "platform/FileSystem.h"
#include "platform/Utf16Conversion.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::platform {

namespace {
// Answers three independent queries that share no state. Each turns its UTF-16 path into UTF-8
// bytes for the system call and reports failure as nullopt. The two closers release the directory
// stream and the descriptor on every way out.
struct DirCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};
struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};
} // namespace

std::optional<EntryKind> entryKind(const std::u16string& path) {
    struct stat info {};
    // A symbolic link whose target is missing makes stat fail, so it counts as nothing there.
    if (path.empty() || stat(utf8FromUtf16(path).c_str(), &info) != 0)
        return std::nullopt;
    // Pipes and devices also come out as File, so readFileBytes may still refuse such a path.
    return S_ISDIR(info.st_mode) ? EntryKind::Directory : EntryKind::File;
}

std::optional<std::vector<std::u16string>> listFolder(const std::u16string& folder,
                                                      const std::u16string& pattern) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(utf8FromUtf16(folder).c_str()));
    if (!dir)
        return std::nullopt;
    const std::string narrowPattern = utf8FromUtf16(pattern);
    std::vector<std::u16string> names;
    while (const dirent* entry = readdir(dir.get())) {
        // With FNM_PERIOD a leading dot must be matched literally, so "*" skips ".", ".." and
        // hidden names.
        if (fnmatch(narrowPattern.c_str(), entry->d_name, FNM_PERIOD) == 0)
            names.push_back(utf16FromUtf8(entry->d_name));
    }
    return names;
}

std::optional<std::string> readFileBytes(const std::u16string& path, std::size_t maxBytes) {
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer, freezing
    // the editor; the kind check below then refuses it. Reads of a regular file never block.
    const int fd = open(utf8FromUtf16(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    FdCloser closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return std::nullopt;
    std::string bytes;
    // The size only saves reallocations; the loop below decides where the file ends.
    if (info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        // Subtracting cannot wrap, as bytes never exceeds maxBytes: with a limit of 10 and 8 held,
        // reading 3 fails because 3 > 2.
        if (static_cast<std::size_t>(got) > maxBytes - bytes.size())
            return std::nullopt;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace brindle::platform
