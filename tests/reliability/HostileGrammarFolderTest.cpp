// Grammar folders holding what no grammar folder should: broken and fake libraries, folders
// where files belong, huge and unsafe query files, awkward names and paths, symbolic links.
// Each entry is listed or not and loads or fails as the catalogue's rules say, silently; the
// good grammars beside them keep working, and nothing crashes or hangs.
#include "catalog/GrammarCatalog.h"

#include "grammar/Grammar.h"
#include "grammar/LanguageNames.h"
#include "grammar/QueryCompiler.h"
#include "host/LexerHandle.h"
#include "lexer/TreeSitterILexer.h"
#include "platform/DynamicLibrary.h"
#include "support/PluginFolder.h"
#include "support/PluginLibrary.h"
#include "support/RecordingDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Not;

const std::string kJsonText = "{\"key\": [1, true, null]}\n";

// Styles the JSON sample with the lexer and expects every byte written and the number styled.
void expectStylesJson(ILexer5* lexer) {
    ASSERT_NE(lexer, nullptr);
    RecordingDocument document(kJsonText);
    lexer->Lex(0, document.Length(), 0, &document);
    EXPECT_THAT(document.styles(), Not(Contains(RecordingDocument::kUnstyled)));
    EXPECT_NE(document.styles()[kJsonText.find('1')], 0);
}

// The language is listed, its lexer cannot be created, and it is remembered as failed.
void expectListedAndRefused(GrammarCatalog& catalog, const std::string& language) {
    SCOPED_TRACE(language);
    EXPECT_THAT(catalog.listedLanguages(), Contains(language));
    const std::string name = makeLexerName(language);
    EXPECT_EQ(catalog.createLexer(name.c_str()), nullptr);
    EXPECT_TRUE(catalog.hasFailed(language));
    EXPECT_EQ(catalog.createLexer(name.c_str()), nullptr);
}

void discover(GrammarCatalog& catalog, const PluginFolder& folder) {
    catalog.discoverFromLibraryPath(widePath(folder.libraryPath()));
}

// What goes where a grammar library belongs, each with a valid (empty) highlights file.
struct BrokenLibrary {
    const char* language;
    std::function<void(const PluginFolder&)> place;
};

std::vector<BrokenLibrary> brokenLibraries() {
    return {
        {"x", [](const PluginFolder& f) { f.writeGrammarFile("tree-sitter-x.dll", ""); }},
        {"y",
         [](const PluginFolder& f) { fs::create_directories(f.grammars() / "tree-sitter-y.dll"); }},
        {"text",
         [](const PluginFolder& f) {
             f.writeGrammarFile("tree-sitter-text.dll", "This is not a shared object.\n");
         }},
        {"cut", // the first four kilobytes of a real library: an ELF header, then nothing
         [](const PluginFolder& f) {
             f.writeGrammarFile("tree-sitter-cut.dll",
                                readFile(packLibrary("json")).substr(0, 4096));
         }},
        {"nulllang",
         [](const PluginFolder& f) {
             f.addLibrary("nulllang", kFixtureDir / "tree-sitter-nulllang.dll");
         }},
        {"gone", // a symbolic link to nothing
         [](const PluginFolder& f) {
             fs::create_symlink(f.root() / "nowhere.dll", f.grammars() / "tree-sitter-gone.dll");
         }},
        {"loop", // a symbolic link to itself
         [](const PluginFolder& f) {
             fs::create_symlink("tree-sitter-loop.dll", f.grammars() / "tree-sitter-loop.dll");
         }},
    };
}

void placeBrokenLibraries(const PluginFolder& folder) {
    folder.makeGrammarFolder();
    for (const BrokenLibrary& broken : brokenLibraries()) {
        broken.place(folder);
        folder.writeGrammarFile(std::string(broken.language) + "-highlights.scm", "");
    }
}

TEST(HostileGrammarFolder, BrokenLibrariesAreListedThenRefused) {
    PluginFolder folder;
    placeBrokenLibraries(folder);
    folder.addPackGrammar("json");
    GrammarCatalog catalog;
    discover(catalog, folder);

    EXPECT_EQ(catalog.lexerCount(), static_cast<int>(brokenLibraries().size()) + 1);
    for (const BrokenLibrary& broken : brokenLibraries())
        expectListedAndRefused(catalog, broken.language);
    LexerHandle json(catalog.createLexer("treesitter.json"));
    expectStylesJson(json.get());
}

