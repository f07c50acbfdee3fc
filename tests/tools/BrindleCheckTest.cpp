// brindle check over a grammar folder: one line per grammar with ok or the reason and its
// place, exit 1 when any failed; by default the folder beside the library.
#include "RunProgram.h"
#include "folder/PackLanguages.h"
#include "support/FailureKindsFolder.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace brindle::test {
namespace {

const std::filesystem::path kCli = BRINDLE_CLI_PATH;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(BrindleCheck, SaysForEachGrammarWhatFailedAndWhere) {
    TempFolder temp;
    writeFailureKindsFolder(temp.path() / "grammars");
    const ProgramResult result = runProgram(kCli, {"check", (temp.path() / "grammars").string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), failureKindRows().size()) << result.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FailureKindRow& row = failureKindRows()[i];
        SCOPED_TRACE(row.language);
        if (!row.kind) {
            EXPECT_EQ(lines[i], row.language + ": ok");
        } else if (row.reasonIsPrefix) {
            EXPECT_THAT(lines[i], ::testing::StartsWith(row.language + ": " + row.reason));
        } else if (row.usable) {
            EXPECT_EQ(lines[i],
                      row.language + ": " + row.reason + " (the grammar works without it)");
        } else {
            EXPECT_EQ(lines[i], row.language + ": " + row.reason);
        }
    }
}

// The pack as the build made it is whole; with no FOLDER the command checks the folder beside
// the library, and never needs the library itself.
TEST(BrindleCheck, ThePackBesideTheLibraryIsOk) {
    ProgramResult result = runProgram(kCli, {"--library", kPluginPath.string(), "check"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::string expected;
    for (const PackLanguage& language : packLanguages())
        expected += std::string(language.name) + ": ok\n";
    EXPECT_EQ(result.out, expected);

    TempFolder temp;
    temp.copy(kGrammarDir / "tree-sitter-json.dll", "TreeSitterGrammars/tree-sitter-json.dll");
    temp.write("TreeSitterGrammars/json-highlights.scm", "(string) @string\n(pair @x\n");
    result = runProgram(kCli, {"--library", (temp.path() / "Absent.so").string(), "check"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "json: json-highlights.scm:2:7: syntax error at \"@x\"\n");
}

// A library whose name no entry function can end with is refused with the reason, and not
// loaded: "tree-sitter-\u0163.dll" is not taken for C, whose real library beside it is ok.
// The names are shown as a terminal can take them.
TEST(BrindleCheck, NamesOutsideTheRuleAreRefused) {
    TempFolder temp;
    for (const char* language : {"c", "\xC5\xA3", "\xC3\xA9", "x\x1B[31m"}) {
        temp.copy(kGrammarDir / "tree-sitter-c.dll",
                  std::string("grammars/tree-sitter-") + language + ".dll");
        temp.copy(kGrammarDir / "c-highlights.scm",
                  std::string("grammars/") + language + "-highlights.scm");
    }
    temp.write("grammars/\xFF-highlights.scm", "(comment) @comment\n"); // no library, not UTF-8
    const ProgramResult result = runProgram(kCli, {"check", (temp.path() / "grammars").string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const std::string why = "refused: a language name may hold only ASCII letters, digits, '_' "
                            "and '-' (its library exports tree_sitter_<name>)";
    EXPECT_EQ(result.out, "c: ok\n"
                          "x\\x1B[31m: tree-sitter-x\\x1B[31m.dll: " +
                              why +
                              "\n"
                              "\xC3\xA9: tree-sitter-\xC3\xA9.dll: " +
                              why +
                              "\n"
                              "\xC5\xA3: tree-sitter-\xC5\xA3.dll: " +
                              why +
                              "\n"
                              "\\xFF: tree-sitter-\\xFF.dll: " +
                              why + "\n");
}

TEST(BrindleCheck, AFolderWithoutGrammarsIsAnError) {
    TempFolder temp;
    struct Row {
        std::vector<std::string> arguments;
        int exitCode;
        std::string err;
    };
    const std::string empty = temp.path().string();
    const std::string missing = (temp.path() / "missing").string();
    const Row rows[] = {
        {{"check", empty},
         1,
         "brindle: no grammars in " + empty +
             " (no tree-sitter-<language>.dll, no <language>-highlights.scm)\n"},
        {{"check", missing}, 1, "brindle: no grammar folder at " + missing + "\n"},
        {{"check", empty, missing},
         2,
         "brindle: check takes at most one FOLDER (see brindle --help)\n"},
    };
    for (const Row& row : rows) {
        const ProgramResult result = runProgram(kCli, row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_EQ(result.err, row.err);
        EXPECT_EQ(result.out, "");
    }
}

} // namespace
} // namespace brindle::test
