// The file-system queries of the platform layer: kind of an entry, listing a folder by a pattern,
// and reading a file's raw bytes.
#include "platform/FileSystem.h"

#include "platform/Utf16Conversion.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;
using platform::EntryKind;

// Builds real entries in a temporary folder for each test, then queries them through the platform
// layer with UTF-16 paths. The answers are optionals: no value means the path could not be
// answered for, while an empty list or an empty string is a successful result. The tests keep
// these two outcomes apart, so a caller can tell an empty folder or file from a missing one.
TEST(EntryKind, FilesFoldersLinksAndNothing) {
    TempFolder folder;
    const fs::path file = folder.write("file.scm", "x");
    const fs::path empty = folder.write("empty", "");
    const fs::path sub = folder.path() / "sub";
    fs::create_directory(sub);
    const fs::path unicode = folder.write("\xC3\xA9t\xC3\xA9.scm", "x");
    // Links are followed, so the kind reported is that of the target. The third link points at
    // nothing and counts as no entry, although the link itself exists.
    fs::create_symlink(file, folder.path() / "link-to-file");
    fs::create_directory_symlink(sub, folder.path() / "link-to-folder");
    fs::create_symlink(folder.path() / "gone", folder.path() / "dangling");

    struct Case {
        fs::path path;
        std::optional<EntryKind> kind;
    };
    const Case cases[] = {
        {file, EntryKind::File},
        {empty, EntryKind::File},
        {unicode, EntryKind::File},
        {sub, EntryKind::Directory},
        {folder.path(), EntryKind::Directory},
        {folder.path() / "link-to-file", EntryKind::File},
        {folder.path() / "link-to-folder", EntryKind::Directory},
        {folder.path() / "dangling", std::nullopt},
        {folder.path() / "missing", std::nullopt},
        {folder.path() / "missing" / "deeper", std::nullopt},
        {file / "below-a-file", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(platform::entryKind(widePath(c.path)), c.kind);
    }
    EXPECT_EQ(platform::entryKind(u""), std::nullopt);
}

// Folder listings come in no guaranteed order, so both sides are sorted before they are compared.
std::vector<std::u16string> sorted(std::vector<std::u16string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The pattern must cover the whole name, which rules out the "x" prefix and the ".bak" suffix. The
// star may match nothing, so "tree-sitter-.dll" is listed, but "tree-sitter.dll" lacks the second
// hyphen.
TEST(ListFolder, ReturnsTheNamesThatMatchThePattern) {
    TempFolder folder;
    for (const char* name :
         {"tree-sitter-json.dll", "tree-sitter-c-sharp.dll", "tree-sitter-.dll",
          "tree-sitter-\xC3\xA9.dll",
          "tree-sitter-\xE9.dll", // not UTF-8: escaped, not lost
          "json-highlights.scm", "tree-sitter-json.dll.bak", "tree-sitter-json.so",
          "xtree-sitter-json.dll", "tree-sitter.dll", ".tree-sitter-hidden.dll"})
        folder.write(name, "");
    // Entries of every kind are listed, folders included.
    fs::create_directory(folder.path() / "tree-sitter-folder.dll");

    const auto names = platform::listFolder(widePath(folder.path()), u"tree-sitter-*.dll");
    ASSERT_TRUE(names.has_value());
    // The stray byte E9 is expected as DC00 + E9 = DCE9, a lone surrogate that valid UTF-8 never
    // produces. It therefore stays distinct from the properly encoded name, which gives 00E9.
    EXPECT_EQ(sorted(*names), sorted({u"tree-sitter-json.dll", u"tree-sitter-c-sharp.dll",
                                      u"tree-sitter-.dll", u"tree-sitter-\u00E9.dll",
                                      u"tree-sitter-\xDCE9.dll", u"tree-sitter-folder.dll"}));

    // A listed name, escaped or not, leads back to its file.
    for (const std::u16string& name : *names)
        EXPECT_TRUE(platform::entryKind(widePath(folder.path()) + u"/" + name).has_value())
            << platform::utf8FromUtf16(name);
}

TEST(ListFolder, EmptyMissingAndNotAFolder) {
    TempFolder folder;
    const auto empty = platform::listFolder(widePath(folder.path()), u"tree-sitter-*.dll");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    // The folder is no longer empty, yet the result must still be an empty list and not a failure.
    folder.write("other.txt", "");
    const auto nothingMatches = platform::listFolder(widePath(folder.path()), u"tree-sitter-*.dll");
    ASSERT_TRUE(nothingMatches.has_value());
    EXPECT_TRUE(nothingMatches->empty());

    // The pattern "*" accepts any name, so the missing value can only come from the path.
    EXPECT_EQ(platform::listFolder(widePath(folder.path() / "missing"), u"*"), std::nullopt);
    EXPECT_EQ(platform::listFolder(widePath(folder.path() / "other.txt"), u"*"), std::nullopt);
    EXPECT_EQ(platform::listFolder(u"", u"*"), std::nullopt);
}

TEST(ReadFileBytes, ReturnsEveryByteUnchanged) {
    TempFolder folder;
    // Multiplying by 7919 alone would repeat every 256 bytes; adding i / 256 shifts each block of
    // 256 by one more, so neighbouring blocks differ.
    std::string large;
    // Longer than one read chunk, with no period that a lost or repeated chunk would hide.
    for (std::size_t i = 0; i < 200'003; ++i)
        large.push_back(static_cast<char>((i * 7919u + i / 256u) & 0xFF));
    // The byte order mark and the CRLF pairs must survive as they are. The string with a NUL is
    // given its length of 8, since it would otherwise be cut after the first character.
    const std::string cases[] = {
        "",
        "(string) @string\n",
        "\xEF\xBB\xBF(string) @string\r\n(number) @number\r\n",
        std::string("a\0b\r\r\n\x1A\xFF", 8), // NUL, lone CR, Ctrl-Z, a high byte
        large,
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        const fs::path file = folder.write("query.scm", bytes);
        const std::optional<std::string> read = platform::readFileBytes(widePath(file));
        ASSERT_TRUE(read.has_value());
        // Comparing inside EXPECT_TRUE keeps a failure from printing both strings, the largest of
        // which has 200,003 bytes; the traced size tells which case failed.
        EXPECT_TRUE(*read == bytes);
    }
}

TEST(ReadFileBytes, FoldersAndMissingPathsAreNotFiles) {
    TempFolder folder;
    const fs::path file = folder.write("q.scm", "x");
    EXPECT_EQ(platform::readFileBytes(widePath(folder.path())), std::nullopt);
    EXPECT_EQ(platform::readFileBytes(widePath(folder.path() / "missing.scm")), std::nullopt);
    // A path that continues below a regular file gives no value, just as a missing file does.
    EXPECT_EQ(platform::readFileBytes(widePath(file / "below")), std::nullopt);
    EXPECT_EQ(platform::readFileBytes(u""), std::nullopt);
    // A link to a file is read through to the target's content.
    fs::create_symlink(file, folder.path() / "link.scm");
    EXPECT_EQ(platform::readFileBytes(widePath(folder.path() / "link.scm")), "x");
}

} // namespace
} // namespace brindle::test
