// Process-wide state of the plug-in shell, set by the entry point and the editor's calls.
#include "plugin/PluginState.h"

#include "plugin/About.h"
#include "plugin/CommentCommand.h"
#include "plugin/GrammarStatus.h"
#include "plugin/LanguagesCommand.h"

namespace brindle {

namespace {

platform::ModuleHandle storedModule = nullptr;
NppData storedWindows;

// Writable: the editor writes each item's command id into it. The item name's remaining units
// are zero.
FuncItem items[kMenuItemCount] = {
    {u"About Brindle", &aboutCommand, 0, false, nullptr},
    {u"Grammar status\u2026", &grammarStatusCommand, 0, false, nullptr},
    {u"Comment/Uncomment", &commentCommand, 0, false, nullptr},
    {u"Languages\u2026", &languagesCommand, 0, false, nullptr},
};

} // namespace

void storePluginModule(platform::ModuleHandle module) {
    storedModule = module;
}

platform::ModuleHandle pluginModule() {
    return storedModule != nullptr ? storedModule : platform::currentModule();
}

void storeHostWindows(const NppData& windows) {
    storedWindows = windows;
}

const NppData& hostWindows() {
    return storedWindows;
}

FuncItem* menuItems() {
    return items;
}

} // namespace brindle
