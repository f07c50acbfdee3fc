// Remembering the user's colours per mode and writing the style file for a mode.
#include "styles/ModeColours.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <vector>

namespace brindle {

namespace {

constexpr std::string_view kModeNames[2] = {"light", "dark"};

std::size_t modeIndex(PaletteKind kind) {
    return kind == PaletteKind::Dark ? 1 : 0;
}

std::optional<PaletteKind> modeNamed(std::string_view name) {
    if (name == kModeNames[0])
        return PaletteKind::Light;
    if (name == kModeNames[1])
        return PaletteKind::Dark;
    return std::nullopt;
}

// The palette's colour for a key.
Rgb paletteColour(PaletteKind kind, const ColourKey& key) {
    const Palette& colours = palette(kind);
    return key.background ? colours.background
                          : colours.styles[static_cast<std::size_t>(key.style)].foreground;
}

ColourMap coloursOfSites(const std::vector<StyleColour>& sites) {
    ColourMap colours;
    for (const StyleColour& site : sites)
        colours.emplace(site.key, site.colour);
    return colours;
}

// Remembers a colour the user gave in a mode; one equal to the mode's palette is no choice.
void choose(ModeMemory& memory, PaletteKind mode, const ColourKey& key, Rgb colour) {
    ColourMap& choices = memory.choices[modeIndex(mode)];
    if (colour == paletteColour(mode, key))
        choices.erase(key);
    else
        choices[key] = colour;
}

Rgb wantedColour(const ModeMemory& memory, PaletteKind mode, const ColourKey& key) {
    const ColourMap& choices = memory.choices[modeIndex(mode)];
    const auto chosen = choices.find(key);
    return chosen != choices.end() ? chosen->second : paletteColour(mode, key);
}

// Learns the user's changes: the colours that differ from what the file held.
void learnChoices(const std::vector<StyleColour>& sites, std::string_view file,
                  ModeMemory& memory) {
    if (!memory.fileMode) {
        // Never written with a memory: the palette most colours match is the file's.
        int light = 0;
        int dark = 0;
        for (const StyleColour& site : sites) {
            light += site.colour == paletteColour(PaletteKind::Light, site.key);
            dark += site.colour == paletteColour(PaletteKind::Dark, site.key);
        }
        const PaletteKind mode = dark > light ? PaletteKind::Dark : PaletteKind::Light;
        for (const StyleColour& site : sites)
            choose(memory, mode, site.key, site.colour);
        return;
    }
    if (textHash(file) == memory.fileHash)
        return;
    // Changed since the write: by the editor, which writes back what it loaded at its start with
    // the user's changes made in its Style Configurator (and may do so without a notice first,
    // when a theme was chosen there), or by hand, over what was written. A colour that is
    // neither what was written nor what the editor holds is the user's.
    const PaletteKind mode = memory.editedIn.value_or(*memory.fileMode);
    for (const StyleColour& site : sites) {
        if (site.colour == wantedColour(memory, *memory.fileMode, site.key))
            continue;
        const auto held = memory.editorHolds.find(site.key);
        if (held != memory.editorHolds.end() && held->second == site.colour)
            continue;
        choose(memory, mode, site.key, site.colour);
    }
    if (memory.editedIn)
        memory.editorHolds = coloursOfSites(sites);
}

} // namespace

std::uint64_t textHash(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

std::string modeMemoryText(const ModeMemory& memory) {
    std::string text = "# Brindle: the colours chosen in each mode of the editor, and what the "
                       "plug-in last wrote into its style file.\n";
    if (memory.fileMode) {
        char hash[17];
        const auto end = std::to_chars(hash, hash + 16, memory.fileHash, 16).ptr;
        text += "file " + std::string(kModeNames[modeIndex(*memory.fileMode)]) + " " +
                std::string(hash, end) + "\n";
    }
    if (memory.editedIn)
        text += "edited " + std::string(kModeNames[modeIndex(*memory.editedIn)]) + "\n";
    const auto colourLine = [](std::string_view head, const ColourKey& key, Rgb colour) {
        return std::string(head) + " " + key.lexerName + " " + std::to_string(key.style) +
               (key.background ? " bg " : " fg ") + rgbText(colour) + "\n";
    };
    for (const auto& [key, colour] : memory.editorHolds)
        text += colourLine("holds", key, colour);
    for (std::size_t mode = 0; mode < 2; ++mode) {
        for (const auto& [key, colour] : memory.choices[mode])
            text += colourLine(kModeNames[mode], key, colour);
    }
    return text;
}

ModeMemory parseModeMemory(std::string_view text) {
    ModeMemory memory;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string_view> words;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t space = std::min(line.find(' ', at), line.size());
            if (space > at)
                words.push_back(line.substr(at, space - at));
            at = space + 1;
        }
        if (words.empty() || words[0].starts_with("#"))
            continue;
        if (words[0] == "file" && words.size() == 3) {
            std::uint64_t hash = 0;
            const auto [stop, error] =
                std::from_chars(words[2].data(), words[2].data() + words[2].size(), hash, 16);
            if (modeNamed(words[1]) && error == std::errc() &&
                stop == words[2].data() + words[2].size()) {
                memory.fileMode = modeNamed(words[1]);
                memory.fileHash = hash;
            }
        } else if (words[0] == "edited" && words.size() == 2) {
            memory.editedIn = modeNamed(words[1]);
        } else if (words.size() == 5 && (words[3] == "fg" || words[3] == "bg")) {
            const std::optional<int> style = styleNumberOf(words[2]);
            const std::optional<Rgb> colour = parseRgb(words[4]);
            if (!style || !colour || !words[1].starts_with(kStyleFileLexerPrefix))
                continue;
            const ColourKey key{std::string(words[1]), *style, words[3] == "bg"};
            if (words[0] == "holds")
                memory.editorHolds[key] = *colour;
            else if (const std::optional<PaletteKind> mode = modeNamed(words[0]))
                memory.choices[modeIndex(*mode)][key] = *colour;
        }
    }
    return memory;
}

