// The brindle program itself, run as a person runs it, over a toy lexer library whose every
// style and fold level is known: the commands, the range, colour rules and every error path.
#include "DumpReading.h"
#include "RunProgram.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::test {

namespace {

// Starts the real program as a child process for each check and compares its exit code and its two
// output streams with literal text. Most tests use the fixture, which gives each its own folder
// with sample.toy in it, and the brindle() helper, which puts the toy library in front of the
// arguments; tests of help, errors and library lookup call runProgram themselves. Many expected
// numbers are byte offsets into kToyText, so a change to that text, or to the toy lexer's styles,
// has to be carried through the tables below.
const std::filesystem::path kCli = BRINDLE_CLI_PATH;
// Offers two lexers: treesitter.toy, and treesitter.broken, whose grammar fails to load when it is
// used.
const std::filesystem::path kToyLibrary = BRINDLE_TOY_LIBRARY;

// Lines as the editor counts them: CRLF, a lone CR and LF each end one; the file ends with a
// line end, so its last line is empty.
const std::string kToyText = "# top\r\nab 12\r    cd # x\n\n    e\n";

// The arguments are taken by value, so the insertion leaves the caller's table row as it was.
// brindle({"list"}) runs the program with --library, the toy library's path and list, in that
// order.
ProgramResult brindle(std::vector<std::string> arguments, ProgramOptions options = {}) {
    arguments.insert(arguments.begin(), {"--library", kToyLibrary.string()});
    return runProgram(kCli, arguments, options);
}

// GoogleTest makes a new fixture object for each test, so a file written or a mode changed in one
// test is not seen by another.
class BrindleCli : public testing::Test {
protected:
    // Must stay declared before toyFile: members are initialised in the order of declaration, and
    // toyFile is written through this folder.
    TempFolder folder;
    std::filesystem::path toyFile = folder.write("sample.toy", kToyText);
};

// The broken lexer is listed like the other and the exit is 0: its failure shows only when a file
// is to be styled with it.
TEST_F(BrindleCli, ListsTheLexersTheLibraryOffersInItsOrder) {
    const ProgramResult result = brindle({"list"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "treesitter.broken\ntreesitter.toy\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(BrindleCli, DumpGivesEveryRunAndTheLevelOfEveryLine) {
    const ProgramResult result = brindle({"dump", toyFile.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "lexer treesitter.toy\n"
                          "range 0 31\n"
                          "runs\n"
                          "0 5 1 TOY_COMMENT\n"
                          "5 7 0 TOY_PLAIN\n"
                          "7 9 3 TOY_WORD\n"
                          "9 10 0 TOY_PLAIN\n"
                          "10 12 5 TOY_DIGIT\n"
                          "12 17 0 TOY_PLAIN\n"
                          "17 19 3 TOY_WORD\n"
                          "19 20 0 TOY_PLAIN\n"
                          "20 23 1 TOY_COMMENT\n"
                          "23 29 0 TOY_PLAIN\n"
                          "29 30 3 TOY_WORD\n"
                          "30 31 0 TOY_PLAIN\n"
                          "levels\n"
                          "0 0x0400\n"
                          "1 0x2400\n"
                          "2 0x0401\n"
                          "3 0x1400\n"
                          "4 0x0401\n"
                          "5 0x1400\n");
}

// What a range must give: the runs of the whole document cut to the range, and the levels of
// the lines from the one holding START to the one holding END.
TEST_F(BrindleCli, RangeStylesOnlyThatPartAndAgreesWithTheWhole) {
    // The dump of the whole file is the yardstick: the parts are compared with pieces cut from it,
    // so this test needs no run or level written out by hand.
    const ProgramResult whole = brindle({"dump", toyFile.string()});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const Dump wholeDump = readDump(whole.out);
    // Offsets are bytes with end not included; line numbers count from 0 and lastLine is included.
    struct Case {
        long start, end;
        std::size_t firstLine, lastLine;
    };
    const Case cases[] = {
        {0, 31, 0, 5},  // everything
        {8, 11, 1, 1},  // inside one line, across a run boundary
        {22, 27, 2, 4}, // inside a comment that began before the range, across a blank line
        {5, 7, 0, 1},   // exactly a CRLF
        {13, 13, 2, 2}, // empty
        {30, 31, 4, 5}, // the last byte
    };
    for (const Case& c : cases) {
        const std::string range = std::to_string(c.start) + ":" + std::to_string(c.end);
        SCOPED_TRACE(range);
        const ProgramResult part = brindle({"dump", toyFile.string(), "--range", range});
        ASSERT_EQ(part.exitCode, 0) << part.err;
        const Dump partDump = readDump(part.out);
        EXPECT_EQ(partDump.rangeStart, c.start);
        EXPECT_EQ(partDump.rangeEnd, c.end);
        EXPECT_EQ(partDump.runs, runsWithin(wholeDump.runs, c.start, c.end));
        // The levels of the lines from the one holding START to the one holding END.
        EXPECT_EQ(partDump.levels,
                  std::vector<std::string>(wholeDump.levels.begin() + c.firstLine,
                                           wholeDump.levels.begin() + c.lastLine + 1));
    }
}

// Bytes 7 to 11 are "ab 12"; the CR at 12 lies outside the range, so the LF in the output is not
// from the file. The option is written with "=" here, where the test above passes its value as a
// separate argument.
TEST_F(BrindleCli, HighlightWithRangeShowsOnlyThoseBytes) {
    const ProgramResult result = brindle({"highlight", toyFile.string(), "--range=7:12"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // A range that stops inside a line still ends the output with a line end.
    EXPECT_EQ(result.out, "ab 12\n");
}

TEST_F(BrindleCli, ColourOnlyForATerminalWithoutNoColour) {
    // An optional without a value is kept apart from one that holds an empty text, because
    // NO_COLOR gets a row for each. A null colourOption means that --color is not passed.
    struct Case {
        const char* what;
        bool terminal;
        std::optional<std::string> noColour;
        std::optional<std::string> term;
        const char* colourOption;
        bool colour;
    };
    // The order of precedence: --color decides whenever it is given, even against NO_COLOR;
    // without it, a pipe, a non-empty NO_COLOR or TERM=dumb each turn colour off.
    const Case cases[] = {
        {"pipe", false, std::nullopt, "xterm", nullptr, false},
        {"terminal", true, std::nullopt, "xterm", nullptr, true},
        {"terminal, NO_COLOR=1", true, "1", "xterm", nullptr, false},
        {"terminal, NO_COLOR empty counts as unset", true, "", "xterm", nullptr, true},
        {"terminal, TERM=dumb", true, std::nullopt, "dumb", nullptr, false},
        {"terminal, --color never", true, std::nullopt, "xterm", "never", false},
        {"pipe, --color always", false, std::nullopt, "xterm", "always", true},
        {"pipe, NO_COLOR=1, --color always", false, "1", "xterm", "always", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"highlight", toyFile.string()};
        // Left out rather than passed as "auto", so that these rows test what the program does by
        // default.
        if (c.colourOption)
            arguments.insert(arguments.end(), {"--color", c.colourOption});
        ProgramOptions options;
        options.terminal = c.terminal;
        // Both variables are given in each row, so that the outcome does not hang on the
        // environment the tests are started from.
        options.environment = {{"NO_COLOR", c.noColour}, {"TERM", c.term}};
        const ProgramResult result = brindle(arguments, options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // kToyText holds no escape byte of its own, so finding one in the output means that the
        // program added colour.
        EXPECT_EQ(result.out.find('\x1b') != std::string::npos, c.colour);
        // Colour or not, the text is the file's, byte for byte.
        EXPECT_EQ(stripEscapes(result.out), kToyText);
    }
}

// The file has one CRLF and one LF. The reset stands before either of them, so no line end falls
// inside a coloured stretch.
TEST_F(BrindleCli, EachRunGetsTheColourOfItsStyleClosedBeforeTheLineEnd) {
    const std::filesystem::path file = folder.write("small.toy", "ab 1\r\n#c\n");
    const ProgramResult result = brindle({"highlight", file.string(), "--color=always"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Words are keyword-coloured (3), digits number-coloured (5), comments comment-coloured
    // (1), in the terminal's own colours; plain text and line ends carry no escape at all.
    EXPECT_EQ(result.out, "\x1b[1;35mab\x1b[0m \x1b[36m1\x1b[0m\r\n\x1b[3;32m#c\x1b[0m\n");
}

// The text is picked for its "<", ">" and "&", which HTML needs escaped, and for the indented
// second line, which makes the first one a fold header. Plain text such as the " <" between the
// two words gets no span around it.
TEST_F(BrindleCli, HtmlPageHoldsTheStyledTextTheLegendAndFoldMarkers) {
    const std::filesystem::path file = folder.write("page.toy", "a <b> & 1\n    c\n");
    const std::filesystem::path page = folder.path() / "page.html";
    const ProgramResult result = brindle({"html", file.string(), "-o", page.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    const std::string html = readFile(page);
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    // Text is escaped and each run carries the class named after its style.
    EXPECT_NE(html.find("<span class=\"TOY_WORD\">a</span> &lt;<span class=\"TOY_WORD\">b</span>"
                        "&gt; &amp; <span class=\"TOY_DIGIT\">1</span>"),
              std::string::npos);
    // The colour of a style is in the style sheet, once for each class, and the spans carry only
    // the class name.
    EXPECT_NE(html.find(".TOY_WORD { color: #0000FF; font-weight: bold }"), std::string::npos);
    // One legend row per named style, with the lexer's description escaped.
    for (const char* name :
         {"TOY_PLAIN", "TOY_COMMENT", "TOY_UNUSED", "TOY_WORD", "TOY_UNUSED4", "TOY_DIGIT"})
        EXPECT_NE(html.find("sample " + std::string(name) + "\">" + name + "</td>"),
                  std::string::npos)
            << name;
    // The description holds markup characters too, so it has to pass through the same escaping as
    // the file's text.
    EXPECT_NE(html.find("Word &lt;letters&gt; &amp; more"), std::string::npos);
    // Line 1 opens a fold (header), line 2 is its last line.
    EXPECT_NE(html.find("<span class=\"number\">1</span><span class=\"fold\">\xE2\x96\xBE</span>"),
              std::string::npos);
    EXPECT_NE(html.find("<span class=\"number\">2</span><span class=\"fold\">\xE2\x94\x94</span>"),
              std::string::npos);
    // The LF that ends the file opens a third, empty line in the editor's count; the page gives it
    // no number.
    EXPECT_EQ(html.find("<span class=\"number\">3</span>"), std::string::npos);
    EXPECT_EQ(readFile(file), "a <b> & 1\n    c\n");
}

// 0xFF can begin no UTF-8 sequence and becomes U+FFFD, standing outside the word spans beside it.
// The pair 0xC3 0xA9 is well-formed and passes through unchanged.
TEST_F(BrindleCli, HtmlReplacesBytesThatAreNotUtf8) {
    const std::filesystem::path file = folder.write("bytes.toy", std::string("x\xFFy\xC3\xA9", 5));
    const std::filesystem::path page = folder.path() / "bytes.html";
    ASSERT_EQ(brindle({"html", file.string(), "-o", page.string()}).exitCode, 0);
    const std::string html = readFile(page);
    EXPECT_NE(html.find("x</span>\xEF\xBF\xBD<span class=\"TOY_WORD\">y</span>\xC3\xA9"),
              std::string::npos);
}

// A language may be given by its short name, by the full lexer name or in capitals, and an
// extension in capitals is recognised as well. The file named notes gives no clue in its name or
// its first line, so without --lang it cannot be placed.
TEST_F(BrindleCli, TheLanguageComesFromLangOrTheExtension) {
    const std::filesystem::path noExtension = folder.write("notes", "abc\n");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string lexer; // in the dump, or the message on failure
    };
    // The calls to folder.write run while the table is built, so these files exist before the
    // first row is run. They are empty, which shows that the name alone can settle the language.
    const Case cases[] = {
        {{"dump", toyFile.string()}, 0, "lexer treesitter.toy"},
        {{"dump", noExtension.string(), "--lang", "toy"}, 0, "lexer treesitter.toy"},
        {{"dump", noExtension.string(), "--lang", "treesitter.toy"}, 0, "lexer treesitter.toy"},
        {{"dump", noExtension.string()},
         1,
         "cannot tell the language of " + noExtension.string() +
             " from its name or first line; name it with --lang (known: broken, toy)"},
        {{"dump", noExtension.string(), "--lang", "TOY"}, 0, "lexer treesitter.toy"},
        {{"dump", folder.write("upper.TOY", "").string()}, 0, "lexer treesitter.toy"},
        // .py is Python by the pack's table, which this library does not offer.
        {{"dump", folder.write("x.py", "").string()},
         1,
         "unknown language python (known: broken, toy)"},
        {{"dump", toyFile.string(), "--lang", "nope"},
         1,
         "unknown language nope (known: broken, toy)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ProgramResult result = brindle(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        // The stream to search is picked by the exit code the row expects, not by the one
        // returned, and both streams are printed if the text is missing.
        EXPECT_NE((c.exitCode == 0 ? result.out : result.err).find(c.lexer), std::string::npos)
            << result.out << result.err;
    }
}

// Every failure: one line on standard error that says what went wrong, nothing on standard
// output, a non-zero exit, and the input file untouched.
TEST_F(BrindleCli, ErrorsAreOneClearLineAndANonZeroExit) {
    const std::string file = toyFile.string();
    const std::string missing = (folder.path() / "missing.toy").string();
    // A real library that the loader accepts but that has no lexer exports. It leads to a
    // different message from sample.toy, which is no library at all and fails at loading.
    const std::string grammar = (kGrammarDir / "tree-sitter-json.dll").string();
    // Each row holds the full command line, since several need another library or none. The
    // message is written without the "brindle: " in front and the line end behind, which the check
    // adds.
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const std::string library = kToyLibrary.string();
    // Exit 2 is for a command line that cannot be carried out as written, exit 1 for a file,
    // library or language that fails. A range that does not fit counts as the former: the file has
    // 31 bytes, so END may be 31 but not 32. The size limit has two rows because a regular file
    // can be refused by its size, while /dev/zero has no end and must be stopped during the
    // reading.
    const Case cases[] = {
        {{"--library", library, "dump", missing},
         1,
         "cannot open " + missing + ": No such file or directory"},
        {{"--library", library, "dump", folder.path().string(), "--lang", "toy"},
         1,
         "cannot read " + folder.path().string() + ": Is a directory"},
        {{"--library", library, "dump", file, "--lang", "broken"},
         1,
         "the grammar of broken failed to load (treesitter.broken from " +
             (kToyLibrary.parent_path() / "TreeSitterGrammars").string() + ")"},
        {{"--library", (folder.path() / "none.so").string(), "list"},
         1,
         "plug-in library not found: " + (folder.path() / "none.so").string()},
        {{"--library", grammar, "list"},
         1,
         grammar + " is not a lexer library: it lacks GetLexerCount, GetLexerName or CreateLexer"},
        {{"--library", file, "list"}, 1, "cannot load the plug-in library " + file},
        {{"--library", library, "dump", file, "--range", "3"},
         2,
         "--range wants START:END in bytes, not 3"},
        {{"--library", library, "dump", file, "--range", "-1:4"},
         2,
         "--range wants START:END in bytes, not -1:4"},
        {{"--library", library, "dump", file, "--range", "4:32"},
         2,
         "--range 4:32 does not fit the file: it needs START <= END <= 31 (the file's length in "
         "bytes)"},
        {{"--library", library, "dump", file, "--range", "9:8"},
         2,
         "--range 9:8 does not fit the file: it needs START <= END <= 31 (the file's length in "
         "bytes)"},
        {{"--library", library, "html", file, file}, 2, "html takes one FILE (see brindle --help)"},
        {{"--library", library, "dump", "-", "-", "--lang", "toy"},
         2,
         "standard input (-) can be read once (see brindle --help)"},
        {{"--library", library, "highlight", file, "--theme", "neon"},
         2,
         "--theme takes ansi, light or dark, not neon (see brindle --help)"},
        {{"--library", library, "dump", file, "--theme", "dark"},
         2,
         "--theme is for highlight and scite-properties (see brindle --help)"},
        {{"--library", library, "dump", file, "-n"},
         2,
         "--line-numbers is for highlight; the html page always has them (see brindle --help)"},
        {{"--library", library, "dump", file, "--max-size", "12Q"},
         2,
         "--max-size wants a size in bytes (or with K, M or G), not 12Q (see brindle --help)"},
        {{"--library", library, "dump", file, "--max-size", "0"},
         2,
         "--max-size wants a size in bytes (or with K, M or G), not 0 (see brindle --help)"},
        {{"--library", library, "list", file}, 2, "list takes no FILE (see brindle --help)"},
        {{"--library", library, "help", "nope"}, 2, "unknown command nope (see brindle --help)"},
        {{"--library", library, "dump", file, "--max-size", "10"},
         1,
         file + " is 31 bytes, more than the limit of 10 bytes (--max-size)"},
        {{"--library", library, "dump", "/dev/zero", "--lang", "toy", "--max-size", "1M"},
         1,
         "/dev/zero gave more than the limit of 1 MiB (--max-size); it was not read to its end"},
        {{"--library", library, "dump", file, "--lang", "nope"},
         1,
         "unknown language nope (known: broken, toy)"},
        {{"--library", library, "html", file, "-o", file},
         2,
         "the output " + file + " is the input file"},
        {{"--library", library, "highlight", file, "--paging", "sometimes"},
         2,
         "--paging takes auto, always or never, not sometimes (see brindle --help)"},
        {{"--library", library, "highlight", file, "-n=3"},
         2,
         "option -n takes no value (see brindle --help)"},
        {{"--library", library, "dump", file, "--paging=never"},
         2,
         "--paging is for highlight (see brindle --help)"},
        {{"--library", library, "html", file, "--range", "0:1"},
         2,
         "--range is for highlight and dump; html shows the whole file (see brindle --help)"},
        {{"--library", library, "dump", file, "-o", "x.html"},
         2,
         "--output is for html; the other commands write to standard output (see brindle --help)"},
        {{"--library", library, "list", "--lang", "toy"},
         2,
         "--lang is for highlight, html and dump (see brindle --help)"},
        {{"--library", library, "frobnicate"},
         2,
         "unknown command frobnicate (see brindle --help)"},
        {{"--library", library, "dump", file, "--fast"},
         2,
         "unknown option --fast (see brindle --help)"},
        {{"--library", library, "dump", file, "--lang"},
         2,
         "option --lang needs a value (see brindle --help)"},
        {{"--library", library, "highlight", file, "--color", "rainbow"},
         2,
         "--color takes auto, always or never, not rainbow (see brindle --help)"},
        {{}, 2, "no command given (see brindle --help)"},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& argument : c.arguments)
            command += argument + " ";
        SCOPED_TRACE(command);
        const ProgramResult result = runProgram(kCli, c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        // The whole of standard error is compared, so a second line or a stray warning would fail
        // the row.
        EXPECT_EQ(result.err, "brindle: " + c.message + "\n");
        EXPECT_EQ(result.out, "");
    }
    // Checked after all the rows have run, among them the one that names the input file as the
    // output of html.
    EXPECT_EQ(readFile(toyFile), kToyText);
}

TEST_F(BrindleCli, AFileThatCannotBeReadIsAnError) {
    // Root may read a file whatever its mode, so the error this test waits for would not come.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: permissions do not stop reading";
    chmod(toyFile.c_str(), 0);
    const ProgramResult result = brindle({"dump", toyFile.string()});
    // The mode is put back before the first check, so the file is readable again whatever the
    // checks find.
    chmod(toyFile.c_str(), 0644);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "brindle: cannot open " + toyFile.string() + ": Permission denied\n");
}

// The help of all names every command and option; the help of one command describes only what
// applies to it; every line fits 80 columns.
TEST_F(BrindleCli, HelpDescribesEachCommandWithTheOptionsThatApplyToIt) {
    // The texts below are searched for one by one, so the wording and the layout around them may
    // change without breaking the test.
    const ProgramResult all = runProgram(kCli, {"--help"});
    EXPECT_EQ(all.exitCode, 0);
    for (const char* text :
         {"list", "highlight FILE...", "html FILE", "[-o OUT.html]", "dump FILE...",
          "check [FOLDER]", "help [COMMAND]", "--range START:END", "--lang NAME", "--library PATH",
          "--theme ansi|light|dark", "-n, --line-numbers", "--max-size SIZE",
          "--paging auto|always|never", "BRINDLE_PAGER", "-o, --output OUT.html", "--version",
          "Exit status"})
        EXPECT_NE(all.out.find(text), std::string::npos) << text;
    // The second list holds texts that must not appear in the help of that command, which catches
    // an option described where it does not apply.
    struct Case {
        std::string command;
        std::vector<std::string> mentions;
        std::vector<std::string> never;
    };
    // The search is case-sensitive: "FILE" is forbidden for list, check and help as the name of an
    // argument, which does not rule out the word "file" in their text.
    const Case cases[] = {
        {"check",
         {"check [FOLDER]", "--library PATH", "TreeSitterGrammars"},
         {"--lang", "--range", "--max-size", "FILE", "standard input", "--theme", "--paging"}},
        {"list", {"usage: brindle [--library PATH] list\n", "--library"}, {"--lang", "FILE"}},
        {"highlight",
         {"--paging auto|always|never", "--theme", "-n, --line-numbers", "standard input",
          "--max-size"},
         {"--output", "FOLDER"}},
        {"html", {"-o, --output OUT.html", "--lang NAME"}, {"--range", "--theme", "--paging"}},
        {"dump", {"--range START:END", "--lang NAME"}, {"--theme", "--output", "--color"}},
        {"help", {"help [COMMAND]"}, {"--lang", "FILE", "TreeSitterGrammars"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const ProgramResult result = runProgram(kCli, {"help", c.command});
        EXPECT_EQ(result.exitCode, 0);
        for (const std::string& text : c.mentions)
            EXPECT_NE(result.out.find(text), std::string::npos) << text << " in\n" << result.out;
        for (const std::string& text : c.never)
            EXPECT_EQ(result.out.find(text), std::string::npos) << text << " in\n" << result.out;
    }
    for (const char* command : {"", "check", "list", "highlight", "html", "dump", "help"}) {
        const ProgramResult result = runProgram(kCli, {"help", command});
        // Walks from one LF to the next; end - start is the length of a line without its LF. For
        // "ab\ncd\n" it measures 0 to 2, then 3 to 5. The length is in bytes, which equals columns
        // as long as the help is plain ASCII.
        std::size_t start = 0;
        for (std::size_t end = result.out.find('\n'); end != std::string::npos;
             start = end + 1, end = result.out.find('\n', start))
            EXPECT_LE(end - start, 80u) << result.out.substr(start, end - start);
    }
}

// Each way of asking for help shows the same text for a command, on standard output, exit 0.
TEST_F(BrindleCli, HelpOfOneCommandIsTheSameHoweverAsked) {
    // The text of "help dump" is the reference that the other ways of asking are compared with,
    // byte for byte.
    const ProgramResult asked = runProgram(kCli, {"help", "dump"});
    ASSERT_EQ(asked.exitCode, 0) << asked.err;
    EXPECT_TRUE(asked.out.starts_with("usage: brindle [--library PATH] dump FILE...")) << asked.out;
    EXPECT_EQ(asked.out.find("highlight FILE"), std::string::npos);
    // Help wins over the rest of the command line: neither the missing file nor the library
    // none.so, which does not exist, leads to an error. The first element spells out its type
    // because bare braces alone would leave the element type of the list undetermined.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"dump", "--help"},
                                                      {"dump", "-h", "missing-file"},
                                                      {"--library", "none.so", "dump", "--help"}}) {
        const ProgramResult result = runProgram(kCli, arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments.back();
        EXPECT_EQ(result.out, asked.out) << arguments.back();
        EXPECT_EQ(result.err, "");
    }
    const ProgramResult all = runProgram(kCli, {"help"});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, runProgram(kCli, {"--help"}).out);
}

// regex_match has to cover the whole output, its LF included. The program's own version may be any
// dotted number of two or more parts, but the runtime version and the ABI range are fixed in the
// pattern and must be changed together with the runtime.
TEST_F(BrindleCli, VersionNamesBrindleAndTheRuntime) {
    const ProgramResult result = runProgram(kCli, {"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(
        std::regex_match(result.out, std::regex("brindle [0-9]+(\\.[0-9]+)+ \\(Tree-sitter runtime "
                                                "0\\.25\\.1, grammar ABI 13 to 15\\)\n")))
        << result.out;
}

// Standard input, several files, the page on standard output: the shape of what comes out.
TEST_F(BrindleCli, InputsAndOutputsOfEveryShape) {
    const std::filesystem::path second = folder.write("second.toy", "xy 7\n");
    const std::string file = toyFile.string();
    const std::string page = (folder.path() / "out.html").string();
    // An input without a value means that the row gives none, which is not the same as an empty
    // one. An empty list of parts is a claim of its own: standard output must then be empty.
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> input;
        int exitCode;
        std::vector<std::string> parts; // in this order in standard output
        std::string err;
    };
    // With one file no header is printed; with several, highlight writes "File: " and dump "file "
    // before each. When highlight gets an input whose language it cannot tell, it passes the text
    // through with exit 0. In the last row the 5000 bytes exceed 1K, which is 1024, and nothing at
    // all is printed for them.
    const Case cases[] = {
        {{"highlight", "-", "--lang", "toy"}, "ab 1\n", 0, {"ab 1\n"}, ""},
        // Without a FILE, standard input (here a pipe) is read, as cat reads it.
        {{"highlight", "--lang", "toy", "--color", "always"},
         "ab 1\n",
         0,
         {"\x1b[1;35mab\x1b[0m \x1b[36m1\x1b[0m\n"},
         ""},
        {{"dump", "--lang=toy"}, "ab", 0, {"lexer treesitter.toy\nrange 0 2\n"}, ""},
        {{"html", "--lang", "toy"}, "ab", 0, {"<title>standard input</title>"}, ""},
        {{"highlight"}, "not a language\n", 0, {"not a language\n"}, ""},
        {{"dump", "-", "--lang", "toy"}, "ab", 0, {"lexer treesitter.toy\nrange 0 2\n"}, ""},
        // Several files: a header line before each, in the order given.
        {{"highlight", file, second.string()},
         std::nullopt,
         0,
         {"File: " + file + "\n" + kToyText, "File: " + second.string() + "\nxy 7\n"},
         ""},
        {{"dump", file, "-", "--lang", "toy"},
         "q",
         0,
         {"file " + file + "\nlexer treesitter.toy\nrange 0 31\n",
          "file standard input\nlexer treesitter.toy\nrange 0 1\n"},
         ""},
        // A file that fails does not stop the others; the exit says one failed.
        {{"highlight", (folder.path() / "gone.toy").string(), second.string()},
         std::nullopt,
         1,
         {"File: " + second.string() + "\nxy 7\n"},
         "brindle: cannot open " + (folder.path() / "gone.toy").string() +
             ": No such file or directory\n"},
        // The page goes to standard output without -o and with -o -.
        {{"html", file}, std::nullopt, 0, {"<!DOCTYPE html>", "<title>sample.toy</title>"}, ""},
        {{"html", file, "-o", "-"}, std::nullopt, 0, {"<!DOCTYPE html>", "</html>\n"}, ""},
        {{"html", "-", "--lang", "toy"},
         "ab",
         0,
         {"<title>standard input</title>", "TOY_WORD\">ab</span>"},
         ""},
        {{"html", file, "-o", page}, std::nullopt, 0, {}, ""},
        // A pipe larger than the limit stops there.
        {{"dump", "-", "--lang", "toy", "--max-size", "1K"},
         std::string(5000, 'a'),
         1,
         {},
         "brindle: standard input gave more than the limit of 1 KiB (--max-size); it was not "
         "read to its end\n"},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& argument : c.arguments)
            command += argument + " ";
        SCOPED_TRACE(command);
        ProgramOptions options;
        options.input = c.input;
        const ProgramResult result = brindle(c.arguments, options);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        if (c.parts.empty()) {
            EXPECT_EQ(result.out, "");
        }
        // The search for a part starts behind the one found before, so the parts must come in
        // order and cannot overlap: after "<!DOCTYPE html>" at 0 the title is looked for from 15.
        // If a part is missing, the position stays, so that the later parts are still checked.
        std::size_t from = 0;
        for (const std::string& part : c.parts) {
            const std::size_t at = result.out.find(part, from);
            EXPECT_NE(at, std::string::npos) << part << "\nin\n" << result.out;
            from = at == std::string::npos ? from : at + part.size();
        }
    }
    // The page was written by the row with "-o" and this path, so the check has to follow the
    // loop.
    EXPECT_TRUE(readFile(page).starts_with("<!DOCTYPE html>"));
}

// The themes: the terminal's sixteen colours by default (no bold yellow, which a light
// terminal cannot show), the palettes in 24-bit colour where COLORTERM says so, else in 256.
TEST_F(BrindleCli, ThemesAndColourDepth) {
    const std::filesystem::path file = folder.write("small.toy", "ab 1\n#c\n");
    // The word "ab" opens the file, so its escape must be the first thing in the output.
    struct Case {
        std::optional<std::string> theme;
        std::optional<std::string> colorTerm;
        std::string keyword; // the escape that opens the word "ab"
    };
    // Only "truecolor" and "24bit" select 24-bit colour; any other value, such as "yes", counts
    // like none. In 256 colours the light keyword 0, 0, 255 is 16 + 5 = 21. The dark one, 130,
    // 177, 255, goes to the nearest steps of the colour cube, 135, 175, 255, which is 16 + 36*2 +
    // 6*3 + 5 = 111.
    const Case cases[] = {
        {std::nullopt, "truecolor", "\x1b[1;35m"},
        {"ansi", "truecolor", "\x1b[1;35m"},
        {"light", "truecolor", "\x1b[1;38;2;0;0;255m"},
        {"light", "24bit", "\x1b[1;38;2;0;0;255m"},
        {"light", std::nullopt, "\x1b[1;38;5;21m"},
        {"light", "yes", "\x1b[1;38;5;21m"},
        {"dark", "truecolor", "\x1b[1;38;2;130;177;255m"},
        {"dark", std::nullopt, "\x1b[1;38;5;111m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme.value_or("default") + " " + c.colorTerm.value_or("-"));
        // Colour is forced, so that COLORTERM decides only its depth and not whether there is any.
        std::vector<std::string> arguments = {"highlight", file.string(), "--color", "always"};
        if (c.theme)
            arguments.insert(arguments.end(), {"--theme", *c.theme});
        ProgramOptions options;
        options.environment = {{"COLORTERM", c.colorTerm}};
        const ProgramResult result = brindle(arguments, options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(result.out.starts_with(c.keyword + "ab\x1b[0m")) << result.out;
        EXPECT_EQ(result.out.find("1;33m"), std::string::npos);
        // Plain text keeps the terminal's own colour in every theme.
        EXPECT_NE(result.out.find("\x1b[0m \x1b["), std::string::npos) << result.out;
        // Taking the escapes away must give back the file, whatever the theme and the depth.
        EXPECT_EQ(stripEscapes(result.out), "ab 1\n#c\n");
    }
}

TEST_F(BrindleCli, LineNumbersLeadEachLineCountedAsTheEditorCounts) {
    std::string text;
    for (int line = 1; line <= 10; ++line)
        text += "w" + std::to_string(line) + (line == 3 ? "\r" : line == 4 ? "\r\n" : "\n");
    const std::filesystem::path file = folder.write("ten.toy", text);
    const ProgramResult whole = brindle({"highlight", file.string(), "-n"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_TRUE(whole.out.starts_with(" 1 \xE2\x94\x82 w1\n 2 \xE2\x94\x82 w2\n"
                                      " 3 \xE2\x94\x82 w3\r 4 \xE2\x94\x82 w4\r\n"))
        << whole.out;
    EXPECT_NE(whole.out.find("10 \xE2\x94\x82 w10\n"), std::string::npos);
    // The text ends with a line end, and the empty line after it gets no number.
    EXPECT_EQ(whole.out.find("11 "), std::string::npos);
    // A range numbers its lines as the document does, as wide as its own last number.
    const ProgramResult part =
        brindle({"highlight", file.string(), "--line-numbers", "--range",
                 std::to_string(text.find("w6")) + ":" + std::to_string(text.find("w7") + 1)});
    // The range works out as 16:20: "w6" starts at byte 16, and END falls after the "w" of "w7".
    // The cut line still gets a line end, and as 7 is the largest number shown, no space stands in
    // front.
    ASSERT_EQ(part.exitCode, 0) << part.err;
    EXPECT_EQ(part.out, "6 \xE2\x94\x82 w6\n7 \xE2\x94\x82 w\n");
}

// File names on Linux are bytes and need not be UTF-8, yet the page declares itself as UTF-8. So
// the name is made valid and then also escaped, both in the title and in the heading.
TEST_F(BrindleCli, AFileNameThatIsNotUtf8IsMadeValidInThePage) {
    const std::filesystem::path file = folder.write("caf\xE9 <1>.toy", "ab\n");
    const ProgramResult result = brindle({"html", file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("<title>caf\xEF\xBF\xBD &lt;1&gt;.toy</title>"), std::string::npos);
    EXPECT_NE(result.out.find("<h1>caf\xEF\xBF\xBD &lt;1&gt;.toy</h1>"), std::string::npos);
    // The raw byte must not remain anywhere in the page, not only in the two places checked above.
    EXPECT_EQ(result.out.find("\xE9 "), std::string::npos);
    // Each byte that begins no well-formed sequence is one U+FFFD; well-formed ones are kept.
    const std::string bad = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string name;
        std::string shown;
    };
    // Each byte is replaced by itself, so a sequence cut after two of its three bytes gives two
    // marks, not one. 0xED may not be followed by 0xA0 nor 0xF4 by 0x90, and 0xC0 begins nothing,
    // so in these rows too every byte of the sequence is replaced.
    const Case cases[] = {
        {"a surrogate", "s\xED\xA0\x80.toy", "s" + bad + bad + bad + ".toy"},
        {"an over-long form", "o\xC0\xAF.toy", "o" + bad + bad + ".toy"},
        {"above U+10FFFF", "h\xF4\x90\x80\x80.toy", "h" + bad + bad + bad + bad + ".toy"},
        {"a cut sequence", "c\xE2\x82.toy", "c" + bad + bad + ".toy"},
        {"four bytes, well-formed", "w\xF0\x9F\x98\x80.toy", "w\xF0\x9F\x98\x80.toy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramResult page = brindle({"html", folder.write(c.name, "ab\n").string()});
        ASSERT_EQ(page.exitCode, 0) << page.err;
        EXPECT_NE(page.out.find("<title>" + c.shown + "</title>"), std::string::npos);
    }
}

// The page is light, and dark where the reader's system prefers it.
TEST_F(BrindleCli, ThePageFollowsTheReadersColourScheme) {
    const ProgramResult result = brindle({"html", toyFile.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // One page carries both palettes, and the place of this query divides them. The dark rule must
    // come after the light one: both have the same selector, and in CSS the later rule wins where
    // the query holds.
    const std::size_t dark = result.out.find("@media (prefers-color-scheme: dark) {");
    ASSERT_NE(dark, std::string::npos);
    EXPECT_LT(result.out.find(".TOY_WORD { color: #0000FF; font-weight: bold }"), dark);
    EXPECT_GT(result.out.find(".TOY_WORD { color: #82B1FF; font-weight: bold }"), dark);
    EXPECT_NE(result.out.find("<meta name=\"color-scheme\" content=\"light dark\">"),
              std::string::npos);
}

// While a large file is styled, a line on standard error says so, and is taken away after;
// only a terminal gets it.
TEST_F(BrindleCli, ALargeFileShowsProgressOnATerminalOnly) {
    std::string big;
    // 4u << 20 is 4 MiB, 4194304 bytes. Lines of 19 bytes are added until the text is longer than
    // that, which happens at 4194307 and is still shown as 4.0 MiB.
    while (big.size() <= (4u << 20))
        big += "ab 12 # some words\n";
    const std::filesystem::path file = folder.write("big.toy", big);
    ProgramOptions terminal;
    terminal.errorTerminal = true;
    // The short range keeps the output small. The message still gives the size of the whole file.
    const ProgramResult shown = brindle({"dump", file.string(), "--range", "0:10"}, terminal);
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // No LF is written: the CR goes back to the start of the line and the escape erases from there
    // to its end, so the terminal is left without a trace of the message.
    EXPECT_EQ(shown.err, "brindle: styling " + file.string() + " (4.0 MiB)...\r\x1b[K");
    const ProgramResult piped = brindle({"dump", file.string(), "--range", "0:10"});
    EXPECT_EQ(piped.err, "");
    // The progress line must not leak into standard output, whatever standard error is connected
    // to.
    EXPECT_EQ(piped.out, shown.out);
    const std::filesystem::path small = folder.write("small.toy", "ab\n");
    // A terminal alone is not enough: the three-byte file is styled without a message.
    EXPECT_EQ(brindle({"dump", small.string()}, terminal).err, "");
}

// A file no grammar is for is shown as it is, as cat shows it, so that the program can stand in
// for cat in a pager or a previewer; a language named with --lang that no grammar has stays an
// error, and dump, for scripts, still says it cannot tell.
TEST_F(BrindleCli, AFileWithNoGrammarIsShownPlain) {
    // The "#" would begin a comment and "echo" a word in the toy language, so any styling by
    // mistake would show. The tab, the quotes and the CRLF test that the text is passed on
    // unchanged.
    const std::string text = "all:\n\techo \"#1\"\r\n";
    const std::string makefile = folder.write("Makefile", text).string();
    const std::string bar = " \xE2\x94\x82 ";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out; // the whole of it, or a part of the page for html
        std::string err;
    };
    // There are two ways to have no grammar: nothing tells the language of Makefile, while x.py is
    // known as Python but the toy library does not offer it. Line numbers are still added when
    // asked for, but "--color always" brings no escape, as there are no styles to colour.
    const Case cases[] = {
        {{"highlight", makefile}, 0, text, ""},
        {{"highlight", makefile, "-n", "--color", "always"},
         0,
         "1" + bar + "all:\n2" + bar + "\techo \"#1\"\r\n",
         ""},
        {{"highlight", folder.write("x.py", "x = 1\n").string()}, 0, "x = 1\n", ""},
        {{"highlight", makefile, "--lang", "nope"},
         1,
         "",
         "brindle: unknown language nope (known: broken, toy)\n"},
        {{"html", makefile}, 0, "<p>Shown plain: there is no grammar for its language.</p>", ""},
        {{"dump", makefile},
         1,
         "",
         "brindle: cannot tell the language of " + makefile +
             " from its name or first line; name it with --lang (known: broken, toy)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const ProgramResult result = brindle(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        // For html the row gives only the notice. The page must also hold the text in escaped
        // form, with the CRLF written as LF, and have neither styled spans nor a legend.
        if (c.arguments.front() == "html") {
            EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
            EXPECT_NE(result.out.find("\techo &quot;#1&quot;\n"), std::string::npos);
            EXPECT_EQ(result.out.find("<span class=\"TOY"), std::string::npos);
            EXPECT_EQ(result.out.find("<table class=\"legend\">"), std::string::npos);
        } else {
            EXPECT_EQ(result.out, c.out);
        }
    }
}

// A binary file (a NUL byte near its start) would flood a terminal with control bytes: there
// it is named and skipped, whatever language is asked; a pipe or a file gets its bytes as they
// are, nothing added.
TEST_F(BrindleCli, ABinaryFileIsNamedOnATerminalAndPassedThroughToAPipe) {
    // The length is given because the bytes include NULs: made from the pointer alone, the string
    // would stop at the first one, after six bytes. The colour escape in the middle is what must
    // not reach a terminal.
    const std::string bytes("\x7f"
                            "ELF\x02\x01\x00\x00\x1b[31mred\r\n\x00\xff",
                            18);
    const std::string binary = folder.write("tool", bytes).string();
    const std::string text = folder.write("text.toy", "ab\n").string();
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool terminal;
        std::string out;
    };
    // On a terminal not even --lang gets the bytes shown, and the files after the binary one are
    // still printed. Into a pipe, --color always and -n add nothing, while a range is still
    // obeyed: 4:9 is five bytes from offset 4.
    const Case cases[] = {
        {"terminal", {binary, "--lang", "toy"}, true, "<binary file>\n"},
        {"terminal, several files",
         {binary, text, "--color", "never"},
         true,
         "File: " + binary + "\n<binary file>\nFile: " + text + "\nab\n"},
        {"pipe", {binary}, false, bytes},
        {"pipe, colour and numbers asked", {binary, "--color", "always", "-n"}, false, bytes},
        {"pipe, a range", {binary, "--range", "4:9"}, false, bytes.substr(4, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"highlight"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ProgramOptions options;
        options.terminal = c.terminal;
        const ProgramResult result = brindle(arguments, options);
        // Skipping a binary file is not a failure, so the exit is 0 and standard error stays empty
        // on a terminal too.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out);
    }
}

// Without --library the program looks beside itself, then where the build puts the library;
// when neither has it, the message names both.
TEST(BrindleCliDefaults, WithNoLibraryFoundItNamesEveryPathLookedAt) {
    TempFolder folder;
    // The copy sits three folders deep, so a relative path that climbs up to three levels from it
    // still ends inside the temporary folder, where there is no library to be found.
    const std::filesystem::path program = folder.copy(kCli, "a/b/c/brindle");
    // Sets the owner's right to execute, without which the copy could not be started.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // The program finds the build's library by a path relative to its own folder. The same path is
    // worked out here for the copy and normalised as text only, because the file it names does not
    // exist.
    const std::filesystem::path built =
        (program.parent_path() / std::filesystem::relative(kPluginPath, kCli.parent_path()))
            .lexically_normal();
    const ProgramResult result = runProgram(program, {"list"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "brindle: plug-in library not found: looked for " +
                              (program.parent_path() / "Brindle.so").string() + " and " +
                              built.string() + "; name it with --library\n");
    // Help needs no library, so it works from the same place where list has just failed.
    EXPECT_EQ(runProgram(program, {"help", "list"}).exitCode, 0);
}

// The default is compared with a run that names the plug-in, not with a written list, so the test
// holds when lexers are added to the plug-in.
TEST(BrindleCliDefaults, WithoutLibraryItLoadsThePluginTheBuildMade) {
    const ProgramResult byDefault = runProgram(kCli, {"list"});
    const ProgramResult named = runProgram(kCli, {"--library", kPluginPath.string(), "list"});
    EXPECT_EQ(byDefault.exitCode, 0) << byDefault.err;
    EXPECT_EQ(byDefault.err, named.err);
    EXPECT_EQ(byDefault.out, named.out);
}

TEST(BrindleCliDefaults, ARelativeLibraryPathIsTheFileInTheWorkingFolder) {
    // A bare file name must not send the loader searching the system's library folders.
    ProgramOptions options;
    // The child starts in the library's own folder and gets its bare file name. The dynamic loader
    // on Linux treats a name without a slash as one to search for, so the program has to make a
    // path of it first.
    options.workingFolder = kToyLibrary.parent_path();
    const ProgramResult result =
        runProgram(kCli, {"--library", kToyLibrary.filename().string(), "list"}, options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // These two names come from the toy library, which shows that the file in the working folder
    // is the one that was loaded.
    EXPECT_EQ(result.out, "treesitter.broken\ntreesitter.toy\n");
}

} // namespace

} // namespace brindle::test
