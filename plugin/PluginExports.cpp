// The Notepad++ plug-in functions: identity, the editor's window handles (and with them the style
// file the editor needs), the menu items and the two notification hooks.
#include "catalog/GrammarCatalog.h"
#include "host/EditorMessages.h"
#include "host/HostTypes.h"
#include "host/NppPluginInterface.h"
#include "platform/ModulePath.h"
#include "plugin/Editor.h"
#include "plugin/FirstLineDetection.h"
#include "plugin/PluginSettings.h"
#include "plugin/PluginState.h"
#include "plugin/StyleFileKeeper.h"

using namespace brindle;

// The plug-in uses wide strings throughout.
BRINDLE_EXPORT HostBool BRINDLE_PLUGIN_CALL isUnicode() {
    return 1;
}

// Called at once after loading and before the editor checks that the plug-in's style file
// exists: the moment to put one in place. A window that does not answer gets nothing written.
BRINDLE_EXPORT void BRINDLE_PLUGIN_CALL setInfo(NppData windows) {
    storeHostWindows(windows);
    try {
        EditorWindows editor(windows);
        placeStyleFile(editor, GrammarCatalog::instance(), platform::modulePath(pluginModule()));
        currentPluginSettings() = readPluginSettings(editor.pluginConfigFolder().value_or(u""));
    } catch (...) {
        // Without a style file the editor refuses the plug-in, as it would have anyway.
    }
}

// Lives as long as the library.
BRINDLE_EXPORT const char16_t* BRINDLE_PLUGIN_CALL getName() {
    return u"Brindle";
}

// The editor may write into the returned array (it sets the command ids).
BRINDLE_EXPORT FuncItem* BRINDLE_PLUGIN_CALL getFuncsArray(int* count) {
    if (count != nullptr)
        *count = kMenuItemCount;
    return menuItems();
}

// A file opened and a buffer activated may get the language of its first line; a switch of dark
// mode changes the palette of the style file and the open views, and so does a buffer's
// activation, after which the editor has given its view the styles it loaded at its start; a
// change in the Style Configurator is noted for the colours of the mode shown.
BRINDLE_EXPORT void BRINDLE_PLUGIN_CALL beNotified(SCNotification* notification) {
    try {
        if (notification == nullptr)
            return;
        const auto* header = reinterpret_cast<const NotificationHeader*>(notification);
        firstLineNotification(header->code, header->idFrom);
        if (header->code != NPPN_DARKMODECHANGED && header->code != NPPN_WORDSTYLESUPDATED &&
            header->code != NPPN_BUFFERACTIVATED)
            return;
        EditorWindows editor(hostWindows());
        if (header->code == NPPN_WORDSTYLESUPDATED)
            noteStylesChanged(editor, platform::modulePath(pluginModule()));
        else
            followDarkMode(editor, platform::modulePath(pluginModule()));
    } catch (...) {
    }
}

BRINDLE_EXPORT HostLResult BRINDLE_PLUGIN_CALL messageProc(HostUInt, HostWParam, HostLParam) {
    return 1;
}
