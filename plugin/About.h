// The About command: the plug-in's one menu command, which shows a message box.
#pragma once

#include "host/NppPluginInterface.h"

#include <cstdint>
#include <string>

namespace brindle {

// Everything a message box is shown with.
struct MessageBoxRequest {
    WindowHandle owner = nullptr;
    std::u16string text;
    std::u16string caption;
    std::uint32_t style = 0;
};

// The About box for the given owner window (null: no owner).
MessageBoxRequest aboutBoxRequest(WindowHandle owner);

// The menu command: shows the About box, owned by the editor's main window once setInfo has
// handed it over. The box's result is ignored; nothing escapes to the editor.
void BRINDLE_PLUGIN_CALL aboutCommand();

} // namespace brindle
