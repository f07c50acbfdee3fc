// POSIX backend of the atomic file write: open/write/fsync on a temporary name, then rename
// (replace, over the final target of a symbolic link, with the old file's mode) or link (keep,
// which fails on an existing entry); mkdir for folders.
#include "platform/FileWriting.h"

#include "platform/FileSystem.h"
#include "platform/Utf16Conversion.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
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

// The file a replacing write goes to: the path itself, or the final target of the symbolic
// links it names; nullopt when that is missing, not a regular file, or one the user made
// read-only or this process may not write. The target's mode, owner and group are given back.
std::optional<std::string> replacedTarget(const std::string& path, mode_t& mode, uid_t& owner,
                                          gid_t& group) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    std::string target = path;
    if (S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr || stat(resolved, &info) != 0)
            return std::nullopt;
        target = resolved;
    }
    // The superuser may write anything, so the mode's write bits are asked as well.
    if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0)
        return std::nullopt;
    mode = info.st_mode & 07777;
    owner = info.st_uid;
    group = info.st_gid;
    return target;
}

} // namespace

bool writeFileAtomically(const std::u16string& path, std::string_view bytes,
                         ExistingFile existing) {
    if (path.empty())
        return false;
    std::string target = utf8FromUtf16(path);
    mode_t mode = 0644;
    uid_t owner = 0;
    gid_t group = 0;
    bool replacing = false;
    if (existing == ExistingFile::Replace) {
        struct stat info {};
        if (lstat(target.c_str(), &info) == 0) {
            const std::optional<std::string> replaced = replacedTarget(target, mode, owner, group);
            if (!replaced)
                return false;
            target = *replaced;
            replacing = true;
        }
    }
    // In the target's own folder, so that the rename stays on one file system.
    const std::string temporary = target + "." + std::to_string(getpid()) + ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = true;
    if (replacing) {
        // The owner is kept where this process may give it (the superuser); the mode always.
        [[maybe_unused]] const int kept = fchown(fd, owner, group);
        written = fchmod(fd, mode) == 0;
    }
    written = written && writeAll(fd, bytes) && fsync(fd) == 0;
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
