// Checks of the platform layer's contract, run by the plug-in host on whichever backend it was
// built with, on the plug-in folder it laid out.
#pragma once

#include "HostDump.h"

#include <filesystem>

namespace brindle::host {

// Writes one line per check into the dump (the same lines on every platform when the backend
// keeps its contract) and a fault for every check that fails. pluginFolder holds the plug-in
// library and its TreeSitterGrammars folder, copied from grammarSource; the checks add a folder
// "platform-checks" to it.
void checkPlatform(const std::filesystem::path& pluginFolder, const std::filesystem::path& library,
                   const std::filesystem::path& grammarSource, Dump& dump);

} // namespace brindle::host
