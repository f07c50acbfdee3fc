// Loading a copy of the built plug-in and binding its exports.
#include "support/PluginLibrary.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace brindle::test {

namespace fs = std::filesystem;

namespace {

// The editor's buffer for a lexer name is of this order.
constexpr int kLexerNameCapacity = 100;

} // namespace

PluginLibrary::PluginLibrary(const fs::path& libraryPath) {
    fs::copy_file(kPluginPath, libraryPath, fs::copy_options::overwrite_existing);
    library_ = platform::loadLibrary(libraryPath.u16string());
    if (library_ == nullptr) {
        ADD_FAILURE() << "cannot load " << libraryPath;
        return;
    }
    std::vector<std::string> missing;
    static_cast<tools::PluginExports&>(*this) = tools::bindPluginExports(library_, &missing);
    for (const std::string& name : missing)
        ADD_FAILURE() << "missing export " << name;
}

void PluginLibrary::unload() {
    // The pointers go first: they point into the library.
    static_cast<tools::PluginExports&>(*this) = {};
    library_.reset();
}

std::string PluginLibrary::lexerName(unsigned int index) const {
    return tools::lexerNameAt(*this, index, kLexerNameCapacity);
}

bool isLibraryLoaded(const fs::path& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace brindle::test
