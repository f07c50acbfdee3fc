// The Notepad++ plug-in functions: identity, the editor's window handles, the menu item and the
// two notification hooks, which this plug-in ignores.
#include "host/HostTypes.h"
#include "host/NppPluginInterface.h"
#include "plugin/PluginState.h"

using namespace brindle;

// The plug-in uses wide strings throughout.
BRINDLE_EXPORT HostBool BRINDLE_PLUGIN_CALL isUnicode() {
    return 1;
}

BRINDLE_EXPORT void BRINDLE_PLUGIN_CALL setInfo(NppData windows) {
    storeHostWindows(windows);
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

BRINDLE_EXPORT void BRINDLE_PLUGIN_CALL beNotified(SCNotification*) {}

BRINDLE_EXPORT HostLResult BRINDLE_PLUGIN_CALL messageProc(HostUInt, HostWParam, HostLParam) {
    return 1;
}
