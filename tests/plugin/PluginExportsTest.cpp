// The built plug-in library as the editor uses it: a copy put beside a grammar folder, opened
// with the platform layer and driven through its nine exports only.
#include "host/ILexer.h"
#include "host/NppPluginInterface.h"
#include "host/StyleNames.h"
#include "support/FailingAllocations.h"
#include "support/PluginFolder.h"
#include "support/PluginLibrary.h"
#include "support/RecordingDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// A copy of the plug-in library at the folder's library path, loaded on its own: every distinct
// path is a separate load with its own catalogue, unloaded (catalogue destroyed) at the end.
class LoadedPlugin : public PluginLibrary {
public:
    explicit LoadedPlugin(const PluginFolder& folder) : PluginLibrary(folder.libraryPath()) {}
};

TEST(PluginExports, PluginFunctionsAnswerAsTheEditorExpects) {
    PluginFolder folder;
    LoadedPlugin plugin(folder);
    ASSERT_TRUE(plugin.loaded());

    EXPECT_EQ(plugin.isUnicode(), 1);
    EXPECT_EQ(std::u16string(plugin.getName()), u"Brindle");

    int window = 0;
    plugin.setInfo({&window, nullptr, nullptr});
    // A handle that names no window (every handle here: POSIX has no windows) answers nothing,
    // so nothing is written, beside the library or anywhere above it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.root()))
        EXPECT_NE(entry.path().filename(), "Brindle.xml") << entry.path();
    EXPECT_FALSE(std::filesystem::exists(folder.root().parent_path() / "Config"));

    int count = -1;
    FuncItem* items = plugin.getFuncsArray(&count);
    ASSERT_EQ(count, 4);
    ASSERT_NE(items, nullptr);
    const std::u16string itemNames[] = {u"About Brindle", u"Grammar status\u2026",
                                        u"Comment/Uncomment", u"Languages\u2026"};
    for (int item = 0; item < count; ++item) {
        const std::u16string& itemName = itemNames[item];
        EXPECT_EQ(std::u16string(items[item]._itemName), itemName);
        for (std::size_t i = itemName.size(); i < kMenuItemNameLength; ++i)
            EXPECT_EQ(items[item]._itemName[i], u'\0') << i;
        EXPECT_NE(items[item]._pFunc, nullptr);
        EXPECT_EQ(items[item]._cmdID, 0);
        EXPECT_FALSE(items[item]._init2Check);
        EXPECT_EQ(items[item]._pShKey, nullptr);
    }

    // The editor writes the command ids into the array; it must stay put for the next call.
    items[0]._cmdID = 22001;
    items[1]._cmdID = 22002;
    count = -1;
    EXPECT_EQ(plugin.getFuncsArray(&count), items);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(items[0]._cmdID, 22001);
    EXPECT_EQ(items[1]._cmdID, 22002);

    // The boxes show where there is a desktop, the comment command needs an editor's view; here
    // they must simply return.
    for (int item = 0; item < count; ++item)
        items[item]._pFunc();

    plugin.beNotified(nullptr);
    // A notification is read for its code alone: the switch of dark mode with windows that do
    // not answer changes nothing, and another code is ignored.
    for (unsigned int code : {1000u + 27u, 1000u + 12u, 2001u, 0u}) {
        struct {
            void* from;
            std::uintptr_t id;
            unsigned int code;
            unsigned char rest[64];
        } notification{&window, 0, code, {}};
        plugin.beNotified(reinterpret_cast<SCNotification*>(&notification));
    }
    const struct {
        HostUInt message;
        HostWParam wParam;
        HostLParam lParam;
    } messages[] = {{0, 0, 0}, {0x0400 + 1000, 1, -1}, {0xFFFFFFFF, ~HostWParam{0}, 42}};
    for (const auto& message : messages)
        EXPECT_EQ(plugin.messageProc(message.message, message.wParam, message.lParam), 1);
}

// What a lexer may call on the document in Lex and in Fold.
const std::set<std::string> kLexOperations = {"Length", "BufferPointer", "StartStyling",
                                              "SetStyles"};
const std::set<std::string> kFoldOperations = {"Length", "LineFromPosition", "SetLevel"};

