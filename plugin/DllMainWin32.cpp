// The library's entry point on Windows: remembers the module handle at process attach.
#include "platform/ModulePath.h"
#include "plugin/PluginState.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        brindle::storePluginModule(instance);
        // The plug-in keeps no per-thread state, so thread attach and detach need not call in.
        brindle::platform::disableThreadNotifications(instance);
    }
    return TRUE;
}
