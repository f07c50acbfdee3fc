// POSIX backend of the atomic file write: open/write/fsync on a temporary name, then rename
// (replace) or link (keep, which fails on an existing entry); mkdir for folders.
#include "platform/FileWriting.h"

#include "platform/FileSystem.h"
#include "platform/Utf16Conversion.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::platform {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

} // namespace

bool writeFileAtomically(const std::u16string& path, std::string_view bytes,
                         ExistingFile existing) {
    if (path.empty())
        return false;
    const std::string target = utf8FromUtf16(path);
    const std::string temporary = target + "." + std::to_string(getpid()) + ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = writeAll(fd, bytes) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written) {
        if (existing == ExistingFile::Replace) {
            written = rename(temporary.c_str(), target.c_str()) == 0;
        } else {
            // link() refuses an existing target, where rename() would replace it.
            written = link(temporary.c_str(), target.c_str()) == 0;
        }
    }
    if (!written || existing == ExistingFile::Keep)
        unlink(temporary.c_str());
    return written;
}

bool makeFolders(const std::u16string& path) {
    if (path.empty())
        return false;
    const std::string folder = utf8FromUtf16(path);
    for (std::size_t at = folder.find('/', 1); at != std::string::npos;
         at = folder.find('/', at + 1))
        mkdir(folder.substr(0, at).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    return entryKind(path) == EntryKind::Directory;
}

} // namespace brindle::platform
