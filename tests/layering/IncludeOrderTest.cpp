// The rooms of the source tree and the one direction their includes may point: platform and
// host at the bottom, then folder (the grammar folder's layout), grammar, lexer, catalog, and
// plugin at the top; styles/ (the palettes and the editor's style file) sits beside grammar/.
// Programs beside the plug-in (tools/) see only host/, platform/, folder/, styles/ and their own
// folder, with the one exception of fileExceptions() below.
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

// The rooms the library is built from, lowest first. A room may include itself and any room of
// a lower rank; platform and host share the bottom and may not include each other.
const std::map<std::string, int>& libraryRanks() {
    static const std::map<std::string, int> ranks = {
        {"platform", 0}, {"host", 0},  {"folder", 1},  {"grammar", 2},
        {"styles", 2},   {"lexer", 3}, {"catalog", 4}, {"plugin", 5},
    };
    return ranks;
}

// Whether a file in room `from` may include a header of room `to`. Rooms outside the library
// (tests, bench) may include anything; tools only host, platform, folder, styles and tools.
// folder/ and styles/ are the rooms of the library tools may use: the tools read the grammar
// folder by the plug-in's own rules, and the build's generator and the plug-in must write the
// same style file, so they share that code (it needs nothing above host, platform and folder).
bool includeAllowed(const std::string& from, const std::string& to) {
    if (from == to)
        return true;
    if (from == "tools")
        return to == "host" || to == "platform" || to == "folder" || to == "styles";
    const auto& ranks = libraryRanks();
    const auto fromRank = ranks.find(from);
    if (fromRank == ranks.end())
        return true;
    const auto toRank = ranks.find(to);
    if (toRank == ranks.end())
        return false;
    return toRank->second < fromRank->second;
}

// Files allowed rooms beyond their own room's rule, each for a reason of its own.
//   tools/brindle/CheckCommand.cpp -> grammar, lexer: `brindle check` says why a grammar fails
//     to load and which predicates the lexer ignores. The plug-in keeps those reasons from the
//     editor and exports only the nine host functions, so the command cannot ask the library;
//     it runs the plug-in's grammar loading and its check of queries itself.
const std::map<std::string, std::set<std::string>>& fileExceptions() {
    static const std::map<std::string, std::set<std::string>> exceptions = {
        {"tools/brindle/CheckCommand.cpp", {"grammar", "lexer"}},
    };
    return exceptions;
}

bool includeAllowedInFile(const std::string& file, const std::string& from, const std::string& to) {
    const auto exception = fileExceptions().find(file);
    return includeAllowed(from, to) ||
           (exception != fileExceptions().end() && exception->second.count(to) > 0);
}

