// Win32 backend of the window messages: IsWindow, then SendMessageW.
#include "platform/WindowMessages.h"

#include <windows.h>

namespace brindle::platform {

std::optional<std::intptr_t> sendWindowMessage(void* window, std::uint32_t message,
                                               std::uintptr_t wParam, std::intptr_t lParam) {
    const HWND handle = static_cast<HWND>(window);
    if (handle == nullptr || !IsWindow(handle))
        return std::nullopt;
    return static_cast<std::intptr_t>(SendMessageW(handle, message, wParam, lParam));
}

} // namespace brindle::platform
