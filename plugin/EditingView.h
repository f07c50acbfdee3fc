// The editing view a command works on, as an interface: the commands' logic talks to it, the
// real editor answers through window messages (CurrentView), tests through a fake.
#pragma once

#include "host/NppPluginInterface.h"
#include "plugin/CommentToggle.h"

#include <string>
#include <vector>

namespace brindle {

class EditingView {
public:
    virtual ~EditingView() = default;
    // The name of the view's lexer; empty when it has none or the view does not answer.
    virtual std::string lexerName() = 0;
    // The whole text, in the document's bytes.
    virtual std::string text() = 0;
    virtual TextSelection selection() = 0;
    // Makes the edits (sorted, as toggleComment returns them) as one undo action and sets the
    // selection.
    virtual void apply(const std::vector<CommentEdit>& edits, TextSelection after) = 0;
    // Runs the editor's own comment toggle, for a document Brindle does not style.
    virtual void editorsOwnCommentToggle() = 0;
};

// The view of the editor that has the focus, found when each call is made: the editor's main
// window says which of its two Scintilla windows it is. A view that does not answer gives
// empty text and a selection at 0, and takes no edit.
class CurrentView final : public EditingView {
public:
    explicit CurrentView(const NppData& handles) : windows(handles) {}

    std::string lexerName() override;
    std::string text() override;
    TextSelection selection() override;
    void apply(const std::vector<CommentEdit>& edits, TextSelection after) override;
    void editorsOwnCommentToggle() override;

private:
    WindowHandle viewWindow();

    NppData windows;
};

} // namespace brindle
