// Damaged grammar folders through the plug-in's exports, run by the plug-in host on either
// platform: a truncated grammar library, and one named in upper case.
#pragma once

#include "HostDump.h"

#include <filesystem>

namespace brindle::host {

// Lays out a second plug-in folder under pluginFolder ("damaged-grammars": a copy of the
// library, and a grammar folder holding a truncated library, Tree-Sitter-Lua.DLL and a sound
// JSON grammar, all from grammarSource), loads that copy and asks it for lexers. The lines it
// writes are the same on every platform when each behaves as its file system demands (Windows
// finds a file by a name of any case, Linux only by its own); a fault for anything else. Real
// Windows would show an error box for the truncated library unless the plug-in set the
// thread's error mode around the load: the host checks, with the library probe (the fixture
// error-mode-probe.dll, whose DllMain reads the mode), that a load through the platform layer
// runs with SEM_FAILCRITICALERRORS, and that the mode is the caller's again afterwards.
void checkDamagedGrammars(const std::filesystem::path& pluginFolder,
                          const std::filesystem::path& library,
                          const std::filesystem::path& grammarSource,
                          const std::filesystem::path& probe, Dump& dump);

} // namespace brindle::host
