// Brindle's own settings, kept in "Brindle.ini" beside the style file in the editor's plug-in
// configuration folder: one "key=value" per line. Unknown keys and lines are ignored, so that
// the file can grow.
#pragma once

#include <string>
#include <string_view>

namespace brindle {

inline constexpr std::u16string_view kSettingsFileName = u"Brindle.ini";

// Fields:
//   detectByFirstLine  give a file without an extension the Brindle language its first line
//                      names ("#!/usr/bin/env python3"), of the languages the user chose
//                      Brindle for. Off unless the user turns it on.
struct PluginSettings {
    bool detectByFirstLine = false;

    bool operator==(const PluginSettings&) const = default;
};

// The settings in a file's text; the defaults for anything missing or not understood.
PluginSettings parsePluginSettings(std::string_view text);

// The file's text for the settings.
std::string pluginSettingsText(const PluginSettings& settings);

// The settings of the file in the folder (the defaults when it cannot be read), and their
// writing (false when the file could not be written).
PluginSettings readPluginSettings(const std::u16string& folder);
bool writePluginSettings(const std::u16string& folder, const PluginSettings& settings);

// The settings the running plug-in acts on: read when the editor hands over its windows, set
// when the user changes them.
PluginSettings& currentPluginSettings();

} // namespace brindle
