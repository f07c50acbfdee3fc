// Paging highlight's output: the rows an output fills on a terminal, the pager chosen from the
// environment, and the program run on a terminal of a known size with a pager of its own.
#include "RunProgram.h"
#include "support/TestPaths.h"
#include "tools/brindle/PagedOutput.h"

#include <gtest/gtest.h>

namespace brindle::test {

namespace {

const std::filesystem::path kCli = BRINDLE_CLI_PATH;
const std::filesystem::path kToyLibrary = BRINDLE_TOY_LIBRARY;

// Checks the row count on its own, without a terminal: each case feeds its parts to one counter
// and compares the total. The program tests below depend on the same arithmetic to predict which
// files are taller than the screen.
TEST(Paging, RowsCountWrappedLinesAndNothingForEscapes) {
    struct Case {
        const char* what;
        std::vector<std::string> parts; // written in turn
        // The width lines wrap at; 0 stands for an unknown width, where a line of any length fills
        // one row.
        std::size_t columns;
        std::size_t rows;
    };
    // Rows are counted as they are begun, so "a\nb" fills 2 although its last line has no newline.
    // A line wraps only once it exceeds the width: 80 characters in 80 columns fill 1 row, 81 fill
    // 2. In the tab case the two tabs use up all 16 columns (0 to 8, 8 to 16), which pushes the x
    // onto a second row.
    const Case cases[] = {
        {"nothing", {}, 80, 0},
        {"three lines", {"a\nb\nc\n"}, 80, 3},
        {"a line begun", {"a\nb"}, 80, 2},
        {"exactly the width", {std::string(80, 'x') + "\n"}, 80, 1},
        {"one more than the width", {std::string(81, 'x') + "\n"}, 80, 2},
        {"escapes take no room",
         {"\x1b[1;38;2;0;0;255m" + std::string(10, 'x') + "\x1b[0m\n"},
         10,
         1},
        {"an escape cut between parts", {"\x1b[1;3", "5mabc\x1b[0m\n"}, 3, 1},
        {"UTF-8 takes a column a character", {"\xE2\x94\x82\xE2\x94\x82\n"}, 2, 1},
        {"tabs move to the next eighth column", {"\t\tx\n"}, 16, 2},
        {"a CR returns to the first column", {std::string(8, 'x') + "\r" + "yyyyyyyy\n"}, 10, 1},
        {"an unknown width wraps nothing", {std::string(1000, 'x') + "\n"}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One counter takes all the parts of a case, since an escape sequence may be split between
        // two writes and its state has to survive from one add to the next.
        tools::RowCounter counter(c.columns);
        for (const std::string& part : c.parts)
            counter.add(part);
        EXPECT_EQ(counter.rows(), c.rows);
    }
}

TEST(Paging, ThePagerComesFromBrindlePagerThenPagerThenLess) {
    struct Case {
        const char* brindlePager;
        const char* pager;
        // Holds nullopt where nothing is to be paged, which differs from a null variable above:
        // that one is merely unset.
        std::optional<std::string> command;
    };
    // Unset and empty are different answers. A null BRINDLE_PAGER falls through to PAGER, while an
    // empty one ends the search with no pager, even with PAGER set to "more". A blank PAGER also
    // means none. Plain "less" from PAGER gains -R, but "less -S" is kept as given.
    const Case cases[] = {
        {nullptr, nullptr, "less -R"},  {nullptr, "less", "less -R"}, {nullptr, "more", "more"},
        {"less -S", "more", "less -S"}, {"", "more", std::nullopt},   {nullptr, " ", std::nullopt},
    };
    for (const Case& c : cases) {
        // The null checks are needed because building a std::string from a null pointer is
        // undefined.
        SCOPED_TRACE(std::string(c.brindlePager ? c.brindlePager : "(unset)") + " / " +
                     (c.pager ? c.pager : "(unset)"));
        EXPECT_EQ(tools::pagerCommand(c.brindlePager, c.pager), c.command);
    }
}

// The width counts the newline, so the default of 4 gives "www\n" and 200 gives 199 letters. It
// must be at least 1, as width - 1 is unsigned and would wrap round at 0.
std::string linesOf(int count, std::size_t width = 4) {
    std::string text;
    for (int line = 0; line < count; ++line)
        text += std::string(width - 1, 'w') + "\n";
    return text;
}

// The program on a terminal of 24 rows and 80 columns, its pager a sed that marks every line.
TEST(Paging, OutputTallerThanTheTerminalGoesThroughThePager) {
    TempFolder folder;
    const std::string tall = folder.write("tall.toy", linesOf(30)).string();
    const std::string shortFile = folder.write("short.toy", linesOf(3)).string();
    // Only 10 lines, but 199 letters take 3 rows each at 80 columns, so they fill 30 rows of a
    // 24-row terminal.
    const std::string wide = folder.write("wide.toy", linesOf(10, 200)).string();
    const std::string marker = "sed s/^/paged:/";
    using Environment = std::map<std::string, std::optional<std::string>>;
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool terminal;
        // 0 stands for a terminal of unknown size, and makes the loop below pass 0 columns too.
        unsigned short rows;
        Environment environment;
        std::string paged; // the marked output, or empty for output that was not paged
    };
    // The limit is inclusive: 24 lines on 24 rows are already paged. The two LESS cases use a
    // pager that prints the variable it was given, then reads its input to the end and discards
    // it, so the output shows only the environment.
    const Case cases[] = {
        {"taller", {tall}, true, 24, {{"BRINDLE_PAGER", marker}}, "paged:www\n"},
        {"as tall as the terminal",
         {folder.write("fits.toy", linesOf(24)).string()},
         true,
         24,
         {{"BRINDLE_PAGER", marker}},
         "paged:www\n"},
        {"shorter", {shortFile}, true, 24, {{"BRINDLE_PAGER", marker}}, ""},
        {"long lines wrap to taller", {wide}, true, 24, {{"BRINDLE_PAGER", marker}}, "paged:ww"},
        {"--paging never", {tall, "--paging", "never"}, true, 24, {{"BRINDLE_PAGER", marker}}, ""},
        {"--paging always",
         {shortFile, "--paging=always"},
         true,
         24,
         {{"BRINDLE_PAGER", marker}},
         "paged:www\n"},
        {"to a pipe", {tall}, false, 0, {{"BRINDLE_PAGER", marker}}, ""},
        {"a terminal of no known size", {tall}, true, 0, {{"BRINDLE_PAGER", marker}}, ""},
        {"PAGER",
         {tall},
         true,
         24,
         {{"BRINDLE_PAGER", std::nullopt}, {"PAGER", marker}},
         "paged:www\n"},
        {"BRINDLE_PAGER before PAGER",
         {tall},
         true,
         24,
         {{"BRINDLE_PAGER", "sed s/^/mine:/"}, {"PAGER", marker}},
         "mine:www\n"},
        {"an empty BRINDLE_PAGER pages nothing",
         {tall},
         true,
         24,
         {{"BRINDLE_PAGER", ""}, {"PAGER", marker}},
         ""},
        // less shows colours only with R: the pager gets LESS=R unless the reader set LESS.
        {"LESS for less",
         {tall},
         true,
         24,
         {{"BRINDLE_PAGER", "echo \"LESS=$LESS\"; cat >/dev/null"}, {"LESS", std::nullopt}},
         "LESS=R\n"},
        {"the reader's LESS",
         {tall},
         true,
         24,
         {{"BRINDLE_PAGER", "echo \"LESS=$LESS\"; cat >/dev/null"}, {"LESS", "-S"}},
         "LESS=-S\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Colours are off so that the output begins with the file's own letters or the marker,
        // which the prefix checks below rely on.
        std::vector<std::string> arguments = {"--library", kToyLibrary.string(), "highlight",
                                              "--color", "never"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ProgramOptions options;
        options.terminal = c.terminal;
        options.terminalRows = c.rows;
        options.terminalColumns = c.rows == 0 ? 0 : 80;
        options.environment = c.environment;
        const ProgramResult result = runProgram(kCli, arguments, options);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // Finding no "paged:" proves something only because each case with an empty expectation
        // still sets the marker as a pager in one of the two variables.
        if (c.paged.empty()) {
            EXPECT_EQ(result.out.find("paged:"), std::string::npos) << result.out;
            EXPECT_TRUE(result.out.starts_with("www") || result.out.starts_with("ww"))
                << result.out;
        } else {
            EXPECT_TRUE(result.out.starts_with(c.paged)) << result.out;
        }
    }
}

// The reader may quit the pager long before the end: the rest is dropped, and that is no
// failure. A pager that cannot be run is one.
TEST(Paging, APagerThatQuitsEarlyEndsTheOutputQuietly) {
    TempFolder folder;
    // 300000 lines of 4 bytes make 1.2 MB, far more than a pipe usually buffers, so the program
    // still has output to write when the pager exits.
    const std::string big = folder.write("big.toy", linesOf(300000)).string();
    const std::vector<std::string> arguments = {
        "--library", kToyLibrary.string(), "highlight", big, "--paging", "always", "--color",
        "never"};
    ProgramOptions options;
    options.terminal = true;
    options.terminalRows = 24;
    options.terminalColumns = 80;
    // Six bytes are "www", a newline and "ww", which is exactly the output expected below.
    options.environment = {{"BRINDLE_PAGER", "head -c 6"}};
    const ProgramResult quit = runProgram(kCli, arguments, options);
    EXPECT_EQ(quit.exitCode, 0) << quit.err;
    EXPECT_EQ(quit.err, "");
    EXPECT_EQ(quit.out, "www\nww");

    // The terminal settings stay as they were; only the pager changes. The message is searched for
    // within the error output, so other text around it does not fail the test.
    options.environment = {{"BRINDLE_PAGER", "no-such-pager-anywhere"}};
    const ProgramResult missing = runProgram(kCli, arguments, options);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("brindle: the pager no-such-pager-anywhere could not be run\n"),
              std::string::npos)
        << missing.err;
}

} // namespace

} // namespace brindle::test
