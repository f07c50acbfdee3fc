// A stand-in for the editor's windows, for the plug-in host: where the platform has windows, a
// main window answering the Notepad++ messages the plug-in sends (its plug-in configuration
// folder, whether dark mode is on) and two views answering the Scintilla ones (the lexer's name)
// and recording the colours set on them. Where it has none, there is no fake editor.
#pragma once

#include "host/NppPluginInterface.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace brindle::host {

// A message box a command showed: its caption and text.
struct ShownBox {
    std::u16string caption;
    std::u16string text;
};

// Fields are what the windows answer from, set by the host between calls:
//   configFolder  the answer to NPPM_GETPLUGINSCONFIGDIR (empty: the buffer is left empty).
//   dark          the answer to NPPM_ISDARKMODEENABLED.
//   viewLexers    the answer of each view to SCI_GETLEXERLANGUAGE.
//   colours       every SCI_STYLESETFORE received: view, style, colour as 0x00BBGGRR.
class FakeEditor {
public:
    virtual ~FakeEditor() = default;

    // The fake editor, or null on a platform without windows.
    static std::unique_ptr<FakeEditor> create();

    // The handles setInfo is given.
    virtual NppData handles() const = 0;
    // Whether there is a desktop to show message boxes on (wine without a display has none).
    virtual bool hasDesktop() const = 0;
    // Runs a menu command that shows a message box, closes the box as soon as it is up and
    // returns what it showed; nullopt when no box came up (no desktop to show it on).
    virtual std::optional<ShownBox> runCommand(PluginCommand command) = 0;

    std::u16string configFolder;
    bool dark = false;
    std::string viewLexers[2];
    std::vector<std::tuple<int, int, std::uint32_t>> colours;
};

} // namespace brindle::host
