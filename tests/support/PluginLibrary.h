// The built plug-in library loaded from a copy in a plug-in folder, with its exports bound as
// every host of ours binds them: each distinct path is a load of its own, with its own
// catalogue, unloaded (catalogue and grammars destroyed) when the object goes.
#pragma once

#include "platform/DynamicLibrary.h"
#include "tools/common/PluginExports.h"

#include <filesystem>
#include <string>

namespace brindle::test {

// The export pointers (plugin.CreateLexer(...), plugin.isUnicode() and so on) are those of
// tools::PluginExports, valid until unload().
class PluginLibrary : public tools::PluginExports {
public:
    // Copies the built plug-in to the path and opens it there. loaded() tells whether that
    // worked; a failure, and every export the library lacks, is reported to the running test.
    explicit PluginLibrary(const std::filesystem::path& libraryPath);
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool loaded() const { return library_ != nullptr && CreateLexer != nullptr; }
    // Closes the library now (the destructor then does nothing).
    void unload();

    // The lexer name at the index, read through a buffer as large as the editor's; bytes the
    // library leaves unwritten read as '#'.
    std::string lexerName(unsigned int index) const;

private:
    platform::LibraryHandle library_;
};

// Whether the library file at the path is mapped into this process (without loading it).
bool isLibraryLoaded(const std::filesystem::path& path);

} // namespace brindle::test
