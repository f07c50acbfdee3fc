// The grammar catalogue on real files in a temporary plug-in folder: discovery, lexer names,
// lexer creation, and the cache of loaded and failed grammars.
#include "catalog/GrammarCatalog.h"

#include "folder/LanguageNames.h"
#include "grammar/Grammar.h"
#include "host/LexerHandle.h"
#include "lexer/TreeSitterILexer.h"
#include "platform/DynamicLibrary.h"
#include "platform/ModulePath.h"
#include "support/FailingAllocations.h"
#include "support/FailureKindsFolder.h"
#include "support/PluginFolder.h"
#include "support/RecordingDocument.h"
#include "support/TreeSitterAllocations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using LexerPtr = LexerHandleOf<TreeSitterILexer>;

void discover(GrammarCatalog& catalog, const PluginFolder& folder) {
    catalog.discoverFromLibraryPath(widePath(folder.libraryPath()));
}

// --- Discovery --------------------------------------------------------------------------------

TEST(GrammarCatalogDiscovery, ListsLanguagesWithHighlightsInUnsignedByteOrder) {
    PluginFolder folder;
    for (const char* language : {"lua", "cpp", "c-sharp", "c", "Lua", "z", "C_99"})
        folder.addListedName(language);

    GrammarCatalog catalog;
    discover(catalog, folder);

    EXPECT_TRUE(catalog.isDiscovered());
    EXPECT_EQ(catalog.folder(), widePath(folder.grammars()));
    EXPECT_THAT(catalog.listedLanguages(),
                ElementsAre("C_99", "Lua", "c", "c-sharp", "cpp", "lua", "z"));
    EXPECT_EQ(catalog.lexerCount(), 7);
    // Discovery opens no library: every listed one here is an empty file.
    EXPECT_THAT(catalog.listedLanguages(), ::testing::Each(::testing::Truly([&](auto& name) {
                    return catalog.loadedGrammar(name) == nullptr && !catalog.hasFailed(name);
                })));
}

TEST(GrammarCatalogDiscovery, ListsOnlyMatchingNamesWithAHighlightsEntry) {
    PluginFolder folder;
    folder.addLibrary("json", packLibrary("json"));  // no highlights file
    folder.writeGrammarFile("tree-sitter-.dll", ""); // 16 units: no language part
    folder.writeGrammarFile("-highlights.scm", "");
    folder.addListedName("x");                        // 17 units: the shortest listed name
    folder.writeGrammarFile("tree-sitter-so.so", ""); // other suffix
    folder.writeGrammarFile("so-highlights.scm", "");
    folder.writeGrammarFile("xtree-sitter-pre.dll", ""); // other prefix
    folder.writeGrammarFile("pre-highlights.scm", "");
    // Entries of any kind count, as library and as highlights entry.
    fs::create_directories(folder.grammars() / "tree-sitter-dir.dll");
    folder.writeGrammarFile("dir-highlights.scm", "");
    folder.writeGrammarFile("tree-sitter-hdir.dll", "");
    fs::create_directories(folder.grammars() / "hdir-highlights.scm");

    GrammarCatalog catalog;
    discover(catalog, folder);

    EXPECT_THAT(catalog.listedLanguages(), ElementsAre("dir", "hdir", "x"));
}

// A grammar's name is the tail of its entry function's: a name of other characters is not
// listed, and is not taken for the name its units' low bytes spell (U+0163 for "c", U+0109 for
// a tab), so the real C grammar beside it is listed once and loads.
TEST(GrammarCatalogDiscovery, NamesOutsideTheRuleAreNotListedNorTakenForOthers) {
    PluginFolder folder;
    folder.addPackGrammar("c");
    for (const char* language : {"\xc5\xa3", "\xc4\x89", "\t", "\xc3\xa9", "my lang", "a.b"})
        folder.addListedName(language);

    GrammarCatalog catalog;
    discover(catalog, folder);

    EXPECT_THAT(catalog.listedLanguages(), ElementsAre("c"));
    LexerPtr c(catalog.createLexer("treesitter.c"));
    EXPECT_NE(c, nullptr);
    for (const char* lexerName : {"treesitter.\xc5\xa3", "treesitter.\t", "treesitter.\xc3\xa9"}) {
        EXPECT_EQ(catalog.createLexer(lexerName), nullptr) << printableName(lexerName);
        EXPECT_TRUE(catalog.hasFailed(lexerName + kLexerNamePrefix.size()));
    }
}