// The loader of the C library maps a truncated library's segments as if the file were whole,
// and touching a page past its end kills the process; wherever a copy was cut short, the
// library is refused.
TEST(HostileGrammarFolder, ALibraryCutShortAnywhereIsRefused) {
    const std::string whole = readFile(packLibrary("python"));
    ASSERT_GT(whole.size(), 16384u);
    TempFolder temp;
    // Cuts inside the header, the first segments and the big table segment.
    for (const std::size_t length :
         {std::size_t{64}, std::size_t{4096}, std::size_t{8192}, whole.size() / 2}) {
        SCOPED_TRACE(length);
        const fs::path cut =
            temp.write("cut-" + std::to_string(length) + ".dll", whole.substr(0, length));
        EXPECT_EQ(platform::loadLibrary(widePath(cut)), nullptr);
    }
    const fs::path copy = temp.write("whole.dll", whole);
    EXPECT_NE(platform::loadLibrary(widePath(copy)), nullptr);
}

TEST(HostileGrammarFolder, AQueryEntryThatIsAFolderIsNoQuery) {
    PluginFolder folder;
    folder.addLibrary("lua", packLibrary("lua"));
    fs::create_directories(folder.grammars() / "lua-highlights.scm");
    folder.addPackGrammar("json");
    fs::create_directories(folder.grammars() / "json-locals.scm");
    fs::create_directories(folder.grammars() / "json-injections.scm");
    GrammarCatalog catalog;
    discover(catalog, folder);

    // Listed, because discovery counts a highlights entry of any kind; then refused, and its
    // library is unloaded again at once.
    expectListedAndRefused(catalog, "lua");
    EXPECT_FALSE(isLibraryLoaded(folder.grammars() / "tree-sitter-lua.dll"));

    // Folders in place of the optional queries leave them out and nothing else.
    const Grammar* json = catalog.getGrammar("json");
    ASSERT_NE(json, nullptr);
    EXPECT_NE(json->highlightsQuery, nullptr);
    EXPECT_EQ(json->localsQuery, nullptr);
    EXPECT_EQ(json->injectionsQuery, nullptr);
}

// Ten megabytes of JSON patterns would keep the runtime's compiler busy for minutes; deep
// nesting would overflow its stack; a repeated optional pattern would never finish.
TEST(HostileGrammarFolder, HugeAndUnsafeQueryFilesAreRefused) {
    constexpr std::size_t kTenMegabytes = 10 * 1024 * 1024;
    std::string patterns;
    while (patterns.size() < kTenMegabytes)
        patterns += "(string) @string\n(number) @number\n";
    std::string noise;
    for (std::size_t i = 0; noise.size() < kTenMegabytes; ++i)
        noise.push_back(static_cast<char>(i * 2654435761u >> 13));

    const struct {
        const char* what;
        std::string source;
    } rows[] = {
        {"ten megabytes of valid patterns", patterns},
        {"ten megabytes ending in a syntax error", patterns + "(string @broken\n"},
        {"ten megabytes of noise", noise},
        {"a hundred thousand open parentheses", std::string(100000, '(')},
        {"nesting past the limit", std::string(kMaxQueryNesting + 1, '(') + "(string)" +
                                       std::string(kMaxQueryNesting + 1, ')')},
        {"an optional pattern repeated", "(string) @string\n(pair (string)?+ @key)\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PluginFolder folder;
        folder.addLibrary("json", packLibrary("json"));
        folder.writeGrammarFile("json-highlights.scm", row.source);
        // The same source as an optional query beside a good highlights file only drops it.
        folder.addLibrary("yaml", packLibrary("yaml"));
        fs::copy_file(kGrammarDir / "yaml-highlights.scm",
                      folder.grammars() / "yaml-highlights.scm");
        folder.writeGrammarFile("yaml-locals.scm", row.source);
        folder.writeGrammarFile("yaml-injections.scm", row.source);
        GrammarCatalog catalog;
        discover(catalog, folder);

        expectListedAndRefused(catalog, "json");
        const Grammar* yaml = catalog.getGrammar("yaml");
        ASSERT_NE(yaml, nullptr);
        EXPECT_EQ(yaml->localsQuery, nullptr);
        EXPECT_EQ(yaml->injectionsQuery, nullptr);
    }
}

// The folder the editor's plug-ins live in often has spaces in its path, and a user's may
// have characters of any script.
TEST(HostileGrammarFolder, APluginPathWithSpacesAndNonAsciiCharactersWorks) {
    TempFolder temp;
    const fs::path plugin = temp.path() / "Program Files" / "Notepad++ plug ins" /
                            "Brindl\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8c\xb3";
    fs::create_directories(plugin / "TreeSitterGrammars");
    fs::copy_file(packLibrary("json"), plugin / "TreeSitterGrammars" / "tree-sitter-json.dll");
    fs::copy_file(kGrammarDir / "json-highlights.scm",
                  plugin / "TreeSitterGrammars" / "json-highlights.scm");

    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(plugin / "Brindle.so"));
    EXPECT_THAT(catalog.listedLanguages(), ::testing::ElementsAre("json"));
    LexerHandle json(catalog.createLexer("treesitter.json"));
    expectStylesJson(json.get());
}

