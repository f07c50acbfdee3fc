// The comment command: the language at the caret, its markers, the toggle, the edit.
#include "plugin/CommentCommand.h"

#include "catalog/GrammarCatalog.h"
#include "folder/PackLanguages.h"
#include "plugin/EditingView.h"
#include "plugin/LanguageAtPosition.h"
#include "plugin/PluginState.h"
#include "styles/StyleFile.h"

namespace brindle {

CommentMarkers commentMarkersAt(std::string_view text, std::string_view language,
                                std::size_t position, GrammarLookup& grammars) {
    const std::vector<std::string> languages =
        languagesAtPosition(text, language, position, grammars);
    // Some injected languages have no comments of their own (JSDoc inside a JavaScript
    // comment, a regular expression): the language around them comments the line.
    for (auto name = languages.rbegin(); name != languages.rend(); ++name) {
        const PackLanguage* known = findPackLanguage(*name);
        if (known == nullptr)
            continue;
        const CommentMarkers markers{known->commentLine, known->commentStart, known->commentEnd};
        if (markers.hasLine() || markers.hasBlock())
            return markers;
    }
    return {};
}

void toggleCommentInView(EditingView& view, GrammarLookup& grammars) {
    const std::string lexer = view.lexerName();
    if (!lexer.starts_with(kStyleFileLexerPrefix)) {
        view.editorsOwnCommentToggle();
        return;
    }
    const std::string_view language = std::string_view(lexer).substr(kStyleFileLexerPrefix.size());
    const std::string text = view.text();
    const TextSelection selection = view.selection();
    const CommentMarkers markers =
        commentMarkersAt(text, language, commentLanguagePosition(text, selection), grammars);
    if (const std::optional<CommentToggle> toggle = toggleComment(text, selection, markers))
        view.apply(toggle->edits, toggle->selection);
}

void BRINDLE_PLUGIN_CALL commentCommand() {
    try {
        GrammarCatalog& catalog = GrammarCatalog::instance();
        catalog.discover(pluginModule());
        CurrentView view(hostWindows());
        toggleCommentInView(view, catalog);
    } catch (...) {
        // The editor calls this directly; a failure leaves the text as it was.
    }
}

} // namespace brindle
