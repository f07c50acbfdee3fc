// The private calls a Brindle lexer answers (ILexer5::PrivateCall), for our own hosts: the
// tools reach the lexer only through the plug-in's exports.
#pragma once

namespace brindle {

// PrivateCall(kPrivateCallPlainReason, nullptr) answers why the lexer's document is shown plain
// (its parse was given up), as a NUL-terminated UTF-8 string owned by the lexer and valid until
// its next call, or null when it is not.
inline constexpr int kPrivateCallPlainReason = 0x42524E01;

} // namespace brindle