// Language names with spaces, Latin-1 letters, letters beyond, and bytes that are no UTF-8 at
// all: no library can export an entry function of such a name, so none is listed, and asked
// for by name each is refused and remembered as failed.
TEST(HostileGrammarFolder, OddLanguageNamesAreNotListedAndRefused) {
    const std::string languages[] = {"my lang", " ",
                                     "\xc3\xb1"
                                     "and\xc3\xba",
                                     "\xe6\x97\xa5\xe6\x9c\xac", "\xff\xfe"};
    PluginFolder folder;
    folder.makeGrammarFolder();
    for (const std::string& language : languages) {
        folder.addLibrary(language, packLibrary("json"));
        folder.writeGrammarFile(language + "-highlights.scm", "");
    }
    GrammarCatalog catalog;
    discover(catalog, folder);

    EXPECT_THAT(catalog.listedLanguages(), ::testing::IsEmpty());
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        const std::string name = makeLexerName(language);
        EXPECT_EQ(catalog.createLexer(name.c_str()), nullptr);
        EXPECT_TRUE(catalog.hasFailed(language));
    }
}

TEST(HostileGrammarFolder, NamesAtTheLengthLimitOfAFileName) {
    // "tree-sitter-" + 239 bytes + ".dll" is 255 bytes, the longest file name; its
    // highlights file is one byte shorter.
    const std::string longest(NAME_MAX - 16, 'a');
    PluginFolder folder;
    folder.addLibrary(longest, packLibrary("json"));
    folder.writeGrammarFile(longest + "-highlights.scm", "");
    folder.addPackGrammar("json");
    GrammarCatalog catalog;
    discover(catalog, folder);

    // Listed, then refused: the library exports no entry function of that name.
    expectListedAndRefused(catalog, longest);
    // Names whose files could not exist at all.
    for (const std::size_t length : {std::size_t{NAME_MAX}, std::size_t{300}, std::size_t{5000}}) {
        const std::string language(length, 'b');
        const std::string name = makeLexerName(language);
        EXPECT_EQ(catalog.createLexer(name.c_str()), nullptr) << length;
        EXPECT_TRUE(catalog.hasFailed(language)) << length;
    }
    LexerHandle json(catalog.createLexer("treesitter.json"));
    expectStylesJson(json.get());
}

