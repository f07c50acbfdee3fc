// The "Comment/Uncomment" command: toggles comments in the focused view with the markers of the
// language at the caret (the document's, or the injected one there: a <script> of HTML gets
// JavaScript's), for every language of the pack, as one undo action.
#pragma once

#include "host/NppPluginInterface.h"
#include "plugin/CommentToggle.h"

#include <string_view>

namespace brindle {

class EditingView;
class GrammarLookup;

// The comment markers at the position of a document in `language`: those of the innermost
// language there (languagesAtPosition) that has any in the pack's table; none when no language
// there has markers.
CommentMarkers commentMarkersAt(std::string_view text, std::string_view language,
                                std::size_t position, GrammarLookup& grammars);

// Toggles comments in the view. A view whose lexer is not one of Brindle's gets the editor's own
// toggle; one of Brindle's gets toggleComment's edits, or nothing when there is nothing to do.
void toggleCommentInView(EditingView& view, GrammarLookup& grammars);

// The menu command, on the editor's focused view once setInfo has handed over its windows.
// Nothing escapes to the editor.
void BRINDLE_PLUGIN_CALL commentCommand();

} // namespace brindle
