// Win32 backend of the atomic file write: CreateFileW/WriteFile/FlushFileBuffers on a temporary
// name, then MoveFileExW (which replaces only when asked; over the final target of a reparse
// point, with the old file's attributes); CreateDirectoryW for folders.
#include "platform/FileWriting.h"

#include "platform/FileSystem.h"
#include "platform/Win32Text.h"

#include <windows.h>

#include <algorithm>
#include <memory>

namespace brindle::platform {

namespace {

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(bytes.size());
        DWORD wrote = 0;
        if (!WriteFile(file, bytes.data(), chunk, &wrote, nullptr) || wrote == 0)
            return false;
        bytes.remove_prefix(wrote);
    }
    return true;
}

std::u16string decimal(unsigned long value) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

struct HandleCloser {
    using pointer = HANDLE;
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};

// The file a replacing write goes to: the path itself, or the final target of the reparse
// points (symbolic links, junctions) on its way, as the system resolves them; empty when that
// is not a file, or is read-only. The target's attributes are given back.
std::u16string replacedTarget(const std::u16string& path, DWORD& attributes) {
    // No access asked: only the name the handle reaches is wanted. Backup semantics let a
    // folder open too, so that it is refused below rather than taken for a missing file.
    const HANDLE opened =
        CreateFileW(wideText(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return {};
    std::unique_ptr<void, HandleCloser> file(opened);
    std::u16string target(MAX_PATH, u'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            file.get(), reinterpret_cast<wchar_t*>(target.data()),
            static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length > 0 && length < target.size()) {
            target.resize(length);
            break;
        }
        // Too short: Windows answers the size needed (its NUL included), wine 0 with
        // ERROR_MORE_DATA; paths are at most 32767 units long.
        if ((length == 0 && GetLastError() != ERROR_MORE_DATA) || target.size() >= 1u << 16) {
            target.clear();
            break;
        }
        target.resize(std::max<std::size_t>(length, target.size() * 2));
    }
    // Wine answers no final name for a path longer than MAX_PATH: a path that is no reparse
    // point is its own target; one that is cannot be followed, and is left alone.
    if (target.empty()) {
        const DWORD own = GetFileAttributesW(wideText(path));
        if (own == INVALID_FILE_ATTRIBUTES || (own & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return {};
        target = path;
    }
    attributes = GetFileAttributesW(wideText(target));
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return {};
    return target;
}

} // namespace

bool writeFileAtomically(const std::u16string& path, std::string_view bytes,
                         ExistingFile existing) {
    if (path.empty())
        return false;
    std::u16string target = path;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    bool replacing = false;
    if (existing == ExistingFile::Replace &&
        GetFileAttributesW(wideText(path)) != INVALID_FILE_ATTRIBUTES) {
        target = replacedTarget(path, attributes);
        if (target.empty())
            return false;
        replacing = true;
    }
    // In the target's own folder, so that the move stays on one volume.
    const std::u16string temporary = target + u"." + decimal(GetCurrentProcessId()) + u".new";
    const HANDLE file = CreateFileW(wideText(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool written = writeAll(file, bytes) && FlushFileBuffers(file);
    written = CloseHandle(file) && written;
    // The old file's attributes (hidden, archive, not indexed ...) go to the new one.
    if (written && replacing)
        written = SetFileAttributesW(wideText(temporary), attributes) != 0;
    if (written) {
        const DWORD flags = MOVEFILE_WRITE_THROUGH |
                            (existing == ExistingFile::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
        written = MoveFileExW(wideText(temporary), wideText(target), flags) != 0;
    }
    if (!written)
        DeleteFileW(wideText(temporary));
    return written;
}

bool makeFolders(const std::u16string& path) {
    if (path.empty())
        return false;
    // Each prefix ending before a separator, then the whole path; a drive ("C:") or a level
    // that exists already simply fails to be made again.
    for (std::size_t at = path.find_first_of(u"\\/", 1); at != std::u16string::npos;
         at = path.find_first_of(u"\\/", at + 1))
        CreateDirectoryW(wideText(path.substr(0, at)), nullptr);
    CreateDirectoryW(wideText(path), nullptr);
    return entryKind(path) == EntryKind::Directory;
}

} // namespace brindle::platform
