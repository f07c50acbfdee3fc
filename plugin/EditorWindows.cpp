// The running editor through window messages: Notepad++'s to its main window, Scintilla's to
// the two views.
#include "plugin/Editor.h"

#include "host/EditorMessages.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <vector>

namespace brindle {

namespace {

// Room for any folder path Windows can give (its long-path limit is 32767 units).
constexpr std::size_t kFolderBufferLength = 32768;
// Lexer names are short; a longer answer is not one of ours.
constexpr std::intptr_t kMaximumLexerName = 1024;

} // namespace

std::optional<std::u16string> EditorWindows::pluginConfigFolder() {
    std::vector<char16_t> buffer(kFolderBufferLength, u'\0');
    const std::optional<std::intptr_t> answer =
        platform::sendWindowMessage(windows._nppHandle, NPPM_GETPLUGINSCONFIGDIR, buffer.size() - 1,
                                    reinterpret_cast<std::intptr_t>(buffer.data()));
    // Older editors answer nothing useful but may leave the buffer alone: only a filled buffer
    // counts. The last unit stays NUL whatever the editor wrote.
    if (!answer)
        return std::nullopt;
    const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
    if (end == buffer.begin())
        return std::nullopt;
    std::u16string folder(buffer.begin(), end);
    while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/'))
        folder.pop_back();
    return folder;
}

bool EditorWindows::darkMode() {
    const std::optional<std::intptr_t> answer =
        platform::sendWindowMessage(windows._nppHandle, NPPM_ISDARKMODEENABLED, 0, 0);
    return answer && *answer != 0;
}

std::optional<Rgb> EditorWindows::defaultBackground() {
    // Only an editor that tells its version knows the message; another may answer anything.
    const std::optional<std::intptr_t> version =
        platform::sendWindowMessage(windows._nppHandle, NPPM_GETNPPVERSION, 0, 0);
    if (!version || *version == 0)
        return std::nullopt;
    const std::optional<std::intptr_t> answer =
        platform::sendWindowMessage(windows._nppHandle, NPPM_GETEDITORDEFAULTBACKGROUNDCOLOR, 0, 0);
    if (!answer || *answer < 0 || *answer > 0xFFFFFF)
        return std::nullopt;
    // A Windows COLORREF: 0x00BBGGRR.
    const auto colour = static_cast<Rgb>(*answer);
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

WindowHandle EditorWindows::viewWindow(int view) const {
    return view == 0   ? windows._scintillaMainHandle
           : view == 1 ? windows._scintillaSecondHandle
                       : nullptr;
}

std::string EditorWindows::viewLexerName(int view) {
    const WindowHandle window = viewWindow(view);
    const std::optional<std::intptr_t> length =
        platform::sendWindowMessage(window, SCI_GETLEXERLANGUAGE, 0, 0);
    if (!length || *length <= 0 || *length > kMaximumLexerName)
        return {};
    std::string name(static_cast<std::size_t>(*length) + 1, '\0');
    platform::sendWindowMessage(window, SCI_GETLEXERLANGUAGE, 0,
                                reinterpret_cast<std::intptr_t>(name.data()));
    name.resize(std::find(name.begin(), name.end(), '\0') - name.begin());
    return name;
}

void EditorWindows::setStyleForeground(int view, int style, Rgb colour) {
    // Scintilla takes colours as 0x00BBGGRR.
    const Rgb scintilla = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    platform::sendWindowMessage(viewWindow(view), SCI_STYLESETFORE,
                                static_cast<std::uintptr_t>(style), scintilla);
}

std::optional<Rgb> EditorWindows::styleForeground(int view, int style) {
    const std::optional<std::intptr_t> answer = platform::sendWindowMessage(
        viewWindow(view), SCI_STYLEGETFORE, static_cast<std::uintptr_t>(style), 0);
    if (!answer || *answer < 0 || *answer > 0xFFFFFF)
        return std::nullopt;
    const auto scintilla = static_cast<Rgb>(*answer);
    return (scintilla & 0xFF) << 16 | (scintilla & 0xFF00) | (scintilla >> 16 & 0xFF);
}

} // namespace brindle
