// The plug-in's keeping of its style file, on real files and with a fake editor: written when
// the editor would find none, completed, left alone when it cannot be read or written, and
// switched between palettes together with the open views.
#include "plugin/StyleFileKeeper.h"

#include "catalog/GrammarCatalog.h"
#include "styles/StyleFile.h"
#include "styles/StylePalette.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <unistd.h>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;

// Answers as an editor would; records the colours set on its views.
class FakeEditor final : public Editor {
public:
    std::optional<std::u16string> folder;
    bool dark = false;
    std::optional<Rgb> background;
    std::vector<std::string> lexers = {"", ""};
    std::vector<std::tuple<int, int, Rgb>> colours;
    std::map<std::pair<int, int>, Rgb> shown; // (view, style) → the colour the view shows

    std::optional<std::u16string> pluginConfigFolder() override { return folder; }
    bool darkMode() override { return dark; }
    std::optional<Rgb> defaultBackground() override { return background; }
    int viewCount() override { return static_cast<int>(lexers.size()); }
    std::string viewLexerName(int view) override { return lexers[static_cast<std::size_t>(view)]; }
    void setStyleForeground(int view, int style, Rgb colour) override {
        colours.emplace_back(view, style, colour);
        shown[{view, style}] = colour;
    }
    std::optional<Rgb> styleForeground(int view, int style) override {
        const auto found = shown.find({view, style});
        return found != shown.end() ? std::optional<Rgb>(found->second) : std::nullopt;
    }
};

// An editor's folders: <root>/notepad/plugins/{Brindle/Brindle.so, Config/} and the user's
// configuration folder <root>/appdata/plugins/Config.
struct EditorFolders {
    TempFolder temp;
    fs::path library = temp.path() / "notepad/plugins/Brindle/Brindle.so";
    fs::path programFile = temp.path() / "notepad/plugins/Config/Brindle.xml";
    fs::path userFolder = temp.path() / "appdata/plugins/Config";
    fs::path userFile = userFolder / "Brindle.xml";

    StyleFilePlaces places() const {
        return styleFilePlaces(widePath(library), widePath(userFolder));
    }
};

const std::vector<std::string> kLanguages = {"c", "python"};

TEST(StyleFileKeeper, PlacesAreBesideTheEditorAndInItsConfigurationFolder) {
    EditorFolders folders;
    const StyleFilePlaces places = folders.places();
    EXPECT_EQ(places.programFile, widePath(folders.programFile));
    EXPECT_EQ(places.userFile, widePath(folders.userFile));
    EXPECT_EQ(places.loadedFile(), u"");
    folders.temp.write("appdata/plugins/Config/Brindle.xml", "x");
    EXPECT_EQ(places.loadedFile(), places.userFile);
    folders.temp.write("notepad/plugins/Config/Brindle.xml", "x");
    EXPECT_EQ(places.loadedFile(), places.programFile);
    // No folder from the editor: no user place.
    EXPECT_EQ(styleFilePlaces(widePath(folders.library), u"").userFile, u"");
}

TEST(StyleFileKeeper, MissingFileIsWrittenInTheUsersPlaceInTheModesPalette) {
    for (PaletteKind kind : {PaletteKind::Light, PaletteKind::Dark}) {
        EditorFolders folders;
        // The configuration folder need not exist yet.
        EXPECT_EQ(keepStyleFile(folders.places(), kLanguages, kind), StyleFileOutcome::Written);
        EXPECT_EQ(readFile(folders.userFile), styleFileText(kLanguages, {kind, false}));
        EXPECT_FALSE(fs::exists(folders.programFile));
        // No temporary file is left beside it, only the memory of the mode's colours.
        EXPECT_EQ(std::distance(fs::directory_iterator(folders.userFolder), {}), 2);
        EXPECT_TRUE(fs::exists(folders.userFolder / "Brindle-colours.txt"));
    }
}

