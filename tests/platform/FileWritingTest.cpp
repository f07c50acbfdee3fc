// The atomic file write on an existing file that belongs to its user: written through symbolic
// links to their final target, the old file's mode kept, a read-only file or one that is not a
// file left as it was; and the size limit of whole-file reads.
#include "platform/FileWriting.h"
#include "platform/FileSystem.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;
using platform::ExistingFile;

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The names in a folder, so that a temporary file left behind shows.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileAtomically, ReplacingWritesThroughSymbolicLinksToTheirTarget) {
    TempFolder temp;
    // The user keeps the real file elsewhere (say, a folder of dotfiles) and links to it twice.
    const fs::path real = temp.write("dotfiles/Brindle.xml", "old");
    fs::create_directories(temp.path() / "config");
    fs::create_symlink("../dotfiles/Brindle.xml", temp.path() / "config/middle.xml");
    const fs::path link = temp.path() / "config/Brindle.xml";
    fs::create_symlink("middle.xml", link);

    ASSERT_TRUE(platform::writeFileAtomically(widePath(link), "new", ExistingFile::Replace));
    EXPECT_EQ(readFile(real), "new");
    // Both links are still links to where they pointed, and nothing else is left.
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "middle.xml");
    EXPECT_EQ(fs::read_symlink(temp.path() / "config/middle.xml"), "../dotfiles/Brindle.xml");
    EXPECT_EQ(namesIn(temp.path() / "config"),
              (std::vector<std::string>{"Brindle.xml", "middle.xml"}));
    EXPECT_EQ(namesIn(temp.path() / "dotfiles"), std::vector<std::string>{"Brindle.xml"});
}

TEST(WriteFileAtomically, ReplacingKeepsTheModeAndNeverTakesAReadOnlyFile) {
    struct Case {
        mode_t mode;
        bool replaced;
    };
    const Case cases[] = {
        {0600, true},
        {0640, true},
        {0755, true},
        {0200, true},
        // No write bit for anyone: the user made it read-only (the superuser too must leave it).
        {0444, false},
        {0400, false},
        {0000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode));
        TempFolder temp;
        const fs::path file = temp.write("Brindle.xml", "old");
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        EXPECT_EQ(platform::writeFileAtomically(widePath(file), "new", ExistingFile::Replace),
                  c.replaced);
        EXPECT_EQ(modeOf(file), c.mode);
        chmod(file.c_str(), 0600);
        EXPECT_EQ(readFile(file), c.replaced ? "new" : "old");
        EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"Brindle.xml"});
    }
    // A read-only file behind a link is as much the user's.
    TempFolder temp;
    const fs::path real = temp.write("real.xml", "old");
    chmod(real.c_str(), 0444);
    fs::create_symlink(real, temp.path() / "Brindle.xml");
    EXPECT_FALSE(platform::writeFileAtomically(widePath(temp.path() / "Brindle.xml"), "new",
                                               ExistingFile::Replace));
    chmod(real.c_str(), 0600);
    EXPECT_EQ(readFile(real), "old");
}

TEST(WriteFileAtomically, WhatIsNotAFileToReplaceIsLeftAsItWas) {
    TempFolder temp;
    // A link to nothing: there is no target to write to, and the link stays.
    const fs::path dangling = temp.path() / "dangling.xml";
    fs::create_symlink(temp.path() / "gone.xml", dangling);
    EXPECT_FALSE(platform::writeFileAtomically(widePath(dangling), "x", ExistingFile::Replace));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_FALSE(fs::exists(temp.path() / "gone.xml"));
    // A folder, directly or behind a link.
    fs::create_directory(temp.path() / "folder.xml");
    fs::create_directory_symlink(temp.path() / "folder.xml", temp.path() / "link-to-folder.xml");
    for (const char* name : {"folder.xml", "link-to-folder.xml"}) {
        EXPECT_FALSE(
            platform::writeFileAtomically(widePath(temp.path() / name), "x", ExistingFile::Replace))
            << name;
        EXPECT_TRUE(fs::is_directory(temp.path() / name)) << name;
    }
    // Keeping refuses a link to a file as it refuses the file.
    const fs::path real = temp.write("real.xml", "mine");
    fs::create_symlink(real, temp.path() / "link.xml");
    EXPECT_FALSE(
        platform::writeFileAtomically(widePath(temp.path() / "link.xml"), "x", ExistingFile::Keep));
    EXPECT_EQ(readFile(real), "mine");
    EXPECT_TRUE(fs::is_symlink(temp.path() / "link.xml"));
    EXPECT_TRUE(fs::is_empty(temp.path() / "folder.xml"));
    EXPECT_EQ(namesIn(temp.path()),
              (std::vector<std::string>{"dangling.xml", "folder.xml", "link-to-folder.xml",
                                        "link.xml", "real.xml"}));
}

TEST(ReadFileBytes, AFileOverTheLimitIsNotRead) {
    TempFolder temp;
    const std::string bytes(100'000, 'x');
    const fs::path file = temp.write("big.xml", bytes);
    struct Case {
        std::size_t limit;
        bool read;
    };
    for (const Case& c :
         {Case{100'000, true}, Case{99'999, false}, Case{0, false}, Case{SIZE_MAX, true}}) {
        SCOPED_TRACE(c.limit);
        const std::optional<std::string> read = platform::readFileBytes(widePath(file), c.limit);
        EXPECT_EQ(read.has_value(), c.read);
        if (read) {
            EXPECT_TRUE(*read == bytes);
        }
    }
    EXPECT_EQ(platform::readFileBytes(widePath(temp.write("empty.xml", "")), 0), "");
}

} // namespace
} // namespace brindle::test
