// POSIX backend of the module services: dladdr finds the file that holds an address.
#include "platform/ModulePath.h"
#include "platform/Utf16Conversion.h"

#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace brindle::platform {

namespace {
// Any function of this module will do: its address lies inside the module's mapped image.
void anchor() {}
} // namespace

ModuleHandle currentModule() {
    return reinterpret_cast<void*>(&anchor);
}

std::u16string modulePath(ModuleHandle module) {
    Dl_info info{};
    if (module == nullptr || dladdr(module, &info) == 0 || info.dli_fname == nullptr)
        return {};
    if (info.dli_fname[0] == '/')
        return utf16FromUtf8(info.dli_fname);
    // A module opened by a relative path is reported by that path; made absolute now, the
    // folder beside it stays the same when the host later changes its working folder. When
    // that cannot be done, no path is better than one that follows the working folder.
    const std::unique_ptr<char, decltype(&std::free)> absolute(realpath(info.dli_fname, nullptr),
                                                               &std::free);
    return absolute ? utf16FromUtf8(absolute.get()) : std::u16string();
}

// A thread can be waited for while the module is unloaded: the module is left to the host.
bool keepLoadedUntilExit(ModuleHandle) {
    return false;
}

void disableThreadNotifications(ModuleHandle) {}

} // namespace brindle::platform
