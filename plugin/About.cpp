// The About command and the text of its message box.
#include "plugin/About.h"

#include "platform/MessageBox.h"
#include "plugin/PluginState.h"

namespace brindle {

MessageBoxRequest aboutBoxRequest(WindowHandle owner) {
    return {owner,
            u"Brindle - Tree-sitter syntax highlighting for Notepad++\n\n"
            u"Provides external lexers powered by tree-sitter grammars.",
            u"Brindle", platform::kMessageBoxIconInformation};
}

void BRINDLE_PLUGIN_CALL aboutCommand() {
    try {
        const MessageBoxRequest request = aboutBoxRequest(hostWindows()._nppHandle);
        platform::showMessageBox(request.owner, request.text, request.caption, request.style);
    } catch (...) {
        // The editor calls this directly; a failure simply shows no box.
    }
}

} // namespace brindle
