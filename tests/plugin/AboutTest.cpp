// The About command's message box and the plug-in shell's stored state.
#include "plugin/About.h"

#include "BrindleVersion.h"

#include "platform/MessageBox.h"
#include "plugin/PluginState.h"

#include <gtest/gtest.h>

#include <regex>
#include <string_view>

namespace brindle::test {
namespace {

// Checks the text, owner and style of the About box request, then the host window handles and
// module handle that the plug-in keeps between calls. The request is compared as a value, so no
// box has to be shown. The stored handles are process-wide state: the later tests first expect
// nothing stored, then store addresses of local variables and clear them again at the end. The
// helper here widens char by char, which is right only for ASCII such as the version texts.
std::u16string wideOf(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

TEST(About, ShowsTheVersionsAndTheGrammarFolder) {
    int window = 0;
    for (WindowHandle owner :
         {static_cast<WindowHandle>(nullptr), static_cast<WindowHandle>(&window)}) {
        const MessageBoxRequest request = aboutBoxRequest(owner, u"C:\\npp\\TreeSitterGrammars");
        EXPECT_EQ(request.owner, owner);
        EXPECT_EQ(request.text, u"Brindle " + wideOf(BRINDLE_VERSION_TEXT) +
                                    u" - Tree-sitter syntax highlighting for Notepad++\n\n"
                                    u"Tree-sitter runtime " +
                                    wideOf(BRINDLE_RUNTIME_VERSION_TEXT) +
                                    u" (grammar libraries of ABI 13 to 15)\n\n"
                                    u"Grammar folder:\nC:\\npp\\TreeSitterGrammars");
        EXPECT_EQ(request.caption, u"Brindle");
        // MB_ICONINFORMATION alone: the information icon and one OK button.
        EXPECT_EQ(request.style, 0x40u);
        EXPECT_EQ(request.style, platform::kMessageBoxIconInformation);
    }
    // The versions are the project's and the runtime package's, four and three numbers.
    EXPECT_TRUE(std::regex_match(BRINDLE_VERSION_TEXT, std::regex("[0-9]+(\\.[0-9]+){3}")));
    EXPECT_TRUE(std::regex_match(BRINDLE_RUNTIME_VERSION_TEXT, std::regex("[0-9]+(\\.[0-9]+){2}")));
    // An empty folder path yields the placeholder in place of a blank last line.
    EXPECT_TRUE(aboutBoxRequest(nullptr, u"").text.ends_with(u"Grammar folder:\n(none found)"));
}

TEST(PluginState, HostWindowsAreNullUntilStoredAndThenOverwritten) {
    EXPECT_EQ(hostWindows()._nppHandle, nullptr);
    EXPECT_EQ(hostWindows()._scintillaMainHandle, nullptr);
    EXPECT_EQ(hostWindows()._scintillaSecondHandle, nullptr);
    EXPECT_EQ(aboutBoxRequest(hostWindows()._nppHandle, u"").owner, nullptr);

    // Six distinct addresses, so a swapped field or a handle left from the first call would show.
    int windows[6] = {};
    storeHostWindows({&windows[0], &windows[1], &windows[2]});
    storeHostWindows({&windows[3], &windows[4], &windows[5]});
    EXPECT_EQ(hostWindows()._nppHandle, &windows[3]);
    EXPECT_EQ(hostWindows()._scintillaMainHandle, &windows[4]);
    EXPECT_EQ(hostWindows()._scintillaSecondHandle, &windows[5]);
    // Drops the pointers into the local array before it goes out of scope, and restores the null
    // state expected above.
    storeHostWindows({});
}

TEST(PluginState, TheModuleIsTheStoredHandleOrTheOneHoldingTheCode) {
    EXPECT_EQ(pluginModule(), platform::currentModule());
    int module = 0;
    storePluginModule(&module);
    EXPECT_EQ(pluginModule(), &module);
    // Null brings back the fallback to the module holding the code.
    storePluginModule(nullptr);
}

} // namespace
} // namespace brindle::test
