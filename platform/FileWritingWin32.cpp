// Win32 backend of the atomic file write: CreateFileW/WriteFile/FlushFileBuffers on a temporary
// name, then MoveFileExW (which replaces only when asked); CreateDirectoryW for folders.
#include "platform/FileWriting.h"

#include "platform/FileSystem.h"
#include "platform/Win32Text.h"

#include <windows.h>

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

} // namespace

bool writeFileAtomically(const std::u16string& path, std::string_view bytes,
                         ExistingFile existing) {
    if (path.empty())
        return false;
    const std::u16string temporary = path + u"." + decimal(GetCurrentProcessId()) + u".new";
    const HANDLE file = CreateFileW(wideText(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool written = writeAll(file, bytes) && FlushFileBuffers(file);
    written = CloseHandle(file) && written;
    if (written) {
        const DWORD flags = MOVEFILE_WRITE_THROUGH |
                            (existing == ExistingFile::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
        written = MoveFileExW(wideText(temporary), wideText(path), flags) != 0;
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
