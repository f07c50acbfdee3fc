// The "Grammar status..." command: the grammar folder and, for every grammar library in it,
// whether it loaded or why not, in a message box owned by the editor's window.
#pragma once

#include "host/NppPluginInterface.h"
#include "lexer/PlainDocuments.h"
#include "plugin/About.h"

#include <string>
#include <vector>

namespace brindle {

class GrammarCatalog;

// One grammar library of the folder: its language name (UTF-8, as printableName shows it) and
// what became of it.
struct GrammarStatusRow {
    std::string language;
    std::string state;
};

// A row for every "tree-sitter-<language>.dll" of the catalogue's folder, sorted by language:
// each language the catalogue offers or serves for injections is loaded (if it was not yet),
// so that its row says whether it loads; the others say why they are not offered.
std::vector<GrammarStatusRow> grammarStatusRows(GrammarCatalog& catalog);

// The box's text: the folder, then one line per row (or why there is nothing to show), then the
// documents shown plain because their parse was given up, with why.
std::u16string grammarStatusText(const std::u16string& folder, bool folderExists,
                                 const std::vector<GrammarStatusRow>& rows,
                                 const std::vector<PlainDocument>& plain = {});

// The box for the catalogue (discovered by the caller), owned by the given window.
MessageBoxRequest grammarStatusRequest(WindowHandle owner, GrammarCatalog& catalog);

// The menu command: discovers the grammar folder if the editor has not had it discovered yet
// and shows the box, owned by the editor's main window. Nothing escapes to the editor.
void BRINDLE_PLUGIN_CALL grammarStatusCommand();

} // namespace brindle
