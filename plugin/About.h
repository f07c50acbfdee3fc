// The About command: shows a message box with the plug-in's version, the Tree-sitter runtime's
// and the grammar folder the plug-in reads.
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

// The About box for the given owner window (null: no owner) and the grammar folder (empty:
// none was found).
MessageBoxRequest aboutBoxRequest(WindowHandle owner, const std::u16string& grammarFolder);

// The menu command: shows the About box, owned by the editor's main window once setInfo has
// handed it over, with the folder the catalogue discovered. The box's result is ignored;
// nothing escapes to the editor.
void BRINDLE_PLUGIN_CALL aboutCommand();

} // namespace brindle
