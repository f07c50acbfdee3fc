// The built plug-in library loaded from a copy in a plug-in folder, with its lexer-provider
// exports bound: each distinct path is a load of its own, with its own catalogue, unloaded
// (catalogue and grammars destroyed) when the object goes.
#pragma once

#include "host/ILexer.h"

#include <filesystem>
#include <string>

namespace brindle::test {

class PluginLibrary {
public:
    // Copies the built plug-in to the path and opens it there. loaded() tells whether that
    // worked; a failure is also reported to the running test.
    explicit PluginLibrary(const std::filesystem::path& libraryPath);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr && CreateLexer != nullptr; }
    // Closes the library now (the destructor then does nothing).
    void unload();

    // The lexer name at the index, read through a buffer as large as the editor's.
    std::string lexerName(unsigned int index) const;

    int (*GetLexerCount)() = nullptr;
    void (*GetLexerName)(unsigned int, char*, int) = nullptr;
    ILexer5* (*CreateLexer)(const char*) = nullptr;

private:
    void* handle_ = nullptr;
};

// Whether the library file at the path is mapped into this process (without loading it).
bool isLibraryLoaded(const std::filesystem::path& path);

} // namespace brindle::test
