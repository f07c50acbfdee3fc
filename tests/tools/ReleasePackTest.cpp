// The release pack, made by the same script as the release-pack target from this build's
// plug-in and grammar pack: the plug-in at the root (as Plugins Admin requires), its grammar
// folder beside it, the licence and the notices; and the notices themselves, made from the
// packages the libraries are built from.
#include "RunProgram.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

namespace brindle::test {

namespace {

const std::filesystem::path kCMake = BRINDLE_CMAKE_COMMAND;

const std::filesystem::path kLicense = kSourceDir / "LICENSE";
const std::filesystem::path kNotices = BRINDLE_NOTICES_PATH;
const std::filesystem::path kNodeModules = BRINDLE_NODE_MODULES;

ProgramResult makePack(const TempFolder& folder, const std::filesystem::path& zip,
                       const std::filesystem::path& plugin = kPluginPath,
                       const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"-DPLUGIN=" + plugin.string(),
                                          "-DGRAMMARS=" + kGrammarDir.string(),
                                          "-DLICENSE=" + kLicense.string(),
                                          "-DNOTICES=" + kNotices.string(),
                                          "-DSTAGE=" + (folder.path() / "stage").string(),
                                          "-DZIP=" + zip.string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.insert(arguments.end(), {"-P", BRINDLE_RELEASE_PACK_SCRIPT});
    return runProgram(kCMake, arguments);
}

// The files of the grammar folder the plug-in reads, as the pack holds them under `prefix`.
std::set<std::string> grammarEntries(const std::string& prefix) {
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(kGrammarDir)) {
        const std::string file = entry.path().filename().string();
        const bool grammar = file.starts_with("tree-sitter-") && file.ends_with(".dll");
        const bool query = file.ends_with("-highlights.scm") || file.ends_with("-locals.scm") ||
                           file.ends_with("-injections.scm") || file.ends_with("-folds.scm");
        if (grammar || query || file.ends_with("-language.txt") ||
            file.ends_with(".injection-only"))
            entries.insert(prefix + "TreeSitterGrammars/" + file);
    }
    return entries;
}

std::set<std::string> zipEntries(const std::filesystem::path& zip) {
    const ProgramResult listing = runProgram(kCMake, {"-E", "tar", "tf", zip.string()});
    std::set<std::string> entries;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);)
        entries.insert(line);
    return entries;
}

TEST(ReleasePack, PluginAtTheRootGrammarsBesideItAndTheNotices) {
    TempFolder folder;
    const std::filesystem::path zip = folder.path() / "pack.zip";
    const ProgramResult made = makePack(folder, zip);
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;

    std::set<std::string> expected = grammarEntries("");
    expected.insert({kPluginPath.filename().string(), "LICENSE", "THIRD-PARTY-NOTICES"});
    EXPECT_EQ(zipEntries(zip), expected);
    // The metadata the plug-in resolves injected names by ("js" for javascript) travels too.
    EXPECT_TRUE(expected.contains("TreeSitterGrammars/javascript-language.txt"));
    // The pack's languages that only serve injections travel with their mark.
    EXPECT_TRUE(expected.contains("TreeSitterGrammars/jsdoc.injection-only"));
    EXPECT_TRUE(expected.contains("TreeSitterGrammars/regex.injection-only"));

    // Unpacked into plugins\Brindle\ (by hand or by Plugins Admin), every file is the one the
    // build made. No style file: the plug-in writes its own.
    const std::filesystem::path unpacked = folder.path() / "plugins" / "Brindle";
    std::filesystem::create_directories(unpacked);
    ProgramOptions inside;
    inside.workingFolder = unpacked;
    ASSERT_EQ(runProgram(kCMake, {"-E", "tar", "xf", zip.string()}, inside).exitCode, 0);
    EXPECT_EQ(readFile(unpacked / kPluginPath.filename()), readFile(kPluginPath));
    EXPECT_EQ(readFile(unpacked / "TreeSitterGrammars/python-highlights.scm"),
              readFile(kGrammarDir / "python-highlights.scm"));
    EXPECT_EQ(readFile(unpacked / "LICENSE"), readFile(kLicense));
    EXPECT_EQ(readFile(unpacked / "THIRD-PARTY-NOTICES"), readFile(kNotices));
    EXPECT_FALSE(std::filesystem::exists(unpacked / "Brindle.xml"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "plugins" / "Config"));
}