TEST(GrammarCatalogDiscovery, GrammarFolderSitsBesideTheLibrary) {
    struct Row {
        std::u16string libraryPath;
        std::u16string folder;
    };
    const Row rows[] = {
        {u"/opt/editor/plugins/Brindle/Brindle.so",
         u"/opt/editor/plugins/Brindle/TreeSitterGrammars"},
        {u"/Brindle.so", u"/TreeSitterGrammars"},
        // A path without a separator stays whole.
        {u"Brindle.so", u"Brindle.so/TreeSitterGrammars"},
    };
    for (const Row& row : rows) {
        GrammarCatalog catalog;
        catalog.discoverFromLibraryPath(row.libraryPath);
        EXPECT_EQ(catalog.folder(), row.folder);
        EXPECT_EQ(catalog.lexerCount(), 0);
    }
}

TEST(GrammarCatalogDiscovery, MissingOrNonDirectoryFolderListsNothing) {
    PluginFolder missing;
    PluginFolder plainFile;
    std::ofstream(plainFile.grammars()) << "not a folder";

    for (const PluginFolder* folder : {&missing, &plainFile}) {
        GrammarCatalog catalog;
        discover(catalog, *folder);
        EXPECT_TRUE(catalog.isDiscovered());
        EXPECT_EQ(catalog.lexerCount(), 0);
        // The folder is remembered all the same.
        EXPECT_EQ(catalog.folder(), widePath(folder->grammars()));
    }
}

TEST(GrammarCatalogDiscovery, RunsOnceAndKeepsItsList) {
    PluginFolder folder;
    folder.addListedName("lua");
    GrammarCatalog catalog;
    discover(catalog, folder);

    folder.addListedName("c");
    PluginFolder other;
    other.addListedName("rust");
    discover(catalog, folder);
    discover(catalog, other);
    catalog.discover(platform::currentModule());

    EXPECT_THAT(catalog.listedLanguages(), ElementsAre("lua"));
    EXPECT_EQ(catalog.folder(), widePath(folder.grammars()));
}

TEST(GrammarCatalogDiscovery, ListsAtMostThirtyLanguagesButLoadsTheRest) {
    PluginFolder folder;
    std::vector<std::string> first;
    for (int i = 0; i < 30; ++i) {
        const std::string name = "a" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        folder.addListedName(name);
        first.push_back(name);
    }
    // The 31st in sorted order, and a real grammar.
    folder.addPackGrammar("json");

    GrammarCatalog catalog;
    discover(catalog, folder);

    EXPECT_EQ(catalog.lexerCount(), 30);
    EXPECT_THAT(catalog.listedLanguages(), ElementsAreArray(first));
    EXPECT_NE(catalog.getGrammar("json"), nullptr);
    LexerPtr lexer(catalog.createLexer("treesitter.json"));
    EXPECT_NE(lexer, nullptr);
}

