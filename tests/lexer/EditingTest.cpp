// Documents that change while the user types. An editor simulated as Scintilla drives a lexer
// (restyling from the edited line, idle styling to the end in chunks, jumps, a new lexer on a
// tab switch) must hold, after every edit, the styles and fold levels a fresh whole-document
// pass gives for the new text; and a lexer handed edited text after edited text must give
// what a fresh pass gives, its tree included. Edits are random from fixed seeds: inserts,
// deletes, replacements, typing a quote, bracket or comment opener that changes the rest of
// the file, and undoing them, in every language with an example under tests/examples.
#include "catalog/GrammarCatalog.h"
#include "grammar/Grammar.h"
#include "grammar/LanguageNames.h"
#include "lexer/LexerTestSupport.h"
#include "support/EditorSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;

// The examples' languages, each with its first example as the starting document.
struct Language {
    std::string name;
    fs::path example;
    friend void PrintTo(const Language& row, std::ostream* out) { *out << row.name; }
};

std::vector<Language> exampleLanguages() {
    std::map<std::string, fs::path> first;
    std::error_code error;
    for (const auto& folder : fs::directory_iterator(kSourceDir / "tests" / "examples", error)) {
        if (!folder.is_directory())
            continue;
        for (const auto& file : fs::directory_iterator(folder.path())) {
            const std::string extension = file.path().extension().string();
            if (!file.is_regular_file() || extension == ".golden" || extension == ".new")
                continue;
            fs::path& kept = first[folder.path().filename().string()];
            if (kept.empty() || file.path() < kept)
                kept = file.path();
        }
    }
    std::vector<Language> languages;
    for (const auto& [name, path] : first)
        languages.push_back({name, path});
    return languages;
}

// Text whose typing changes how the rest of the file parses, per language: quotes, brackets,
// comment and block openers. Every language also gets the common pieces below.
const std::map<std::string, std::vector<std::string>> kOpeners = {
    {"c", {"\"", "'", "/*", "*/", "//", "{", "}", "(", "#if 0\n", "#endif\n", "\\\n"}},
    {"css", {"/*", "*/", "\"", "'", "{", "}", "(", "@media screen {\n", ":"}},
    {"html", {"<!--", "-->", "<script>", "</script>", "<style>", "\"", "'", "<", "</", ">"}},
    {"javascript", {"`", "${", "\"", "'", "/*", "*/", "//", "{", "}", "(", "/", "<div>"}},
    {"json", {"\"", "{", "}", "[", "]", ",", ":", "\\"}},
    {"lua", {"--[[", "]]", "[[", "\"", "'", "--", "function f()\n", "end\n", "do", "then"}},
    {"python", {"\"\"\"", "'''", "'", "\"", "#", "(", "[", "def f():\n", "class C:\n", "\\\n"}},
    {"rust", {"/*", "*/", "\"", "r#\"", "\"#", "{", "}", "'", "//", "fn f() {\n", "<"}},
    {"yaml", {"\"", "'", "#", "- ", ": ", "|\n", "{", "[", "? ", "---\n"}},
};
const std::vector<std::string> kCommonPieces = {"x", " ",   "\n",   "foo",  "1",    ";",
                                                ")", "]",   "=",    "\n\n", "  ",   ",",
                                                ".", "if ", "\t\n", "0x",   "ab c", "->"};

// A small fixed-seed generator (xorshift64*), the same on every platform and library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 2654435761u + 0x9E3779B97F4A7C15u) {}
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717u;
    }
    // A number in [0, bound), bound > 0.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    bool chance(std::size_t percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

std::uint64_t seedOf(const std::string& name, std::uint64_t salt) {
    std::uint64_t seed = 1469598103934665603u ^ salt;
    for (const char byte : name)
        seed = (seed ^ static_cast<unsigned char>(byte)) * 1099511628211u;
    return seed;
}

// Random edits on a text: the kinds of change a user makes.
class EditMaker {
public:
    EditMaker(const std::string& language, std::uint64_t salt)
        : random_(seedOf(language, salt)), openers_(openersOf(language)) {}

    Random& random() { return random_; }

    const std::string& piece() {
        if (!openers_.empty() && random_.chance(60))
            return openers_[random_.below(openers_.size())];
        return kCommonPieces[random_.below(kCommonPieces.size())];
    }

    Position position(const std::string& text) {
        return static_cast<Position>(random_.below(text.size() + 1));
    }

