// The comment command on a view: Brindle's lexers get the markers of the language at the
// caret, other lexers the editor's own toggle.
#include "plugin/CommentCommand.h"

#include "catalog/GrammarCatalog.h"
#include "plugin/EditingView.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

class FakeView final : public EditingView {
public:
    FakeView(std::string lexer_, std::string text_, TextSelection selection_)
        : lexer(std::move(lexer_)), content(std::move(text_)), current(selection_) {}

    std::string lexerName() override { return lexer; }
    std::string text() override { return content; }
    TextSelection selection() override { return current; }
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
        FakeView view(c.lexer, c.before, {c.caret, c.caret});
        toggleCommentInView(view, catalog);
        EXPECT_EQ(view.content, c.after) << c.lexer << " at " << c.caret;
        EXPECT_EQ(view.applied, 1);
        EXPECT_EQ(view.editorsOwn, 0);
    }
}

TEST_F(CommentCommand, OtherLexersGetTheEditorsOwnToggle) {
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
        EXPECT_EQ(view.applied, 0) << lexer;
        EXPECT_EQ(view.editorsOwn, 0);
    }
}

} // namespace
} // namespace brindle::test
