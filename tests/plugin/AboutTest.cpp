// The About command's message box and the plug-in shell's stored state.
#include "plugin/About.h"

#include "platform/MessageBox.h"
#include "plugin/PluginState.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// Runs once with no owner and once with the address of a local int standing in as a window handle.
// That works because the handle is only stored and compared here, and no box is shown.
TEST(About, ShowsTheInformationBoxWithItsText) {
    int window = 0;
    for (WindowHandle owner :
         {static_cast<WindowHandle>(nullptr), static_cast<WindowHandle>(&window)}) {
        const MessageBoxRequest request = aboutBoxRequest(owner);
        EXPECT_EQ(request.owner, owner);
        EXPECT_EQ(request.text, u"Brindle - Tree-sitter syntax highlighting for Notepad++\n\n"
                                u"Provides external lexers powered by tree-sitter grammars.");
        EXPECT_EQ(request.caption, u"Brindle");
        // MB_ICONINFORMATION alone: the information icon and one OK button.
        EXPECT_EQ(request.style, 0x40u);
        EXPECT_EQ(request.style, platform::kMessageBoxIconInformation);
    }
}

// The stored windows outlive a single test, so the null checks hold only while nothing earlier in
// the process has left a value behind.
TEST(PluginState, HostWindowsAreNullUntilStoredAndThenOverwritten) {
    EXPECT_EQ(hostWindows()._nppHandle, nullptr);
    EXPECT_EQ(hostWindows()._scintillaMainHandle, nullptr);
    EXPECT_EQ(hostWindows()._scintillaSecondHandle, nullptr);
    EXPECT_EQ(aboutBoxRequest(hostWindows()._nppHandle).owner, nullptr);

    // Six distinct addresses, so a field that kept its value from the first store would differ
    // from the one expected after the second.
    int windows[6] = {};
    storeHostWindows({&windows[0], &windows[1], &windows[2]});
    storeHostWindows({&windows[3], &windows[4], &windows[5]});
    EXPECT_EQ(hostWindows()._nppHandle, &windows[3]);
    EXPECT_EQ(hostWindows()._scintillaMainHandle, &windows[4]);
    EXPECT_EQ(hostWindows()._scintillaSecondHandle, &windows[5]);
    // Puts the nulls back, since the stored pointers would otherwise outlive the local array.
    storeHostWindows({});
}

// With nothing stored, the answer falls back to the module the platform layer reports, and a
// stored handle takes precedence over it.
TEST(PluginState, TheModuleIsTheStoredHandleOrTheOneHoldingTheCode) {
    EXPECT_EQ(pluginModule(), platform::currentModule());
    int module = 0;
    storePluginModule(&module);
    EXPECT_EQ(pluginModule(), &module);
    // Drops the pointer to the local int before it goes out of scope.
    storePluginModule(nullptr);
}

} // namespace
} // namespace brindle::test