TEST(GrammarCatalogDiscovery, InjectionOnlyLanguagesAreNotListedButLoadAndInject) {
    PluginFolder folder;
    for (const char* language : {"javascript", "jsdoc", "regex"})
        folder.addPackGrammar(language);
    folder.writeGrammarFile("javascript-injections.scm",
                            "((comment) @injection.content (#set! injection.language \"jsdoc\"))");
    // The mark: an entry "<language>.injection-only" of any kind; its bytes are not read.
    folder.writeGrammarFile("jsdoc.injection-only", "");
    fs::create_directories(folder.grammars() / "regex.injection-only");
    // A mark without a grammar lists nothing and is not an injection-only language either.
    folder.writeGrammarFile("orphan.injection-only", "");
    for (int i = 0; i < 30; ++i)
        folder.addListedName("x" + std::string(i < 10 ? "0" : "") + std::to_string(i));

    GrammarCatalog catalog;
    discover(catalog, folder);
    // Unmarked languages keep their order and the limit counts listed languages only.
    ASSERT_EQ(catalog.lexerCount(), 30);
    EXPECT_EQ(catalog.listedLanguages().front(), "javascript");
    EXPECT_EQ(catalog.listedLanguages().back(), "x28");
    EXPECT_THAT(catalog.injectionOnly(), ElementsAre("jsdoc", "regex"));
    for (int i = 0; i < catalog.lexerCount(); ++i) {
        char name[64];
        catalog.lexerName(static_cast<std::uint32_t>(i), name, sizeof name);
        EXPECT_STRNE(name, "treesitter.jsdoc");
        EXPECT_STRNE(name, "treesitter.regex");
    }

    // Still injected: lexing JavaScript loads jsdoc for its comment, whose tag is styled by
    // jsdoc's highlights rather than as comment text.
    LexerPtr javascript(catalog.createLexer("treesitter.javascript"));
    ASSERT_NE(javascript, nullptr);
    const std::string text = "/** @param x */\nlet a = 1;\n";
    RecordingDocument document(text);
    javascript->Lex(0, static_cast<Position>(text.size()), 0, &document);
    EXPECT_NE(catalog.loadedGrammar("jsdoc"), nullptr);
    EXPECT_NE(document.styles()[text.find('@')], document.styles()[0]);
    // And loadable by name.
    LexerPtr jsdoc(catalog.createLexer("treesitter.jsdoc"));
    EXPECT_NE(jsdoc, nullptr);
    EXPECT_NE(catalog.getGrammar("regex"), nullptr);
}

// Discovery is marked done before the module's path is worked out: wherever an allocation on
// its way fails (the first is in working out that path), it stays done and does not run again.
TEST(GrammarCatalogDiscovery, ADiscoveryThatFailedHalfwayIsNotRepeated) {
    PluginFolder folder;
    folder.addPackGrammar("json");
    // Any library at the plug-in's place gives an address inside a module of that path.
    fs::copy_file(kFixtureDir / "tree-sitter-nulllang.dll", folder.libraryPath());
    const platform::LibraryHandle library = platform::loadLibrary(widePath(folder.libraryPath()));
    ASSERT_NE(library, nullptr);
    void* const module = platform::findSymbol(library, "tree_sitter_nulllang");
    ASSERT_EQ(platform::modulePath(module), widePath(folder.libraryPath()));

    for (std::int64_t failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        GrammarCatalog catalog;
        bool injected = false;
        try {
            FailingAllocations failing(failAt);
            catalog.discover(module);
            injected = failing.injected();
        } catch (const std::bad_alloc&) {
            injected = true;
        }
        EXPECT_TRUE(catalog.isDiscovered());
        if (!injected) {
            EXPECT_THAT(catalog.listedLanguages(), ElementsAre("json"));
            EXPECT_GT(failAt, 0);
            break;
        }
        const std::vector<std::string> before = catalog.listedLanguages();
        catalog.discover(module);
        EXPECT_EQ(catalog.listedLanguages(), before) << "discovery ran again";
        ASSERT_LT(failAt, 10000) << "the sweep does not end";
    }
}

TEST(GrammarCatalogDiscovery, WithoutALibraryPathThereIsNoFolder) {
    PluginFolder folder;
    folder.addPackGrammar("lua");
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(u"");

    EXPECT_TRUE(catalog.isDiscovered());
    EXPECT_TRUE(catalog.folder().empty());
    EXPECT_EQ(catalog.lexerCount(), 0);
    EXPECT_EQ(catalog.getGrammar("lua"), nullptr);
    EXPECT_FALSE(catalog.hasFailed("lua"));
}

// --- Lexer names ------------------------------------------------------------------------------

// The bytes of a 20-byte buffer after a lexerName call; '#' marks bytes left alone.
std::string nameBuffer(const GrammarCatalog& catalog, std::uint32_t index, int length) {
    std::string buffer(20, '#');
    catalog.lexerName(index, buffer.data(), length);
    return buffer;
}

std::string written(const std::string& bytes) {
    return bytes + std::string(20 - bytes.size(), '#');
}

