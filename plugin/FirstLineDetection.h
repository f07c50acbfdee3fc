// Choosing the language of a file without an extension by its first line, which the editor
// does for its own languages only: a file without an extension whose first line names one of
// the languages the user chose Brindle for ("#!/usr/bin/env python3") gets that language's
// Brindle lexer instead of what the editor chose (its own Python, or normal text), once, when it
// is first shown after being opened.
#pragma once

#include "host/NppPluginInterface.h"
#include "plugin/FirstLineLanguage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brindle {

// What the detection asks of the editor's buffers (buffers are named by the editor's ids).
class EditorBuffers {
public:
    virtual ~EditorBuffers() = default;
    // The buffer's full path (or its name, for a new one); empty when the editor gives none.
    virtual std::u16string bufferPath(std::uintptr_t buffer) = 0;
    // The buffer's LangType.
    virtual int bufferLanguage(std::uintptr_t buffer) = 0;
    // The buffer the focused view shows, and the start of its text (at most
    // kMaxFirstLineBytes).
    virtual std::uintptr_t currentBuffer() = 0;
    virtual std::string currentTextStart() = 0;
    // The LangType the editor gave the lexer of that name, or nullopt when it has none.
    virtual std::optional<int> languageOfLexer(const std::string& lexerName) = 0;
    // Sets the LangType of the buffer the focused view shows.
    virtual void setCurrentLanguage(int language) = 0;
};

// Whether the file name at the end of the path has an extension: a dot after its first byte.
bool hasExtension(const std::u16string& path);

// The language for a buffer: the first line's language when the file has no extension; empty
// otherwise, and for a buffer without a path.
std::string detectedLanguage(const std::u16string& path, std::string_view textStart,
                             const std::vector<FirstLineRule>& rules);

// The detection over the editor's notifications. Fields: rules (the listed languages' rules,
// read on first need), opened (buffers opened and not shown since; each is looked at once, so
// that a user's own choice of normal text stands).
class FirstLineDetection {
public:
    // A file was opened into the buffer.
    void fileOpened(std::uintptr_t buffer);
    // The buffer was activated: when it was just opened, the setting is on and the focused view
    // shows it, its language is set if its first line names one of the rules' languages and it
    // has another. `readRules` gives the rules the first time they are needed.
    void bufferActivated(std::uintptr_t buffer, bool enabled, EditorBuffers& editor,
                         const std::function<std::vector<FirstLineRule>()>& readRules);
    // The rules are read again at the next need (the user chose other languages).
    void forgetRules() { rules.reset(); }

private:
    std::optional<std::vector<FirstLineRule>> rules;
    std::set<std::uintptr_t> opened;
};

// The editor's buffers through window messages to its main window and the focused view.
class EditorBuffersWindows final : public EditorBuffers {
public:
    explicit EditorBuffersWindows(const NppData& handles) : windows(handles) {}

    std::u16string bufferPath(std::uintptr_t buffer) override;
    int bufferLanguage(std::uintptr_t buffer) override;
    std::uintptr_t currentBuffer() override;
    std::string currentTextStart() override;
    std::optional<int> languageOfLexer(const std::string& lexerName) override;
    void setCurrentLanguage(int language) override;

private:
    NppData windows;
};

// beNotified's part: file opened and buffer activated go to the plug-in's one detection, whose
// rules are those of the languages the style file gives user extensions.
void firstLineNotification(unsigned int code, std::uintptr_t buffer);

// Makes the plug-in's detection read its rules again.
void forgetFirstLineRules();

} // namespace brindle
