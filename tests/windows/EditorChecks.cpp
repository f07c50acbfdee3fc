// The plug-in host's checks of the plug-in with the editor's windows (see EditorChecks.h).
#include "EditorChecks.h"

#include "FakeEditor.h"
#include "host/EditorMessages.h"
#include "platform/FileSystem.h"
#include "styles/StyleFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace brindle::host {

namespace {

// Runs the plug-in's setInfo and beNotified against a FakeEditor and compares what they leave
// behind with what the plug-in's own style functions produce for the same languages. The fake's
// fields are set before each call, because its windows answer from them while the call runs;
// afterwards the checks read Brindle.xml from disk and the colours the fake recorded. Cases run in
// a fixed order and share folders under the work folder, so several start from the file the
// previous one left. checkNoStyleFileWritten has to run before checkEditorWindows, which leaves
// style files under the same work folder.
constexpr std::string_view kLexerPrefix = "treesitter.";

// A file that cannot be opened gives nullopt and an empty file gives an empty string, so a
// comparison can tell the two apart. Binary mode keeps line ends as they are on disk.
std::optional<std::string> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the parent folders first and replaces earlier contents, since several cases write the same
// path again.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The styles each language of the plug-in's grammar folder lists, from the queries there (the
// platform layer lists and reads the folder: GCC 12's std::filesystem for Windows cannot
// enumerate one this deep under wine).
std::map<std::string, StyleSet> styleSetsOf(const fs::path& grammars) {
    std::map<std::string, LanguageQueries> queries;
    const std::u16string folder = grammars.u16string();
    const std::u16string suffix = u"-highlights.scm";
    for (const std::u16string& name :
         platform::listFolder(folder, u"*" + suffix).value_or(std::vector<std::u16string>{})) {
        // The stem is the language name: "json-highlights.scm" has 19 characters and the suffix
        // 15, which leaves "json".
        const std::u16string stem = name.substr(0, name.size() - suffix.size());
        const std::u16string path = folder + platform::kPathSeparator + stem;
        // A language without an injections query keeps its entry, with an empty text in that
        // place.
        queries[fs::path(stem).string()] = {
            platform::readFileBytes(path + suffix).value_or(""),
            platform::readFileBytes(path + u"-injections.scm").value_or("")};
    }
    return producedStyles(queries);
}

// For fault messages only: each UTF-16 unit outside ASCII becomes one '?', so a surrogate pair
// gives two.
std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text)
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

// Swaps the red and blue bytes, as Scintilla wants 0x00BBGGRR: 0x123456 becomes 0x563412.
std::uint32_t scintillaColour(Rgb colour) {
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

class Checks {
public:
    explicit Checks(Dump& out) : dump(out) {}

    // Counts passed and failed checks alike, but writes to the dump only on failure.
    void expect(bool good, const std::string& what) {
        ++count;
        if (!good)
            dump.fault("editor window: " + what);
    }
    // Compares optionals, so a missing file does not equal an empty wanted text.
    void expectFile(const fs::path& path, const std::optional<std::string>& wanted,
                    const std::string& what) {
        const std::optional<std::string> found = fileBytes(path);
        expect(found == wanted, what + " (" + path.string() + ")");
    }

    int count = 0;

private:
    Dump& dump;
};

} // namespace

void checkNoStyleFileWritten(const fs::path& work, Dump& dump) {
    std::error_code error;
    // The error_code overloads keep the walk from throwing; a work folder that does not exist
    // gives the end iterator at once and counts as holding no style file.
    for (fs::recursive_directory_iterator it(work, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename() == "Brindle.xml") {
            dump.fault("setInfo with windows that do not answer wrote " + it->path().string());
            return;
        }
    }
    dump.line("setInfo with windows that do not answer: no style file");
}