TEST(GrammarCatalogNames, CopiesTheLexerNameCutToTheBuffer) {
    PluginFolder folder;
    folder.addListedName("lua");
    GrammarCatalog catalog;
    discover(catalog, folder);

    struct Row {
        std::uint32_t index;
        int length;
        std::string expected;
    };
    using namespace std::string_literals;
    const Row rows[] = {
        {0, 20, written("treesitter.lua\0"s)},
        {0, 15, written("treesitter.lua\0"s)},
        {0, 14, written("treesitter.lu\0"s)},
        {0, 8, written("treesit\0"s)},
        {0, 1, written("\0"s)},
        {0, 0, written("")},
        {0, -1, written("")},
        {0, INT_MIN, written("")},
        // Out of range: an empty string when there is room for it.
        {1, 8, written("\0"s)},
        {0xFFFFFFFF, 8, written("\0"s)},
        {1, 0, written("")},
        {0xFFFFFFFF, -5, written("")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "index " << row.index << " length " << row.length);
        EXPECT_EQ(nameBuffer(catalog, row.index, row.length), row.expected);
    }
    catalog.lexerName(0, nullptr, 15);
    catalog.lexerName(1, nullptr, 15);
}

TEST(GrammarCatalogNames, BeforeDiscoveryEveryIndexIsEmpty) {
    GrammarCatalog catalog;
    using namespace std::string_literals;
    for (const std::uint32_t index : {0u, 1u, 0xFFFFFFFFu})
        EXPECT_EQ(nameBuffer(catalog, index, 15), written("\0"s));
}

// --- Lexer creation and the grammar cache -----------------------------------------------------

class GrammarCatalogLoading : public ::testing::Test {
protected:
    void SetUp() override { folder.makeGrammarFolder(); }
    void discoverNow() { discover(catalog, folder); }

    PluginFolder folder;
    GrammarCatalog catalog;
};