TEST(StyleFileKeeper, AFileInEitherPlaceIsKeptAndCompletedOnlyWhereTheEditorLoadsIt) {
    const std::string mine = styleFileText({"c"}, {});
    struct Case {
        const char* place;
        bool program;
    };
    for (const Case& c : {Case{"program", true}, Case{"user", false}}) {
        SCOPED_TRACE(c.place);
        EditorFolders folders;
        const fs::path file = c.program ? folders.programFile : folders.userFile;
        folders.temp.write(fs::relative(file, folders.temp.path()), mine);
        // Everything there: not touched at all.
        EXPECT_EQ(keepStyleFile(folders.places(), {"c"}, PaletteKind::Light),
                  StyleFileOutcome::Unchanged);
        EXPECT_EQ(readFile(file), mine);
        // A language more in the grammar folder: added, the rest kept.
        EXPECT_EQ(keepStyleFile(folders.places(), kLanguages, PaletteKind::Light),
                  StyleFileOutcome::Updated);
        EXPECT_EQ(readFile(file), *styleFileWithLanguages(mine, kLanguages, {}));
        // The other place is never written.
        EXPECT_FALSE(fs::exists(c.program ? folders.userFile : folders.programFile));
    }
}

// The editor saves the file with CRLF: what the plug-in adds to it ends its lines so too.
TEST(StyleFileKeeper, AFileTheEditorSavedWithCrlfIsCompletedWithCrlf) {
    std::string saved;
    for (const char c : styleFileText({"c"}, {})) {
        if (c == '\n')
            saved += '\r';
        saved += c;
    }
    EditorFolders folders;
    folders.temp.write(fs::relative(folders.userFile, folders.temp.path()), saved);
    EXPECT_EQ(keepStyleFile(folders.places(), kLanguages, PaletteKind::Dark),
              StyleFileOutcome::Updated);
    const std::string kept = readFile(folders.userFile);
    EXPECT_NE(kept.find("treesitter.python"), std::string::npos);
    for (std::size_t at = kept.find('\n'); at != std::string::npos; at = kept.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && kept[at - 1] == '\r') << "a line end without CR at " << at;
}

TEST(StyleFileKeeper, WhatCannotBeReadOrWrittenIsLeftAsItWas) {
    {
        EditorFolders folders;
        const std::string broken = "<NotepadPlus><Languages></NotepadPlus>";
        folders.temp.write("appdata/plugins/Config/Brindle.xml", broken);
        EXPECT_EQ(keepStyleFile(folders.places(), kLanguages, PaletteKind::Dark),
                  StyleFileOutcome::Failed);
        EXPECT_EQ(readFile(folders.userFile), broken);
    }
    {
        // The configuration folder cannot be made: a file stands where a folder above it goes.
        EditorFolders folders;
        folders.temp.write("appdata/plugins", "a file");
        EXPECT_EQ(keepStyleFile(folders.places(), kLanguages, PaletteKind::Light),
                  StyleFileOutcome::Failed);
        EXPECT_EQ(readFile(folders.temp.path() / "appdata/plugins"), "a file");
    }
    {
        // A folder where the file should be: the editor would not load it, nor is it replaced.
        EditorFolders folders;
        fs::create_directories(folders.userFile);
        EXPECT_EQ(keepStyleFile(folders.places(), kLanguages, PaletteKind::Light),
                  StyleFileOutcome::Failed);
        EXPECT_TRUE(fs::is_directory(folders.userFile));
    }
    {
        // The editor gave no folder: nothing to write into.
        EditorFolders folders;
        const StyleFilePlaces places = styleFilePlaces(widePath(folders.library), u"");
        EXPECT_EQ(keepStyleFile(places, kLanguages, PaletteKind::Light), StyleFileOutcome::Failed);
        EXPECT_FALSE(fs::exists(folders.temp.path() / "appdata"));
    }
}

