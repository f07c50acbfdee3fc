// The comment command on a view: Brindle's lexers get the markers of the language at the
// caret (the style file's, else the pack's), other lexers the editor's own toggle.
#include "plugin/CommentCommand.h"

#include "catalog/GrammarCatalog.h"
#include "plugin/EditingView.h"
#include "support/TestPaths.h"

#include <optional>

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// Runs the comment toggle against an in-memory view and compares the resulting text. The fake view
// hands out a fixed lexer name, a text and a selection, applies the edits it is given to its own
// copy, and counts which of the two routes the command took. The fixture supplies the catalog of
// the pack, and some cases add a map of markers as read from a style file. The last test covers
// where that map comes from, using real files in a temporary folder.
class FakeView final : public EditingView {
public:
    FakeView(std::string lexer_, std::string text_, TextSelection selection_)
        : lexer(std::move(lexer_)), content(std::move(text_)), current(selection_) {}

    std::string lexerName() override { return lexer; }
    std::string text() override { return content; }
    TextSelection selection() override { return current; }
    // Applies the edits for real, so tests can compare whole texts instead of edit lists. The
    // counter tells a command that did nothing from one that left the text as it was.
    void apply(const std::vector<CommentEdit>& edits, TextSelection after) override {
        content = appliedEdits(content, edits);
        current = after;
        ++applied;
    }
    void editorsOwnCommentToggle() override { ++editorsOwn; }

    std::string lexer;
    std::string content;
    TextSelection current;
    int applied = 0;
    int editorsOwn = 0;
};

class CommentCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The path names a library beside the grammar folder, since discovery starts from the
        // library's place.
        catalog.discoverFromLibraryPath(widePath(kGrammarDir.parent_path() / "Brindle.so"));
    }
    GrammarCatalog catalog;
};

TEST_F(CommentCommand, UsesTheMarkersOfTheLanguageAtTheCaret) {
    struct Case {
        const char* lexer;
        const char* before;
        std::size_t caret;
        const char* after;
    };
    // The cases keep pointers into this string, so it has to outlive them. Offsets: line one is 0
    // to 7 with its newline at 8, "<script>" is 9 to 16 with its newline at 17, and the script
    // line starts at 18. Caret 20 is thus the "l" of "let", and 17 is just past the ">" of the
    // tag.
    const std::string html = "<p>x</p>\n<script>\n  let a;\n</script>\n";
    const Case cases[] = {
        {"treesitter.html", html.c_str(), 20, "<p>x</p>\n<script>\n  // let a;\n</script>\n"},
        {"treesitter.html", html.c_str(), 2, "<!-- <p>x</p> -->\n<script>\n  let a;\n</script>\n"},
        // The line "<script>" is markup, although its end touches the script.
        {"treesitter.html", html.c_str(), 17, "<p>x</p>\n<!-- <script> -->\n  let a;\n</script>\n"},
        // JSDoc has no comments of its own: the JavaScript around it comments the line.
        {"treesitter.javascript", "/** @type {x} */\n", 5, "// /** @type {x} */\n"},
        {"treesitter.css", "p { color: red; }", 3, "/* p { color: red; } */"},
    };
    for (const Case& c : cases) {
        // Both ends of the selection are the caret, so nothing is selected and the whole line is
        // commented.
        FakeView view(c.lexer, c.before, {c.caret, c.caret});
        toggleCommentInView(view, catalog);
        EXPECT_EQ(view.content, c.after) << c.lexer << " at " << c.caret;
        EXPECT_EQ(view.applied, 1);
        EXPECT_EQ(view.editorsOwn, 0);
    }
}

TEST_F(CommentCommand, OtherLexersGetTheEditorsOwnToggle) {
    // An ordinary lexer, no lexer name, and a near miss that stops one letter short of
    // "treesitter".
    for (const char* lexer : {"cpp", "", "treesitte"}) {
        FakeView view(lexer, "int x;\n", {0, 0});
        toggleCommentInView(view, catalog);
        EXPECT_EQ(view.editorsOwn, 1) << lexer;
        EXPECT_EQ(view.applied, 0);
        EXPECT_EQ(view.content, "int x;\n");
    }
}

TEST_F(CommentCommand, LanguagesWithoutCommentsAreLeftAlone) {
    // JSON has no comments; a grammar the pack does not know has no markers.
    for (const char* lexer : {"treesitter.json", "treesitter.nosuch"}) {
        FakeView view(lexer, "{\"a\": 1}\n", {1, 1});
        toggleCommentInView(view, catalog);
        // Neither route may run: a Brindle lexer without markers does not fall back to the
        // editor's own toggle.
        EXPECT_EQ(view.applied, 0) << lexer;
        EXPECT_EQ(view.editorsOwn, 0);
    }
}

