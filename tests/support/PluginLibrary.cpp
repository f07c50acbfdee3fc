// Loading a copy of the built plug-in with dlopen and binding its lexer-provider exports.
#include "support/PluginLibrary.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace brindle::test {

namespace fs = std::filesystem;

namespace {

template <typename Function> void bind(void* handle, Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(dlsym(handle, name));
    if (function == nullptr)
        ADD_FAILURE() << "missing export " << name;
}

} // namespace

PluginLibrary::PluginLibrary(const fs::path& libraryPath) {
    fs::copy_file(kPluginPath, libraryPath, fs::copy_options::overwrite_existing);
    handle_ = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        ADD_FAILURE() << "dlopen: " << dlerror();
        return;
    }
    bind(handle_, GetLexerCount, "GetLexerCount");
    bind(handle_, GetLexerName, "GetLexerName");
    bind(handle_, CreateLexer, "CreateLexer");
}

PluginLibrary::~PluginLibrary() {
    unload();
}

void PluginLibrary::unload() {
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = nullptr;
    GetLexerCount = nullptr;
    GetLexerName = nullptr;
    CreateLexer = nullptr;
}

std::string PluginLibrary::lexerName(unsigned int index) const {
    std::string buffer(101, '#');
    buffer.back() = '\0';
    GetLexerName(index, buffer.data(), 100);
    return buffer.c_str();
}

bool isLibraryLoaded(const fs::path& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace brindle::test
