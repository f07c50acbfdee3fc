// The "Grammar status..." box: one line per grammar library of the folder, loaded or why not,
// and what it says when there is nothing to list.
#include "plugin/GrammarStatus.h"

#include "catalog/GrammarCatalog.h"
#include "grammar/LoadFailure.h"
#include "support/PluginFolder.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// Joins the rows in the order given, so one string comparison checks order, names and states
// together, and a failed check can print the whole list.
std::string rowsText(const std::vector<GrammarStatusRow>& rows) {
    std::string text;
    for (const GrammarStatusRow& row : rows)
        text += row.language + ": " + row.state + "\n";
    return text;
}

// Five rows are expected, sorted by language although the grammars are added in another order. The
// library without a language in its name and the query without a library yield no row.
TEST(GrammarStatus, EveryLibraryOfTheFolderLoadedOrWhyNot) {
    PluginFolder folder;
    folder.addPackGrammar("json");
    folder.addPackGrammar("regex");
    folder.writeGrammarFile("regex.injection-only", "");
    folder.addListedName("broken"); // an empty library
    folder.addPackGrammar("lua");
    folder.writeGrammarFile("lua-highlights.scm", "\n (no_such_node) @comment"); // fails
    folder.addLibrary("nohighlights", packLibrary("lua"));               // no query beside it
    folder.writeGrammarFile("tree-sitter-.dll", "");                     // no language in the name
    folder.writeGrammarFile("zig-highlights.scm", "(comment) @comment"); // no library

    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(folder.libraryPath()));
    // Must come before the failureOf checks: building the rows is what tries to load each grammar
    // and so records the failures.
    const std::vector<GrammarStatusRow> rows = grammarStatusRows(catalog);
    // A failure carries the catalogue's reason, with the file and the place in it.
    ASSERT_NE(catalog.failureOf("broken"), nullptr);
    // An assertion rather than an expectation, because the pointer is dereferenced below.
    ASSERT_NE(catalog.failureOf("lua"), nullptr) << rowsText(rows);
    // The failure texts come from the catalogue itself, so this comparison proves only that they
    // are passed on. The two searches after it check that they name the right file.
    EXPECT_EQ(rowsText(rows),
              "broken: failed: " + describeLoadFailure(*catalog.failureOf("broken")) +
                  "\n"
                  "json: loaded\n"
                  "lua: failed: " +
                  describeLoadFailure(*catalog.failureOf("lua")) +
                  "\n"
                  "nohighlights: not offered: no nohighlights-highlights.scm beside it\n"
                  "regex: loaded (serves injections only)\n");
    EXPECT_NE(rowsText(rows).find("lua: failed: lua-highlights.scm:2:"), std::string::npos)
        << rowsText(rows);
    EXPECT_NE(rowsText(rows).find("broken: failed: tree-sitter-broken.dll"), std::string::npos)
        << rowsText(rows);
    // Asking loads what the editor would load, and records it as the editor's requests would.
    EXPECT_NE(catalog.loadedGrammar("json"), nullptr);
    EXPECT_TRUE(catalog.hasFailed("broken"));
}

// One language more than the limit of 30: the last one must still get a row that gives the reason,
// not vanish from the list.
TEST(GrammarStatus, LanguagesBeyondTheEditorsLimitAreSaidSo) {
    PluginFolder folder;
    // Names run from a00 to a30. The padding makes alphabetical order match the count; without it
    // a10 would sort before a2 and a30 would not be last.
    for (int i = 0; i < 31; ++i)
        folder.addListedName("a" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(folder.libraryPath()));
    const std::vector<GrammarStatusRow> rows = grammarStatusRows(catalog);
    // Stops the test on a wrong count, as back() on an empty vector is undefined.
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows.back().language, "a30");
    EXPECT_EQ(rows.back().state, "not offered: Notepad++ takes at most 30 lexers of a plug-in");
}

