// Brindle.ini: parsing, writing, and the settings in force.
#include "plugin/PluginSettings.h"

#include "platform/FileSystem.h"
#include "platform/FileWriting.h"

namespace brindle {

namespace {

constexpr std::string_view kDetectByFirstLine = "detect-by-first-line";
// The file is a few lines; anything much larger is not ours.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// The result is a view into the caller's text, so it lives no longer than that text. Stripping
// '\r' lets files with CRLF line ends parse: "yes\r" becomes "yes".
std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::u16string settingsFile(const std::u16string& folder) {
    return folder + platform::kPathSeparator + std::u16string(kSettingsFileName);
}

} // namespace

PluginSettings parsePluginSettings(std::string_view text) {
    PluginSettings settings;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The last line may lack a newline. The test for npos is needed because npos + 1 wraps to
        // 0, which would take the same text again and loop forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        // Any other value, such as "Yes" or "1", leaves the setting as it stood; of several valid
        // lines the last one wins.
        if (key == kDetectByFirstLine && (value == "yes" || value == "no"))
            settings.detectByFirstLine = value == "yes";
    }
    return settings;
}

// Built from the struct alone, so a new field needs its line here and its key in
// parsePluginSettings to survive a restart.
std::string pluginSettingsText(const PluginSettings& settings) {
    return "# Brindle's settings (Plugins > Brindle > Languages...)\n" +
           std::string(kDetectByFirstLine) + "=" + (settings.detectByFirstLine ? "yes" : "no") +
           "\n";
}

PluginSettings readPluginSettings(const std::u16string& folder) {
    const std::u16string file = settingsFile(folder);
    // An empty folder, which setInfo passes when the editor names none, must stop here: the path
    // built from it would be just a separator and the file name.
    if (folder.empty() || platform::entryKind(file) != platform::EntryKind::File)
        return {};
    const std::optional<std::string> text = platform::readFileBytes(file);
    if (!text || text->size() > kMaxSettingsBytes)
        return {};
    return parsePluginSettings(*text);
}

bool writePluginSettings(const std::u16string& folder, const PluginSettings& settings) {
    if (folder.empty() || !platform::makeFolders(folder))
        return false;
    return platform::writeFileAtomically(settingsFile(folder), pluginSettingsText(settings),
                                         platform::ExistingFile::Replace);
}

// Callers share this one object and change it through the reference; it holds the defaults until
// setInfo assigns what it read.
PluginSettings& currentPluginSettings() {
    static PluginSettings settings;
    return settings;
}

} // namespace brindle
