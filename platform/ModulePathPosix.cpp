// POSIX backend of the module services: dladdr finds the file that holds an address.
#include "platform/ModulePath.h"
#include "platform/Utf16Conversion.h"

#include <dlfcn.h>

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
    return utf16FromUtf8(info.dli_fname);
}

void disableThreadNotifications(ModuleHandle) {}

} // namespace brindle::platform