// A plug-in folder so deep that the grammar library's full path is just below the longest
// path the system takes: it loads. A longer language name makes the path too long: refused.
TEST(HostileGrammarFolder, PathsAtTheLengthLimitOfAPath) {
    TempFolder temp;
    const std::string tail = "/TreeSitterGrammars/tree-sitter-json.dll";
    // The longest path the system opens: PATH_MAX bytes with the terminating NUL.
    const std::size_t target = PATH_MAX - 1;
    fs::path plugin = temp.path();
    while (target - plugin.string().size() - tail.size() > 201)
        plugin /= std::string(200, 'd');
    plugin /= std::string(target - plugin.string().size() - tail.size() - 1, 'e');
    const fs::path grammars = plugin / "TreeSitterGrammars";
    fs::create_directories(grammars);
    fs::copy_file(packLibrary("json"), grammars / "tree-sitter-json.dll");
    fs::copy_file(kGrammarDir / "json-highlights.scm", grammars / "json-highlights.scm");
    ASSERT_EQ((grammars / "tree-sitter-json.dll").string().size(), target);

    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(plugin / "Brindle.so"));
    EXPECT_THAT(catalog.listedLanguages(), ::testing::ElementsAre("json"));
    LexerHandle json(catalog.createLexer("treesitter.json"));
    expectStylesJson(json.get());
    EXPECT_EQ(catalog.createLexer("treesitter.jsonx"), nullptr);
    EXPECT_TRUE(catalog.hasFailed("jsonx"));
}

TEST(HostileGrammarFolder, SymbolicLinksAreFollowed) {
    // The grammar folder itself is a link to a folder elsewhere; in it, the JSON library and
    // its highlights file are links to the pack's.
    TempFolder elsewhere;
    fs::create_symlink(packLibrary("json"), elsewhere.path() / "tree-sitter-json.dll");
    fs::create_symlink(kGrammarDir / "json-highlights.scm",
                       elsewhere.path() / "json-highlights.scm");
    PluginFolder folder;
    fs::create_symlink(elsewhere.path(), folder.grammars());

    GrammarCatalog catalog;
    discover(catalog, folder);
    EXPECT_THAT(catalog.listedLanguages(), ::testing::ElementsAre("json"));
    LexerHandle json(catalog.createLexer("treesitter.json"));
    expectStylesJson(json.get());
}

TEST(HostileGrammarFolder, AGrammarFolderLinkThatLeadsNowhereListsNothing) {
    PluginFolder dangling;
    fs::create_symlink(dangling.root() / "missing", dangling.grammars());
    PluginFolder looping;
    fs::create_symlink("TreeSitterGrammars", looping.grammars());
    for (const PluginFolder* folder : {&dangling, &looping}) {
        GrammarCatalog catalog;
        discover(catalog, *folder);
        EXPECT_EQ(catalog.lexerCount(), 0);
        EXPECT_EQ(catalog.createLexer("treesitter.json"), nullptr);
    }
}

// All of it at once, through the exports of the built plug-in as the editor calls them.
TEST(HostileGrammarFolder, ThePluginListsEverythingAndCreatesOnlyTheGoodOnes) {
    PluginFolder folder;
    placeBrokenLibraries(folder);
    folder.addLibrary("lua", packLibrary("lua"));
    fs::create_directories(folder.grammars() / "lua-highlights.scm");
    folder.addLibrary("unsafe", packLibrary("json"));
    folder.writeGrammarFile("unsafe-highlights.scm", std::string(100000, '['));
    folder.addPackGrammar("json");
    folder.addPackGrammar("python");

    PluginLibrary plugin(folder.libraryPath());
    ASSERT_TRUE(plugin.loaded());
    const int count = plugin.GetLexerCount();
    EXPECT_EQ(count, static_cast<int>(brokenLibraries().size()) + 4);
    int created = 0;
    for (int index = 0; index < count; ++index) {
        const std::string name = plugin.lexerName(static_cast<unsigned int>(index));
        SCOPED_TRACE(name);
        LexerHandle lexer(plugin.CreateLexer(name.c_str()));
        if (!lexer)
            continue;
        ++created;
        EXPECT_THAT(name, ::testing::AnyOf("treesitter.json", "treesitter.python"));
        RecordingDocument document(kJsonText);
        lexer->Lex(0, document.Length(), 0, &document);
        lexer->Fold(0, document.Length(), 0, &document);
        EXPECT_THAT(document.styles(), Not(Contains(RecordingDocument::kUnstyled)));
    }
    EXPECT_EQ(created, 2);
}

} // namespace
} // namespace brindle::test
