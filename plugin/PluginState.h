// Process-wide state of the plug-in shell: the library's own module handle, the editor's window
// handles, and the menu items offered to the editor.
#pragma once

#include "host/NppPluginInterface.h"
#include "platform/ModulePath.h"

namespace brindle {

// The number of entries of the menu-item array.
inline constexpr int kMenuItemCount = 4;

// Stores the module handle the library's entry point received.
void storePluginModule(platform::ModuleHandle module);

// The plug-in library's module: the stored handle, or where no entry point stored one (POSIX),
// the module that holds this code.
platform::ModuleHandle pluginModule();

// Copies the editor's window handles; a later call overwrites them.
void storeHostWindows(const NppData& windows);

// The last handles stored; all null before the first storeHostWindows.
const NppData& hostWindows();

// The menu-item array (kMenuItemCount entries) in writable static storage: the editor fills in
// the command ids. Lives as long as the library.
FuncItem* menuItems();

} // namespace brindle
