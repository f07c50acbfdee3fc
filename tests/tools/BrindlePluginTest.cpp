// The plug-in the build made, driven through its exports by the brindle program: what a person
// sees of it (lexers offered, styles and folds of real files), styling in ranges as the editor
// does, and the failures of a broken plug-in folder.
#include "DumpReading.h"
#include "RunProgram.h"
#include "support/TestPaths.h"
#include "styles/PackLanguages.h"

#include <gtest/gtest.h>

namespace brindle::test {

namespace {

const std::filesystem::path kCli = BRINDLE_CLI_PATH;
const std::filesystem::path kSamples = kSourceDir / "tests/tools/samples";

ProgramResult brindle(std::vector<std::string> arguments,
                      const std::filesystem::path& plugin = kPluginPath) {
    arguments.insert(arguments.begin(), {"--library", plugin.string()});
    return runProgram(kCli, arguments);
}

// The samples of these tests, and the golden examples of the lexer tests when the tree has them
// (their expected outputs beside them are left out).
std::vector<std::filesystem::path> samples() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSamples)) {
        if (entry.path().filename().string().starts_with("sample."))
            files.push_back(entry.path());
    }
    const std::filesystem::path examples = kSourceDir / "tests/examples";
    if (std::filesystem::is_directory(examples)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(examples)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && extension != ".golden" && extension != ".new")
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string styleNameAt(const Dump& dump, long offset) {
    for (const DumpRun& run : dump.runs) {
        if (run.start <= offset && offset < run.end)
            return run.name;
    }
    return "(no run)";
}

// The level of the line holding the first occurrence of the text, as written in the dump.
std::string levelOfLineWith(const std::string& text, const Dump& dump, const std::string& needle) {
    const std::size_t at = text.find(needle);
    const auto line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
    return line < dump.levels.size() ? dump.levels[line] : "(no level)";
}

