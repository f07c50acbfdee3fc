// Where the plug-in library itself lives: the handle of the loaded module and its full path,
// and how it stays loaded.
#pragma once

#include <string>

namespace brindle::platform {

// An opaque handle of a loaded module (the Win32 HMODULE, or on POSIX an address inside the
// module). Not owned: it names the module, it does not keep it loaded.
using ModuleHandle = void*;

// The module that holds this code. Win32 code normally gets it from the entry point instead.
ModuleHandle currentModule();

// Full path of the module's file in UTF-16; empty when the platform cannot tell.
std::u16string modulePath(ModuleHandle module);

// Keeps the module loaded until the process ends, whatever the host does with it, where the
// platform needs that for a thread the module starts: Win32 cannot wait for a thread while the
// module is being unloaded (the loader's lock is held, which a thread needs to end), so its
// threads must outlive it. Returns false where the module may still be unloaded (POSIX), and
// its threads are to be ended as it goes.
bool keepLoadedUntilExit(ModuleHandle module);

// Switches off per-thread attach/detach notifications for the module (a no-op on POSIX).
void disableThreadNotifications(ModuleHandle module);

} // namespace brindle::platform
