// The plug-in library's exports as every host we write binds them: the editor's plug-in
// functions and the lexer provider's three functions, found by name in a loaded library.
#pragma once

#include "host/ILexer.h"
#include "host/NppPluginInterface.h"
#include "platform/DynamicLibrary.h"

#include <string>
#include <vector>

namespace brindle::tools {

// Fields: one pointer per export, by the signatures of the editor's two protocols; null when
// the library does not export that name. Valid while the library they came from stays loaded.
struct PluginExports {
    // The editor's plug-in functions: a library that only provides lexers has none of them.
    HostBool(BRINDLE_PLUGIN_CALL* isUnicode)() = nullptr;
    void(BRINDLE_PLUGIN_CALL* setInfo)(NppData) = nullptr;
    const char16_t*(BRINDLE_PLUGIN_CALL* getName)() = nullptr;
    FuncItem*(BRINDLE_PLUGIN_CALL* getFuncsArray)(int*) = nullptr;
    void(BRINDLE_PLUGIN_CALL* beNotified)(SCNotification*) = nullptr;
    HostLResult(BRINDLE_PLUGIN_CALL* messageProc)(HostUInt, HostWParam, HostLParam) = nullptr;
    // The lexer provider: every lexer library has these three.
    int(BRINDLE_METHOD* GetLexerCount)() = nullptr;
    void(BRINDLE_METHOD* GetLexerName)(unsigned int, char*, int) = nullptr;
    ILexer5*(BRINDLE_METHOD* CreateLexer)(const char*) = nullptr;

    bool hasPluginFunctions() const {
        return isUnicode && setInfo && getName && getFuncsArray && beNotified && messageProc;
    }
    bool hasLexerProvider() const { return GetLexerCount && GetLexerName && CreateLexer; }
};

// Finds every export in the library (a null handle finds none). The name of each one it lacks
// is appended to `missing` when that is given.
PluginExports bindPluginExports(const platform::LibraryHandle& library,
                                std::vector<std::string>* missing = nullptr);

// The lexer name at the index, read as the editor reads it: through a buffer of `capacity`
// bytes. Bytes the library leaves unwritten read as '#' (a name never written is not empty),
// and a name the library does not end is cut at the capacity. Empty when the library has no
// GetLexerName or the capacity is not positive.
std::string lexerNameAt(const PluginExports& exports, unsigned int index, int capacity);

} // namespace brindle::tools
