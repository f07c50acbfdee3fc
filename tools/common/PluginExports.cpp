// Binding the plug-in library's exports by name.
#include "tools/common/PluginExports.h"

namespace brindle::tools {

namespace {

template <typename Function>
void bind(const platform::LibraryHandle& library, const char* name, Function& function,
          std::vector<std::string>* missing) {
    function = reinterpret_cast<Function>(platform::findSymbol(library, name));
    if (function == nullptr && missing != nullptr)
        missing->emplace_back(name);
}

} // namespace

PluginExports bindPluginExports(const platform::LibraryHandle& library,
                                std::vector<std::string>* missing) {
    PluginExports exports;
    bind(library, "isUnicode", exports.isUnicode, missing);
    bind(library, "setInfo", exports.setInfo, missing);
    bind(library, "getName", exports.getName, missing);
    bind(library, "getFuncsArray", exports.getFuncsArray, missing);
    bind(library, "beNotified", exports.beNotified, missing);
    bind(library, "messageProc", exports.messageProc, missing);
    bind(library, "GetLexerCount", exports.GetLexerCount, missing);
    bind(library, "GetLexerName", exports.GetLexerName, missing);
    bind(library, "CreateLexer", exports.CreateLexer, missing);
    return exports;
}

std::string lexerNameAt(const PluginExports& exports, unsigned int index, int capacity) {
    if (exports.GetLexerName == nullptr || capacity <= 0)
        return {};
    // One byte more than the library is told of, so the name always ends; bytes it did not
    // write read as '#', so a name never written shows as such rather than as empty.
    std::string buffer(static_cast<std::size_t>(capacity) + 1, '#');
    buffer.back() = '\0';
    exports.GetLexerName(index, buffer.data(), capacity);
    return buffer.c_str();
}

} // namespace brindle::tools
