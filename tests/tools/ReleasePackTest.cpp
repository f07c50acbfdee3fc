// The release pack, made by the same script as the release-pack target from this build's
// plug-in and grammar pack: the layout of the Notepad++ plugins folder, nothing more, and the
// style file generated from exactly the grammars that ship.
#include "RunProgram.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <set>

namespace brindle::test {

namespace {

const std::filesystem::path kCMake = BRINDLE_CMAKE_COMMAND;

ProgramResult makePack(const TempFolder& folder, const std::filesystem::path& zip) {
    return runProgram(kCMake,
                      {"-DPLUGIN=" + kPluginPath.string(), "-DGRAMMARS=" + kGrammarDir.string(),
                       "-DGENERATOR=" + std::string(BRINDLE_NPP_XML_PATH),
                       "-DSTAGE=" + (folder.path() / "stage").string(), "-DZIP=" + zip.string(),
                       "-P", BRINDLE_RELEASE_PACK_SCRIPT});
}

std::set<std::string> zipEntries(const std::filesystem::path& zip) {
    const ProgramResult listing = runProgram(kCMake, {"-E", "tar", "tf", zip.string()});
    std::set<std::string> entries;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);)
        entries.insert(line);
    return entries;
}

TEST(ReleasePack, LaidOutAsThePluginsFolderWithTheGrammarsThatShip) {
    TempFolder folder;
    const std::filesystem::path zip = folder.path() / "pack.zip";
    const ProgramResult made = makePack(folder, zip);
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;

    std::set<std::string> expected = {"Brindle/" + kPluginPath.filename().string(),
                                      "Config/Brindle.xml"};
    for (const auto& entry : std::filesystem::directory_iterator(kGrammarDir)) {
        const std::string file = entry.path().filename().string();
        const bool grammar = file.starts_with("tree-sitter-") && file.ends_with(".dll");
        const bool query = file.ends_with("-highlights.scm") || file.ends_with("-locals.scm") ||
                           file.ends_with("-injections.scm") || file.ends_with("-folds.scm");
        if (grammar || query)
            expected.insert("Brindle/TreeSitterGrammars/" + file);
    }
    EXPECT_EQ(zipEntries(zip), expected);

    // Unpacked, every file is the one the build made, and the style file is the generator's
    // output for the grammar folder.
    const std::filesystem::path unpacked = folder.path() / "unpacked";
    std::filesystem::create_directories(unpacked);
    ProgramOptions inside;
    inside.workingFolder = unpacked;
    ASSERT_EQ(runProgram(kCMake, {"-E", "tar", "xf", zip.string()}, inside).exitCode, 0);
    EXPECT_EQ(readFile(unpacked / "Brindle" / kPluginPath.filename()), readFile(kPluginPath));
    EXPECT_EQ(readFile(unpacked / "Brindle/TreeSitterGrammars/python-highlights.scm"),
              readFile(kGrammarDir / "python-highlights.scm"));
    const std::filesystem::path direct = folder.path() / "direct.xml";
    ASSERT_EQ(runProgram(BRINDLE_NPP_XML_PATH, {kGrammarDir.string(), direct.string()}).exitCode,
              0);
    EXPECT_EQ(readFile(unpacked / "Config/Brindle.xml"), readFile(direct));
}

TEST(ReleasePack, AMissingPluginFailsTheBuild) {
    TempFolder folder;
    const ProgramResult made = runProgram(
        kCMake,
        {"-DPLUGIN=" + (folder.path() / "none.dll").string(), "-DGRAMMARS=" + kGrammarDir.string(),
         "-DGENERATOR=" BRINDLE_NPP_XML_PATH, "-DSTAGE=" + (folder.path() / "stage").string(),
         "-DZIP=" + (folder.path() / "pack.zip").string(), "-P", BRINDLE_RELEASE_PACK_SCRIPT});
    EXPECT_NE(made.exitCode, 0);
    EXPECT_NE(made.err.find("no plug-in library at"), std::string::npos) << made.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "pack.zip"));
}

} // namespace

} // namespace brindle::test
