// The one owning handle for a lexer: a lexer has no public destructor and ends with Release,
// so whoever holds one holds it in this handle.
#pragma once

#include "host/ILexer.h"

#include <memory>

namespace brindle {

// Ends a lexer the way the editor does. Works for ILexer5 and for any class derived from it.
struct LexerReleaser {
    template <typename Lexer> void operator()(Lexer* lexer) const noexcept { lexer->Release(); }
};

// Owns one lexer of the given class; Release runs when the handle goes. A lexer made by a
// loaded library must be released before that library is unloaded.
template <typename Lexer> using LexerHandleOf = std::unique_ptr<Lexer, LexerReleaser>;
using LexerHandle = LexerHandleOf<ILexer5>;

} // namespace brindle
