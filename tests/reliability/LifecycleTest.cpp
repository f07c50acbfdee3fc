// The editor creates and releases lexers by the thousand in a day's work, and unloads the
// plug-in when it closes: every cycle must give back what it took, and releasing a lexer must
// leave the grammar it borrowed untouched for the next one.
#include "catalog/GrammarCatalog.h"

#include "grammar/Grammar.h"
#include "grammar/LanguageNames.h"
#include "host/LexerHandle.h"
#include "lexer/TreeSitterILexer.h"
#include "support/PluginFolder.h"
#include "support/PluginLibrary.h"
#include "support/RecordingDocument.h"
#include "support/TreeSitterAllocations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;

// Small documents that reach every step of a pass: local scopes, predicates, injections of
// several languages, folds.
const std::map<std::string, std::string> kSamples = {
    {"javascript", "/** @param {number} n */\nfunction twice(n) {\n  const re = /a+b/g;\n"
                   "  return html`<b>${n * 2}</b>` + css`p { margin: 0 }`;\n}\n"},
    {"html", "<p class=\"x\">hi</p>\n<script>\nlet a = 1;\n</script>\n<style>p { color: red; }"
             "</style>\n"},
    {"python", "def f(x):\n    \"\"\"Doc.\"\"\"\n    return [x for x in range(3)]\n"},
    {"json", "{\"a\": [1, true, null],\n \"b\": \"c\"}\n"},
    {"lua", "local function f(a)\n  return a .. \"x\" -- comment\nend\n"},
};

void addGrammars(const PluginFolder& folder) {
    folder.makeGrammarFolder();
    for (const char* language :
         {"javascript", "html", "python", "json", "lua", "css", "regex", "jsdoc"}) {
        folder.addPackGrammar(language);
        for (const char* kind : {"-locals.scm", "-injections.scm"}) {
            const std::string file = language + std::string(kind);
            if (fs::exists(kGrammarDir / file))
                fs::copy_file(kGrammarDir / file, folder.grammars() / file);
        }
    }
}

// One cycle as the editor runs it: create, style the whole and a piece, fold, switch folding
// off and on, release. Returns the styles of the whole document.
std::string cycle(ILexer5* lexer, const std::string& text) {
    RecordingDocument document(text);
    lexer->Lex(0, document.Length(), 0, &document);
    lexer->Lex(3, 10, 0, &document);
    lexer->Fold(0, document.Length(), 0, &document);
    lexer->PropertySet("fold", "0");
    lexer->Fold(0, document.Length(), 0, &document);
    lexer->PropertySet("fold", "1");
    return document.styles();
}

TEST(Lifecycle, TenThousandLexersComeAndGoAndTheCatalogueGivesEverythingBack) {
    PluginFolder folder;
    addGrammars(folder);
    const std::int64_t before = liveTreeSitterAllocations();
    {
        GrammarCatalog catalog;
        catalog.discoverFromLibraryPath(widePath(folder.libraryPath()));

        std::map<std::string, std::string> firstStyles;
        std::map<std::string, const Grammar*> grammars;
        std::map<std::string, std::uint32_t> patterns;
        constexpr int kCycles = 10000;
        for (int i = 0; i < kCycles; ++i) {
            auto sample = kSamples.begin();
            std::advance(sample, i % static_cast<int>(kSamples.size()));
            const std::string& language = sample->first;
            const std::string name = makeLexerName(language);
            LexerHandle lexer(catalog.createLexer(name.c_str()));
            ASSERT_NE(lexer, nullptr) << language;
            const std::string styles = cycle(lexer.get(), sample->second);
            if (i < static_cast<int>(kSamples.size())) {
                firstStyles[language] = styles;
                grammars[language] = catalog.loadedGrammar(language);
                patterns[language] =
                    ts_query_pattern_count(grammars[language]->highlightsQuery.get());
            } else if (i >= kCycles - static_cast<int>(kSamples.size())) {
                // The last lexers, made from grammars that thousands of released lexers used,
                // style as the first ones did.
                EXPECT_EQ(styles, firstStyles[language]) << language;
            }
        }
        // Released lexers left each grammar as it was: the same object, its queries intact.
        for (const auto& [language, grammar] : grammars) {
            EXPECT_EQ(catalog.loadedGrammar(language), grammar) << language;
            ASSERT_NE(grammar->highlightsQuery, nullptr);
            EXPECT_EQ(ts_query_pattern_count(grammar->highlightsQuery.get()), patterns[language]);
        }
    }
    // The catalogue is gone, and with it every grammar, query and runtime object.
    EXPECT_EQ(liveTreeSitterAllocations(), before);
    for (const auto& [language, text] : kSamples)
        EXPECT_FALSE(isLibraryLoaded(folder.grammars() / ("tree-sitter-" + language + ".dll")))
            << language;
}

