// The first-line detection over the editor's notifications: which buffers, once, and what is
// set.
#include "plugin/FirstLineDetection.h"

#include <gtest/gtest.h>

#include <map>

namespace brindle::test {
namespace {

std::vector<FirstLineRule> pythonAndBash() {
    std::vector<FirstLineRule> rules;
    rules.push_back(*makeFirstLineRule("python", "^#!.*\\bpython[0-9.]*\\b"));
    rules.push_back(*makeFirstLineRule("bash", "^#!.*\\b(sh|bash)\\b"));
    return rules;
}

TEST(FirstLineDetection, OnlyFilesWithoutAnExtension) {
    const std::vector<FirstLineRule> rules = pythonAndBash();
    struct Case {
        const char16_t* path;
        const char* text;
        const char* language;
    };
    const Case cases[] = {
        {u"C:\\bin\\tool", "#!/usr/bin/env python3\n", "python"},
        {u"/home/me/run", "#!/bin/sh\n", "bash"},
        {u"C:\\a.b\\tool", "#!/bin/sh\n", "bash"}, // a dot in a folder's name
        {u"C:\\bin\\.profile", "#!/bin/sh\n", "bash"},
        {u"C:\\bin\\tool.txt", "#!/bin/sh\n", ""},
        {u"C:\\bin\\tool", "print(1)\n", ""},
        {u"", "#!/bin/sh\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectedLanguage(c.path, c.text, rules), c.language)
            << std::string(c.text) << " in " << std::u16string(c.path).size();
}

class FakeBuffers final : public EditorBuffers {
public:
    std::u16string bufferPath(std::uintptr_t buffer) override { return paths[buffer]; }
    int bufferLanguage(std::uintptr_t buffer) override { return languages[buffer]; }
    std::uintptr_t currentBuffer() override { return current; }
    std::string currentTextStart() override { return texts[current]; }
    std::optional<int> languageOfLexer(const std::string& lexerName) override {
        if (lexerName == "treesitter.python")
            return 106;
        return std::nullopt;
    }
    void setCurrentLanguage(int language) override {
        languages[current] = language;
        ++sets;
    }

    std::map<std::uintptr_t, std::u16string> paths;
    std::map<std::uintptr_t, int> languages;
    std::map<std::uintptr_t, std::string> texts;
    std::uintptr_t current = 0;
    int sets = 0;
};

TEST(FirstLineDetection, EachOpenedBufferOnceWhenShown) {
    FakeBuffers editor;
    editor.paths = {{1, u"C:\\tool"}, {2, u"C:\\other"}, {3, u"C:\\shell"}};
    editor.languages = {{1, 22}, {2, 0}, {3, 0}};
    editor.texts = {{1, "#!/usr/bin/env python3\n"}, {2, "#!/usr/bin/python\n"}, {3, "#!/bin/sh"}};
    int reads = 0;
    const auto readRules = [&reads] {
        ++reads;
        return pythonAndBash();
    };
    FirstLineDetection detection;

    // Activated without having been opened (a tab switch): left alone.
    editor.current = 1;
    detection.bufferActivated(1, true, editor, readRules);
    EXPECT_EQ(editor.sets, 0);
    EXPECT_EQ(reads, 0) << "rules are read at the first need only";

    // Opened, then shown: the editor's own Python gives way to Brindle's.
    detection.fileOpened(1);
    detection.fileOpened(2);
    detection.bufferActivated(1, true, editor, readRules);
    EXPECT_EQ(editor.languages[1], 106);
    // The user chooses another language; showing the buffer again changes nothing.
    editor.languages[1] = 0;
    detection.bufferActivated(1, true, editor, readRules);
    EXPECT_EQ(editor.languages[1], 0);

    // Buffer 2 is activated while the focused view shows another: its text is not at hand.
    editor.current = 1;
    detection.bufferActivated(2, true, editor, readRules);
    EXPECT_EQ(editor.languages[2], 0);

    // A language without a lexer in the editor, and the setting off.
    detection.fileOpened(3);
    editor.current = 3;
    detection.bufferActivated(3, true, editor, readRules);
    EXPECT_EQ(editor.languages[3], 0);
    detection.fileOpened(2);
    editor.current = 2;
    detection.bufferActivated(2, false, editor, readRules);
    EXPECT_EQ(editor.languages[2], 0);
    EXPECT_EQ(editor.sets, 1);
    EXPECT_EQ(reads, 1);

    // Rules forgotten are read again.
    detection.forgetRules();
    detection.fileOpened(2);
    detection.bufferActivated(2, true, editor, readRules);
    EXPECT_EQ(editor.languages[2], 106);
    EXPECT_EQ(reads, 2);
}

} // namespace
} // namespace brindle::test