// Every language the pack declares, in the order of their names, but those marked as serving
// injections only (jsdoc and regex): they load by name and are not listed.
TEST(BrindlePlugin, ListsTheLexersOfThePackSorted) {
    const ProgramResult result = brindle({"list"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string expected;
    for (const PackLanguage& language : packLanguages()) {
        if (!language.injectionOnly)
            expected += "treesitter." + std::string(language.name) + "\n";
    }
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.out.find("treesitter.jsdoc"), std::string::npos);
    EXPECT_EQ(result.out.find("treesitter.regex"), std::string::npos);
}

TEST(BrindlePlugin, RealFilesGetTheStylesOfTheirLanguage) {
    struct Case {
        const char* file;
        const char* lexer;
        const char* text; // the first occurrence of it is looked at
        const char* style;
    };
    const Case cases[] = {
        {"sample.py", "treesitter.python", "import", "SCE_TS_KEYWORD"},
        {"sample.py", "treesitter.python", "# in euros", "SCE_TS_COMMENT"},
        {"sample.py", "treesitter.python", "0.0", "SCE_TS_NUMBER"},
        {"sample.py", "treesitter.python", "\"\"\"Inventory", "SCE_TS_STRING"},
        {"sample.c", "treesitter.c", "/* A ring", "SCE_TS_COMMENT"},
        {"sample.c", "treesitter.c", "ring_push", "SCE_TS_FUNCTION"},
        {"sample.js", "treesitter.javascript", "const", "SCE_TS_KEYWORD"},
        {"sample.js", "treesitter.javascript", "\"the cat", "SCE_TS_STRING"},
        {"sample.lua", "treesitter.lua", "-- A tiny", "SCE_TS_COMMENT"},
        {"sample.lua", "treesitter.lua", "function", "SCE_TS_KEYWORD"},
        {"sample.rs", "treesitter.rust", "//! Temp", "SCE_TS_COMMENTDOC"},
        {"sample.rs", "treesitter.rust", "#[derive", "SCE_TS_PREPROCESSOR"},
        {"sample.yaml", "treesitter.yaml", "# Build", "SCE_TS_COMMENT"},
        {"sample.yaml", "treesitter.yaml", "100", "SCE_TS_NUMBER"},
        {"sample.html", "treesitter.html", "<!-- the", "SCE_TS_COMMENT"},
        {"sample.html", "treesitter.html", "title", "SCE_TS_TAG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        const std::filesystem::path file = kSamples / c.file;
        const ProgramResult result = brindle({"dump", file.string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Dump dump = readDump(result.out);
        EXPECT_EQ(dump.lexer, c.lexer);
        const std::size_t at = readFile(file).find(c.text);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(styleNameAt(dump, static_cast<long>(at)), c.style);
    }
}

TEST(BrindlePlugin, BlocksOpenFolds) {
    struct Case {
        const char* file;
        const char* line; // text on the line whose level is looked at
        bool header;
    };
    const Case cases[] = {
        {"sample.py", "class Item:", true},           {"sample.py", "    def label", true},
        {"sample.py", "        return f", false},     {"sample.c", "typedef struct {", true},
        {"sample.lua", "function Queue.new()", true}, {"sample.rs", "fn main() {", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.line);
        const std::filesystem::path file = kSamples / c.file;
        const ProgramResult result = brindle({"dump", file.string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string level = levelOfLineWith(readFile(file), readDump(result.out), c.line);
        const std::string value = level.substr(level.find(' ') + 1);
        const long bits = std::stol(value, nullptr, 16);
        EXPECT_EQ((bits & 0x2000) != 0, c.header) << level;
    }
}

// The editor styles the part it shows; whatever the cut, a range gets exactly the styles and
// levels the whole document has there.
TEST(BrindlePlugin, RangesGiveWhatTheWholeDocumentGivesThere) {
    for (const std::filesystem::path& file : samples()) {
        SCOPED_TRACE(file.filename().string());
        const ProgramResult whole = brindle({"dump", file.string()});
        ASSERT_EQ(whole.exitCode, 0) << whole.err;
        const Dump wholeDump = readDump(whole.out);
        const long length = wholeDump.rangeEnd;
        const std::string text = readFile(file);
        const std::pair<long, long> ranges[] = {{0, length / 3},
                                                {length / 3, 2 * length / 3},
                                                {2 * length / 3, length},
                                                {length / 2 - 7, length / 2 + 5},
                                                {length, length}};
        for (const auto& [start, end] : ranges) {
            const std::string range = std::to_string(start) + ":" + std::to_string(end);
            SCOPED_TRACE(range);
            const ProgramResult part = brindle({"dump", file.string(), "--range", range});
            ASSERT_EQ(part.exitCode, 0) << part.err;
            const Dump partDump = readDump(part.out);
            EXPECT_EQ(partDump.runs, runsWithin(wholeDump.runs, start, end));
            const auto lineOf = [&](long offset) {
                return static_cast<std::size_t>(
                    std::count(text.begin(), text.begin() + offset, '\n'));
            };
            EXPECT_EQ(partDump.levels,
                      std::vector<std::string>(wholeDump.levels.begin() + lineOf(start),
                                               wholeDump.levels.begin() + lineOf(end) + 1));
        }
    }
}

TEST(BrindlePlugin, ABrokenPluginFolderIsReportedInOneLine) {
    TempFolder folder;
    // A plug-in folder of its own: the library beside a grammar folder whose JSON highlights
    // query does not compile.
    const std::filesystem::path plugin = folder.copy(kPluginPath, kPluginPath.filename());
    folder.copy(kGrammarDir / "tree-sitter-json.dll", "TreeSitterGrammars/tree-sitter-json.dll");
    folder.write("TreeSitterGrammars/json-highlights.scm", "(no_such_node) @string");
    const std::filesystem::path json = folder.write("data.json", "{\"a\": 1}\n");
    const std::filesystem::path python = folder.write("code.py", "x = 1\n");
    const std::string grammars = (folder.path() / "TreeSitterGrammars").string();

    ProgramResult result = brindle({"list"}, plugin);
    EXPECT_EQ(result.out, "treesitter.json\n");
    result = brindle({"dump", json.string()}, plugin);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "brindle: the grammar of json failed to load (treesitter.json from " +
                              grammars + ")\n");
    EXPECT_EQ(result.out, "");
    result = brindle({"highlight", python.string()}, plugin);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "brindle: unknown language python (known: json)\n");

    std::filesystem::remove_all(folder.path() / "TreeSitterGrammars");
    result = brindle({"highlight", python.string()}, plugin);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "brindle: unknown language python (known: none; the library found no "
                          "grammars in " +
                              grammars + ")\n");
}

} // namespace

} // namespace brindle::test