    // An insertion, a deletion or a replacement somewhere in the text. Texts never empty: a
    // deletion keeps at least one byte.
    Edit change(const std::string& text) {
        Edit edit;
        edit.position = position(text);
        const std::size_t kind = random_.below(10);
        if (kind < 4) {
            edit.inserted = piece();
            return edit;
        }
        const std::size_t room = text.size() - static_cast<std::size_t>(edit.position);
        std::size_t length = std::min<std::size_t>(1 + random_.below(kind < 8 ? 4 : 24), room);
        if (length >= text.size())
            length = text.size() - 1;
        edit.removed = text.substr(static_cast<std::size_t>(edit.position), length);
        if (kind >= 8)
            edit.inserted = piece();
        return edit;
    }

private:
    static const std::vector<std::string>& openersOf(const std::string& language) {
        static const std::vector<std::string> none;
        const auto found = kOpeners.find(language);
        return found != kOpeners.end() ? found->second : none;
    }

    Random random_;
    const std::vector<std::string>& openers_;
};

std::string describe(const Edit& edit) {
    std::ostringstream out;
    out << "at " << edit.position;
    if (!edit.removed.empty())
        out << " remove " << testing::PrintToString(edit.removed);
    if (!edit.inserted.empty())
        out << " insert " << testing::PrintToString(edit.inserted);
    return out.str();
}

// What a fresh lexer gives for a whole text.
struct Fresh {
    std::string styles;
    std::vector<int> levels;
};

class EditingTest : public testing::TestWithParam<Language> {
protected:
    static void SetUpTestSuite() {
        catalog = new GrammarCatalog;
        catalog->discoverFromLibraryPath(widePath(kPluginPath));
    }
    static void TearDownTestSuite() {
        delete catalog;
        catalog = nullptr;
    }

    static TreeSitterILexer* newLexer() {
        return catalog->createLexer(makeLexerName(GetParam().name).c_str());
    }

    static Fresh freshPass(const std::string& text) {
        RecordingDocument document(text);
        LexerPtr lexer(newLexer());
        const auto length = static_cast<Position>(text.size());
        lexer->Lex(0, length, 0, &document);
        lexer->Fold(0, length, 0, &document);
        return {document.styles(), document.levels()};
    }

    static GrammarCatalog* catalog;
};

GrammarCatalog* EditingTest::catalog = nullptr;

// Where the editor's buffers first differ from a fresh pass, over the bytes before byteEnd and
// the lines up to lastLine; empty when they agree.
std::string firstDifference(const EditingDocument& document, const Fresh& fresh, Position byteEnd,
                            Position lastLine) {
    const std::string& styles = document.styles();
    if (styles.size() != fresh.styles.size())
        return "the fresh pass has " + std::to_string(fresh.styles.size()) + " bytes, not " +
               std::to_string(styles.size());
    for (Position at = 0; at < byteEnd; ++at) {
        const auto i = static_cast<std::size_t>(at);
        if (styles[i] != fresh.styles[i]) {
            const Position line = document.LineFromPosition(at);
            return "byte " + std::to_string(at) + " (line " + std::to_string(line + 1) +
                   ", column " + std::to_string(at - document.LineStart(line)) + ") has style " +
                   std::to_string(int{styles[i]}) + ", a fresh pass gives " +
                   std::to_string(int{fresh.styles[i]});
        }
    }
    for (Position line = 0; line <= lastLine; ++line) {
        const auto i = static_cast<std::size_t>(line);
        if (i >= fresh.levels.size() || document.levels()[i] != fresh.levels[i])
            return "line " + std::to_string(line + 1) + " has level " +
                   std::to_string(document.levels()[i]) + ", a fresh pass gives " +
                   (i < fresh.levels.size() ? std::to_string(fresh.levels[i]) : "none");
    }
    return {};
}

// Everything the editor counts as styled: the bytes before its styled end and the lines up to
// the one holding it (Fold sets that line too).
std::string styledPartDiffers(const EditingDocument& document, const Fresh& fresh) {
    return firstDifference(document, fresh, document.endStyled(),
                           document.LineFromPosition(document.endStyled()));
}

std::string wholeDiffers(const EditingDocument& document, const Fresh& fresh) {
    if (document.endStyled() != document.Length())
        return "styled only to " + std::to_string(document.endStyled()) + " of " +
               std::to_string(document.Length());
    return firstDifference(document, fresh, document.Length(), document.lineCount() - 1);
}

