// The plug-in against the editor's windows: the style file setInfo places, the switch of dark
// mode in the file and the views, and the boxes of the menu commands. Run by the plug-in host.
#pragma once

#include "HostDump.h"
#include "tools/common/PluginExports.h"

#include <filesystem>
#include <string>
#include <vector>

namespace brindle::host {

// After the editor's start-up calls with windows that do not answer: checks that no style
// file was written anywhere under the work folder. Writes one line, the same on every
// platform.
void checkNoStyleFileWritten(const std::filesystem::path& work, Dump& dump);

// With a fake editor, where the platform has windows: every case of the style file at setInfo,
// the dark-mode switch and the command boxes. Writes faults only, so that the dump is the same
// on platforms without windows; says on standard output how many checks ran.
void checkEditorWindows(const tools::PluginExports& exports, const std::filesystem::path& library,
                        const std::vector<std::string>& lexerNames,
                        const std::filesystem::path& work, Dump& dump);

} // namespace brindle::host
