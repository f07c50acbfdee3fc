// Injected language names resolved through the grammars' injection regexes: the choice among
// regexes, the reading of a folder's metadata files, and the catalogue's use of both.
#include "catalog/InjectionNames.h"

#include "catalog/GrammarCatalog.h"
#include "folder/LanguageMetadata.h"
#include "support/PluginFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle::test {
namespace {

using ::testing::ElementsAre;

// Builds the alias list through makeInjectionAlias and keeps the order of the rows, which matters
// because resolveInjectionName falls back on list order when several regexes find a name.
std::vector<InjectionAlias>
aliasesOf(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::vector<InjectionAlias> aliases;
    for (const auto& [language, regex] : rows) {
        auto alias = makeInjectionAlias(language, regex);
        EXPECT_TRUE(alias.has_value()) << regex;
        // EXPECT_TRUE records a failure but does not leave the function, so an empty optional must
        // be kept from the dereference below.
        if (alias)
            aliases.push_back(std::move(*alias));
    }
    return aliases;
}

// The regexes as the pack's packages give them, tsx before typescript as in byte order.
TEST(ResolveInjectionName, PicksTheGrammarWhoseRegexFindsTheName) {
    const std::vector<InjectionAlias> aliases = aliasesOf({
        {"bash", "^(shell|bash|sh)$"},
        {"cpp", "^(cc|cpp)$"},
        {"html", "html"},
        {"javascript", "^(js|javascript)$"},
        {"python", "py"},
        {"tsx", "^(ts|typescript)$"},
        {"typescript", "^(ts|typescript)$"},
    });
    struct Case {
        std::string name, expected;
    };
    // An empty expected name means that no regex finds the name. The anchors decide most rows: "
    // js" fails on ^ because of its leading space, while "xhtml" passes because the regex "html"
    // has no anchors.
    const Case cases[] = {
        {"js", "javascript"},
        {"py", "python"},
        {"python3", "python"}, // searched, not anchored: the regex "py" finds it
        {"sh", "bash"},
        {"shell", "bash"},
        {"cc", "cpp"},
        {"ts", "typescript"}, // both find it; typescript's regex finds its own name too
        {"xhtml", "html"},
        {"JS", ""}, // names are compared with case
        {"ruby", ""},
        {" js", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveInjectionName(c.name, aliases), c.expected) << c.name;
}

TEST(ResolveInjectionName, WithoutAGrammarThatFindsItsOwnNameTheFirstWins) {
    // The row for "b" stands before "a" on purpose: the expected "b" shows that list position
    // decides, not the order of the names. Neither language is found by ^x$, so the preference for
    // a grammar that finds its own name does not apply.
    const std::vector<InjectionAlias> aliases = aliasesOf({{"b", "^x$"}, {"a", "^x$"}});
    EXPECT_EQ(resolveInjectionName("x", aliases), "b");
    EXPECT_EQ(resolveInjectionName("x", {}), "");
}

TEST(MakeInjectionAlias, NoAliasForAnEmptyOrBrokenRegex) {
    EXPECT_FALSE(makeInjectionAlias("a", "").has_value());
    // An unclosed group and a reversed range are syntax errors. They must come back as an empty
    // optional, not as an exception that reaches the caller.
    EXPECT_FALSE(makeInjectionAlias("a", "(").has_value());
    EXPECT_FALSE(makeInjectionAlias("a", "[z-a]").has_value());
    EXPECT_TRUE(makeInjectionAlias("a", "^a$").has_value());
}

TEST(LanguageMetadata, ReadsTheKeysItKnowsAndIgnoresTheRest) {
    // The sample mixes line endings, separators, an unknown key, a line without a colon and a
    // repeated key. A value runs from the first colon to the end of the line, so the later ": yes"
    // stays in the first-line regex, and the first injection-regex wins over the second.
    const LanguageMetadata metadata =
        parseLanguageMetadata("# bash: a comment\n"
                              "file-types: sh  bash\t.bashrc \r\n"
                              "no colon here\n"
                              "colour: blue\n"
                              "first-line-regex: ^#!.*\\b(sh|bash)\\b: yes\n"
                              "injection-regex:   ^(sh|bash)$\n"
                              "injection-regex: second\n");
    // Runs of spaces and tabs count as one separator, and the trailing space and carriage return
    // add no fourth entry.
    EXPECT_THAT(metadata.fileTypes, ElementsAre("sh", "bash", ".bashrc"));
    EXPECT_EQ(metadata.firstLineRegex, "^#!.*\\b(sh|bash)\\b: yes");
    EXPECT_EQ(metadata.injectionRegex, "^(sh|bash)$");

    const LanguageMetadata empty = parseLanguageMetadata("");
    EXPECT_TRUE(empty.fileTypes.empty());
    EXPECT_TRUE(empty.firstLineRegex.empty());
    EXPECT_TRUE(empty.injectionRegex.empty());
}

TEST(ReadInjectionAliases, TakesEveryReadableFileWithAUsableRegex) {
    PluginFolder folder;
    folder.makeGrammarFolder();
    folder.writeGrammarFile("zeta-language.txt", "injection-regex: ^z$\n");
    folder.writeGrammarFile("alpha-language.txt", "injection-regex: ^a$\n");
    folder.writeGrammarFile("broken-language.txt", "injection-regex: (\n");
    folder.writeGrammarFile("none-language.txt", "file-types: n\n");
    folder.writeGrammarFile("-language.txt", "injection-regex: ^q$\n"); // no language in it
    folder.writeGrammarFile("big-language.txt",
                            "injection-regex: ^b$\n" + std::string(kMaxLanguageMetadataBytes, '#'));
    folder.writeGrammarFile("other.txt", "injection-regex: ^o$\n");
    // Languages no grammar of the folder's name rule can be: never an alias's answer.
    folder.writeGrammarFile("\xC5\xA3-language.txt", "injection-regex: ^t$\n");
    folder.writeGrammarFile("a b-language.txt", "injection-regex: ^ab$\n");

    const std::vector<InjectionAlias> aliases = readInjectionAliases(widePath(folder.grammars()));
    std::vector<std::string> languages;
    for (const InjectionAlias& alias : aliases)
        languages.push_back(alias.language);
    EXPECT_THAT(languages, ElementsAre("alpha", "zeta"));
    EXPECT_TRUE(readInjectionAliases(widePath(folder.root() / "missing")).empty());
}

TEST(InjectionNameTable, RemembersABoundedNumberOfAnswers) {
    InjectionNameTable table(aliasesOf({{"javascript", "^(js|javascript)$"}}));
    EXPECT_EQ(table.resolve("js"), "javascript");
    // Asks for ten more distinct names than the table remembers, none of which the regex finds.
    // The answers after the loop must still be right, including "javascript", which is asked for
    // the first time only then.
    for (std::size_t i = 0; i < InjectionNameTable::kMaxRemembered + 10; ++i)
        EXPECT_EQ(table.resolve("n" + std::to_string(i)), "");
    EXPECT_EQ(table.resolve("js"), "javascript");
    EXPECT_EQ(table.resolve("javascript"), "javascript");
}

TEST(GrammarCatalogInjectionNames, ANameNoGrammarHasLoadsTheGrammarItsRegexFinds) {
    PluginFolder folder;
    folder.addPackGrammar("javascript");
    folder.addPackGrammar("json");
    folder.writeGrammarFile("javascript-language.txt", "injection-regex: ^(js|javascript)$\n");
    // A regex that names a grammar the folder does not hold finds nothing to load.
    folder.writeGrammarFile("ghost-language.txt", "injection-regex: ^boo$\n");
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(folder.libraryPath()));

    const Grammar* javascript = catalog.getGrammar("js");
    ASSERT_NE(javascript, nullptr);
    EXPECT_EQ(javascript, catalog.getGrammar("javascript"));
    // The grammar is cached under its own name only; the alias "js" gets no entry, which is why
    // both requests above give the same pointer.
    EXPECT_EQ(catalog.loadedGrammar("js"), nullptr);
    EXPECT_EQ(catalog.getGrammar("boo"), nullptr);
    // "boo" resolves to "ghost", whose library does not exist, so the failure is recorded under
    // the resolved name.
    EXPECT_TRUE(catalog.hasFailed("ghost"));
    EXPECT_EQ(catalog.getGrammar("ruby"), nullptr);
    // The exact name still comes first: json has no metadata and loads by its name.
    EXPECT_NE(catalog.getGrammar("json"), nullptr);
}

} // namespace
} // namespace brindle::test
