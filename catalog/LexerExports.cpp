// The lexer-provider exports (filled in with the catalogue).
#include "plugin/HostTypes.h"
#include "plugin/ILexer.h"

BRINDLE_EXPORT int BRINDLE_METHOD GetLexerCount() { return 0; }

BRINDLE_EXPORT void BRINDLE_METHOD GetLexerName(unsigned int, char* name, int length) {
    if (name != nullptr && length > 0)
        name[0] = '\0';
}

BRINDLE_EXPORT brindle::ILexer5* BRINDLE_METHOD CreateLexer(const char*) { return nullptr; }
