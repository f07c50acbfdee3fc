// The About command and the text of its message box.
#include "plugin/About.h"

#include "BrindleVersion.h"
#include "catalog/GrammarCatalog.h"
#include "platform/MessageBox.h"
#include "plugin/PluginState.h"

#include <tree_sitter/api.h>

namespace brindle {

namespace {

// ASCII text (the versions) as UTF-16.
std::u16string wide(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace

MessageBoxRequest aboutBoxRequest(WindowHandle owner, const std::u16string& grammarFolder) {
    const std::u16string text =
        u"Brindle " + wide(BRINDLE_VERSION_TEXT) +
        u" - Tree-sitter syntax highlighting for Notepad++\n\n"
        u"Tree-sitter runtime " +
        wide(BRINDLE_RUNTIME_VERSION_TEXT) + u" (grammar libraries of ABI " +
        wide(std::to_string(TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION)) + u" to " +
        wide(std::to_string(TREE_SITTER_LANGUAGE_VERSION)) + u")\n\nGrammar folder:\n" +
        (grammarFolder.empty() ? std::u16string(u"(none found)") : grammarFolder);
    return {owner, text, u"Brindle", platform::kMessageBoxIconInformation};
}

void BRINDLE_PLUGIN_CALL aboutCommand() {
    try {
        GrammarCatalog& catalog = GrammarCatalog::instance();
        // Discovery has run at setInfo in the editor; a host that skipped it gets it now.
        catalog.discover(pluginModule());
        const MessageBoxRequest request =
            aboutBoxRequest(hostWindows()._nppHandle, catalog.folder());
        platform::showMessageBox(request.owner, request.text, request.caption, request.style);
    } catch (...) {
        // The editor calls this directly; a failure simply shows no box.
    }
}

} // namespace brindle
