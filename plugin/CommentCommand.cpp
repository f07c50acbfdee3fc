// The comment command: the language at the caret, its markers (the style file's, else the
// pack's), the toggle, the edit.
#include "plugin/CommentCommand.h"

#include "catalog/GrammarCatalog.h"
#include "folder/PackLanguages.h"
#include "platform/FileSystem.h"
#include "platform/ModulePath.h"
#include "plugin/EditingView.h"
#include "plugin/Editor.h"
#include "plugin/LanguageAtPosition.h"
#include "plugin/PluginState.h"

namespace brindle {

CommentMarkers commentMarkersOf(std::string_view language, const StyleFileCommentMap& file) {
    CommentMarkers markers;
    if (const PackLanguage* known = findPackLanguage(language))
        markers = {known->commentLine, known->commentStart, known->commentEnd};
    if (const auto entry = file.find(language); entry != file.end()) {
        const StyleFileComments& given = entry->second;
        if (given.line)
            markers.line = *given.line;
        // A pair: the file's start never closes with the pack's end.
        if (given.blockStart || given.blockEnd) {
            markers.blockStart = given.blockStart ? std::string_view(*given.blockStart) : "";
            markers.blockEnd = given.blockEnd ? std::string_view(*given.blockEnd) : "";
        }
    }
    return markers;
}

CommentMarkers commentMarkersAt(std::string_view text, std::string_view language,
                                std::size_t position, GrammarLookup& grammars,
                                const StyleFileCommentMap& file) {
    const std::vector<std::string> languages =
        languagesAtPosition(text, language, position, grammars);
    // Some injected languages have no comments of their own (JSDoc inside a JavaScript
    // comment, a regular expression): the language around them comments the line.
    for (auto name = languages.rbegin(); name != languages.rend(); ++name) {
        const CommentMarkers markers = commentMarkersOf(*name, file);
        if (markers.hasLine() || markers.hasBlock())
            return markers;
    }
    return {};
}

StyleFileCommentMap loadedStyleFileComments(const StyleFilePlaces& places) {
    const std::u16string loaded = places.loadedFile();
    if (loaded.empty())
        return {};
    const std::optional<std::string> text = platform::readFileBytes(loaded, kMaxStyleFileBytes);
    if (!text)
        return {};
    return styleFileComments(*text).value_or(StyleFileCommentMap{});
}

void toggleCommentInView(EditingView& view, GrammarLookup& grammars,
                         const StyleFileCommentMap& file) {
    const std::string lexer = view.lexerName();
    if (!lexer.starts_with(kStyleFileLexerPrefix)) {
        view.editorsOwnCommentToggle();
        return;
    }
    const std::string_view language = std::string_view(lexer).substr(kStyleFileLexerPrefix.size());
    const std::string text = view.text();
    const TextSelection selection = view.selection();
    const CommentMarkers markers =
        commentMarkersAt(text, language, commentLanguagePosition(text, selection), grammars, file);
    if (const std::optional<CommentToggle> toggle = toggleComment(text, selection, markers))
        view.apply(toggle->edits, toggle->selection);
}

void BRINDLE_PLUGIN_CALL commentCommand() {
    try {
        GrammarCatalog& catalog = GrammarCatalog::instance();
        catalog.discover(pluginModule());
        StyleFileCommentMap file;
        if (const std::optional<std::u16string> folder =
                EditorWindows(hostWindows()).pluginConfigFolder())
            file = loadedStyleFileComments(
                styleFilePlaces(platform::modulePath(pluginModule()), *folder));
        CurrentView view(hostWindows());
        toggleCommentInView(view, catalog, file);
    } catch (...) {
        // The editor calls this directly; a failure leaves the text as it was.
    }
}

} // namespace brindle