// The loaded file is the user's: kept behind their link, never replaced when read-only, and one
// too large to be a style file is not even read.
TEST(StyleFileKeeper, TheUsersFileIsWrittenThroughItsLinkAndLeftWhenReadOnlyOrHuge) {
    const std::string mine = styleFileText({"c"}, {});
    const std::string completed = *styleFileWithLanguages(mine, kLanguages, {});
    {
        EditorFolders folders;
        const fs::path real = folders.temp.write("dotfiles/Brindle.xml", mine);
        fs::create_directories(folders.userFolder);
        fs::create_symlink(real, folders.userFile);
        EXPECT_EQ(keepStyleFile(folders.places(), kLanguages, PaletteKind::Light),
                  StyleFileOutcome::Updated);
        EXPECT_TRUE(fs::is_symlink(folders.userFile));
        EXPECT_EQ(readFile(real), completed);
    }
    {
        EditorFolders folders;
        folders.temp.write("appdata/plugins/Config/Brindle.xml", mine);
        fs::permissions(folders.userFile, fs::perms::owner_read | fs::perms::group_read);
        EXPECT_EQ(keepStyleFile(folders.places(), kLanguages, PaletteKind::Light),
                  StyleFileOutcome::Failed);
        EXPECT_EQ(fs::status(folders.userFile).permissions(),
                  fs::perms::owner_read | fs::perms::group_read);
        EXPECT_EQ(readFile(folders.userFile), mine);
    }
    {
        // A comment pads the user's file past the limit: nothing added, nothing switched.
        EditorFolders folders;
        std::string huge = mine;
        huge.insert(huge.find("<NotepadPlus>"),
                    "<!-- " + std::string(kMaxStyleFileBytes, 'x') + " -->\n");
        folders.temp.write("appdata/plugins/Config/Brindle.xml", huge);
        EXPECT_EQ(keepStyleFile(folders.places(), kLanguages, PaletteKind::Dark),
                  StyleFileOutcome::Failed);
        FakeEditor editor;
        editor.folder = widePath(folders.userFolder);
        editor.dark = true;
        editor.lexers = {"treesitter.c"};
        followDarkMode(editor, widePath(folders.library));
        EXPECT_TRUE(editor.colours.empty());
        EXPECT_TRUE(readFile(folders.userFile) == huge);
    }
}

