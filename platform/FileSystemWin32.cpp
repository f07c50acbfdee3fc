// Win32 backend of the file-system queries: GetFileAttributesW, FindFirstFileW/FindNextFileW,
// and CreateFileW/ReadFile for whole files.
#include "platform/FileSystem.h"
#include "platform/Win32Text.h"

#include <windows.h>

#include <memory>

namespace brindle::platform {

namespace {

struct FindCloser {
    using pointer = HANDLE;
    void operator()(HANDLE find) const noexcept { FindClose(find); }
};

struct HandleCloser {
    using pointer = HANDLE;
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};

} // namespace

std::optional<EntryKind> entryKind(const std::u16string& path) {
    if (path.empty())
        return std::nullopt;
    const DWORD attributes = GetFileAttributesW(wideText(path));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Directory : EntryKind::File;
}

std::optional<std::vector<std::u16string>> listFolder(const std::u16string& folder,
                                                      const std::u16string& pattern) {
    const std::u16string search = folder + kPathSeparator + pattern;
    WIN32_FIND_DATAW entry{};
    const HANDLE first = FindFirstFileW(wideText(search), &entry);
    if (first == INVALID_HANDLE_VALUE) {
        // An existing folder without a matching entry is an empty list, not a failure.
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return std::vector<std::u16string>{};
        return std::nullopt;
    }
    std::unique_ptr<void, FindCloser> find(first);
    std::vector<std::u16string> names;
    do {
        names.push_back(fromWideText(entry.cFileName, wcsnlen(entry.cFileName, MAX_PATH)));
    } while (FindNextFileW(find.get(), &entry));
    return names;
}

std::optional<std::string> readFileBytes(const std::u16string& path, std::size_t maxBytes) {
    if (path.empty())
        return std::nullopt;
    // Other programs may go on reading and writing the file while it is read. A folder cannot be
    // opened this way (that needs FILE_FLAG_BACKUP_SEMANTICS), so it fails here.
    const HANDLE opened =
        CreateFileW(wideText(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::unique_ptr<void, HandleCloser> file(opened);
    // Devices and pipes are not files to read to their end.
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        return std::nullopt;

    std::string bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
        if (static_cast<unsigned long long>(size.QuadPart) > maxBytes)
            return std::nullopt;
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    char chunk[65536];
    // Read to the end rather than to the size seen at the start: the file may change meanwhile.
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr))
            return std::nullopt;
        if (got == 0)
            break;
        if (got > maxBytes - bytes.size())
            return std::nullopt;
        bytes.append(chunk, got);
    }
    return bytes;
}

} // namespace brindle::platform
