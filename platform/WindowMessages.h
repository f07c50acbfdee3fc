// Messages to the editor's windows: the one way the plug-in asks the editor anything.
#pragma once

#include <cstdint>
#include <optional>

namespace brindle::platform {

// Sends the message to the window and returns its answer, once the window has handled it.
// nullopt when there is no such window: a null handle, one that names no window, or a
// platform without windows (POSIX), where nothing is sent.
std::optional<std::intptr_t> sendWindowMessage(void* window, std::uint32_t message,
                                               std::uintptr_t wParam, std::intptr_t lParam);

} // namespace brindle::platform
