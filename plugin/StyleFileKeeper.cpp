// The style file's places, its first writing, its completion and its palette switches.
#include "plugin/StyleFileKeeper.h"

#include "catalog/GrammarCatalog.h"
#include "folder/LanguageNames.h"
#include "platform/FileSystem.h"
#include "platform/FileWriting.h"
#include "styles/ModeColours.h"
#include "styles/StyleFile.h"

#include <algorithm>

namespace brindle {

namespace {

std::u16string parentOf(const std::u16string& path) {
    const std::size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

// The palette for the editor's default background: the dark one on a dark background, whatever
// the mode (a dark theme in light mode too); by the mode when the editor tells no background.
PaletteKind paletteOf(Editor& editor) {
    if (const std::optional<Rgb> background = editor.defaultBackground())
        return contrastRatio(*background, 0xFFFFFF) > contrastRatio(*background, 0x000000)
                   ? PaletteKind::Dark
                   : PaletteKind::Light;
    return editor.darkMode() ? PaletteKind::Dark : PaletteKind::Light;
}

// The new text replaces the file when it differs from the old.
StyleFileOutcome replaceIfChanged(const std::u16string& file, const std::string& before,
                                  const std::string& after) {
    if (after == before)
        return StyleFileOutcome::Unchanged;
    return platform::writeFileAtomically(file, after, platform::ExistingFile::Replace)
               ? StyleFileOutcome::Updated
               : StyleFileOutcome::Failed;
}

// The memory of the user's colours per mode, beside the style file it is about.
std::u16string memoryFileOf(const std::u16string& styleFile) {
    return parentOf(styleFile) + platform::kPathSeparator + std::u16string(kModeMemoryFileName);
}

ModeMemory readMemory(const std::u16string& styleFile) {
    constexpr std::size_t kMaxMemoryBytes = 4u << 20;
    const std::optional<std::string> text =
        platform::readFileBytes(memoryFileOf(styleFile), kMaxMemoryBytes);
    return text ? parseModeMemory(*text) : ModeMemory{};
}

// Without its memory the style file is still right for the mode; only the user's choices of
// the other mode would be taken for this one's next time.
void writeMemory(const std::u16string& styleFile, const ModeMemory& memory) {
    const std::u16string file = memoryFileOf(styleFile);
    const std::string text = modeMemoryText(memory);
    if (platform::readFileBytes(file, text.size() + 1) != text)
        platform::writeFileAtomically(file, text, platform::ExistingFile::Replace);
}

} // namespace

std::u16string StyleFilePlaces::loadedFile() const {
    for (const std::u16string* file : {&programFile, &userFile}) {
        // Whatever is there counts, as it does for the editor; a folder then fails to read.
        if (!file->empty() && platform::entryKind(*file))
            return *file;
    }
    return {};
}

StyleFilePlaces styleFilePlaces(const std::u16string& libraryPath,
                                const std::u16string& pluginConfigFolder) {
    StyleFilePlaces places;
    // <editor>\plugins\Brindle\Brindle.dll: two levels up is the plugins folder.
    const std::u16string plugins = parentOf(parentOf(libraryPath));
    if (!plugins.empty())
        places.programFile = plugins + platform::kPathSeparator + u"Config" +
                             platform::kPathSeparator + std::u16string(kStyleFileName);
    if (!pluginConfigFolder.empty())
        places.userFile =
            pluginConfigFolder + platform::kPathSeparator + std::u16string(kStyleFileName);
    return places;
}

std::map<std::string, StyleSet> styleSetsIn(const std::u16string& grammarFolder,
                                            const std::vector<std::string>& languages,
                                            const std::vector<std::string>& injectionOnly) {
    // Queries are small; one past this size is not read (and its language lists every style).
    constexpr std::size_t kMaxQueryBytes = 16u << 20;
    std::map<std::string, LanguageQueries> queries;
    for (const std::vector<std::string>* names : {&languages, &injectionOnly}) {
        for (const std::string& language : *names) {
            const std::u16string stem =
                grammarFolder + platform::kPathSeparator + widenName(language);
            const std::optional<std::string> highlights =
                platform::readFileBytes(stem + u"-highlights.scm", kMaxQueryBytes);
            if (!highlights)
                continue;
            queries[language] = {
                *highlights,
                platform::readFileBytes(stem + u"-injections.scm", kMaxQueryBytes).value_or("")};
        }
    }
    std::map<std::string, StyleSet> styles = producedStyles(queries);
    // Only the listed languages have lexer types.
    std::erase_if(styles, [&languages](const auto& entry) {
        return std::find(languages.begin(), languages.end(), entry.first) == languages.end();
    });
    return styles;
}

StyleFileOutcome keepStyleFile(const StyleFilePlaces& places,
                               const std::vector<std::string>& languages, PaletteKind palette,
                               const std::map<std::string, StyleSet>& styles) {
    const StyleFileOptions options{palette, false, {}, styles};
    const std::u16string loaded = places.loadedFile();
    if (loaded.empty()) {
        if (places.userFile.empty() || !platform::makeFolders(parentOf(places.userFile)))
            return StyleFileOutcome::Failed;
        // A new file holds nothing of the user's but the choices remembered from before it.
        const std::optional<ModeSwitch> fresh = styleFileForMode(
            styleFileText(languages, options), readMemory(places.userFile), palette, true);
        // Keep, not replace: a file that appeared meanwhile is the user's.
        if (!fresh || !platform::writeFileAtomically(places.userFile, fresh->text,
                                                     platform::ExistingFile::Keep))
            return StyleFileOutcome::Failed;
        writeMemory(places.userFile, fresh->memory);
        return StyleFileOutcome::Written;
    }
    const std::optional<std::string> before = platform::readFileBytes(loaded, kMaxStyleFileBytes);
    if (!before)
        return StyleFileOutcome::Failed;
    // What the user changed is learnt from the file as it was, before languages are added.
    const std::optional<ModeMemory> learned = learnedChoices(*before, readMemory(loaded));
    const std::optional<std::string> completed =
        styleFileWithLanguages(*before, languages, options);
    if (!learned || !completed)
        return StyleFileOutcome::Failed;
    const std::optional<ModeSwitch> switched =
        styleFileForMode(*completed, *learned, palette, true);
    if (!switched)
        return StyleFileOutcome::Failed;
    const StyleFileOutcome outcome = replaceIfChanged(loaded, *before, switched->text);
    if (outcome != StyleFileOutcome::Failed)
        writeMemory(loaded, switched->memory);
    return outcome;
}

StyleFileOutcome switchStyleFilePalette(const StyleFilePlaces& places, PaletteKind palette,
                                        Editor& editor) {
    const std::u16string loaded = places.loadedFile();
    if (loaded.empty())
        return StyleFileOutcome::Failed;
    const std::optional<std::string> before = platform::readFileBytes(loaded, kMaxStyleFileBytes);
    if (!before)
        return StyleFileOutcome::Failed;
    const std::optional<ModeMemory> learned = learnedChoices(*before, readMemory(loaded));
    if (!learned)
        return StyleFileOutcome::Failed;
    const std::optional<ModeSwitch> switched = styleFileForMode(*before, *learned, palette, false);
    if (!switched)
        return StyleFileOutcome::Failed;
    const StyleFileOutcome outcome = replaceIfChanged(loaded, *before, switched->text);
    if (outcome != StyleFileOutcome::Failed)
        writeMemory(loaded, switched->memory);
    // The editor keeps the styles it loaded at start-up and does not read the file again, so
    // the views get the new colours directly. They follow the mode even when the file could
    // not be written.
    for (int view = 0; view < editor.viewCount(); ++view) {
        const std::string lexer = editor.viewLexerName(view);
        if (!lexer.starts_with(kStyleFileLexerPrefix))
            continue;
        for (const RestyledStyle& restyled : switched->restyled) {
            if (restyled.lexerName == lexer && restyled.foregroundApplied)
                editor.setStyleForeground(view, restyled.style, restyled.foreground);
        }
    }
    return outcome;
}

namespace {

// The editor gives the views the styles it holds whenever styles change in its Style
// Configurator: those it loaded at its start, with the user's changes of this run. Where the
// mode shown has other colours (the mode was switched since the start), each style a view shows
// as the editor holds it gets the shown mode's colour again; a style the user has just changed
// shows another colour and keeps it.
void showModeOverHeldColours(Editor& editor, const std::u16string& loaded, const ModeMemory& memory,
                             PaletteKind shown) {
    const std::optional<std::string> text = platform::readFileBytes(loaded, kMaxStyleFileBytes);
    const std::optional<ModeSwitch> wanted =
        text ? styleFileForMode(*text, memory, shown, false) : std::nullopt;
    if (!wanted)
        return;
    for (int view = 0; view < editor.viewCount(); ++view) {
        const std::string lexer = editor.viewLexerName(view);
        if (!lexer.starts_with(kStyleFileLexerPrefix))
            continue;
        for (const RestyledStyle& restyled : wanted->restyled) {
            if (restyled.lexerName != lexer || !restyled.foregroundApplied)
                continue;
            const auto held = memory.editorHolds.find({lexer, restyled.style, false});
            if (held != memory.editorHolds.end() && held->second != restyled.foreground &&
                editor.styleForeground(view, restyled.style) == held->second)
                editor.setStyleForeground(view, restyled.style, restyled.foreground);
        }
    }
}

} // namespace

void placeStyleFile(Editor& editor, GrammarCatalog& catalog, const std::u16string& libraryPath) {
    const std::optional<std::u16string> folder = editor.pluginConfigFolder();
    if (!folder)
        return;
    // Discovery would run at the editor's first GetLexerCount anyway, on the same folder: the
    // file then names exactly the lexers the editor is offered.
    catalog.discoverFromLibraryPath(libraryPath);
    keepStyleFile(
        styleFilePlaces(libraryPath, *folder), catalog.listedLanguages(), paletteOf(editor),
        styleSetsIn(catalog.folder(), catalog.listedLanguages(), catalog.injectionOnly()));
}

void followDarkMode(Editor& editor, const std::u16string& libraryPath) {
    const std::optional<std::u16string> folder = editor.pluginConfigFolder();
    if (!folder)
        return;
    switchStyleFilePalette(styleFilePlaces(libraryPath, *folder), paletteOf(editor), editor);
}

void noteStylesChanged(Editor& editor, const std::u16string& libraryPath) {
    const std::optional<std::u16string> folder = editor.pluginConfigFolder();
    if (!folder)
        return;
    const StyleFilePlaces places = styleFilePlaces(libraryPath, *folder);
    const std::u16string loaded = places.loadedFile();
    if (loaded.empty())
        return;
    ModeMemory memory = readMemory(loaded);
    // The user changes what they see: the colours of the mode last written.
    const PaletteKind shown = memory.fileMode.value_or(paletteOf(editor));
    if (memory.editedIn != shown) {
        memory.editedIn = shown;
        writeMemory(loaded, memory);
    }
    // A theme of the other kind of background was chosen: its palette.
    if (paletteOf(editor) != shown)
        switchStyleFilePalette(places, paletteOf(editor), editor);
    else
        showModeOverHeldColours(editor, loaded, memory, shown);
}

} // namespace brindle
