// brindle check over a grammar folder: one line per grammar with ok or the reason and its
// place, exit 1 when any failed; by default the folder beside the library.
#include "RunProgram.h"
#include "folder/PackLanguages.h"
#include "support/FailureKindsFolder.h"
#include "support/TestPaths.h"
#include "tools/brindle/CheckCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace brindle::test {
namespace {

// Runs the command-line program as a child process on grammar folders laid out in a TempFolder,
// then compares exit code, standard output and standard error with the expected text. The checks
// lean on the layout of the report: a verdict starts in the first column and a note is indented by
// two spaces, which is how the two are told apart here. The table of first bytes instead calls the
// function behind the message directly, because it needs system and processor names other than
// those of the machine the tests run on.
const std::filesystem::path kCli = BRINDLE_CLI_PATH;

// Splits at LF and drops it. "a\nb\n" gives two lines, not three, since getline finds nothing
// after the last LF, and an empty text gives none. A CR would stay at the end of its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The report without its notes, the lines indented under a grammar's line.
std::string withoutNotes(const std::string& report) {
    std::string kept;
    for (const std::string& line : linesOf(report)) {
        // With position 0, rfind can match at the very start only, so this is a test for the
        // two-space prefix. The line end that getline took away is put back on each line kept.
        if (line.rfind("  ", 0) != 0)
            kept += line + "\n";
    }
    return kept;
}

// The report is compared row by row with the table that describes the folder, so the two must
// agree in order as well as in content.
TEST(BrindleCheck, SaysForEachGrammarWhatFailedAndWhere) {
    TempFolder temp;
    writeFailureKindsFolder(temp.path() / "grammars");
    const ProgramResult result = runProgram(kCli, {"check", (temp.path() / "grammars").string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = linesOf(result.out);
    // This must stop the test when it fails: the loop uses the index of a report line to read the
    // table, and a longer report would read past the table's end.
    ASSERT_EQ(lines.size(), failureKindRows().size()) << result.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FailureKindRow& row = failureKindRows()[i];
        SCOPED_TRACE(row.language);
        // The order of the branches matters. A row without a kind is a grammar that loads; a row
        // marked as a prefix is compared by its beginning even if it is also usable, so its tail
        // is never checked.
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
// the library, and never needs the library itself. Notes (capture names without a style,
// directives the lexer does not apply) stand under their grammar's line and fail nothing.
TEST(BrindleCheck, ThePackBesideTheLibraryIsOk) {
    // The verdicts are collected in the order they are printed and compared as one text, so the
    // languages must come in the order of packLanguages().
    ProgramResult result = runProgram(kCli, {"--library", kPluginPath.string(), "check"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::string expected;
    for (const PackLanguage& language : packLanguages())
        expected += std::string(language.name) + ": ok\n";
    std::string verdicts;
    std::string language;
    for (const std::string& line : linesOf(result.out)) {
        // A verdict sets the language that the notes after it must name: "json: ok" leaves "json",
        // and a following note has to be about a file whose name starts with "json-".
        if (line.rfind("  ", 0) != 0) {
            verdicts += line + "\n";
            language = line.substr(0, line.find(':'));
            continue;
        }
        // MatchesRegex must match the whole line, so the pattern ends in ".*" to admit any wording
        // after the file, line, column and "note:".
        EXPECT_THAT(line, ::testing::MatchesRegex("  " + language +
                                                  "-[a-z]+\\.scm:[0-9]+:[0-9]+: note: .*"));
    }
    EXPECT_EQ(verdicts, expected);

    // The library named here does not exist; only its folder counts, and TreeSitterGrammars is
    // looked for in it. In the second line of the query, "(pair @x", the "@" is the seventh byte,
    // hence 2:7: lines and columns count from 1.
    TempFolder temp;
    temp.copy(kGrammarDir / "tree-sitter-json.dll", "TreeSitterGrammars/tree-sitter-json.dll");
    temp.write("TreeSitterGrammars/json-highlights.scm", "(string) @string\n(pair @x\n");
    result = runProgram(kCli, {"--library", (temp.path() / "Absent.so").string(), "check"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "json: json-highlights.scm:2:7: syntax error at \"@x\"\n");
}

// The predicates the lexer ignores or cannot answer fail their grammar, each placed like a
// query error after the failures of loading; notes follow on lines of their own and fail
// nothing.
TEST(BrindleCheck, PredicatesTheLexerIgnoresAreFailuresAndNotesAreNot) {
    TempFolder temp;
    for (const char* language : {"json", "lua", "python"})
        temp.copy(kGrammarDir / ("tree-sitter-" + std::string(language) + ".dll"),
                  "g/tree-sitter-" + std::string(language) + ".dll");
    // Column 44 of the first line is the quote that opens the expression, and byte 8 is the end of
    // its eight characters, where the "[" is still open. In the second line "#eq" starts at column
    // 20. Both failures share the one json line, joined by "; ".
    temp.write("g/json-highlights.scm",
               "((string_content) @string (#match? @string \"^[A-Z(+$\"))\n"
               "((number) @number (#eq @number \"1\"))\n");
    temp.write("g/lua-highlights.scm", "(string) @markup.heading\n");
    temp.write("g/python-highlights.scm", "(string) @string\n");
    // The pattern is never closed, which breaks the locals query. Python still counts as failed,
    // although the message says the grammar works without that query.
    temp.write("g/python-locals.scm", "(module @local.scope\n");
    temp.write("g/python-injections.scm",
               "((string_content) @injection.content (#eq? @injection.content))\n"
               "((string) @c (#offset! @c 0 1 0 -1))\n");
    const ProgramResult result = runProgram(kCli, {"check", (temp.path() / "g").string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out,
              "json: json-highlights.scm:1:44: the expression of \"#match?\" does not compile: "
              "Unmatched [ or [^ in character class declaration (at byte 8): the test is "
              "ignored; json-highlights.scm:2:20: unknown predicate \"#eq\": it is ignored (did "
              "you mean \"#eq?\"?)\n"
              "lua: ok\n"
              "  lua-highlights.scm:1:10: note: capture \"@markup.heading\" matches no style "
              "name: it is painted in the default style\n"
              "python: python-locals.scm:1:9: syntax error at \"@local.scope\" (the grammar works "
              "without it); python-injections.scm:1:39: \"#eq?\" takes a capture and a capture or "
              "a string, "
              "not 1 argument: it compares with the empty text\n"
              "  python-injections.scm:2:15: note: \"#offset!\" is a directive the lexer does "
              "not apply\n");

    // The run above failed because of json and python, so its exit code says nothing about the
    // note for lua. With lua alone in the folder, the note is the only thing that could change the
    // exit code, and it must stay 0.
    std::filesystem::remove_all(temp.path() / "g");
    temp.copy(kGrammarDir / "tree-sitter-lua.dll", "g/tree-sitter-lua.dll");
    temp.write("g/lua-highlights.scm", "(string) @markup.heading\n");
    EXPECT_EQ(runProgram(kCli, {"check", (temp.path() / "g").string()}).exitCode, 0);
}

// A library built for another system is named as such, not by the loader's "invalid ELF
// header".
TEST(BrindleCheck, ALibraryOfAnotherSystemIsNamed) {
    // The smallest head that reads as a Windows DLL: "MZ", at 0x3C the offset of the PE header
    // (0x40), and there the signature followed by the machine number, low byte first. The length 6
    // is given because the signature holds NUL bytes, at which a plain literal would end.
    std::string pe(0x200, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[0x3C] = 0x40;
    pe.replace(0x40, 6, std::string("PE\0\0\x64\x86", 6));
    TempFolder temp;
    temp.write("g/tree-sitter-win.dll", pe);
    temp.write("g/win-highlights.scm", "(string) @string\n");
    const ProgramResult result = runProgram(kCli, {"check", (temp.path() / "g").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "win: tree-sitter-win.dll: the library cannot be loaded (a Windows DLL "
                          "for x86-64; this is Linux)\n");
}

// An empty reason means that the function has nothing to say against the file, either because it
// fits the system or because its head is not recognised.
TEST(BrindleCheck, ForeignLibrariesByTheirFirstBytes) {
    // The machine number is passed as its two bytes in file order: 0x8664 is given as 0x64, 0x86.
    // The header sits at 0x80 here, so that the offset at 0x3C has to be followed.
    const auto peFor = [](char low, char high) {
        std::string pe(0x100, '\0');
        pe.replace(0, 2, "MZ");
        pe[0x3C] = static_cast<char>(0x80);
        pe.replace(0x80, 6, std::string("PE\0\0", 4) + low + high);
        return pe;
    };
    // Fills in only what tells ELF files apart: the magic bytes, the byte order at 5 (1
    // little-endian, 2 big-endian) and the low byte of the machine number at 18, which is enough
    // for 62 and 183.
    const auto elfFor = [](int machine, char order = 1) {
        std::string elf(0x40, '\0');
        // The literal is split because a hex escape takes in every hex digit after it: unsplit,
        // the "E" of "ELF" would become part of the escape.
        elf.replace(0, 4,
                    "\x7F"
                    "ELF");
        elf[4] = 2;
        elf[5] = order;
        elf[18] = static_cast<char>(machine);
        return elf;
    };
    struct Row {
        std::string head;
        const char* system;
        const char* processor;
        const char* reason;
    };
    // A foreign system is named before a foreign processor: the x86 DLL is "a Windows DLL" on
    // Linux, but merely "a library for x86" on Windows. "AMD64" and "x86_64" are both shown as
    // x86-64.
    const Row rows[] = {
        {peFor('\x64', '\x86'), "Linux", "x86_64", "a Windows DLL for x86-64; this is Linux"},
        {peFor('\x4C', '\x01'), "Linux", "x86_64", "a Windows DLL for x86; this is Linux"},
        {peFor('\x64', '\x86'), "Windows", "AMD64", ""},
        {peFor('\x4C', '\x01'), "Windows", "AMD64", "a library for x86; this is x86-64"},
        {peFor('\x64', '\xAA'), "Windows", "AMD64", "a library for ARM64; this is x86-64"},
        {elfFor(62), "Windows", "AMD64", "a Linux shared object for x86-64; this is Windows"},
        {elfFor(62), "Linux", "x86_64", ""},
        {elfFor(183), "Linux", "x86_64", "a library for ARM64; this is x86-64"},
        {elfFor(62), "Linux", "aarch64", "a library for x86-64; this is ARM64"},
        {elfFor(62, 2), "Linux", "x86_64", ""}, // big-endian: no machine read
        {elfFor(62), "Darwin", "arm64", "a Linux shared object for x86-64; this is macOS"},
        {"\xCF\xFA\xED\xFE" + std::string(28, '\0'), "Linux", "x86_64",
         "a macOS library; this is Linux"},
        {"MZ", "Linux", "x86_64", ""}, // too short to be one
        {"not a library at all, just text", "Linux", "x86_64", ""},
        {"", "Linux", "x86_64", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(tools::foreignLibraryReason(row.head, row.system, row.processor), row.reason)
            << row.system << " " << row.processor << " " << row.head.substr(0, 4);
}

// A library whose name no entry function can end with is refused with the reason, and not
// loaded: "tree-sitter-\u0163.dll" is not taken for C, whose real library beside it is ok.
// The names are shown as a terminal can take them.
TEST(BrindleCheck, NamesOutsideTheRuleAreRefused) {
    TempFolder temp;
    // One good library under four names, so that a refusal can come from the name alone. The last
    // name carries an escape sequence that would colour a terminal if it were printed raw.
    for (const char* language : {"c", "\xC5\xA3", "\xC3\xA9", "x\x1B[31m"}) {
        temp.copy(kGrammarDir / "tree-sitter-c.dll",
                  std::string("grammars/tree-sitter-") + language + ".dll");
        temp.copy(kGrammarDir / "c-highlights.scm",
                  std::string("grammars/") + language + "-highlights.scm");
    }
    temp.write("grammars/\xFF-highlights.scm", "(comment) @comment\n"); // no library, not UTF-8
    // The report is in byte order of the names: c, x, then 0xC3, 0xC5 and 0xFF. Well-formed UTF-8
    // is printed as it stands, while the escape byte and the stray 0xFF are spelled out as \x1B
    // and \xFF.
    const ProgramResult result = runProgram(kCli, {"check", (temp.path() / "grammars").string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const std::string why = "refused: a language name may hold only ASCII letters, digits, '_' "
                            "and '-' (its library exports tree_sitter_<name>)";
    // Notes (C's own highlights have one) are not what this is about.
    EXPECT_EQ(withoutNotes(result.out), "c: ok\n"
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

// A folder that is empty or absent ends with exit 1, a wrong number of arguments with 2. In each
// case the message goes to standard error and standard output stays empty.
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