// A library whose name no entry function can end with is not offered, and the box says why,
// with the name as a person can read it: letters beyond ASCII as they are, control characters
// escaped. U+0163 is not taken for "c": the real C grammar beside it is listed once and loads.
TEST(GrammarStatus, NamesOutsideTheRuleAreRefusedWithTheirReason) {
    PluginFolder folder;
    folder.addPackGrammar("c");
    for (const char* language : {"\xC5\xA3", "\xC3\xA9", "a\x1B[2Jb", "my lang"})
        folder.addListedName(language);
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(folder.libraryPath()));

    const std::string why = "refused: a language name may hold only ASCII letters, digits, '_' "
                            "and '-' (its library exports tree_sitter_<name>)";
    EXPECT_EQ(rowsText(grammarStatusRows(catalog)),
              "a\\x1B[2Jb: not offered: tree-sitter-a\\x1B[2Jb.dll: " + why +
                  "\n"
                  "c: loaded\n"
                  "my lang: not offered: tree-sitter-my lang.dll: " +
                  why +
                  "\n"
                  "\xC3\xA9: not offered: tree-sitter-\xC3\xA9.dll: " +
                  why +
                  "\n"
                  "\xC5\xA3: not offered: tree-sitter-\xC5\xA3.dll: " +
                  why + "\n");
    // The box shows them decoded, not byte by byte.
    const std::u16string text = grammarStatusText(u"F", true, grammarStatusRows(catalog));
    EXPECT_NE(text.find(u"\u0163: not offered: tree-sitter-\u0163.dll"), std::u16string::npos);
}

TEST(GrammarStatus, TheTextNamesTheFolderAndSaysWhenThereIsNothing) {
    const std::vector<GrammarStatusRow> rows = {{"c", "loaded"}, {"go", "failed: why"}};
    struct Case {
        std::u16string folder;
        bool exists;
        std::vector<GrammarStatusRow> rows;
        std::u16string text;
    };
    const Case cases[] = {
        {u"C:\\npp\\plugins\\Brindle\\TreeSitterGrammars", true, rows,
         u"Grammar folder:\nC:\\npp\\plugins\\Brindle\\TreeSitterGrammars\n\n"
         u"c: loaded\ngo: failed: why"},
        {u"/x/TreeSitterGrammars",
         false,
         {},
         u"Grammar folder:\n/x/TreeSitterGrammars\n\nThe folder does not exist."},
        {u"/x/TreeSitterGrammars",
         true,
         {},
         u"Grammar folder:\n/x/TreeSitterGrammars\n\n"
         u"No grammar library (tree-sitter-<language>.dll) in the folder."},
        {u"",
         false,
         {},
         u"The plug-in cannot tell where its library lies, so it has no grammar folder."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grammarStatusText(c.folder, c.exists, c.rows), c.text);
    // A document whose parse was given up is named after the grammars, with why.
    EXPECT_EQ(grammarStatusText(u"F", true, rows, {{"typescript", "shown plain: too long"}}),
              u"Grammar folder:\nF\n\nc: loaded\ngo: failed: why\n\n"
              u"Documents shown plain:\ntypescript: shown plain: too long");
}

// No grammar is added to this folder, so the box must report the grammar folder as missing.
TEST(GrammarStatus, TheBoxBelongsToTheEditorsWindow) {
    PluginFolder missing;
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(missing.libraryPath()));
    int window = 0;
    const MessageBoxRequest request = grammarStatusRequest(&window, catalog);
    EXPECT_EQ(request.owner, &window);
    EXPECT_EQ(request.caption, u"Brindle grammar status");
    // The expected path comes from the test folder, while the catalogue was given only the library
    // path, so this also checks how the one is derived from the other.
    EXPECT_EQ(request.text, u"Grammar folder:\n" + widePath(missing.grammars()) +
                                u"\n\nThe folder does not exist.");
}

} // namespace
} // namespace brindle::test