// The Linux tarball for SciTE users: everything under one folder Brindle/, the SciTE
// properties and a README beside the library.
TEST(ReleasePack, TarballUnpacksIntoAFolderWithThePropertiesBesideTheLibrary) {
    TempFolder folder;
    const std::filesystem::path properties = folder.write("brindle.properties", "fold=1\n");
    const std::filesystem::path readme = folder.write("README", "Brindle for SciTE\n");
    const std::filesystem::path tarball = folder.path() / "pack.tar.gz";
    const ProgramResult made =
        makePack(folder, tarball, kPluginPath,
                 {"-DTOP=Brindle", "-DEXTRAS=" + properties.string() + "|" + readme.string()});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;

    std::set<std::string> expected = grammarEntries("Brindle/");
    expected.insert({"Brindle/" + kPluginPath.filename().string(), "Brindle/LICENSE",
                     "Brindle/THIRD-PARTY-NOTICES", "Brindle/brindle.properties",
                     "Brindle/README"});
    EXPECT_EQ(zipEntries(tarball), expected);
    // A gzipped tar, as "tar -xzf" takes it.
    const std::string bytes = readFile(tarball);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8B);

    const std::filesystem::path unpacked = folder.path() / "anywhere";
    std::filesystem::create_directories(unpacked);
    ProgramOptions inside;
    inside.workingFolder = unpacked;
    ASSERT_EQ(runProgram(kCMake, {"-E", "tar", "xzf", tarball.string()}, inside).exitCode, 0);
    EXPECT_EQ(readFile(unpacked / "Brindle" / "brindle.properties"), "fold=1\n");
    EXPECT_EQ(readFile(unpacked / "Brindle/TreeSitterGrammars/python-highlights.scm"),
              readFile(kGrammarDir / "python-highlights.scm"));
}

// The tarball the build made for this system, with the properties the build generated.
TEST(ReleasePack, TheBuildsTarballCarriesItsProperties) {
    const std::set<std::string> entries = zipEntries(BRINDLE_LINUX_PACK);
    for (const char* entry :
         {"Brindle/Brindle.so", "Brindle/brindle.properties", "Brindle/brindle-dark.properties",
          "Brindle/README", "Brindle/LICENSE", "Brindle/THIRD-PARTY-NOTICES",
          "Brindle/TreeSitterGrammars/tree-sitter-python.dll"})
        EXPECT_TRUE(entries.contains(entry)) << entry;
}

TEST(ReleasePack, AMissingInputFailsTheBuild) {
    TempFolder folder;
    const ProgramResult made =
        makePack(folder, folder.path() / "pack.zip", folder.path() / "none.dll");
    EXPECT_NE(made.exitCode, 0);
    EXPECT_NE(made.err.find("no plug-in library at"), std::string::npos) << made.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "pack.zip"));
}

// The licence text of every package whose code the libraries hold, from the package itself,
// under its name and version.
TEST(ThirdPartyNotices, HoldEveryPackagesOwnLicenceText) {
    const std::string notices = readFile(kNotices);
    std::vector<std::string> packages = {"tree-sitter"};
    std::istringstream declared(BRINDLE_GRAMMAR_PACKAGES);
    for (std::string package; std::getline(declared, package, '|');)
        packages.push_back(package);
    ASSERT_GT(packages.size(), 1u);
    const std::regex version("\"version\"\\s*:\\s*\"([^\"]+)\"");
    for (const std::string& package : packages) {
        SCOPED_TRACE(package);
        const std::filesystem::path folder = kNodeModules / package;
        std::smatch match;
        const std::string manifest = readFile(folder / "package.json");
        ASSERT_TRUE(std::regex_search(manifest, match, version));
        EXPECT_NE(notices.find("\n" + package + " " + match[1].str() + ": "), std::string::npos);
        std::string licence;
        for (const char* name : {"LICENSE", "LICENSE.md", "LICENSE.txt"}) {
            if (std::filesystem::exists(folder / name)) {
                licence = readFile(folder / name);
                break;
            }
        }
        ASSERT_FALSE(licence.empty());
        // Compared without the surrounding blank lines the notices drop.
        const std::size_t first = licence.find_first_not_of(" \r\n\t");
        const std::size_t last = licence.find_last_not_of(" \r\n\t");
        EXPECT_NE(notices.find(licence.substr(first, last - first + 1)), std::string::npos);
    }
    EXPECT_NE(notices.find("Boost Software License - Version 1.0 - August 17th, 2003\n\n"
                           "Permission is hereby granted, free of charge, to any person or\n"),
              std::string::npos);
    EXPECT_NE(notices.find("OTHER DEALINGS IN THE SOFTWARE.\n"), std::string::npos);
}

// The copy in the repository is the one the build makes: regenerate it with
// "ninja third-party-notices" and copy build/THIRD-PARTY-NOTICES over it.
TEST(ThirdPartyNotices, TheRepositoryCopyIsCurrent) {
    EXPECT_EQ(readFile(kSourceDir / "THIRD-PARTY-NOTICES"), readFile(kNotices))
        << "run 'ninja third-party-notices' and copy build/THIRD-PARTY-NOTICES to the source tree";
    EXPECT_NE(readFile(kLicense).find("MIT License"), std::string::npos);
}

} // namespace

} // namespace brindle::test