TEST(StyleFileKeeper, AReadOnlyFolderFailsWithoutAFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    EditorFolders folders;
    fs::create_directories(folders.userFolder);
    fs::permissions(folders.userFolder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(keepStyleFile(folders.places(), kLanguages, PaletteKind::Light),
              StyleFileOutcome::Failed);
    fs::permissions(folders.userFolder, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(folders.userFile));
}

// setInfo's part, with a grammar folder beside the library: each language lists the styles its
// queries give, with those of the languages it injects (here C injects the injection-only
// JSDoc, and Lua injects C). Libraries whose names no entry function can end with (U+00E9,
// U+0163, a control character) are not listed, so the file stays the same UTF-8 XML as for the
// folder without them.
TEST(StyleFileKeeper, SetInfoWritesTheListedLanguagesOnlyWhenTheEditorNamesAFolder) {
    EditorFolders folders;
    const fs::path grammarDir =
        fs::relative(folders.library.parent_path() / "TreeSitterGrammars", folders.temp.path());
    const struct {
        const char* language;
        const char* highlights;
        const char* injections;
    } grammars[] = {
        {"c", "(comment) @comment",
         "((comment) @injection.content "
         "(#set! injection.language \"jsdoc\"))"},
        {"jsdoc", "(tag) @comment.documentation", nullptr},
        {"lua", "(number) @number",
         "((string) @injection.content "
         "(#set! injection.language \"c\"))"},
        {"\xC3\xA9", "(x) @tag", nullptr},
        {"\xC5\xA3", "(x) @tag", nullptr},
        {"\x01", "(x) @tag", nullptr},
    };
    for (const auto& grammar : grammars) {
        const std::string language = grammar.language;
        folders.temp.write(grammarDir / ("tree-sitter-" + language + ".dll"), "");
        folders.temp.write(grammarDir / (language + "-highlights.scm"), grammar.highlights);
        if (grammar.injections != nullptr)
            folders.temp.write(grammarDir / (language + "-injections.scm"), grammar.injections);
    }
    folders.temp.write(grammarDir / "jsdoc.injection-only", "");

    FakeEditor silent;
    GrammarCatalog untouched;
    placeStyleFile(silent, untouched, widePath(folders.library));
    EXPECT_FALSE(untouched.isDiscovered());
    EXPECT_FALSE(fs::exists(folders.userFolder));

    FakeEditor editor;
    editor.folder = widePath(folders.userFolder);
    editor.dark = true;
    GrammarCatalog catalog;
    placeStyleFile(editor, catalog, widePath(folders.library));
    EXPECT_TRUE(catalog.isDiscovered());
    StyleFileOptions options{PaletteKind::Dark, false, {}, {}};
    options.styles["c"] = StyleSet().set(SCE_TS_DEFAULT).set(SCE_TS_COMMENT).set(SCE_TS_COMMENTDOC);
    options.styles["lua"] = StyleSet(options.styles["c"]).set(SCE_TS_NUMBER);
    EXPECT_EQ(readFile(folders.userFile), styleFileText({"c", "lua"}, options));
}

// Sets the foreground of a style of a lexer in a style file's text.
void setForeground(std::string& file, const std::string& lexer, int style, const char* colour) {
    const std::size_t type = file.find("<LexerType name=\"" + lexer + "\"");
    const std::size_t words = file.find("styleID=\"" + std::to_string(style) + "\"", type);
    file.replace(file.find("fgColor=\"", words) + 9, 6, colour);
}

std::string foregroundOf(const std::string& file, const std::string& lexer, int style) {
    const std::size_t type = file.find("<LexerType name=\"" + lexer + "\"");
    const std::size_t words = file.find("styleID=\"" + std::to_string(style) + "\"", type);
    return file.substr(file.find("fgColor=\"", words) + 9, 6);
}

TEST(StyleFileKeeper, AColourChosenInAModeComesBackWithThatModeOnly) {
    EditorFolders folders;
    FakeEditor editor;
    editor.folder = widePath(folders.userFolder);
    editor.lexers = {"treesitter.c", "cpp"};
    const auto start = [&](bool dark) {
        editor.dark = dark;
        keepStyleFile(folders.places(), kLanguages, dark ? PaletteKind::Dark : PaletteKind::Light);
    };
    const auto switchTo = [&](bool dark) {
        editor.dark = dark;
        editor.colours.clear();
        followDarkMode(editor, widePath(folders.library));
    };
    const std::string lightKeyword = rgbText(palette(PaletteKind::Light).styles[3].foreground);
    const std::string darkKeyword = rgbText(palette(PaletteKind::Dark).styles[3].foreground);
    const std::string darkComment = rgbText(palette(PaletteKind::Dark).styles[1].foreground);

    start(false);
    // In light mode the user gives C's keywords a colour of their own in the Style
    // Configurator, which saves the file.
    noteStylesChanged(editor, widePath(folders.library));
    std::string file = readFile(folders.userFile);
    setForeground(file, "treesitter.c", 3, "123456");
    folders.temp.write("appdata/plugins/Config/Brindle.xml", file);
    const std::string lightFile = file;

    // Dark: the keyword follows the dark palette; the views get every colour of C's styles.
    switchTo(true);
    file = readFile(folders.userFile);
    EXPECT_EQ(foregroundOf(file, "treesitter.c", 3), darkKeyword);
    EXPECT_TRUE(std::count(editor.colours.begin(), editor.colours.end(),
                           std::tuple<int, int, Rgb>{0, 3, *parseRgb(darkKeyword)}));
    for (const auto& [view, style, colour] : editor.colours)
        EXPECT_EQ(view, 0);

    // In dark mode the user picks yellow comments through the Style Configurator: the editor
    // writes back what it loaded at its start (the light file) with that one change.
    editor.dark = true;
    noteStylesChanged(editor, widePath(folders.library));
    std::string saved = lightFile;
    setForeground(saved, "treesitter.c", 1, "FFFF00");
    folders.temp.write("appdata/plugins/Config/Brindle.xml", saved);

    // A restart in light mode: the light file as the user left it, byte for byte, no yellow.
    start(false);
    EXPECT_EQ(readFile(folders.userFile), lightFile);
    // In dark mode: yellow comments, and the dark palette's keyword.
    start(true);
    file = readFile(folders.userFile);
    EXPECT_EQ(foregroundOf(file, "treesitter.c", 1), "FFFF00");
    EXPECT_EQ(foregroundOf(file, "treesitter.c", 3), darkKeyword);
    EXPECT_EQ(foregroundOf(file, "treesitter.python", 1), darkComment);
    // And back to light once more, while running.
    switchTo(false);
    EXPECT_EQ(readFile(folders.userFile), lightFile);
    EXPECT_EQ(foregroundOf(readFile(folders.userFile), "treesitter.c", 3), "123456");

    // The user sets the colour back to the palette's, by hand: no choice is kept for it.
    file = readFile(folders.userFile);
    setForeground(file, "treesitter.c", 3, lightKeyword.c_str());
    folders.temp.write("appdata/plugins/Config/Brindle.xml", file);
    switchTo(true);
    switchTo(false);
    EXPECT_EQ(foregroundOf(readFile(folders.userFile), "treesitter.c", 3), lightKeyword);

    // An editor that names no folder: nothing read, nothing set.
    FakeEditor silent;
    silent.lexers = {"treesitter.c"};
    silent.dark = true;
    followDarkMode(silent, widePath(folders.library));
    EXPECT_TRUE(silent.colours.empty());
}

// After a switch of mode the editor still holds the colours it loaded at its start, and gives
// them to a view again whenever it sets the view's lexer (a tab switch): each activation gives the
// views the mode's colours where they differ from those, and writes nothing.
TEST(StyleFileKeeper, AnActivatedViewGetsTheModesColoursOverWhatTheEditorLoaded) {
    EditorFolders folders;
    FakeEditor editor;
    editor.folder = widePath(folders.userFolder);
    editor.lexers = {"treesitter.python", ""};
    keepStyleFile(folders.places(), kLanguages, PaletteKind::Dark);
    editor.dark = false;
    followDarkMode(editor, widePath(folders.library));
    const std::string light = readFile(folders.userFile);
    EXPECT_EQ(light, styleFileText(kLanguages, {}));

    // The tab switch: the file is light already, the view gets light colours all the same.
    editor.colours.clear();
    followDarkMode(editor, widePath(folders.library));
    EXPECT_EQ(readFile(folders.userFile), light);
    std::vector<std::tuple<int, int, Rgb>> wanted;
    for (int style = 1; style < kStyleCount; ++style)
        wanted.emplace_back(
            0, style,
            palette(PaletteKind::Light).styles[static_cast<std::size_t>(style)].foreground);
    EXPECT_EQ(editor.colours, wanted);

    // Started in light mode, the editor holds light colours: an activation sets nothing.
    keepStyleFile(folders.places(), kLanguages, PaletteKind::Light);
    editor.colours.clear();
    followDarkMode(editor, widePath(folders.library));
    EXPECT_TRUE(editor.colours.empty());
}

// Started in light mode and switched to dark: a change in the Style Configurator makes the
// editor give the views every style as it loaded them (light) with the user's change. The
// styles shown as the editor loaded them get the dark colours back; the one the user changed,
// and every style of a lexer no view shows, is left as it is.
TEST(StyleFileKeeper, AChangeInTheConfiguratorAfterASwitchKeepsTheOtherStylesInTheModesColours) {
    EditorFolders folders;
    FakeEditor editor;
    editor.folder = widePath(folders.userFolder);
    editor.lexers = {"treesitter.python", "cpp"};
    keepStyleFile(folders.places(), kLanguages, PaletteKind::Light);
    editor.dark = true;
    followDarkMode(editor, widePath(folders.library));
    const std::string dark = readFile(folders.userFile);

    constexpr Rgb kUsers = 0x804000;
    for (int style = 1; style < kStyleCount; ++style)
        editor.shown[{0, style}] =
            palette(PaletteKind::Light).styles[static_cast<std::size_t>(style)].foreground;
    editor.shown[{0, 3}] = kUsers;
    editor.colours.clear();
    noteStylesChanged(editor, widePath(folders.library));

    std::vector<std::tuple<int, int, Rgb>> wanted;
    for (int style = 1; style < kStyleCount; ++style) {
        const Rgb light =
            palette(PaletteKind::Light).styles[static_cast<std::size_t>(style)].foreground;
        const Rgb darkColour =
            palette(PaletteKind::Dark).styles[static_cast<std::size_t>(style)].foreground;
        if (style != 3 && light != darkColour)
            wanted.emplace_back(0, style, darkColour);
    }
    EXPECT_EQ(editor.colours, wanted);
    EXPECT_EQ(editor.shown[std::pair(0, 3)], kUsers);
    // Nothing is written: the editor saves the file itself.
    EXPECT_EQ(readFile(folders.userFile), dark);

    // Started in dark mode, the editor holds the dark colours: a change sets nothing.
    keepStyleFile(folders.places(), kLanguages, PaletteKind::Dark);
    for (int style = 1; style < kStyleCount; ++style)
        editor.shown[{0, style}] =
            palette(PaletteKind::Dark).styles[static_cast<std::size_t>(style)].foreground;
    editor.colours.clear();
    noteStylesChanged(editor, widePath(folders.library));
    EXPECT_TRUE(editor.colours.empty());
}

// A file of an older version (no memory beside it): its colours off the palette it mostly
// matches are the user's for that palette's mode.
TEST(StyleFileKeeper, AFileWithoutMemoryKeepsItsColoursForTheModeItIsIn) {
    EditorFolders folders;
    std::string file = styleFileText(kLanguages, {PaletteKind::Dark, false, {}});
    setForeground(file, "treesitter.c", 1, "FFFF00");
    folders.temp.write("appdata/plugins/Config/Brindle.xml", file);
    EXPECT_EQ(keepStyleFile(folders.places(), kLanguages, PaletteKind::Light),
              StyleFileOutcome::Updated);
    EXPECT_EQ(readFile(folders.userFile), styleFileText(kLanguages, {}));
    EXPECT_EQ(keepStyleFile(folders.places(), kLanguages, PaletteKind::Dark),
              StyleFileOutcome::Updated);
    EXPECT_EQ(readFile(folders.userFile), file);
}

// The palette follows the editor's default background, not only its mode: a dark theme in
// light mode gets the dark palette, a light one in dark mode the light palette.
TEST(StyleFileKeeper, ThePaletteFollowsTheEditorsBackground) {
    struct Case {
        std::optional<Rgb> background;
        bool dark;
        PaletteKind palette;
    };
    const Case cases[] = {
        {0x272822, false, PaletteKind::Dark}, // Monokai
        {0x293134, false, PaletteKind::Dark}, // Obsidian
        {0xFFFFFF, true, PaletteKind::Light},      {0xFAF9DE, false, PaletteKind::Light},
        {std::nullopt, true, PaletteKind::Dark}, // no answer: the mode decides
        {std::nullopt, false, PaletteKind::Light},
    };
    for (const Case& c : cases) {
        EditorFolders folders;
        FakeEditor editor;
        editor.folder = widePath(folders.userFolder);
        editor.dark = c.dark;
        editor.background = c.background;
        GrammarCatalog catalog;
        placeStyleFile(editor, catalog, widePath(folders.library));
        EXPECT_EQ(readFile(folders.userFile), styleFileText({}, {c.palette, false, {}}))
            << (c.background ? rgbText(*c.background) : "none");
    }
}

} // namespace
} // namespace brindle::test