TEST(IncludeOrder, RuleTable) {
    struct Row {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Row rows[] = {
        {"lexer", "lexer", true},     {"lexer", "grammar", true},  {"lexer", "host", true},
        {"lexer", "platform", true},  {"lexer", "catalog", false}, {"lexer", "plugin", false},
        {"grammar", "lexer", false},  {"grammar", "host", true},   {"host", "platform", false},
        {"platform", "host", false},  {"catalog", "lexer", true},  {"catalog", "plugin", false},
        {"plugin", "catalog", true},  {"tools", "host", true},     {"tools", "lexer", false},
        {"tools", "catalog", false},  {"tests", "lexer", true},    {"bench", "catalog", true},
        {"lexer", "tools", false},    {"plugin", "tests", false},  {"tools", "styles", true},
        {"plugin", "styles", true},   {"styles", "host", true},    {"styles", "grammar", false},
        {"grammar", "styles", false}, {"styles", "lexer", false},  {"tools", "folder", true},
        {"grammar", "folder", true},  {"styles", "folder", true},  {"folder", "platform", true},
        {"folder", "grammar", false}, {"folder", "styles", false}, {"host", "folder", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(includeAllowed(row.from, row.to), row.allowed) << row.from << " -> " << row.to;
    // The exception is one file's and its rooms'.
    EXPECT_TRUE(includeAllowedInFile("tools/brindle/CheckCommand.cpp", "tools", "grammar"));
    EXPECT_TRUE(includeAllowedInFile("tools/brindle/CheckCommand.cpp", "tools", "lexer"));
    EXPECT_FALSE(includeAllowedInFile("tools/brindle/CheckCommand.cpp", "tools", "catalog"));
    EXPECT_FALSE(includeAllowedInFile("tools/brindle/main.cpp", "tools", "grammar"));
    EXPECT_FALSE(includeAllowedInFile("tools/brindle/CheckCommand.h", "tools", "grammar"));
}

// The quoted includes of a file that name a room ("room/File.h"), with their line numbers.
std::vector<std::pair<int, std::string>> quotedIncludes(const std::filesystem::path& file) {
    static const std::regex include(R"(^\s*#\s*include\s+"([A-Za-z_]+)/[^"]+")");
    std::vector<std::pair<int, std::string>> found;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (std::regex_search(line, match, include))
            found.emplace_back(number, match[1].str());
    }
    return found;
}

TEST(IncludeOrder, EveryIncludeOfTheTreePointsDown) {
    const char* rooms[] = {"platform", "host",    "folder", "grammar", "styles",
                           "lexer",    "catalog", "plugin", "tools"};
    std::ostringstream wrong;
    int checked = 0;
    for (const char* room : rooms) {
        const auto folder = kSourceDir / room;
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const auto extension = entry.path().extension();
            if (extension != ".h" && extension != ".cpp" && extension != ".c")
                continue;
            const std::string file =
                std::filesystem::relative(entry.path(), kSourceDir).generic_string();
            for (const auto& [line, target] : quotedIncludes(entry.path())) {
                ++checked;
                if (!includeAllowedInFile(file, room, target))
                    wrong << file << ":" << line << " includes " << target << "/\n";
            }
        }
    }
    EXPECT_GT(checked, 0) << "no include was read: is the source folder right?";
    EXPECT_EQ(wrong.str(), "") << "includes against the order of the rooms";
}

// Inside lexer/, the passes have a floor of their own, lexer/passes/: small functions over plain
// data that tests drive without a document. The state of a document and the lexer (what is kept
// between calls, and the editor-facing object) stand on them in lexer/ itself. A pass may include
// other passes and the rooms below lexer/, never a file of lexer/ outside its floor.
bool passIncludeAllowed(const std::string& included) {
    return included.rfind("lexer/", 0) != 0 || included.rfind("lexer/passes/", 0) == 0;
}

TEST(IncludeOrder, PassIncludeRuleTable) {
    struct Row {
        const char* included;
        bool allowed;
    };
    const Row rows[] = {
        {"lexer/passes/ByteRange.h", true}, {"grammar/Grammar.h", true},
        {"host/StyleNames.h", true},        {"lexer/DocumentState.h", false},
        {"lexer/GrammarLookup.h", false},   {"lexer/passesX/Folding.h", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(passIncludeAllowed(row.included), row.allowed) << row.included;
}

TEST(IncludeOrder, TheLexersPassesNeverIncludeItsState) {
    static const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::ostringstream wrong;
    int passes = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(kSourceDir / "lexer" / "passes")) {
        if (!entry.is_regular_file())
            continue;
        ++passes;
        const std::string file =
            std::filesystem::relative(entry.path(), kSourceDir).generic_string();
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (std::regex_search(line, match, include) && !passIncludeAllowed(match[1].str()))
                wrong << file << ":" << number << " includes " << match[1].str() << "\n";
        }
    }
    EXPECT_GT(passes, 0);
    // The state and the lexer stay above the floor.
    for (const char* state : {"DocumentCache", "DocumentState", "FoldState", "InjectionSites",
                              "PlainDocuments", "TreeSitterILexer"})
        EXPECT_TRUE(std::filesystem::exists(kSourceDir / "lexer" / (std::string(state) + ".h")))
            << state;
    EXPECT_EQ(wrong.str(), "") << "a pass that includes the state it is below";
}

} // namespace
} // namespace brindle::test
