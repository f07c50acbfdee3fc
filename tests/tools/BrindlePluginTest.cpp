// The plug-in the build made, driven through its exports by the brindle program: what a person
// sees of it (lexers offered, styles and folds of real files), styling in ranges as the editor
// does, and the failures of a broken plug-in folder.
#include "DumpReading.h"
#include "RunProgram.h"
#include "folder/PackLanguages.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace brindle::test {

namespace {

// The program's path comes from a macro the build has to define, while the samples below are found
// from the source tree, so the two can lie in different places.
const std::filesystem::path kCli = BRINDLE_CLI_PATH;
// kSamples below is built from this path, and constants of one file are initialised in the order
// they are defined, so this line has to stay above it.
const std::filesystem::path kTests = kSourceDir / "tests";
const std::filesystem::path kSamples = kTests / "tools/samples";

// Runs the program once and hands back its exit code and both output streams. The arguments are
// taken by value because the library option is put in front of them. The plug-in defaults to the
// one the build made; the test of a broken folder passes its own copy.
ProgramResult brindle(std::vector<std::string> arguments,
                      const std::filesystem::path& plugin = kPluginPath) {
    // The option goes before the subcommand, so a call with "list" runs as --library, the
    // plug-in's path, list.
    arguments.insert(arguments.begin(), {"--library", plugin.string()});
    return runProgram(kCli, arguments);
}

// The samples of these tests, and the golden examples of the lexer tests when the tree has them
// (their expected outputs beside them are left out).
std::vector<std::filesystem::path> samples() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSamples)) {
        // The folder may hold other files; only names such as sample.py take part.
        if (entry.path().filename().string().starts_with("sample."))
            files.push_back(entry.path());
    }
    const std::filesystem::path examples = kSourceDir / "tests/examples";
    // A tree without the examples gives false here, whereas iterating over a missing folder would
    // throw.
    if (std::filesystem::is_directory(examples)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(examples)) {
            const std::string extension = entry.path().extension().string();
            // The recursive walk also yields the folders themselves, which cannot be dumped. The
            // extension is the last suffix only, so an output named queue.ts.golden counts as
            // .golden and is skipped.
            if (entry.is_regular_file() && extension != ".golden" && extension != ".new")
                files.push_back(entry.path());
        }
    }
    // Directory iterators give entries in no fixed order; sorting makes the tests go through the
    // files in the same order on each run.
    std::sort(files.begin(), files.end());
    return files;
}

// Finds the style name at a byte offset by going through the runs in order. The offset counts from
// the start of the file, as the runs do.
std::string styleNameAt(const Dump& dump, long offset) {
    for (const DumpRun& run : dump.runs) {
        // A run holds its start but not its end: with runs 0 to 6 and 6 to 7, offset 6 belongs to
        // the second.
        if (run.start <= offset && offset < run.end)
            return run.name;
    }
    // No style has this name, so a gap in the runs shows up as a readable mismatch in the
    // comparing test.
    return "(no run)";
}

// The level of the line holding the first occurrence of the text, as written in the dump.
std::string levelOfLineWith(const std::string& text, const Dump& dump, const std::string& needle) {
    // The text has to contain the needle, since the position found is used as the end of the count
    // below.
    const std::size_t at = text.find(needle);
    const auto line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
    return line < dump.levels.size() ? dump.levels[line] : "(no level)";
}