TEST(PluginExports, ListsCreatesAndDrivesLexersAsTheEditorDoes) {
    PluginFolder folder;
    folder.addPackGrammar("lua");
    folder.addPackGrammar("c");
    LoadedPlugin plugin(folder);
    ASSERT_TRUE(plugin.loaded());

    // Names are not discovered before the first count.
    EXPECT_EQ(plugin.lexerName(0), "");

    ASSERT_EQ(plugin.GetLexerCount(), 2);
    EXPECT_EQ(plugin.lexerName(0), "treesitter.c");
    EXPECT_EQ(plugin.lexerName(1), "treesitter.lua");
    EXPECT_EQ(plugin.lexerName(2), "");

    // The list stays as first found; a grammar added later can still be created by name.
    folder.addPackGrammar("json");
    EXPECT_EQ(plugin.GetLexerCount(), 2);

    struct Sample {
        const char* lexerName;
        std::string text;
        std::string word; // a word of the text and the style it must get
        int style;
    };
    const Sample samples[] = {
        {"treesitter.c", "int main(void) {\n  return 0;\n}\n", "return", SCE_TS_KEYWORD},
        {"treesitter.lua", "local x = 1\nif x then\n  print(x)\nend\n", "local", SCE_TS_KEYWORD},
        {"treesitter.json", "{\n  \"a\": [1, 2]\n}\n", "2", SCE_TS_NUMBER},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.lexerName);
        ILexer5* lexer = plugin.CreateLexer(sample.lexerName);
        ASSERT_NE(lexer, nullptr);
        EXPECT_EQ(lexer->Version(), kLexerVersion5);
        EXPECT_STREQ(lexer->GetName(), sample.lexerName);

        RecordingDocument document(sample.text);
        const auto length = static_cast<Position>(document.text().size());
        lexer->Lex(0, length, 0, &document);
        for (const std::string& operation : document.operations())
            EXPECT_TRUE(kLexOperations.count(operation)) << operation << " in Lex";
        for (const char style : document.styles())
            EXPECT_TRUE(style >= 0 && style < kStyleCount) << int(style);
        const std::size_t word = sample.text.find(sample.word);
        EXPECT_EQ(document.styles().substr(word, sample.word.size()),
                  std::string(sample.word.size(), static_cast<char>(sample.style)));

        document.clearCalls();
        lexer->Fold(0, length, 0, &document);
        for (const std::string& operation : document.operations())
            EXPECT_TRUE(kFoldOperations.count(operation)) << operation << " in Fold";
        EXPECT_THAT(document.levels(), ::testing::Each(::testing::Ne(RecordingDocument::kNoLevel)));
        lexer->Release();
    }

    for (const char* name : {"TreeSitter.lua", "treesitter", "treesitter.", "treesitter.rust"})
        EXPECT_EQ(plugin.CreateLexer(name), nullptr) << name;
    EXPECT_EQ(plugin.CreateLexer(nullptr), nullptr);
}

TEST(PluginExports, EachLoadedCopyHasItsOwnCatalogue) {
    PluginFolder luaFolder;
    luaFolder.addPackGrammar("lua");
    PluginFolder cFolder;
    cFolder.addPackGrammar("c");
    cFolder.addPackGrammar("python");

    LoadedPlugin luaPlugin(luaFolder);
    LoadedPlugin cPlugin(cFolder);
    ASSERT_TRUE(luaPlugin.loaded());
    ASSERT_TRUE(cPlugin.loaded());

    EXPECT_EQ(luaPlugin.GetLexerCount(), 1);
    EXPECT_EQ(cPlugin.GetLexerCount(), 2);
    EXPECT_EQ(luaPlugin.lexerName(0), "treesitter.lua");
    EXPECT_THAT((std::vector{cPlugin.lexerName(0), cPlugin.lexerName(1)}),
                ElementsAre("treesitter.c", "treesitter.python"));
    // Each looks only into the folder beside its own file.
    EXPECT_EQ(luaPlugin.CreateLexer("treesitter.c"), nullptr);
}

TEST(PluginExports, WithoutAGrammarFolderThereAreNoLexers) {
    PluginFolder folder;
    LoadedPlugin plugin(folder);
    ASSERT_TRUE(plugin.loaded());

    EXPECT_EQ(plugin.GetLexerCount(), 0);
    EXPECT_EQ(plugin.lexerName(0), "");
    EXPECT_EQ(plugin.CreateLexer("treesitter.lua"), nullptr);
}

TEST(PluginExports, AFailedAllocationNeverEscapesAnExport) {
    // Fails each allocation the editor's calls make in turn, one per fresh load of the plug-in,
    // until a run completes without reaching the chosen one.
    for (std::int64_t failAt = 0;; ++failAt) {
        SCOPED_TRACE(::testing::Message() << "allocation " << failAt);
        PluginFolder folder;
        folder.addPackGrammar("lua");
        LoadedPlugin plugin(folder);
        ASSERT_TRUE(plugin.loaded());
        int count = -1;
        FuncItem* items = plugin.getFuncsArray(&count);
        RecordingDocument document("local x = 1\nif x then\n  print(x)\nend\n");
        const auto length = static_cast<Position>(document.text().size());

        ILexer5* lexer = nullptr;
        bool injected = false;
        try {
            FailingAllocations failing(failAt);
            count = plugin.GetLexerCount();
            char name[32] = {};
            plugin.GetLexerName(0, name, static_cast<int>(sizeof name));
            lexer = plugin.CreateLexer("treesitter.lua");
            if (lexer != nullptr) {
                lexer->Lex(0, length, 0, &document);
                lexer->Fold(0, length, 0, &document);
            }
            items[0]._pFunc();
            injected = failing.injected();
        } catch (...) {
            ADD_FAILURE() << "an exception crossed the plug-in's boundary";
            injected = true;
        }
        // The plug-in keeps answering afterwards.
        if (ILexer5* again = plugin.CreateLexer("treesitter.lua"))
            again->Release();
        if (lexer != nullptr)
            lexer->Release();
        if (!injected) {
            EXPECT_EQ(count, 1);
            break;
        }
        ASSERT_LT(failAt, 100000) << "the sweep does not end";
    }
}

} // namespace
} // namespace brindle::test
