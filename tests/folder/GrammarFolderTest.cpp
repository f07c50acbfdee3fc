// The grammar folder's layout: which file names are grammar libraries, what becomes of each
// (offered, injection-only, no highlights, refused, past the editor's limit), and the metadata
// files; first over plain lists of names, then over a real folder.
#include "folder/GrammarFolder.h"

#include "folder/LanguageNames.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace brindle::test {
namespace {

using ::testing::ElementsAre;
using State = GrammarFileState;

// The files as "language=state", in their order.
std::vector<std::string> summary(const std::vector<GrammarFile>& files) {
    static const char* const names[] = {"refused", "nohighlights", "injectiononly", "offered",
                                        "pastlimit"};
    std::vector<std::string> lines;
    for (const GrammarFile& file : files)
        lines.push_back(printableName(file.language) + "=" + names[static_cast<int>(file.state)]);
    return lines;
}

std::vector<GrammarFile> classify(const std::vector<std::u16string>& fileNames,
                                  const std::set<std::u16string>& present) {
    return classifyGrammarFiles(fileNames,
                                [&](const std::u16string& name) { return present.contains(name); });
}

TEST(GrammarFolderFiles, EachLibraryIsOfferedOrSaysWhyNot) {
    const std::vector<GrammarFile> files = classify(
        {u"tree-sitter-lua.dll", u"tree-sitter-c.dll", u"tree-sitter-jsdoc.dll",
         u"tree-sitter-json.dll", u"tree-sitter-\u0163.dll", u"tree-sitter-\u00E9.dll",
         u"tree-sitter-a\u0001.dll", u"tree-sitter-my lang.dll", u"tree-sitter-c-sharp.dll",
         // Windows' listing ignores case: these match its pattern, and name no lexer that
         // could be made (the loader opens tree-sitter-<name>.dll, asks for tree_sitter_<name>).
         u"Tree-Sitter-Go.DLL", u"tree-sitter-rust.DLL",
         // Not grammar libraries at all: no language, and a short name's match.
         u"tree-sitter-.dll", u"tree-sitter-x.dllx", u"tree-sitter-.dl"},
        {u"lua-highlights.scm", u"c-highlights.scm", u"jsdoc-highlights.scm",
         u"jsdoc.injection-only", u"\u0163-highlights.scm", u"\u00E9-highlights.scm",
         u"a\u0001-highlights.scm", u"my lang-highlights.scm", u"c-sharp-highlights.scm",
         u"Go-highlights.scm", u"rust-highlights.scm", u"x-highlights.scm"});
    EXPECT_THAT(summary(files),
                ElementsAre("Go=refused", "a\\x01=refused", "c=offered", "c-sharp=offered",
                            "jsdoc=injectiononly", "json=nohighlights", "lua=offered",
                            "my lang=refused", "rust=refused", "\u00E9=refused", "\u0163=refused"));
    EXPECT_THAT(offeredLanguages(files), ElementsAre("c", "c-sharp", "lua"));
    EXPECT_THAT(languagesIn(files, State::InjectionOnly), ElementsAre("jsdoc"));

    struct Why {
        const char* language;
        std::string text;
    };
    const std::string rule = "refused: a language name may hold only ASCII letters, digits, "
                             "'_' and '-' (its library exports tree_sitter_<name>)";
    const Why reasons[] = {
        {"Go", "Tree-Sitter-Go.DLL: refused: the file name must be tree-sitter-<name>.dll in "
               "lower case"},
        {"a\x01", "tree-sitter-a\\x01.dll: " + rule},
        {"\xC5\xA3", "tree-sitter-\xC5\xA3.dll: " + rule},
        {"json", "no json-highlights.scm beside it"},
        {"c", ""},
        {"jsdoc", ""},
    };
    for (const Why& why : reasons) {
        const auto file = std::find_if(files.begin(), files.end(), [&](const GrammarFile& f) {
            return f.language == why.language;
        });
        ASSERT_NE(file, files.end()) << why.language;
        EXPECT_EQ(whyNotOffered(*file), why.text);
    }
}

// Only offered files count toward the editor's limit; the rest keep their own reason.
TEST(GrammarFolderFiles, TheFirstThirtyInByteOrderAreOfferedTheRestArePastTheLimit) {
    std::vector<std::u16string> names;
    std::set<std::u16string> present;
    for (int i = 31; i >= 0; --i) {
        const std::u16string language = widenName("l" + std::to_string(100 + i));
        names.push_back(libraryFileName(language));
        present.insert(language + u"-highlights.scm");
    }
    names.push_back(u"tree-sitter-\u00E9.dll");
    present.insert(u"\u00E9-highlights.scm");
    names.push_back(u"tree-sitter-a.dll"); // injection-only, first in order
    present.insert(u"a-highlights.scm");
    present.insert(u"a.injection-only");

    const std::vector<GrammarFile> files = classify(names, present);
    const std::vector<std::string> offered = offeredLanguages(files);
    ASSERT_EQ(offered.size(), kMaxListedLanguages);
    EXPECT_EQ(offered.front(), "l100");
    EXPECT_EQ(offered.back(), "l129");
    EXPECT_THAT(languagesIn(files, State::PastLimit), ElementsAre("l130", "l131"));
    EXPECT_EQ(whyNotOffered(files[files.size() - 2]),
              "Notepad++ takes at most 30 lexers of a plug-in");
    EXPECT_THAT(languagesIn(files, State::InjectionOnly), ElementsAre("a"));
    EXPECT_THAT(languagesIn(files, State::Refused), ElementsAre("\xC3\xA9"));
}

// On a real folder, names come decoded: a POSIX name's UTF-8 is read as UTF-8 (not byte by
// byte), one that is not UTF-8 keeps its bytes, and none of them is offered.
TEST(GrammarFolderFiles, ARealFolderIsListedWithItsNamesDecoded) {
    TempFolder folder;
    for (const std::string language :
         {"c", "\xC5\xA3", "\xC3\xA9", "tab\there", "new\nline", "\xFF"}) {
        folder.write("tree-sitter-" + language + ".dll", "");
        folder.write(language + "-highlights.scm", "");
    }
    folder.write("tree-sitter-json.dll.bak", "");
    const auto files = readGrammarFolder(widePath(folder.path()));
    ASSERT_TRUE(files);
    EXPECT_THAT(summary(*files),
                ElementsAre("c=offered", "new\\x0Aline=refused", "tab\\x09here=refused",
                            "\u00E9=refused", "\u0163=refused", "\\xFF=refused"));
    EXPECT_EQ((*files)[4].wideLanguage, u"\u0163");

    EXPECT_EQ(readGrammarFolder(widePath(folder.path() / "missing")), std::nullopt);
    EXPECT_EQ(readGrammarFolder(widePath(folder.path() / "c-highlights.scm")), std::nullopt);
}

TEST(GrammarFolderFiles, MetadataIsReadWhenItIsASmallReadableFile) {
    TempFolder folder;
    folder.write("py-language.txt", "file-types: py pyw\ninjection-regex: ^py$\n");
    folder.write("big-language.txt", std::string(kMaxLanguageMetadataBytes + 1, '#'));
    std::filesystem::create_directory(folder.path() / "dir-language.txt");
    const std::u16string wide = widePath(folder.path());

    const auto python = readLanguageMetadata(wide, u"py");
    ASSERT_TRUE(python);
    EXPECT_THAT(python->fileTypes, ElementsAre("py", "pyw"));
    EXPECT_EQ(python->injectionRegex, "^py$");
    for (const char16_t* language : {u"big", u"dir", u"missing"})
        EXPECT_EQ(readLanguageMetadata(wide, language), std::nullopt) << narrowName(language);
}

} // namespace
} // namespace brindle::test