// Lexers of one grammar alive side by side, released in any order: none disturbs the others.
TEST(Lifecycle, LexersReleasedInAnyOrderLeaveTheOthersWorking) {
    PluginFolder folder;
    addGrammars(folder);
    const std::int64_t before = liveTreeSitterAllocations();
    {
        GrammarCatalog catalog;
        catalog.discoverFromLibraryPath(widePath(folder.libraryPath()));
        const std::string& text = kSamples.at("javascript");
        std::vector<LexerHandle> lexers;
        for (int i = 0; i < 50; ++i)
            lexers.emplace_back(catalog.createLexer("treesitter.javascript"));
        const std::string expected = cycle(lexers.front().get(), text);
        for (std::size_t i = 0; i < lexers.size(); i += 2)
            lexers[i].reset();
        for (std::size_t i = 1; i < lexers.size(); i += 2)
            EXPECT_EQ(cycle(lexers[i].get(), text), expected) << i;
        lexers.clear();
        LexerHandle fresh(catalog.createLexer("treesitter.javascript"));
        EXPECT_EQ(cycle(fresh.get(), text), expected);
    }
    EXPECT_EQ(liveTreeSitterAllocations(), before);
}

// A host that ends the catalogue while a lexer lives (the plug-in unloading its statics while
// an exit handler still folds): the lexer keeps its grammar and every injected one loaded, so
// nothing it holds reads an unloaded library; its calls do nothing; its release gives back
// every runtime object and unloads the libraries. The same whether the lexer's document state
// is its own or one it took up from the catalogue's cache.
TEST(Lifecycle, ALexerThatOutlivesItsCatalogueKeepsItsGrammarsAndDoesNothing) {
    PluginFolder folder;
    addGrammars(folder);
    const std::string& text = kSamples.at("html");
    const std::vector<std::string> libraries = {"html", "javascript", "css"};
    const auto loaded = [&](const std::string& language) {
        return isLibraryLoaded(folder.grammars() / ("tree-sitter-" + language + ".dll"));
    };
    for (const bool fromCache : {false, true}) {
        SCOPED_TRACE(fromCache ? "a state from the cache" : "its own state");
        const std::int64_t before = liveTreeSitterAllocations();
        auto catalog = std::make_unique<GrammarCatalog>();
        catalog->discoverFromLibraryPath(widePath(folder.libraryPath()));
        if (fromCache) {
            LexerHandle earlier(catalog->createLexer("treesitter.html"));
            cycle(earlier.get(), text);
        }
        ILexer5* lexer = catalog->createLexer("treesitter.html");
        ASSERT_NE(lexer, nullptr);
        const std::string styles = cycle(lexer, text);
        ASSERT_EQ(styles.find(RecordingDocument::kUnstyled), std::string::npos);
        ASSERT_EQ(lexer->GetName(), std::string("treesitter.html"));

        catalog.reset();
        for (const std::string& language : libraries)
            EXPECT_TRUE(loaded(language)) << language;

        // An edited document would make a pass parse, query and look up injected languages.
        RecordingDocument edited("<script>let b = 2;</script>\n" + text);
        const Position length = edited.Length();
        edited.clearCalls();
        lexer->Lex(0, length, 0, &edited);
        lexer->Fold(0, length, 0, &edited);
        EXPECT_EQ(edited.operations(), std::vector<std::string>{})
            << "a lexer without its catalogue does not touch the document";
        EXPECT_EQ(lexer->GetName(), std::string("treesitter.html"));

        lexer->Release();
        EXPECT_EQ(liveTreeSitterAllocations(), before);
        for (const std::string& language : libraries)
            EXPECT_FALSE(loaded(language)) << language;
    }
}

// The plug-in library itself, loaded and unloaded again and again as the editor starts and
// quits: each unload takes its catalogue, every grammar library and the plug-in out of the
// process. (Its own copy of the runtime allocates through the C library: the sanitizer build
// checks that nothing of it leaks.)
TEST(Lifecycle, ThePluginUnloadsWithItsGrammarsEveryTime) {
    PluginFolder folder;
    addGrammars(folder);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        {
            PluginLibrary plugin(folder.libraryPath());
            ASSERT_TRUE(plugin.loaded());
            ASSERT_EQ(plugin.GetLexerCount(), 8);
            for (const auto& [language, text] : kSamples) {
                const std::string name = makeLexerName(language);
                LexerHandle lexer(plugin.CreateLexer(name.c_str()));
                ASSERT_NE(lexer, nullptr) << language;
                EXPECT_EQ(cycle(lexer.get(), text).find(RecordingDocument::kUnstyled),
                          std::string::npos)
                    << language;
            }
            EXPECT_TRUE(isLibraryLoaded(folder.libraryPath()));
            EXPECT_TRUE(isLibraryLoaded(folder.grammars() / "tree-sitter-css.dll"));
        }
        EXPECT_FALSE(isLibraryLoaded(folder.libraryPath()));
        for (const char* language :
             {"javascript", "html", "python", "json", "lua", "css", "regex", "jsdoc"})
            EXPECT_FALSE(isLibraryLoaded(folder.grammars() /
                                         ("tree-sitter-" + std::string(language) + ".dll")))
                << language;
    }
}

} // namespace
} // namespace brindle::test