TEST_F(GrammarCatalogLoading, NamesWithoutTheExactPrefixRecordNothing) {
    folder.addPackGrammar("lua");
    discoverNow();
    for (const char* name : {"TreeSitter.lua", "treesitter", "treesitter_lua", "",
                             " treesitter.lua", "Treesitter.lua", "lua"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(catalog.createLexer(name), nullptr);
    }
    EXPECT_EQ(catalog.createLexer(nullptr), nullptr);
    for (const char* language : {"lua", "", "TreeSitter.lua", "treesitter"}) {
        EXPECT_FALSE(catalog.hasFailed(language)) << language;
        EXPECT_EQ(catalog.loadedGrammar(language), nullptr) << language;
    }
}

TEST_F(GrammarCatalogLoading, LexersOfOneLanguageShareOneGrammar) {
    folder.addPackGrammar("lua");
    discoverNow();

    LexerPtr first(catalog.createLexer("treesitter.lua"));
    ASSERT_NE(first, nullptr);
    const Grammar* grammar = catalog.loadedGrammar("lua");
    ASSERT_NE(grammar, nullptr);
    EXPECT_EQ(first->lexerGrammar(), grammar);
    EXPECT_STREQ(first->GetName(), "treesitter.lua");
    EXPECT_EQ(grammar->name, "lua");
    EXPECT_NE(grammar->language, nullptr);
    EXPECT_NE(grammar->highlightsQuery, nullptr);

    // Later requests use the cached grammar and touch no file.
    fs::remove_all(folder.grammars());
    LexerPtr second(catalog.createLexer("treesitter.lua"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(second->lexerGrammar(), grammar);
    EXPECT_EQ(catalog.getGrammar("lua"), grammar);
}

TEST_F(GrammarCatalogLoading, TheBarePrefixTriesTheEmptyLanguageOnce) {
    // A library named exactly "tree-sitter-.dll" is what the empty language would load.
    folder.addLibrary("", packLibrary("lua"));
    folder.writeGrammarFile("-highlights.scm", "");
    discoverNow();

    EXPECT_EQ(catalog.getGrammar(""), nullptr);
    EXPECT_FALSE(catalog.hasFailed(""));

    EXPECT_EQ(catalog.createLexer("treesitter."), nullptr);
    EXPECT_TRUE(catalog.hasFailed(""));
    EXPECT_EQ(catalog.createLexer("treesitter."), nullptr);
}

TEST(GrammarCatalogRejection, FailedLanguagesAreRecordedAndNotRetried) {
    struct Row {
        const char* language;
        void (*setUp)(const PluginFolder&);
    };
    const Row rows[] = {
        {"lua", // highlights query names a node type the grammar lacks
         [](const PluginFolder& f) {
             f.addLibrary("lua", packLibrary("lua"));
             f.writeGrammarFile("lua-highlights.scm", "(no_such_node) @keyword");
         }},
        {"lua", [](const PluginFolder& f) { f.addLibrary("lua", packLibrary("lua")); }},
        {"absent", [](const PluginFolder& f) { f.writeGrammarFile("absent-highlights.scm", ""); }},
        {"nulllang",
         [](const PluginFolder& f) {
             f.addLibrary("nulllang", kFixtureDir / "tree-sitter-nulllang.dll");
             f.writeGrammarFile("nulllang-highlights.scm", "");
         }},
        {"abi16", // every query fails against a language of a refused ABI version
         [](const PluginFolder& f) {
             f.addLibrary("abi16", kFixtureDir / "tree-sitter-abi16.dll");
             f.writeGrammarFile("abi16-highlights.scm", "");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        PluginFolder folder;
        folder.makeGrammarFolder();
        row.setUp(folder);
        GrammarCatalog catalog;
        discover(catalog, folder);

        const std::string lexerName = makeLexerName(row.language);
        EXPECT_EQ(catalog.createLexer(lexerName.c_str()), nullptr);
        EXPECT_TRUE(catalog.hasFailed(row.language));
        EXPECT_EQ(catalog.loadedGrammar(row.language), nullptr);
        EXPECT_EQ(catalog.getGrammar(row.language), nullptr);
        EXPECT_EQ(catalog.createLexer(lexerName.c_str()), nullptr);
    }
}

// The catalogue keeps the reason of every failed language, for tools; the editor sees only that
// no lexer is made. A grammar that lost its locals query still serves lexers and has not failed.
TEST(GrammarCatalogRejection, EachFailedLanguageKeepsItsReason) {
    PluginFolder folder;
    writeFailureKindsFolder(folder.grammars());
    GrammarCatalog catalog;
    discover(catalog, folder);
    for (const FailureKindRow& row : failureKindRows()) {
        SCOPED_TRACE(row.language);
        LexerPtr lexer(catalog.createLexer(makeLexerName(row.language).c_str()));
        EXPECT_EQ(lexer != nullptr, row.usable);
        const LoadFailure* failure = catalog.failureOf(row.language);
        EXPECT_EQ(catalog.hasFailed(row.language), failure != nullptr);
        if (row.usable) {
            EXPECT_EQ(failure, nullptr);
            continue;
        }
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->kind, row.kind);
        if (row.reasonIsPrefix) {
            EXPECT_THAT(describeLoadFailure(*failure), ::testing::StartsWith(row.reason));
        } else {
            EXPECT_EQ(describeLoadFailure(*failure), row.reason);
        }
    }
    EXPECT_EQ(catalog.failureOf("unseen"), nullptr);
}

TEST(GrammarCatalogRejection, ARejectedGrammarIsReleasedAtOnceAndStaysFailedWhenMended) {
    PluginFolder folder;
    folder.addLibrary("lua", packLibrary("lua"));
    folder.writeGrammarFile("lua-highlights.scm", "(no_such_node) @keyword");
    // The locals query compiles; the rejected grammar must delete it with the rest.
    fs::copy_file(kGrammarDir / "lua-locals.scm", folder.grammars() / "lua-locals.scm");
    GrammarCatalog catalog;
    discover(catalog, folder);

    const std::int64_t before = liveTreeSitterAllocations();
    EXPECT_EQ(catalog.getGrammar("lua"), nullptr);
    EXPECT_EQ(liveTreeSitterAllocations(), before);

    fs::copy_file(kGrammarDir / "lua-highlights.scm", folder.grammars() / "lua-highlights.scm",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(catalog.createLexer("treesitter.lua"), nullptr);
    EXPECT_EQ(catalog.getGrammar("lua"), nullptr);
    EXPECT_TRUE(catalog.hasFailed("lua"));
}

TEST_F(GrammarCatalogLoading, AGrammarAddedAfterDiscoveryCanBeCreated) {
    discoverNow();
    folder.addPackGrammar("lua");

    EXPECT_EQ(catalog.lexerCount(), 0);
    LexerPtr lexer(catalog.createLexer("treesitter.lua"));
    EXPECT_NE(lexer, nullptr);
    EXPECT_EQ(catalog.lexerCount(), 0);
}

TEST_F(GrammarCatalogLoading, NamesThatCouldLeaveTheFolderAreRefused) {
    using namespace std::string_literals;
    // Were the NUL let through, the operating system would see the paths cut at it and load
    // tree-sitter-lua, its entry function tree_sitter_lua and the highlights file "lua".
    folder.addLibrary("lua", packLibrary("lua"));
    fs::rename(folder.grammars() / "tree-sitter-lua.dll", folder.grammars() / "tree-sitter-lua");
    fs::copy_file(kGrammarDir / "lua-highlights.scm", folder.grammars() / "lua");
    folder.addPackGrammar("lua");
    discoverNow();

    for (const std::string& language :
         {"sub/lua"s, "sub\\lua"s, "c:lua"s, "../TreeSitterGrammars/lua"s, "lua\0x"s, "lua\0"s}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(catalog.getGrammar(language), nullptr);
        EXPECT_TRUE(catalog.hasFailed(language));
        EXPECT_EQ(catalog.loadedGrammar(language), nullptr);
    }
    for (const char* lexerName : {"treesitter.sub/lua", "treesitter.sub\\lua", "treesitter.c:lua"})
        EXPECT_EQ(catalog.createLexer(lexerName), nullptr) << lexerName;

    // The loader itself refuses before opening anything.
    Grammar grammar;
    EXPECT_FALSE(grammar.load(widePath(folder.grammars()), u"lua\0x"s));
    EXPECT_EQ(grammar.libraryHandle, nullptr);
    EXPECT_EQ(grammar.name, "lua\0x"s);

    // The plain name still loads.
    EXPECT_NE(catalog.getGrammar("lua"), nullptr);
}

TEST(GrammarCatalogBeforeDiscovery, LoadsFailWithoutBeingRecorded) {
    PluginFolder folder;
    folder.addPackGrammar("lua");
    GrammarCatalog catalog;

    EXPECT_EQ(catalog.getGrammar("lua"), nullptr);
    EXPECT_EQ(catalog.createLexer("treesitter.lua"), nullptr);
    EXPECT_FALSE(catalog.hasFailed("lua"));

    // Once discovery has found the folder, the language loads.
    discover(catalog, folder);
    EXPECT_NE(catalog.getGrammar("lua"), nullptr);
}

TEST(GrammarCatalogLifetime, DestructionReleasesEveryGrammar) {
    PluginFolder folder;
    folder.addPackGrammar("lua");
    folder.addPackGrammar("c");
    fs::copy_file(kGrammarDir / "lua-locals.scm", folder.grammars() / "lua-locals.scm");
    fs::copy_file(kGrammarDir / "lua-injections.scm", folder.grammars() / "lua-injections.scm");

    const std::int64_t before = liveTreeSitterAllocations();
    {
        GrammarCatalog catalog;
        discover(catalog, folder);
        const Grammar* lua = catalog.getGrammar("lua");
        ASSERT_NE(lua, nullptr);
        EXPECT_NE(lua->localsQuery, nullptr);
        EXPECT_NE(lua->injectionsQuery, nullptr);
        LexerPtr lexer(catalog.createLexer("treesitter.c"));
        ASSERT_NE(lexer, nullptr);
        EXPECT_GT(liveTreeSitterAllocations(), before);
    }
    EXPECT_EQ(liveTreeSitterAllocations(), before);
}

TEST(GrammarCatalogInstance, IsOneObjectPerProcess) {
    EXPECT_EQ(&GrammarCatalog::instance(), &GrammarCatalog::instance());
}

} // namespace
} // namespace brindle::test
