// Brindle.ini: what is read from it, what is written, and the defaults for anything else.
#include "plugin/PluginSettings.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// Checks the settings text on its own, first as hand-written input and then as the writer's output
// fed back to the parser.
TEST(PluginSettings, ReadsWhatItWritesAndDefaultsTheRest) {
    struct Case {
        const char* text;
        bool detect;
    };
    // Blanks around the key and value and a trailing CR are dropped, so "= yes \r\n" still reads
    // as yes. An unknown value such as "maybe" gives false, as does empty text.
    for (const Case& c :
         {Case{"detect-by-first-line=yes\n", true}, Case{"  detect-by-first-line = yes \r\n", true},
          Case{"detect-by-first-line=no", false}, Case{"detect-by-first-line=maybe", false},
          Case{"# detect-by-first-line=yes", false},
          Case{"other=1\ndetect-by-first-line=yes", true}, Case{"", false}})
        EXPECT_EQ(parsePluginSettings(c.text).detectByFirstLine, c.detect) << c.text;
    // Both values are needed: false is also the default, so a writer that lost the setting would
    // fail only for true.
    for (bool detect : {false, true})
        EXPECT_EQ(parsePluginSettings(pluginSettingsText({detect})), PluginSettings{detect});
}

TEST(PluginSettings, TheFileInTheFolder) {
    TempFolder temp;
    const std::u16string folder = widePath(temp.path() / "Config");
    EXPECT_EQ(readPluginSettings(folder), PluginSettings{}) << "no file yet";
    ASSERT_TRUE(writePluginSettings(folder, {true}));
    EXPECT_EQ(readPluginSettings(folder), PluginSettings{true});
    // The second write must replace the first, or the old yes could still be read.
    ASSERT_TRUE(writePluginSettings(folder, {false}));
    EXPECT_EQ(readPluginSettings(folder), PluginSettings{false});
    EXPECT_FALSE(writePluginSettings(u"", {true}));
}

} // namespace
} // namespace brindle::test