// Every language the pack declares, in the order of their names, but those marked as serving
// injections only (jsdoc and regex): they load by name and are not listed.
TEST(BrindlePlugin, ListsTheLexersOfThePackSorted) {
    const ProgramResult result = brindle({"list"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Built in the order packLanguages() gives, one name to a line, so the comparison below
    // catches a missing lexer, an extra one and a wrong order alike.
    std::string expected;
    for (const PackLanguage& language : packLanguages()) {
        if (!language.injectionOnly)
            expected += "treesitter." + std::string(language.name) + "\n";
    }
    EXPECT_EQ(result.out, expected);
    // The equality above follows the marks in the pack's table. If jsdoc or regex lost its mark
    // there, both sides would list it and still agree; these two checks would then fail.
    EXPECT_EQ(result.out.find("treesitter.jsdoc"), std::string::npos);
    EXPECT_EQ(result.out.find("treesitter.regex"), std::string::npos);
}

// Each case dumps a sample, finds a piece of its text in the file, and asks which run covers the
// first byte of that piece. The rest of the piece only serves to find the right place.
TEST(BrindlePlugin, RealFilesGetTheStylesOfTheirLanguage) {
    struct Case {
        const char* file;
        const char* lexer;
        const char* text; // the first occurrence of it is looked at
        const char* style;
    };
    // Since the first occurrence counts, an edit to a sample that puts the same text earlier, say
    // "import" inside a comment, changes what the case looks at.
    const Case cases[] = {
        {"tools/samples/sample.py", "treesitter.python", "import", "SCE_TS_KEYWORD"},
        {"tools/samples/sample.py", "treesitter.python", "# in euros", "SCE_TS_COMMENT"},
        {"tools/samples/sample.py", "treesitter.python", "0.0", "SCE_TS_NUMBER"},
        {"tools/samples/sample.py", "treesitter.python", "\"\"\"Inventory", "SCE_TS_STRING"},
        {"tools/samples/sample.c", "treesitter.c", "/* A ring", "SCE_TS_COMMENT"},
        {"tools/samples/sample.c", "treesitter.c", "ring_push", "SCE_TS_FUNCTION"},
        {"tools/samples/sample.js", "treesitter.javascript", "const", "SCE_TS_KEYWORD"},
        {"tools/samples/sample.js", "treesitter.javascript", "\"the cat", "SCE_TS_STRING"},
        {"tools/samples/sample.lua", "treesitter.lua", "-- A tiny", "SCE_TS_COMMENT"},
        {"tools/samples/sample.lua", "treesitter.lua", "function", "SCE_TS_KEYWORD"},
        {"tools/samples/sample.rs", "treesitter.rust", "//! Temp", "SCE_TS_COMMENTDOC"},
        {"tools/samples/sample.rs", "treesitter.rust", "#[derive", "SCE_TS_PREPROCESSOR"},
        {"tools/samples/sample.yaml", "treesitter.yaml", "# Build", "SCE_TS_COMMENT"},
        {"tools/samples/sample.yaml", "treesitter.yaml", "100", "SCE_TS_NUMBER"},
        {"tools/samples/sample.html", "treesitter.html", "<!-- the", "SCE_TS_COMMENT"},
        {"tools/samples/sample.html", "treesitter.html", "title", "SCE_TS_TAG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        const std::filesystem::path file = kTests / c.file;
        const ProgramResult result = brindle({"dump", file.string()});
        // An ASSERT ends the whole test, so the remaining cases do not run after a failed dump;
        // the EXPECT checks below let them go on.
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Dump dump = readDump(result.out);
        EXPECT_EQ(dump.lexer, c.lexer);
        const std::size_t at = readFile(file).find(c.text);
        // Without this check, text missing from the sample would be looked up at offset -1 and
        // reported as "(no run)", which reads like a fault of the lexer and not of the sample.
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(styleNameAt(dump, static_cast<long>(at)), c.style);
    }
}

// A few telling tokens of each language's sample, with the style a reader expects of them:
// definitions and calls of functions, types, constants, properties, punctuation, and the
// tokens where the upstream queries, ordered for hosts where the first matching pattern wins,
// would give another style here.
TEST(BrindlePlugin, EachLanguageGivesItsTellingTokensTheirStyles) {
    struct Case {
        const char* file;
        const char* context; // the first occurrence of it is looked at
        const char* token;   // within the context
        const char* style;
    };
    // The context picks the occurrence and the token the byte within it, so one context can serve
    // several cases: "fmt.Println" is looked at once for its function and once for its package
    // name. Where the token alone is telling enough, both strings are the same.
    const Case cases[] = {
        {"examples/go/wordcount.go", "func main", "main", "SCE_TS_FUNCTION"},
        {"examples/go/wordcount.go", "fmt.Println", "Println", "SCE_TS_FUNCTION"},
        {"examples/go/wordcount.go", "fmt.Println", "fmt", "SCE_TS_DEFAULT"},
        {"examples/go/wordcount.go", "func (c *Counter) Add", "Add", "SCE_TS_FUNCTION"},
        {"examples/go/wordcount.go", "c.total += 1", "total", "SCE_TS_VARIABLE"},
        {"examples/go/wordcount.go", "len(counter", "len", "SCE_TS_FUNCTION"},
        {"examples/go/wordcount.go", "type Counter struct", "Counter", "SCE_TS_TYPE"},
        {"examples/go/wordcount.go", "nil", "nil", "SCE_TS_CONSTANT"},
        {"examples/go/wordcount.go", "1 << 20", "<<", "SCE_TS_OPERATOR"},
        {"examples/go/wordcount.go", "NewCounter() *Counter {", "{", "SCE_TS_PUNCTUATION"},
        {"examples/cpp/histogram.cpp", "class Histogram", "Histogram", "SCE_TS_TYPE"},
        {"examples/cpp/histogram.cpp", "int Histogram<Key>::total", "total", "SCE_TS_FUNCTION"},
        {"examples/cpp/histogram.cpp", "lengths.add(", "add", "SCE_TS_FUNCTION"},
        {"examples/cpp/histogram.cpp", "namespace stats", "namespace", "SCE_TS_KEYWORD"},
        {"examples/cpp/histogram.cpp", "'\\n'", "'\\n'", "SCE_TS_STRING"},
        {"examples/cpp/histogram.cpp", "std::cout <<", "<<", "SCE_TS_OPERATOR"},
        {"examples/cpp/histogram.cpp", "nullptr", "nullptr", "SCE_TS_CONSTANT"},
        {"examples/cpp/histogram.cpp", "0x2A", "0x2A", "SCE_TS_NUMBER"},
        {"examples/cpp/histogram.cpp", "std::size_t", "::", "SCE_TS_PUNCTUATION"},
        {"examples/typescript/queue.ts", "interface Job", "interface", "SCE_TS_KEYWORD"},
        {"examples/typescript/queue.ts", "name: string", "string", "SCE_TS_TYPE"},
        {"examples/typescript/queue.ts", "MAX_JOBS = 100", "MAX_JOBS", "SCE_TS_CONSTANT"},
        {"examples/typescript/queue.ts", "push(job: Job)", "push", "SCE_TS_FUNCTION"},
        {"examples/typescript/queue.ts", "this.jobs", "jobs", "SCE_TS_VARIABLE"},
        {"examples/typescript/queue.ts", "`build ${", "`build", "SCE_TS_STRING"},
        {"examples/tsx/tasks.tsx", "function TaskList", "TaskList", "SCE_TS_FUNCTION"},
        {"examples/tsx/tasks.tsx", "<ul className", "ul", "SCE_TS_TAG"},
        {"examples/tsx/tasks.tsx", "</li>", "li", "SCE_TS_TAG"},
        {"examples/tsx/tasks.tsx", "tasks: Task[]", "Task", "SCE_TS_TYPE"},
        {"examples/bash/backup.sh", "#!/bin/sh", "#!/bin/sh", "SCE_TS_COMMENT"},
        {"examples/bash/backup.sh", "copy_one() {", "copy_one", "SCE_TS_FUNCTION"},
        {"examples/bash/backup.sh", "mkdir -p", "mkdir", "SCE_TS_FUNCTION"},
        {"examples/bash/backup.sh", "if [", "if", "SCE_TS_KEYWORD"},
        {"examples/bash/backup.sh", "'done'", "'done'", "SCE_TS_STRING"},
        {"examples/java/WordCounter.java", "class WordCounter", "WordCounter", "SCE_TS_TYPE"},
        {"examples/java/WordCounter.java", "void add(", "add", "SCE_TS_FUNCTION"},
        {"examples/java/WordCounter.java", "counts.merge", "merge", "SCE_TS_FUNCTION"},
        {"examples/java/WordCounter.java", "MAX_WORDS =", "MAX_WORDS", "SCE_TS_CONSTANT"},
        {"examples/java/WordCounter.java", "@Override", "Override", "SCE_TS_PREPROCESSOR"},
        {"examples/java/WordCounter.java", "10_000", "10_000", "SCE_TS_NUMBER"},
        {"examples/java/WordCounter.java", "counts.size() >=", ">=", "SCE_TS_OPERATOR"},
        {"examples/java/WordCounter.java", "counts.size()", ".", "SCE_TS_PUNCTUATION"},
        {"tools/samples/sample.py", "class Item", "Item", "SCE_TS_TYPE"},
        {"tools/samples/sample.py", "def label", "label", "SCE_TS_FUNCTION"},
        {"tools/samples/sample.py", "json.dumps", "dumps", "SCE_TS_FUNCTION"},
        {"tools/samples/sample.py", "self.name", "name", "SCE_TS_VARIABLE"},
        {"tools/samples/sample.py", "None", "None", "SCE_TS_CONSTANT"},
        {"tools/samples/sample.lua", "Queue = {}", "{", "SCE_TS_PUNCTUATION"},
        {"tools/samples/sample.lua", "function Queue.new", "new", "SCE_TS_FUNCTION"},
        {"tools/samples/sample.lua", "setmetatable", "setmetatable", "SCE_TS_FUNCTION"},
        {"tools/samples/sample.json", "\"name\"", "\"name\"", "SCE_TS_VARIABLE"},
        {"tools/samples/sample.json", "\"brindle-sample\"", "\"brindle-sample\"", "SCE_TS_STRING"},
        {"tools/samples/sample.json", "\\t", "\\t", "SCE_TS_STRING"},
        {"tools/samples/sample.json", "null", "null", "SCE_TS_CONSTANT"},
        {"tools/samples/sample.json", "0.75", "0.75", "SCE_TS_NUMBER"},
        {"tools/samples/sample.json", "{", "{", "SCE_TS_PUNCTUATION"},
        {"tools/samples/sample.css", "@media", "@media", "SCE_TS_KEYWORD"},
        {"tools/samples/sample.css", "max-width: 72em", "max-width", "SCE_TS_VARIABLE"},
        {"tools/samples/sample.css", "72em", "72", "SCE_TS_NUMBER"},
        {"tools/samples/sample.css", "var(--accent)", "var", "SCE_TS_FUNCTION"},
        {"tools/samples/sample.css", "\"Fira Sans\"", "\"Fira Sans\"", "SCE_TS_STRING"},
        {"tools/samples/sample.js", "function countWords", "countWords", "SCE_TS_FUNCTION"},
        {"tools/samples/sample.js", "counts.set", "set", "SCE_TS_FUNCTION"},
        {"tools/samples/sample.js", "this.#total", "this", "SCE_TS_VARIABLE"},
        {"tools/samples/sample.rs", "fn warmest", "warmest", "SCE_TS_FUNCTION"},
        {"tools/samples/sample.rs", "struct Celsius", "Celsius", "SCE_TS_TYPE"},
        {"tools/samples/sample.c", "typedef struct", "struct", "SCE_TS_KEYWORD"},
        {"tools/samples/sample.c", "CAPACITY 16", "CAPACITY", "SCE_TS_CONSTANT"},
        {"tools/samples/sample.yaml", "name: brindle", "name", "SCE_TS_VARIABLE"},
        {"tools/samples/sample.html", "<title>", "title", "SCE_TS_TAG"},
        {"tools/samples/sample.html", "querySelector", "querySelector", "SCE_TS_FUNCTION"},
    };
    // The text and dump of each file, kept under the path the cases use. Many cases share a file,
    // and this way the program runs once for each file and not once for each case.
    std::map<std::string, std::pair<std::string, Dump>> dumps;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.token + " in " + c.context);
        auto found = dumps.find(c.file);
        if (found == dumps.end()) {
            const std::filesystem::path file = kTests / c.file;
            const ProgramResult result = brindle({"dump", file.string()});
            ASSERT_EQ(result.exitCode, 0) << result.err;
            // emplace returns the place of the new entry and a flag; taking the place lets the
            // code below read a fresh entry and a stored one in the same way.
            found =
                dumps.emplace(c.file, std::make_pair(readFile(file), readDump(result.out))).first;
        }
        // References into the map's entry, so neither the text nor the dump is copied for each
        // case.
        const auto& [text, dump] = found->second;
        const std::size_t context = text.find(c.context);
        ASSERT_NE(context, std::string::npos);
        // The search starts at the context and not at the start of the file, so earlier uses of a
        // short token such as "{" or "<<" are passed over.
        const std::size_t token = text.find(c.token, context);
        // The token has to start inside the context: for "::" in "std::size_t" it starts 3 bytes
        // in, below the length of 11. A token that is not found gives npos, the largest value of
        // its type, so this one check covers that too.
        ASSERT_LT(token, context + std::strlen(c.context));
        EXPECT_EQ(styleNameAt(dump, static_cast<long>(token)), c.style);
    }
}

// The language of a file from the metadata beside each grammar of the pack: extensions and
// whole names in any case, first lines, and names as people write them.
TEST(BrindlePlugin, TheLanguageOfAFileComesFromThePacksMetadata) {
    TempFolder folder;
    struct Case {
        std::string name;
        std::string text;
        // Put after the file's path on the command line; empty where the file's name or first line
        // has to be enough.
        std::vector<std::string> options;
        std::string lexer; // empty: no language is found
    };
    // Pairs such as ring.hpp and ring.HPP check that case does not matter. The first lines cover a
    // direct path, a call through env, a version after the name (python3) and a CR before the LF,
    // which must not become part of the interpreter's name. In the --lang cases the name and text
    // say nothing, so the option alone decides.
    const Case cases[] = {
        {"ring.hpp", "int x;\n", {}, "treesitter.cpp"},
        {"ring.HPP", "int x;\n", {}, "treesitter.cpp"},
        {"util.cc", "int x;\n", {}, "treesitter.cpp"},
        {"ring.h", "int x;\n", {}, "treesitter.c"},
        {"queue.ts", "let a = 1;\n", {}, "treesitter.typescript"},
        {"view.tsx", "let a = <b/>;\n", {}, "treesitter.tsx"},
        {"settings.jsonc", "{}\n", {}, "treesitter.json"},
        {"Main.Java", "class A {}\n", {}, "treesitter.java"},
        {"main.go", "package main\n", {}, "treesitter.go"},
        {".bashrc", "alias l=ls\n", {}, "treesitter.bash"},
        {".BASH_PROFILE", "alias l=ls\n", {}, "treesitter.bash"},
        {"build.sh", "make\n", {}, "treesitter.bash"},
        {"tool", "#!/usr/bin/env python3\nprint(1)\n", {}, "treesitter.python"},
        {"tool2", "#!/usr/bin/python\r\nprint(1)\n", {}, "treesitter.python"},
        {"run", "#!/bin/sh\necho hi\n", {}, "treesitter.bash"},
        {"run2", "#!/usr/bin/env bash\necho hi\n", {}, "treesitter.bash"},
        {"serve", "#!/usr/bin/env node\nlet a = 1;\n", {}, "treesitter.javascript"},
        // An extension the pack knows wins over the first line.
        {"script.py", "#!/bin/sh\n", {}, "treesitter.python"},
        {"notes", "plain words\n", {}, ""},
        {"notes.txt", "#!/usr/bin/perl\n", {}, ""},
        {"anything", "x\n", {"--lang", "Python"}, "treesitter.python"},
        {"anything", "x\n", {"--lang", "C++"}, "treesitter.cpp"},
        {"anything", "x\n", {"--lang", "TypeScript"}, "treesitter.typescript"},
        {"anything", "x\n", {"--lang", "treesitter.GO"}, "treesitter.go"},
    };
    for (const Case& c : cases) {
        // The last option is the language's name, which tells the cases apart that share the file
        // name "anything".
        SCOPED_TRACE(c.name + (c.options.empty() ? "" : " " + c.options.back()));
        // Each case writes its file just before its run, so a name may come up again with the same
        // or other text.
        const std::filesystem::path file = folder.write(c.name, c.text);
        std::vector<std::string> arguments = {"dump", file.string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramResult result = brindle(arguments);
        // Failing to find a language is an expected result here: exit code 1 and a message naming
        // the file. Only the start of the message is compared, which leaves its ending free to
        // change.
        if (c.lexer.empty()) {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(
                result.err.starts_with("brindle: cannot tell the language of " + file.string()))
                << result.err;
        } else {
            // A failed run has no dump worth reading, so the test stops here with the program's
            // own message.
            ASSERT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(readDump(result.out).lexer, c.lexer);
        }
    }
}

// The listing: every language the pack declares, but those it marks as serving injections
// only, and no more than the 15 lexers Notepad++'s Language menu can offer.
TEST(BrindlePlugin, ThePackListsFifteenLanguagesAtMost) {
    const ProgramResult result = brindle({"list"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The list has one lexer to a line, so counting line ends counts lexers.
    const auto listed =
        static_cast<std::size_t>(std::count(result.out.begin(), result.out.end(), '\n'));
    EXPECT_LE(listed, 15u);
    // The line end in the searched text makes the whole name match: without it, "treesitter.java"
    // would also be found in "treesitter.javascript".
    for (const char* language : {"bash", "cpp", "go", "java", "typescript", "tsx"})
        EXPECT_NE(result.out.find("treesitter." + std::string(language) + "\n"), std::string::npos)
            << language;
    // Being absent from the list is not enough, as a language the pack does not have would be
    // absent too. The marker file beside the grammars shows that these two are held back on
    // purpose.
    for (const char* injected : {"jsdoc", "regex"}) {
        EXPECT_EQ(result.out.find("treesitter." + std::string(injected) + "\n"), std::string::npos);
        EXPECT_TRUE(
            std::filesystem::exists(kGrammarDir / (std::string(injected) + ".injection-only")));
    }
}

// Looks at the fold level the dump gives for a chosen line, and checks only whether that line is
// marked as the start of a fold, not how deep it is nested.
TEST(BrindlePlugin, BlocksOpenFolds) {
    struct Case {
        const char* file;
        const char* line; // text on the line whose level is looked at
        bool header;
    };
    // The spaces in front are part of the searched text and tie it to that indentation. The
    // "return" case expects no fold, so a lexer that marked every line would not pass.
    const Case cases[] = {
        {"tools/samples/sample.py", "class Item:", true},
        {"tools/samples/sample.py", "    def label", true},
        {"tools/samples/sample.py", "        return f", false},
        {"tools/samples/sample.c", "typedef struct {", true},
        {"tools/samples/sample.lua", "function Queue.new()", true},
        {"tools/samples/sample.rs", "fn main() {", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.line);
        const std::filesystem::path file = kTests / c.file;
        const ProgramResult result = brindle({"dump", file.string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string level = levelOfLineWith(readFile(file), readDump(result.out), c.line);
        // Takes what follows the first space of the level as written in the dump; with no space,
        // npos + 1 wraps to 0 and the whole string is kept.
        const std::string value = level.substr(level.find(' ') + 1);
        // Read as hexadecimal. For a line without a level, "(no level)" leaves "level)", which is
        // no number: stol throws, and the test fails.
        const long bits = std::stol(value, nullptr, 16);
        // Only this bit is compared, so the other bits may differ: 0x2401 passes as a header,
        // 0x402 as none. The level is printed as the dump wrote it when the check fails.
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
        // The dump of the whole file ends where the document ends, so this is its length in bytes.
        const long length = wholeDump.rangeEnd;
        const std::string text = readFile(file);
        // For a length of 100 these are 0:33, 33:66, 66:100, 43:55 and 100:100. The first three
        // cover the file without gap or overlap, the fourth is a short piece in the middle, and
        // the last is empty at the very end. The cuts follow the length alone, so they can fall
        // inside a line or a token. A sample needs at least 14 bytes, or the fourth range would
        // start below 0.
        const std::pair<long, long> ranges[] = {{0, length / 3},
                                                {length / 3, 2 * length / 3},
                                                {2 * length / 3, length},
                                                {length / 2 - 7, length / 2 + 5},
                                                {length, length}};
        for (const auto& [start, end] : ranges) {
            const std::string range = std::to_string(start) + ":" + std::to_string(end);
            SCOPED_TRACE(range);
            // Each range is styled by a fresh run of the program, so nothing from the whole dump
            // or from another range can help it.
            const ProgramResult part = brindle({"dump", file.string(), "--range", range});
            ASSERT_EQ(part.exitCode, 0) << part.err;
            const Dump partDump = readDump(part.out);
            EXPECT_EQ(partDump.runs, runsWithin(wholeDump.runs, start, end));
            // The line of an offset, counted from 0 by the LFs before it, which is also its index
            // in the levels of the whole dump.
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

// The lines of a text as the editor counts them: CRLF, a lone CR and LF each end one; an empty
// last line is no line.
std::vector<std::string> editorLines(const std::string& text) {
    // Each line keeps its line end, so the lines joined together give the text again; the test
    // below relies on this when it builds expected outputs and byte ranges.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A CR counts as half of a CRLF only if an LF follows directly: "a\r\r\nb" gives "a\r",
        // "\r\n" and "b". The size is checked first, as a CR may be the last byte.
        const bool crlf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
        // Steps onto the LF, so that the line takes both bytes and the loop does not meet the LF
        // again as an empty line.
        if (crlf)
            ++at;
        if (crlf || text[at] == '\n' || text[at] == '\r') {
            lines.push_back(text.substr(start, at + 1 - start));
            start = at + 1;
        }
    }
    // What is left after the last line end is a line without one. A text that ends with a line end
    // leaves nothing here, and an empty text gives no lines.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// Counts occurrences that do not overlap, as each search goes on behind the last match. The needle
// must not be empty, or the search would never move on.
std::size_t occurrences(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

// Windows files are what Notepad++ users have. Every output shows each line once, numbered as
// the editor numbers it, however the lines end, also where a comment's style takes the CR of
// its CRLF (as Bash's does).
TEST(BrindlePlugin, EveryOutputShowsEachLineOnceWhateverItsLineEnds) {
    TempFolder folder;
    struct Case {
        const char* what;
        std::string text;
    };
    // The comments on the first and third lines put a comment's style right before each kind of
    // line end. The mixed text has five lines: "# d" ends with a lone CR, the CRLF after it is an
    // empty line, and "x=1" has no line end.
    const Case cases[] = {
        {"LF", "# c\necho hi\n# d\n"},
        {"CRLF", "# c\r\necho hi\r\n# d\r\n"},
        {"lone CR", "# c\recho hi\r# d\r"},
        {"mixed, an empty line, no line end at the end", "# c\r\necho hi\n# d\r\r\nx=1"},
    };
    // Spelled as bytes, so the comparison with the program's output does not depend on the
    // encoding this source is read in.
    const std::string bar = " \xE2\x94\x82 ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = folder.write("lines.sh", c.text).string();
        const std::vector<std::string> lines = editorLines(c.text);
        // When the text does not end its last line, the program adds an LF, and the expected
        // outputs below do the same.
        const bool endsLine = c.text.back() == '\n' || c.text.back() == '\r';

        // The output goes to the test and not to a terminal, so colour is asked for outright.
        ProgramResult result = brindle({"highlight", file, "--color", "always"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Shows that colours are really there; without them the comparison below would hold for
        // plain output and say nothing about how styles and line ends mix.
        EXPECT_NE(result.out.find("\x1b["), std::string::npos);
        // Compared byte for byte once the escapes are gone, so a line end that was changed,
        // doubled or dropped fails here.
        EXPECT_EQ(stripEscapes(result.out), c.text + (endsLine ? "" : "\n"));

        result = brindle({"highlight", file, "--color", "always", "-n"});
        std::string numbered;
        // Numbers start at 1 and each line brings its own line end, so nothing is put between the
        // lines.
        for (std::size_t line = 0; line < lines.size(); ++line)
            numbered += std::to_string(line + 1) + bar + lines[line];
        EXPECT_EQ(stripEscapes(result.out), numbered + (endsLine ? "" : "\n"));

        // The second line alone, line end included.
        const std::size_t start = lines[0].size();
        // With CRLF the first line has 5 bytes and the second 9, so the range is 5:14; with LF
        // alone it is 4:12.
        const std::string range =
            std::to_string(start) + ":" + std::to_string(start + lines[1].size());
        result = brindle({"highlight", file, "--color", "always", "-n", "--range", range});
        // The line keeps its number in the file, 2 and not 1, and the range's end, which is the
        // start of the third line, must not bring out a number 3.
        EXPECT_EQ(stripEscapes(result.out), "2" + bar + lines[1]);

        result = brindle({"html", file});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The count catches a line numbered twice or left out. The check after it, that the last
        // number equals the number of lines, catches numbers that are right in count but wrong in
        // value.
        EXPECT_EQ(occurrences(result.out, "<span class=\"number\">"), lines.size());
        EXPECT_NE(
            result.out.find("<span class=\"number\">" + std::to_string(lines.size()) + "</span>"),
            std::string::npos);
    }
}

// Takes a copy of the plug-in through three states: a grammar that cannot be loaded, a language
// its folder does not have, and no grammar folder at all. The messages are compared whole, so a
// second line on the error stream fails the test.
TEST(BrindlePlugin, ABrokenPluginFolderIsReportedInOneLine) {
    TempFolder folder;
    // A plug-in folder of its own: the library beside a grammar folder whose JSON highlights
    // query does not compile.
    const std::filesystem::path plugin = folder.copy(kPluginPath, kPluginPath.filename());
    folder.copy(kGrammarDir / "tree-sitter-json.dll", "TreeSitterGrammars/tree-sitter-json.dll");
    folder.write("TreeSitterGrammars/json-highlights.scm", "(no_such_node) @string");
    const std::filesystem::path json = folder.write("data.json", "{\"a\": 1}\n");
    const std::filesystem::path python = folder.write("code.py", "x = 1\n");
    // The messages name the grammar folder by its full path, which is different for each temporary
    // folder, so the expected texts are put together from it.
    const std::string grammars = (folder.path() / "TreeSitterGrammars").string();

    // The broken language is still offered: listing does not bring the bad query to light, only
    // using the language does, as the next run shows.
    ProgramResult result = brindle({"list"}, plugin);
    EXPECT_EQ(result.out, "treesitter.json\n");
    result = brindle({"dump", json.string()}, plugin);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "brindle: the grammar of json failed to load (treesitter.json from " +
                              grammars + ")\n");
    // Nothing may reach the normal output on failure, so a script reading it does not take half a
    // dump for a whole one.
    EXPECT_EQ(result.out, "");
    // Python is a language of the pack this folder lacks: highlight shows the file plain, as a
    // pager or a previewer needs; dump, for scripts, says what is missing.
    result = brindle({"highlight", python.string()}, plugin);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "x = 1\n");
    result = brindle({"dump", python.string()}, plugin);
    EXPECT_EQ(result.exitCode, 1);
    // The known languages are those of this folder, not of the whole pack, which tells the user
    // what can be used here.
    EXPECT_EQ(result.err, "brindle: unknown language python (known: json)\n");

    // Only the grammars go; the library stays, so it still loads and the runs below show how it
    // reports having nothing to offer. This has to come last, as the checks above need the folder.
    std::filesystem::remove_all(folder.path() / "TreeSitterGrammars");
    result = brindle({"list"}, plugin);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "brindle: the library offers no lexers: it found no grammars in " + grammars + "\n");
    // The same call as before the removal. The language is still unknown, but the message now also
    // gives the cause, the folder without grammars, in place of a list of names.
    result = brindle({"dump", python.string()}, plugin);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "brindle: unknown language python (known: none; the library found no "
                          "grammars in " +
                              grammars + ")\n");
}

} // namespace

} // namespace brindle::test
