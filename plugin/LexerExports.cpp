// The lexer-provider exports the editor calls: the number of lexers, their names, and a new
// lexer by name. Each is a thin shim over the catalogue that lets nothing escape.
#include "catalog/GrammarCatalog.h"
#include "host/HostTypes.h"
#include "host/ILexer.h"
#include "lexer/TreeSitterILexer.h"
#include "plugin/PluginState.h"

#include <cstdint>

using namespace brindle;

// Runs discovery on the first call; later calls report the same list.
BRINDLE_EXPORT int BRINDLE_METHOD GetLexerCount() {
    try {
        GrammarCatalog& catalog = GrammarCatalog::instance();
        catalog.discover(pluginModule());
        return catalog.lexerCount();
    } catch (...) {
        return 0;
    }
}

// Does not run discovery: before the first count every index is out of range.
BRINDLE_EXPORT void BRINDLE_METHOD GetLexerName(unsigned int index, char* name, int length) {
    try {
        GrammarCatalog::instance().lexerName(static_cast<std::uint32_t>(index), name, length);
    } catch (...) {
    }
}

// The editor owns the lexer and ends it with Release().
BRINDLE_EXPORT ILexer5* BRINDLE_METHOD CreateLexer(const char* name) {
    try {
        return GrammarCatalog::instance().createLexer(name);
    } catch (...) {
        return nullptr;
    }
}
