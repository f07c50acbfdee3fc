// Win32 backend of the message box: MessageBoxW.
#include "platform/MessageBox.h"
#include "platform/Win32Text.h"

#include <windows.h>

namespace brindle::platform {

void showMessageBox(void* ownerWindow, const std::u16string& text, const std::u16string& caption,
                    std::uint32_t style) {
    MessageBoxW(static_cast<HWND>(ownerWindow), wideText(text), wideText(caption),
                static_cast<UINT>(style));
}

} // namespace brindle::platform