std::optional<ColourMap> styleFileColours(std::string_view file) {
    const std::optional<std::vector<StyleColour>> sites = styleFileColourSites(file);
    if (!sites)
        return std::nullopt;
    return coloursOfSites(*sites);
}

std::optional<ModeMemory> learnedChoices(std::string_view file, ModeMemory memory) {
    const std::optional<std::vector<StyleColour>> sites = styleFileColourSites(file);
    if (!sites)
        return std::nullopt;
    learnChoices(*sites, file, memory);
    memory.editedIn.reset();
    return memory;
}

std::optional<ModeSwitch> styleFileForMode(std::string_view file, ModeMemory memory,
                                           PaletteKind target, bool editorLoads) {
    const std::optional<std::vector<StyleColour>> sites = styleFileColourSites(file);
    if (!sites)
        return std::nullopt;

    ModeSwitch result;
    std::string text(file);
    // From the last site to the first, so that earlier offsets stay valid.
    for (auto site = sites->rbegin(); site != sites->rend(); ++site) {
        const Rgb wanted = wantedColour(memory, target, site->key);
        // The views show what the file held, or, after the editor applied its styles again (a
        // tab switch, a change of lexer), what the editor loaded at its start.
        const auto held = memory.editorHolds.find(site->key);
        const bool shownElse = held != memory.editorHolds.end() && held->second != wanted;
        if (!site->key.background && (wanted != site->colour || shownElse))
            result.restyled.push_back(
                {site->key.lexerName, site->key.style, wanted, site->applied});
        if (wanted != site->colour)
            text.replace(site->valueBegin, site->valueEnd - site->valueBegin, rgbText(wanted));
    }
    std::reverse(result.restyled.begin(), result.restyled.end());
    memory.fileMode = target;
    memory.fileHash = textHash(text);
    if (editorLoads) {
        if (const std::optional<ColourMap> colours = styleFileColours(text))
            memory.editorHolds = *colours;
    }
    result.text = std::move(text);
    result.memory = std::move(memory);
    return result;
}

} // namespace brindle
