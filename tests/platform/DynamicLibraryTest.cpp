// Loading libraries, finding their exports, and telling which module holds an address.
#include "platform/DynamicLibrary.h"

#include "platform/ModulePath.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;

// Follows a grammar library from path to handle, from handle to exported symbol, and from that
// symbol's address back to the path. Failures along the way are expected as null handles, null
// symbols or empty paths, which callers can test for directly.
TEST(DynamicLibrary, LoadsAGrammarAndFindsItsEntry) {
    TempFolder folder;
    // A path that is not ASCII reaches the loader intact.
    const fs::path copy =
        folder.copy(kGrammarDir / "tree-sitter-json.dll", "\xC3\xA9t\xC3\xA9/tree-sitter-json.dll");
    for (const fs::path& path : {kGrammarDir / "tree-sitter-json.dll", copy}) {
        SCOPED_TRACE(path.string());
        const platform::LibraryHandle library = platform::loadLibrary(widePath(path));
        ASSERT_NE(library, nullptr);
        EXPECT_NE(platform::findSymbol(library, "tree_sitter_json"), nullptr);
        // A name that merely begins with a real export must not match it.
        EXPECT_EQ(platform::findSymbol(library, "tree_sitter_jsonx"), nullptr);
        EXPECT_EQ(platform::findSymbol(library, "tree_sitter_c_sharp"), nullptr);
        EXPECT_EQ(platform::findSymbol(library, ""), nullptr);
    }
}

TEST(DynamicLibrary, WhatCannotBeLoadedGivesNull) {
    TempFolder folder;
    const fs::path text = folder.write("tree-sitter-text.dll", "not a library\n");
    const fs::path empty = folder.write("tree-sitter-empty.dll", "");
    // Four different failures: no such file, a file with the wrong content, a file of zero bytes,
    // and a folder.
    for (const fs::path& path :
         {folder.path() / "tree-sitter-missing.dll", text, empty, folder.path()}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(platform::loadLibrary(widePath(path)), nullptr);
    }
    // The symbol name is one the JSON grammar really exports, so the null result is due to the
    // empty handle.
    EXPECT_EQ(platform::findSymbol(platform::LibraryHandle(), "tree_sitter_json"), nullptr);
}

TEST(ModulePath, NamesTheFileThatHoldsAnAddress) {
    const fs::path path = kGrammarDir / "tree-sitter-json.dll";
    const platform::LibraryHandle library = platform::loadLibrary(widePath(path));
    ASSERT_NE(library, nullptr);
    void* entry = platform::findSymbol(library, "tree_sitter_json");
    ASSERT_NE(entry, nullptr);
    // The path has to come back spelt exactly as it was given to the loader, not just name the
    // same file.
    EXPECT_EQ(platform::modulePath(entry), widePath(path));

    // The module holding this code is the test program itself (the core is linked in).
    const std::u16string self = platform::modulePath(platform::currentModule());
    EXPECT_FALSE(self.empty());
    // A null address belongs to no module and gives an empty path.
    EXPECT_EQ(platform::modulePath(nullptr), u"");
}

} // namespace
} // namespace brindle::test