// The issue a user sees: Lua typed one character at a time leaves "function" and "f" in the
// default style unless the lexer repaints what the new text restyles before the edited line.
TEST(EditorView, TypingLuaOneCharacterAtATimeStylesAsOpeningTheFile) {
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(kPluginPath));
    const auto makeLua = [&catalog]() -> ILexer5* { return catalog.createLexer("treesitter.lua"); };
    const std::string typed = "function f()\n  return 1\nend\n";

    EditorSimulator editor(makeLua, "");
    for (std::size_t i = 0; i < typed.size(); ++i)
        editor.edit({static_cast<Position>(i), "", typed.substr(i, 1)});
    ASSERT_EQ(editor.document().text(), typed);

    RecordingDocument opened(typed);
    LexerPtr lexer(catalog.createLexer("treesitter.lua"));
    lexer->Lex(0, static_cast<Position>(typed.size()), 0, &opened);
    lexer->Fold(0, static_cast<Position>(typed.size()), 0, &opened);
    EXPECT_EQ(styleCodes(editor.document().styles()), styleCodes(opened.styles()));
    EXPECT_EQ(editor.document().levels(), opened.levels());
    EXPECT_TRUE(editor.document().faults().empty());
}

// One run of the simulator: bursts of one to four edits, each painted with the screen where it
// is (or only part of it, as a paint whose time runs out) and followed by a few idle steps, the
// styled part checked after each; then idle styling to the end and the whole buffers checked.
// Now and then the screen jumps, edits are undone, or the tab is switched away and back.
TEST_P(EditingTest, TheEditorsBuffersEqualAFreshPassAfterEveryEdit) {
    const Language& language = GetParam();
    ASSERT_NE(LexerPtr(newLexer()), nullptr) << "no grammar for " << language.name;
    const std::string start = readFile(language.example);
    ASSERT_FALSE(start.empty());

    EditMaker maker(language.name, 1);
    Random& random = maker.random();
    EditorSimulator editor([] { return static_cast<ILexer5*>(newLexer()); }, start, 20, 9);
    editor.idleToEnd();
    ASSERT_EQ(wholeDiffers(editor.document(), freshPass(start)), "");

    std::vector<std::string> history;
    constexpr int kBursts = 24;
    for (int burst = 0; burst < kBursts; ++burst) {
        const std::size_t edits = 1 + random.below(4);
        for (std::size_t step = 0; step < edits; ++step) {
            const std::string& text = editor.document().text();
            const std::size_t kind = random.below(100);
            if (kind < 10 && editor.undo()) {
                history.push_back("undo");
            } else if (kind < 25) {
                // Typing a piece one byte at a time, each keystroke painted.
                const Position at = maker.position(text);
                const std::string piece = maker.piece();
                for (std::size_t i = 0; i < piece.size(); ++i)
                    editor.edit({at + static_cast<Position>(i), "", piece.substr(i, 1)});
                history.push_back("type " + testing::PrintToString(piece) + " at " +
                                  std::to_string(at));
            } else {
                const Edit edit = maker.change(text);
                history.push_back(describe(edit));
                editor.edit(edit);
            }
            if (random.chance(8)) {
                const Position line = static_cast<Position>(
                    random.below(static_cast<std::size_t>(editor.document().lineCount())));
                editor.jump(line);
                history.push_back("jump to line " + std::to_string(line + 1));
            } else if (random.chance(20)) {
                editor.paintBounded(1 + static_cast<Position>(random.below(6)));
            }
            for (std::size_t idle = random.below(3); idle > 0; --idle)
                editor.idleStep();

            if (editor.styledSinceEdit()) {
                const Fresh fresh = freshPass(editor.document().text());
                ASSERT_EQ(styledPartDiffers(editor.document(), fresh), "")
                    << "after " << testing::PrintToString(history);
            }
        }
        if (random.chance(10)) {
            editor.switchTab();
            history.push_back("tab switch");
        }
        editor.idleToEnd();
        const Fresh fresh = freshPass(editor.document().text());
        ASSERT_EQ(wholeDiffers(editor.document(), fresh), "")
            << "after " << testing::PrintToString(history);
        ASSERT_TRUE(editor.document().faults().empty())
            << editor.document().faults().front() << " after " << testing::PrintToString(history);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, EditingTest, testing::ValuesIn(exampleLanguages()),
                         [](const testing::TestParamInfo<Language>& row) {
                             return row.param.name;
                         });

} // namespace
} // namespace brindle::test
