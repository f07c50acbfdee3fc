// The "Comment/Uncomment" command: toggles comments in the focused view with the markers of the
// language at the caret (the document's, or the injected one there: a <script> of HTML gets
// JavaScript's), for every language of the pack and every grammar whose Language entry in the
// style file gives markers, as one undo action.
#pragma once

#include "host/NppPluginInterface.h"
#include "plugin/CommentToggle.h"
#include "plugin/StyleFileKeeper.h"
#include "styles/StyleFile.h"

#include <string_view>

namespace brindle {

class EditingView;
class GrammarLookup;

// The markers of a language: those its Language entry in the style file gives (a user fills
// them in as for any language of the editor), else the pack's table's, else none. The line
// marker is the file's when the entry has commentLine; the block markers, as a pair, when it
// has commentStart or commentEnd. An empty value means none of that kind, as for the editor's
// own toggle, which reads the same attributes. The views point into `file` or into the pack's
// table.
CommentMarkers commentMarkersOf(std::string_view language, const StyleFileCommentMap& file);

// The comment markers at the position of a document in `language`: those of the innermost
// language there (languagesAtPosition) that has any (commentMarkersOf); none when no language
// there has markers. The views point into `file` or into the pack's table.
CommentMarkers commentMarkersAt(std::string_view text, std::string_view language,
                                std::size_t position, GrammarLookup& grammars,
                                const StyleFileCommentMap& file = {});

// The comment markers of the style file the editor loaded (StyleFilePlaces::loadedFile), read
// anew for each command so that a marker filled in is used at once; none when there is no file
// or it does not read as a style file.
StyleFileCommentMap loadedStyleFileComments(const StyleFilePlaces& places);

// Toggles comments in the view. A view whose lexer is not one of Brindle's gets the editor's own
// toggle; one of Brindle's gets toggleComment's edits, or nothing when there is nothing to do.
void toggleCommentInView(EditingView& view, GrammarLookup& grammars,
                         const StyleFileCommentMap& file = {});

// The menu command, on the editor's focused view once setInfo has handed over its windows.
// Nothing escapes to the editor.
void BRINDLE_PLUGIN_CALL commentCommand();

} // namespace brindle
