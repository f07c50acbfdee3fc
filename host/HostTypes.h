// Basic types and calling conventions shared by the editor host interfaces.
#pragma once

#include <cstddef>

namespace brindle {

// Document positions, lines and lengths: signed, pointer-sized.
using Position = std::ptrdiff_t;
// The unsigned start position that Lex and Fold receive.
using PositionU = std::size_t;

} // namespace brindle

#if defined(_WIN32)
// Methods of the editor's lexer and document interfaces, and the lexer-provider exports.
#define BRINDLE_METHOD __stdcall
// The plug-in functions of the editor's plug-in interface.
#define BRINDLE_PLUGIN_CALL __cdecl
#define BRINDLE_EXPORT extern "C" __declspec(dllexport)
#else
#define BRINDLE_METHOD
#define BRINDLE_PLUGIN_CALL
#define BRINDLE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
