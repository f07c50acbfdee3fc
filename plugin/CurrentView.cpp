// The focused editing view through window messages: Notepad++'s to find it and to run its own
// commands, Scintilla's for the text, the selection and the edits.
#include "plugin/EditingView.h"

#include "host/EditorMessages.h"
#include "platform/WindowMessages.h"

#include <algorithm>

namespace brindle {

namespace {

// Lexer names are short; a longer answer is not one of ours.
constexpr std::intptr_t kMaximumLexerName = 1024;

std::intptr_t answerOf(WindowHandle window, std::uint32_t message, std::uintptr_t wParam = 0,
                       std::intptr_t lParam = 0) {
    return platform::sendWindowMessage(window, message, wParam, lParam).value_or(0);
}

std::size_t positionOf(std::intptr_t answer) {
    return answer > 0 ? static_cast<std::size_t>(answer) : 0;
}

} // namespace

WindowHandle CurrentView::viewWindow() {
    int view = -1;
    platform::sendWindowMessage(windows._nppHandle, NPPM_GETCURRENTSCINTILLA, 0,
                                reinterpret_cast<std::intptr_t>(&view));
    return view == 0   ? windows._scintillaMainHandle
           : view == 1 ? windows._scintillaSecondHandle
                       : nullptr;
}

std::string CurrentView::lexerName() {
    const WindowHandle window = viewWindow();
    const std::intptr_t length = answerOf(window, SCI_GETLEXERLANGUAGE);
    if (length <= 0 || length > kMaximumLexerName)
        return {};
    std::string name(static_cast<std::size_t>(length) + 1, '\0');
    answerOf(window, SCI_GETLEXERLANGUAGE, 0, reinterpret_cast<std::intptr_t>(name.data()));
    name.resize(std::find(name.begin(), name.end(), '\0') - name.begin());
    return name;
}

std::string CurrentView::text() {
    const WindowHandle window = viewWindow();
    const std::size_t length = positionOf(answerOf(window, SCI_GETLENGTH));
    // Room for the NUL the view writes after the text; it writes no more than it holds.
    std::string text(length + 1, '\0');
    answerOf(window, SCI_GETTEXT, text.size(), reinterpret_cast<std::intptr_t>(text.data()));
    text.resize(length);
    return text;
}

TextSelection CurrentView::selection() {
    const WindowHandle window = viewWindow();
    return {positionOf(answerOf(window, SCI_GETANCHOR)),
            positionOf(answerOf(window, SCI_GETCURRENTPOS))};
}

void CurrentView::apply(const std::vector<CommentEdit>& edits, TextSelection after) {
    const WindowHandle window = viewWindow();
    if (window == nullptr)
        return;
    answerOf(window, SCI_BEGINUNDOACTION);
    // From the last to the first, so that each edit's offsets are still those of the text read.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        answerOf(window, SCI_SETTARGETRANGE, edit->start,
                 static_cast<std::intptr_t>(edit->start + edit->length));
        answerOf(window, SCI_REPLACETARGET, edit->text.size(),
                 reinterpret_cast<std::intptr_t>(edit->text.data()));
    }
    answerOf(window, SCI_ENDUNDOACTION);
    answerOf(window, SCI_SETSEL, after.anchor, static_cast<std::intptr_t>(after.caret));
}

void CurrentView::editorsOwnCommentToggle() {
    answerOf(windows._nppHandle, NPPM_MENUCOMMAND, 0, IDM_EDIT_BLOCK_COMMENT);
}

} // namespace brindle
