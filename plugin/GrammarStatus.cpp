// The grammar status: rows from the catalogue and the folder, and the text of the box.
#include "plugin/GrammarStatus.h"

#include "catalog/GrammarCatalog.h"
#include "folder/GrammarFolder.h"
#include "folder/LanguageNames.h"
#include "grammar/LoadFailure.h"
#include "lexer/PlainDocuments.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/ModulePath.h"
#include "plugin/PluginState.h"

#include <algorithm>

namespace brindle {

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The grammar is asked for first, and the recorded reason is looked up only when that gives null.
std::string loadState(GrammarCatalog& catalog, const std::string& language) {
    if (catalog.getGrammar(language) != nullptr)
        return "loaded";
    // The catalogue records why; a language it holds no reason for (none so far) is said plainly.
    if (const LoadFailure* failure = catalog.failureOf(language))
        return "failed: " + describeLoadFailure(*failure);
    return "failed: did not load";
}

} // namespace

std::vector<GrammarStatusRow> grammarStatusRows(GrammarCatalog& catalog) {
    std::vector<GrammarStatusRow> rows;
    const std::u16string& folder = catalog.folder();
    if (folder.empty())
        return rows;
    // The folder as it is now, beside what discovery made of it at start-up.
    const auto files = readGrammarFolder(folder);
    if (!files)
        return rows;
    for (const GrammarFile& file : *files) {
        GrammarStatusRow row{printableName(file.language), {}};
        if (contains(catalog.listedLanguages(), file.language)) {
            row.state = loadState(catalog, file.language);
        } else if (contains(catalog.injectionOnly(), file.language)) {
            row.state = loadState(catalog, file.language) + " (serves injections only)";
        } else if (const std::string why = whyNotOffered(file); !why.empty()) {
            row.state = "not offered: " + why;
        } else {
            row.state = "not offered: it was not there when the editor started";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::u16string grammarStatusText(const std::u16string& folder, bool folderExists,
                                 const std::vector<GrammarStatusRow>& rows,
                                 const std::vector<PlainDocument>& plain) {
    if (folder.empty())
        return u"The plug-in cannot tell where its library lies, so it has no grammar folder.";
    std::u16string text = u"Grammar folder:\n" + folder + u"\n\n";
    if (!folderExists)
        return text + u"The folder does not exist.";
    if (rows.empty())
        return text + u"No grammar library (tree-sitter-<language>.dll) in the folder.";
    for (const GrammarStatusRow& row : rows)
        text += widenName(row.language) + u": " + widenName(row.state) + u"\n";
    // Documents whose parse was given up show no colours: the user learns why here.
    if (!plain.empty()) {
        text += u"\nDocuments shown plain:\n";
        for (const PlainDocument& document : plain)
            text += widenName(document.language) + u": " + widenName(document.reason) + u"\n";
    }
    text.pop_back();
    return text;
}

MessageBoxRequest grammarStatusRequest(WindowHandle owner, GrammarCatalog& catalog) {
    const std::vector<GrammarStatusRow> rows = grammarStatusRows(catalog);
    const bool exists = !catalog.folder().empty() &&
                        platform::entryKind(catalog.folder()) == platform::EntryKind::Directory;
    return {owner, grammarStatusText(catalog.folder(), exists, rows, plainDocuments()),
            u"Brindle grammar status", platform::kMessageBoxIconInformation};
}

void BRINDLE_PLUGIN_CALL grammarStatusCommand() {
    try {
        GrammarCatalog& catalog = GrammarCatalog::instance();
        // Must come before the request is built, which reads the folder and the language lists
        // from this same catalogue.
        catalog.discover(pluginModule());
        const MessageBoxRequest request = grammarStatusRequest(hostWindows()._nppHandle, catalog);
        platform::showMessageBox(request.owner, request.text, request.caption, request.style);
    } catch (...) {
        // The editor calls this directly; a failure simply shows no box.
    }
}

} // namespace brindle