void checkEditorWindows(const tools::PluginExports& exports, const fs::path& library,
                        const std::vector<std::string>& lexerNames, const fs::path& work,
                        Dump& dump) {
    std::unique_ptr<FakeEditor> editor = FakeEditor::create();
    if (!editor)
        return;
    std::vector<std::string> languages;
    for (const std::string& name : lexerNames) {
        // Drops the 11 characters of the prefix: "treesitter.json" gives "json". Names without the
        // prefix are left out.
        if (name.starts_with(kLexerPrefix))
            languages.push_back(name.substr(kLexerPrefix.size()));
    }
    // The dark-mode case shows a different language in each of the two views, so languages[0] and
    // languages[1] must exist.
    if (languages.size() < 2) {
        dump.fault("editor window: the checks need two lexers");
        return;
    }
    Checks checks(dump);
    const std::map<std::string, StyleSet> styles =
        styleSetsOf(library.parent_path() / "TreeSitterGrammars");
    const StyleFileOptions light{PaletteKind::Light, false, {}, styles};
    const StyleFileOptions dark{PaletteKind::Dark, false, {}, styles};
    // Two levels up from the library: for a/b/x.dll this is a/Config/Brindle.xml.
    const fs::path programFile = library.parent_path().parent_path() / "Config" / "Brindle.xml";
    const fs::path root = work / "editor-windows";
    // The fields must be set before exports.setInfo, as the plug-in's questions are answered from
    // them during that call.
    const auto setInfo = [&](const fs::path& folder, bool darkMode) {
        editor->configFolder = folder.empty() ? u"" : folder.u16string();
        editor->dark = darkMode;
        exports.setInfo(editor->handles());
    };

    // Missing in both places: written in the configuration folder (made if need be).
    const fs::path fresh = root / "fresh" / "plugins" / "Config";
    // The work folder must not hold files of an earlier run: a style file already present is kept,
    // and this case would then compare the old one.
    setInfo(fresh, false);
    const std::string written = styleFileText(languages, light);
    checks.expectFile(fresh / "Brindle.xml", written, "a missing style file is written");
    checks.expect(!fs::exists(programFile), "nothing is written beside the editor");
    // Present: left as it is.
    setInfo(fresh, false);
    checks.expectFile(fresh / "Brindle.xml", written, "a present style file is kept");
    // Present but lacking a language: completed, the rest kept.
    const std::string shorter = styleFileText({languages[0]}, light);
    writeBytes(fresh / "Brindle.xml", shorter);
    setInfo(fresh, false);
    checks.expectFile(fresh / "Brindle.xml", styleFileWithLanguages(shorter, languages, light),
                      "a style file lacking languages is completed");
    // Unparsable: left alone.
    writeBytes(fresh / "Brindle.xml", "<NotepadPlus>");
    setInfo(fresh, false);
    checks.expectFile(fresh / "Brindle.xml", std::string("<NotepadPlus>"),
                      "an unparsable style file is left alone");
    // A folder that cannot be made (a file stands in its way): nothing written.
    const fs::path blocker = root / "blocked";
    writeBytes(blocker, "a file");
    setInfo(blocker / "Config", false);
    // The blocking file must also survive as a regular file, not be replaced by a folder.
    checks.expect(fs::is_regular_file(blocker) && !fs::exists(blocker / "Config"),
                  "an unwritable folder gets nothing");
    // The editor names no folder: nothing written.
    const fs::path unnamed = root / "unnamed";
    setInfo({}, false);
    checks.expect(!fs::exists(unnamed), "an editor that names no folder gets nothing");
    // A file beside the editor: it is the one loaded, the user's place stays empty.
    writeBytes(programFile, written);
    const fs::path besides = root / "beside" / "Config";
    setInfo(besides, false);
    checks.expect(!fs::exists(besides / "Brindle.xml"),
                  "a file beside the editor keeps the user's place empty");
    checks.expectFile(programFile, written, "the file beside the editor is kept");
    std::error_code ignored;
    // Must go before the next cases: while it exists it is the file loaded, and nothing would be
    // written in their configuration folders.
    fs::remove(programFile, ignored);
    // Dark mode at start: the dark palette.
    const fs::path darkFolder = root / "dark" / "Config";
    setInfo(darkFolder, true);
    checks.expectFile(darkFolder / "Brindle.xml", styleFileText(languages, dark),
                      "the file written in dark mode takes the dark palette");

    // The switch of dark mode: the file's untouched entries and the views showing Brindle.
    const fs::path switching = root / "switch" / "Config";
    setInfo(switching, false);
    std::string mine = styleFileText(languages, light);
    // The closing quote is part of the search, so that a language "c" does not match "cpp". Each
    // later search starts where the previous one ended, which keeps the edit inside this
    // language's entry.
    const std::size_t type = mine.find("<LexerType name=\"treesitter." + languages[0] + "\"");
    const std::size_t keyword = mine.find("styleID=\"3\"", type);
    // fgColor=" is 9 characters long, so the offset lands on the first of the six hex digits.
    mine.replace(mine.find("fgColor=\"", keyword) + 9, 6, "123456");
    // Written after setInfo, so the edited colour is on disk before the notification arrives.
    writeBytes(switching / "Brindle.xml", mine);
    editor->viewLexers[0] = "treesitter." + languages[0];
    editor->viewLexers[1] = "treesitter." + languages[1];
    // Emptied so that the list holds only what the notification sets. The mode changes before the
    // notification is sent, because the fake must already answer with the new one.
    editor->colours.clear();
    editor->dark = true;
    NotificationHeader header{editor->handles()._nppHandle, 0, NPPN_DARKMODECHANGED};
    // Only a header lies behind this pointer, so handling these codes may read nothing past it.
    exports.beNotified(reinterpret_cast<SCNotification*>(&header));
    // The user's keyword colour was chosen in light mode: dark mode shows its palette's.
    checks.expectFile(switching / "Brindle.xml", styleFileText(languages, dark),
                      "dark mode switches the file to the dark palette");
    // The expected calls in order: view 0 before view 1, styles ascending. The vectors are
    // compared element by element, so a repeated or reordered call is a fault too.
    std::vector<std::tuple<int, int, std::uint32_t>> colours;
    for (int view = 0; view < 2; ++view) {
        const std::string language = editor->viewLexers[view].substr(kLexerPrefix.size());
        const auto listed = styles.find(language);
        // The default style follows the theme, not its colour.
        for (int style = 1; style < kStyleCount; ++style) {
            // A language without a style set expects every style from 1 up; otherwise only the
            // listed ones count, so a set of 3 and 5 gives two entries for its view.
            if (listed == styles.end() || listed->second.test(static_cast<std::size_t>(style)))
                colours.emplace_back(view, style,
                                     scintillaColour(palette(PaletteKind::Dark)
                                                         .styles[static_cast<std::size_t>(style)]
                                                         .foreground));
        }
    }
    // The test for emptiness keeps two empty lists from passing as equal.
    checks.expect(editor->colours == colours && !colours.empty(),
                  "dark mode sets the new colours on both views (" +
                      std::to_string(editor->colours.size()) + " set, " +
                      std::to_string(colours.size()) + " expected)");
    // Another notification changes nothing.
    editor->colours.clear();
    // The views' lexers and the dark answer stay as they were, so only the code can make the
    // plug-in hold back.
    header.code = kNppNotificationBase + 12;
    exports.beNotified(reinterpret_cast<SCNotification*>(&header));
    checks.expect(editor->colours.empty(), "other notifications set no colour");

    // The boxes of the two menu commands, where there is a desktop to show them.
    if (editor->hasDesktop()) {
        int count = 0;
        FuncItem* items = exports.getFuncsArray(&count);
        if (items != nullptr && count >= 2) {
            // runCommand gives nullopt when no box came up; the check tests that first, before it
            // reads the caption or text.
            const std::optional<ShownBox> about = editor->runCommand(items[0]._pFunc);
            const std::u16string grammarFolder =
                (library.parent_path() / "TreeSitterGrammars").u16string();
            checks.expect(about && about->caption == u"Brindle" &&
                              about->text.starts_with(u"Brindle ") &&
                              about->text.find(u"Tree-sitter runtime ") != std::u16string::npos &&
                              about->text.ends_with(u"Grammar folder:\n" + grammarFolder),
                          "the About box");
            const std::optional<ShownBox> status = editor->runCommand(items[1]._pFunc);
            const std::u16string folder =
                (library.parent_path() / "TreeSitterGrammars").u16string();
            // The leading line break ties the match to the start of a line, so a longer name with
            // the same ending does not count.
            const std::u16string line = u"\n" + fs::path(languages[0]).u16string() + u": loaded";
            checks.expect(status && status->caption == u"Brindle grammar status" &&
                              status->text.starts_with(u"Grammar folder:\n" + folder + u"\n\n") &&
                              status->text.find(line) != std::u16string::npos,
                          "the grammar status box: " + (status ? narrow(status->text) : "none"));
            const fs::path jsdoc =
                library.parent_path() / "TreeSitterGrammars" / "jsdoc.injection-only";
            // Depends on the marker file in the grammar folder; without it this check is skipped
            // and not counted.
            if (status && fs::exists(jsdoc))
                checks.expect(status->text.find(u"\njsdoc: loaded (serves injections only)") !=
                                  std::u16string::npos,
                              "the grammar status box names jsdoc as serving injections only");
        } else {
            checks.expect(false, "two menu items");
        }
    } else {
        std::printf("editor window: no desktop, the command boxes are not checked\n");
    }
    // Goes to standard output because the number varies: 13 without a desktop, 15 with one, 16
    // when the jsdoc marker is there too.
    std::printf("editor window: %d checks\n", checks.count);
}

} // namespace brindle::host
