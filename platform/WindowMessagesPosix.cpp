// POSIX backend of the window messages: there are no editor windows to ask.
#include "platform/WindowMessages.h"

namespace brindle::platform {

std::optional<std::intptr_t> sendWindowMessage(void*, std::uint32_t, std::uintptr_t,
                                               std::intptr_t) {
    return std::nullopt;
}

} // namespace brindle::platform
