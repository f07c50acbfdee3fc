// What the plug-in asks of the running editor, as an interface: the plug-in's logic talks to
// it, the real editor answers through window messages (EditorWindows), and tests answer with a
// fake of their own.
#pragma once

#include "host/NppPluginInterface.h"
#include "styles/StylePalette.h"

#include <optional>
#include <string>

namespace brindle {

class Editor {
public:
    virtual ~Editor() = default;
    // The editor's plug-in configuration folder, where it looks for Brindle.xml second; nullopt
    // when the editor gives none (no window, no answer, an empty answer).
    virtual std::optional<std::u16string> pluginConfigFolder() = 0;
    // Whether the editor is in dark mode; false when it cannot tell.
    virtual bool darkMode() = 0;
    // The background of the editor's default style (its theme's); nullopt when it cannot tell.
    virtual std::optional<Rgb> defaultBackground() = 0;
    // The number of editing views (Notepad++ has two).
    virtual int viewCount() = 0;
    // The name of the lexer of the document a view shows; empty when it has none or the view
    // does not answer.
    virtual std::string viewLexerName(int view) = 0;
    // Sets the text colour of a style in a view.
    virtual void setStyleForeground(int view, int style, Rgb colour) = 0;
    // The text colour of a style in a view; nullopt when the view does not answer.
    virtual std::optional<Rgb> styleForeground(int view, int style) = 0;
};

// The editor behind the window handles setInfo handed over: its main window answers the
// Notepad++ messages, its two Scintilla windows the Scintilla ones. Handles that name no window
// (null, or any handle on POSIX) answer nothing.
class EditorWindows final : public Editor {
public:
    explicit EditorWindows(const NppData& handles) : windows(handles) {}

    std::optional<std::u16string> pluginConfigFolder() override;
    bool darkMode() override;
    std::optional<Rgb> defaultBackground() override;
    int viewCount() override { return 2; }
    std::string viewLexerName(int view) override;
    void setStyleForeground(int view, int style, Rgb colour) override;
    std::optional<Rgb> styleForeground(int view, int style) override;

private:
    WindowHandle viewWindow(int view) const;

    NppData windows;
};

} // namespace brindle
