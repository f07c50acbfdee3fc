// The first-line detection: the decision over plain values, its state over the notifications,
// and the editor's buffers through window messages.
#include "plugin/FirstLineDetection.h"

#include "catalog/GrammarCatalog.h"
#include "folder/LanguageNames.h"
#include "host/EditorMessages.h"
#include "platform/WindowMessages.h"
#include "plugin/LanguagesCommand.h"
#include "plugin/PluginSettings.h"
#include "plugin/PluginState.h"
#include "styles/StyleFile.h"

#include <algorithm>

namespace brindle {

namespace {

// LangTypes are small numbers: the editor's own languages, then the plug-ins' lexers.
constexpr int kMaxLanguageType = 256;
// Counted in UTF-16 units without the terminator. A longer answer is treated by wideAnswer as no
// answer at all, not cut short.
constexpr std::intptr_t kMaxNameLength = 1024;
constexpr std::size_t kMaxPathLength = 32768;

// A message that yields no result reads as 0, so callers see a failed call as length 0 or buffer
// id 0 and need no error path of their own.
std::intptr_t answerOf(WindowHandle window, std::uint32_t message, std::uintptr_t wParam = 0,
                       std::intptr_t lParam = 0) {
    return platform::sendWindowMessage(window, message, wParam, lParam).value_or(0);
}

// A UTF-16 answer of the editor: asked for its length first, then for the text.
std::u16string wideAnswer(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                          std::intptr_t maxLength) {
    const std::intptr_t length = answerOf(window, message, wParam, 0);
    // Checked before the cast to size_t below, where a negative length would turn into a huge
    // allocation.
    if (length <= 0 || length > maxLength)
        return {};
    // One unit more than the length leaves room for the terminator. The zero fill means the search
    // below finds an end even when the second message writes nothing.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    answerOf(window, message, wParam, reinterpret_cast<std::intptr_t>(text.data()));
    // Cutting at the first null drops the spare unit, and also the rest of the buffer if the
    // second answer was shorter than the length given by the first.
    text.resize(std::find(text.begin(), text.end(), u'\0') - text.begin());
    return text;
}

} // namespace

// Only the part after the last slash or backslash counts, so a dot in a folder name is ignored:
// "C:\conf.d\Makefile" has no extension. Without a separator the whole string is the name.
bool hasExtension(const std::u16string& path) {
    const std::size_t cut = path.find_last_of(u"\\/");
    const std::u16string_view name =
        std::u16string_view(path).substr(cut == std::u16string::npos ? 0 : cut + 1);
    const std::size_t dot = name.rfind(u'.');
    // A leading dot is at index 0 and does not count: ".profile" has no extension, while "a.txt"
    // has its dot at 1 and does. A trailing dot, as in "name.", counts too.
    return dot != std::u16string_view::npos && dot > 0;
}

std::string detectedLanguage(const std::u16string& path, std::string_view textStart,
                             const std::vector<FirstLineRule>& rules) {
    // The path is judged before any regex runs, so a file with an extension never reaches the
    // rules.
    if (path.empty() || hasExtension(path))
        return {};
    return languageOfFirstLine(firstLineOf(textStart), rules);
}

void FirstLineDetection::fileOpened(std::uintptr_t buffer) {
    // A set, so a buffer reported as opened twice before it is shown still has one mark, which a
    // single erase removes.
    opened.insert(buffer);
}

void FirstLineDetection::bufferActivated(
    std::uintptr_t buffer, bool enabled, EditorBuffers& editor,
    const std::function<std::vector<FirstLineRule>()>& readRules) {
    // The erase stands first so that the mark is used up even when the setting is off. With the
    // order swapped, switching the setting on later would change buffers the user has long been
    // looking at.
    if (opened.erase(buffer) == 0 || !enabled)
        return;
    // The text read and the language set are the focused view's: it must show this buffer.
    if (editor.currentBuffer() != buffer)
        return;
    // An unset optional means not read yet. An empty list is a valid result and is kept, so the
    // files are not read again on every activation when no language has a rule.
    if (!rules)
        rules = readRules();
    const std::string language =
        detectedLanguage(editor.bufferPath(buffer), editor.currentTextStart(), *rules);
    if (language.empty())
        return;
    // Reached only once a rule has matched, because this lookup may ask the editor for the name of
    // every possible type.
    const std::optional<int> type =
        editor.languageOfLexer(std::string(kStyleFileLexerPrefix) + language);
    // Setting the language it has would only restyle the buffer.
    if (type && editor.bufferLanguage(buffer) != *type)
        editor.setCurrentLanguage(*type);
}

std::u16string EditorBuffersWindows::bufferPath(std::uintptr_t buffer) {
    return wideAnswer(windows._nppHandle, NPPM_GETFULLPATHFROMBUFFERID, buffer, kMaxPathLength);
}

int EditorBuffersWindows::bufferLanguage(std::uintptr_t buffer) {
    return static_cast<int>(answerOf(windows._nppHandle, NPPM_GETBUFFERLANGTYPE, buffer));
}

std::uintptr_t EditorBuffersWindows::currentBuffer() {
    return static_cast<std::uintptr_t>(answerOf(windows._nppHandle, NPPM_GETCURRENTBUFFERID));
}

std::string EditorBuffersWindows::currentTextStart() {
    // The editor writes the view's number here through the pointer. If it writes nothing, -1
    // remains and neither view's window is chosen below.
    int view = -1;
    answerOf(windows._nppHandle, NPPM_GETCURRENTSCINTILLA, 0,
             reinterpret_cast<std::intptr_t>(&view));
    const WindowHandle window = view == 0   ? windows._scintillaMainHandle
                                : view == 1 ? windows._scintillaSecondHandle
                                            : nullptr;
    // A document of 5000 bytes is read as its first 1024, one of 30 bytes in full. That bounds the
    // copy, however large the file.
    const std::intptr_t length = std::min<std::intptr_t>(
        answerOf(window, SCI_GETLENGTH), static_cast<std::intptr_t>(kMaxFirstLineBytes));
    if (length <= 0)
        return {};
    // The editor component ends the range it copies with a null byte, hence the extra one.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SciTextRangeFull range{0, length, text.data()};
    answerOf(window, SCI_GETTEXTRANGEFULL, 0, reinterpret_cast<std::intptr_t>(&range));
    // Removes the terminator by length, not by searching for a null, so null bytes within the
    // document's text stay in the result.
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<int> EditorBuffersWindows::languageOfLexer(const std::string& lexerName) {
    const std::u16string wanted = widenName(lexerName);
    // Types are tried upwards and the first equal name wins. Each try costs up to two messages,
    // one for the length and one for the name.
    for (int type = 0; type < kMaxLanguageType; ++type) {
        if (wideAnswer(windows._nppHandle, NPPM_GETLANGUAGENAME, static_cast<std::uintptr_t>(type),
                       kMaxNameLength) == wanted)
            return type;
    }
    return std::nullopt;
}

void EditorBuffersWindows::setCurrentLanguage(int language) {
    // The message carries no buffer id and acts on whatever is current, which is why
    // bufferActivated compares currentBuffer first.
    answerOf(windows._nppHandle, NPPM_SETCURRENTLANGTYPE, 0, language);
}

namespace {

// Built on first use and kept for the life of the module, so notifications and
// forgetFirstLineRules act on the same marks and rules.
FirstLineDetection& pluginDetection() {
    static FirstLineDetection detection;
    return detection;
}

} // namespace

void firstLineNotification(unsigned int code, std::uintptr_t buffer) {
    FirstLineDetection& detection = pluginDetection();
    if (code == NPPN_FILEOPENED) {
        detection.fileOpened(buffer);
    } else if (code == NPPN_BUFFERACTIVATED) {
        EditorBuffersWindows editor(hostWindows());
        // The callback runs inside this call, and only when no rules are held. Ordinary
        // activations therefore neither discover grammars nor read metadata files.
        detection.bufferActivated(buffer, currentPluginSettings().detectByFirstLine, editor, [] {
            GrammarCatalog& catalog = GrammarCatalog::instance();
            catalog.discover(pluginModule());
            return readFirstLineRules(catalog.folder(), claimedLanguages());
        });
    }
}

void forgetFirstLineRules() {
    pluginDetection().forgetRules();
}

} // namespace brindle
