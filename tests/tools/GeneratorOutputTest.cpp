// The generators of the editors' style files write their output whole or not at all: a write
// that fails leaves what stood at the path, nothing beside it, and exits with the reason.
#include "RunProgram.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace brindle::test {

namespace {

namespace fs = std::filesystem;

std::set<std::string> entriesUnder(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).generic_string());
    return names;
}

// One generator: its program, its arguments for a grammar folder and an output place (the file
// of brindle-npp-xml, the folder of brindle-scite-properties), and the file it writes there.
struct Generator {
    const char* name;
    fs::path program;
    std::string written;           // relative to the output place; empty: the place is the file
    std::set<std::string> entries; // what the scratch folder holds after a good run
};

const Generator kGenerators[] = {
    {"brindle-npp-xml", BRINDLE_NPP_XML_PATH, "", {"out"}},
    {"brindle-scite-properties",
     BRINDLE_SCITE_PROPERTIES_PATH,
     "brindle.properties",
     {"out", "out/brindle.properties", "out/brindle-dark.properties"}},
};

} // namespace

TEST(GeneratorOutput, AFailedWriteLeavesNothingBehindAndFails) {
    for (const Generator& generator : kGenerators) {
        SCOPED_TRACE(generator.name);
        // Where the file goes stands a folder holding a file: no rename can put a file there.
        TempFolder scratch;
        const fs::path place = scratch.path() / "out";
        const fs::path file = generator.written.empty() ? place : place / generator.written;
        scratch.write(fs::relative(file / "kept.txt", scratch.path()), "kept");
        const std::set<std::string> before = entriesUnder(scratch.path());
        const ProgramResult result =
            runProgram(generator.program, {kGrammarDir.string(), place.string()});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  std::string(generator.name) + ": cannot write " + file.string() + "\n");
        EXPECT_EQ(entriesUnder(scratch.path()), before);
        EXPECT_EQ(readFile(file / "kept.txt"), "kept");
    }
}

TEST(GeneratorOutput, AWriteReplacesTheOldFileAndLeavesNothingBeside) {
    for (const Generator& generator : kGenerators) {
        SCOPED_TRACE(generator.name);
        TempFolder scratch;
        const fs::path place = scratch.path() / "out";
        const fs::path file = generator.written.empty() ? place : place / generator.written;
        scratch.write(fs::relative(file, scratch.path()), "old");
        const ProgramResult result =
            runProgram(generator.program, {kGrammarDir.string(), place.string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(readFile(file), "old");
        EXPECT_EQ(entriesUnder(scratch.path()), generator.entries);
    }
}

} // namespace brindle::test
