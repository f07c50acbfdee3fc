// Win32 backend of library loading: LoadLibraryW, GetProcAddress and FreeLibrary.
#include "platform/DynamicLibrary.h"
#include "platform/Win32Text.h"

#include <windows.h>

namespace brindle::platform {

namespace {

// The system's message for an error code, on one line: "error 193: ... is not a valid Win32
// application".
std::string systemMessage(DWORD code) {
    std::string message = "error " + std::to_string(code);
    char text[512] = {};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       text, static_cast<DWORD>(sizeof text), nullptr);
    std::string words(text, length);
    while (!words.empty() && (words.back() == '\r' || words.back() == '\n' || words.back() == ' '))
        words.pop_back();
    for (char& c : words) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    if (!words.empty())
        message += ": " + words;
    return message;
}

} // namespace

void LibraryCloser::operator()(void* library) const noexcept {
    FreeLibrary(static_cast<HMODULE>(library));
}

LibraryHandle loadLibrary(const std::u16string& path, std::string* reason) {
    if (path.empty()) {
        if (reason != nullptr)
            *reason = "no path";
        return nullptr;
    }
    // A damaged library, or one missing a library it needs, may make Windows show an error
    // box and wait for someone to close it, unless the thread's error mode asks it to fail
    // the call instead. The mode is the caller's: it is put back as it was.
    DWORD previousMode = 0;
    const bool modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode) != 0;
    LibraryHandle library(LoadLibraryW(wideText(path)));
    const DWORD error = library ? ERROR_SUCCESS : GetLastError();
    if (modeSet)
        SetThreadErrorMode(previousMode, nullptr);
    if (!library && reason != nullptr)
        *reason = systemMessage(error);
    return library;
}

void* findSymbol(const LibraryHandle& library, const std::string& name) {
    if (!library || name.empty())
        return nullptr;
    // GetProcAddress gives a function pointer type; callers cast the address to the function's
    // real type, as with dlsym.
    return reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(library.get()), name.c_str()));
}

} // namespace brindle::platform
