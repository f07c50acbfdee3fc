// A modal message box, the one window the plug-in ever opens.
#pragma once

#include <cstdint>
#include <string>

namespace brindle::platform {

// MB_ICONINFORMATION: the information icon and a single OK button.
inline constexpr std::uint32_t kMessageBoxIconInformation = 0x00000040;

// Shows the box and returns when the user closes it. The owner window may be null. On
// platforms without a desktop message box this does nothing.
void showMessageBox(void* ownerWindow, const std::u16string& text, const std::u16string& caption,
                    std::uint32_t style);

} // namespace brindle::platform