TEST_F(CommentCommand, TheStyleFilesMarkersWinOverThePacks) {
    using M = std::optional<std::string>;
    struct Case {
        const char* what;
        const char* lexer;
        const char* language; // the entry of the style file
        StyleFileComments entry;
        const char* before;
        std::size_t caret;
        const char* after; // nullptr: nothing is done
    };
    const std::string html = "<p>x</p>\n<script>\n  let a;\n</script>\n";
    const Case cases[] = {
        {"a grammar the pack does not know, with a line marker filled in",
         "treesitter.zig",
         "zig",
         {M("//"), M(""), M("")},
         "const a = 1;\n",
         0,
         "// const a = 1;\n"},
        {"... with block markers only",
         "treesitter.zig",
         "zig",
         {M(""), M("/*"), M("*/")},
         "const a = 1;\n",
         3,
         "/* const a = 1; */\n"},
        {"... non-ASCII",
         "treesitter.zig",
         "zig",
         {M("\xE2\x80\x96"), {}, {}},
         "a\n",
         0,
         "\xE2\x80\x96 a\n"},
        {"... left empty, as Brindle writes it",
         "treesitter.zig",
         "zig",
         {M(""), M(""), M("")},
         "const a = 1;\n",
         0,
         nullptr},
        {"a pack language's marker changed",
         "treesitter.python",
         "python",
         {M("##"), {}, {}},
         "x = 1\n",
         0,
         "## x = 1\n"},
        {"a pack language's entry without markers: the pack's",
         "treesitter.python",
         "python",
         {},
         "x = 1\n",
         0,
         "# x = 1\n"},
        {"a line marker emptied: the pack's block markers wrap",
         "treesitter.c",
         "c",
         {M(""), {}, {}},
         "int x;\n",
         0,
         "/* int x; */\n"},
        {"half a block pair is none, never the pack's other half",
         "treesitter.c",
         "c",
         {M(""), M("(*"), {}},
         "int x;\n",
         0,
         nullptr},
        {"the language injected at the caret takes its entry's",
         "treesitter.html",
         "javascript",
         {M("#"), {}, {}},
         html.c_str(),
         20,
         "<p>x</p>\n<script>\n  # let a;\n</script>\n"},
        {"... and the markup around it the pack's",
         "treesitter.html",
         "javascript",
         {M("#"), {}, {}},
         html.c_str(),
         2,
         "<!-- <p>x</p> -->\n<script>\n  let a;\n</script>\n"},
        {"an entry of another language changes nothing",
         "treesitter.python",
         "zig",
         {M("//"), {}, {}},
         "x = 1\n",
         0,
         "# x = 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The map is keyed by the language without the "treesitter." prefix of the lexer name. It
        // holds a single entry, so a case whose entry is for another language shows that the
        // pack's markers still apply.
        const StyleFileCommentMap file = {{c.language, c.entry}};
        FakeView view(c.lexer, c.before, {c.caret, c.caret});
        toggleCommentInView(view, catalog, file);
        // A null result expects the original text and no call to apply. The counter is needed as
        // well, since an apply with no edits would leave the same text.
        EXPECT_EQ(view.content, c.after ? c.after : c.before);
        EXPECT_EQ(view.applied, c.after ? 1 : 0);
        EXPECT_EQ(view.editorsOwn, 0);
    }
}

// The markers come from the file the editor loaded: beside the editor when there is one there,
// else in its configuration folder.
TEST(CommentCommandFile, ReadsTheStyleFileTheEditorLoaded) {
    // The steps below build on each other in this one folder, and their order matters: no file,
    // then one in the configuration folder, then one beside the editor that takes precedence, then
    // that one broken.
    const TempFolder temp;
    const StyleFilePlaces places =
        styleFilePlaces(widePath(temp.path() / "notepad/plugins/Brindle/Brindle.so"),
                        widePath(temp.path() / "appdata/plugins/Config"));
    // The marker is pasted into the attribute unescaped, so it must not contain characters special
    // to XML, such as a quote or "<".
    const auto fileWith = [](const char* line) {
        return std::string("<NotepadPlus><Languages><Language name=\"treesitter.zig\" "
                           "commentLine=\"") +
               line + "\" /></Languages></NotepadPlus>";
    };
    EXPECT_TRUE(loadedStyleFileComments(places).empty()) << "no file";

    temp.write("appdata/plugins/Config/Brindle.xml", fileWith("//"));
    EXPECT_EQ(loadedStyleFileComments(places).at("zig").line, "//");

    temp.write("notepad/plugins/Config/Brindle.xml", fileWith(";"));
    // The configuration folder's file still says "//", so ";" can only come from the one beside
    // the editor.
    EXPECT_EQ(loadedStyleFileComments(places).at("zig").line, ";");

    // A file the editor would not read either gives none, not the other place's.
    temp.write("notepad/plugins/Config/Brindle.xml", "<NotepadPlus><Languages>");
    // The elements are left unclosed, so the file is not well-formed. The valid "//" file is still
    // in the configuration folder, which makes the empty map proof that there is no fallback to
    // it.
    EXPECT_TRUE(loadedStyleFileComments(places).empty());
}

} // namespace
} // namespace brindle::test
