// Win32 backend of the module services: GetModuleFileNameW, GetModuleHandleExW and
// DisableThreadLibraryCalls.
#include "platform/ModulePath.h"
#include "platform/Win32Text.h"

#include <windows.h>

#include <algorithm>
#include <vector>

// The linker's symbol for the image base of the module being linked: its HMODULE.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace brindle::platform {

namespace {
// The longest path the Win32 API can return (extended-length paths).
constexpr DWORD kLongestPath = 32768;
} // namespace

ModuleHandle currentModule() {
    return &__ImageBase;
}

std::u16string modulePath(ModuleHandle module) {
    if (module == nullptr)
        return {};
    // GetModuleFileNameW truncates a path that does not fit and then returns the full buffer
    // size; a truncated path would name the wrong folder, so retry with a larger buffer.
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), buffer.data(), size);
        if (length == 0)
            return {};
        if (length < size)
            return fromWideText(buffer.data(), length);
        if (size >= kLongestPath)
            return {};
        buffer.assign(std::min<std::size_t>(std::size_t{size} * 2, kLongestPath), L'\0');
    }
}

// A module pinned stays loaded until the process ends, however often it is freed.
bool keepLoadedUntilExit(ModuleHandle module) {
    HMODULE pinned = nullptr;
    return module != nullptr && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                       GET_MODULE_HANDLE_EX_FLAG_PIN,
                                                   static_cast<LPCWSTR>(module), &pinned) != 0;
}

void disableThreadNotifications(ModuleHandle module) {
    if (module != nullptr)
        DisableThreadLibraryCalls(static_cast<HMODULE>(module));
}

} // namespace brindle::platform
