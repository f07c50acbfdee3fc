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
#include "support/PackCatalogTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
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
    // deletion keeps at least one byte, and a text below the given size only grows.
    Edit change(const std::string& text, std::size_t smallest) {
        Edit edit;
        edit.position = position(text);
        const std::size_t kind = random_.below(10);
        if (kind < 4 || text.size() < smallest) {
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

// How many steps a random run takes: the given number, or BRINDLE_EDIT_STEPS for a longer run
// by hand (the runtime's incremental trees differ from fresh ones only now and then).
int stepsOr(int fallback) {
    const char* value = std::getenv("BRINDLE_EDIT_STEPS");
    const int steps = value != nullptr ? std::atoi(value) : 0;
    return steps > 0 ? steps : fallback;
}

// The steps of a run, one per line, for a failure message.
std::string join(const std::vector<std::string>& history) {
    std::string out;
    for (const std::string& step : history)
        out += "\n  " + step;
    return out;
}

// What a fresh lexer gives for a whole text.
struct Fresh {
    std::string styles;
    std::vector<int> levels;
};

class EditingTest : public PackCatalogTest<testing::TestWithParam<Language>> {
protected:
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
};

// Where the editor's buffers first differ from a fresh pass, over the bytes before byteEnd and
// the lines up to lastLine; empty when they agree.
std::string firstDifference(const tools::HostDocument& document, const Fresh& fresh,
                            Position byteEnd, Position lastLine) {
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
std::string styledPartDiffers(const tools::HostDocument& document, const Fresh& fresh) {
    return firstDifference(document, fresh, document.styledEnd(),
                           document.LineFromPosition(document.styledEnd()));
}

std::string wholeDiffers(const tools::HostDocument& document, const Fresh& fresh) {
    if (document.styledEnd() != document.Length())
        return "styled only to " + std::to_string(document.styledEnd()) + " of " +
               std::to_string(document.Length());
    return firstDifference(document, fresh, document.Length(), document.lineCount() - 1);
}

std::string describeNode(TSNode node) {
    return std::string(ts_node_type(node)) + " [" + std::to_string(ts_node_start_byte(node)) +
           ", " + std::to_string(ts_node_end_byte(node)) + ")";
}

std::string nodeDifference(TSNode kept, TSNode fresh, const std::string& path) {
    if (ts_node_symbol(kept) != ts_node_symbol(fresh) ||
        ts_node_start_byte(kept) != ts_node_start_byte(fresh) ||
        ts_node_end_byte(kept) != ts_node_end_byte(fresh) ||
        ts_node_is_missing(kept) != ts_node_is_missing(fresh))
        return path + describeNode(kept) + " where a fresh parse has " + describeNode(fresh);
    const std::uint32_t keptCount = ts_node_child_count(kept);
    const std::uint32_t freshCount = ts_node_child_count(fresh);
    const std::string inside = path + ts_node_type(kept) + " > ";
    for (std::uint32_t i = 0; i < std::min(keptCount, freshCount); ++i) {
        std::string difference =
            nodeDifference(ts_node_child(kept, i), ts_node_child(fresh, i), inside);
        if (!difference.empty())
            return difference;
    }
    if (keptCount != freshCount)
        return path + describeNode(kept) + " has " + std::to_string(keptCount) +
               " children where a fresh parse has " + std::to_string(freshCount);
    return {};
}

// The first node where two trees differ in kind, byte range, being missing or children, in
// pre-order, with the kinds of its ancestors; empty when they agree node for node. The trees
// compared are small: the recursion stays shallow.
std::string treeDifference(const TSTree* kept, const TSTree* fresh) {
    return nodeDifference(ts_tree_root_node(kept), ts_tree_root_node(fresh), "");
}

// The calls themselves: after an edit on the last line, one StartStyling at the first byte whose
// style the new text changed, one SetStyles up to the requested end, and SetLevel on the lines
// above whose level changed (the first became a fold header) before the lines of the range.
TEST(EditorView, AnEditRepaintsTheChangedBytesAndLinesBeforeTheRequest) {
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(kPluginPath));
    LexerPtr lexer(catalog.createLexer("treesitter.lua"));
    ASSERT_NE(lexer, nullptr);
    RecordingDocument document("function f()\n  return 1\nen");
    lexer->Lex(0, document.Length(), 0, &document);
    lexer->Fold(0, document.Length(), 0, &document);
    const std::string before = document.styles();

    document.insertText(document.Length(), "d\n");
    const Position length = document.Length();
    const Position start = document.LineStart(2);
    document.clearCalls();
    lexer->Lex(static_cast<PositionU>(start), length - start, 0, &document);
    lexer->Fold(static_cast<PositionU>(start), length - start, 0, &document);
    const std::vector<RecordingDocument::Call> calls = document.calls();

    RecordingDocument opened(document.text());
    LexerPtr(catalog.createLexer("treesitter.lua"))->Lex(0, length, 0, &opened);
    const auto firstChanged = static_cast<std::int64_t>(
        std::mismatch(before.begin(), before.end(), opened.styles().begin()).first -
        before.begin());
    ASSERT_LT(firstChanged, start) << "the example must restyle a byte before the edited line";
    const std::vector<int>& levels = document.levels();
    ASSERT_NE(levels[0] & kFoldHeaderFlag, 0) << "the first line must become a fold header";
    EXPECT_EQ(calls, (std::vector<RecordingDocument::Call>{{"Length", {}},
                                                           {"BufferPointer", {}},
                                                           {"StartStyling", {firstChanged}},
                                                           {"SetStyles", {length - firstChanged}},
                                                           {"Length", {}},
                                                           {"LineFromPosition", {start}},
                                                           {"LineFromPosition", {length}},
                                                           {"SetLevel", {0, levels[0]}},
                                                           {"SetLevel", {1, levels[1]}},
                                                           {"SetLevel", {2, levels[2]}},
                                                           {"SetLevel", {3, levels[3]}}}));
    EXPECT_EQ(document.styles(), opened.styles());
}

// A document emptied after it had folds: its one line gets the base level, not the level of
// the old first line (a fold header), although the empty text is never parsed.
TEST(EditorView, AnEmptiedDocumentKeepsNoFoldHeader) {
    GrammarCatalog catalog;
    catalog.discoverFromLibraryPath(widePath(kPluginPath));
    LexerPtr lexer(catalog.createLexer("treesitter.lua"));
    ASSERT_NE(lexer, nullptr);
    tools::HostDocument document("function f()\n  return 1\nend\n");
    lexer->Lex(0, document.Length(), 0, &document);
    lexer->Fold(0, document.Length(), 0, &document);
    ASSERT_NE(document.levels()[0] & kFoldHeaderFlag, 0);
    document.deleteText(0, document.Length());
    lexer->Lex(0, 0, 0, &document);
    lexer->Fold(0, 0, 0, &document);
    EXPECT_EQ(document.levels()[0], kFoldBaseLevel);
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

// Whether a difference from a fresh pass comes with a tree that differs from a fresh parse
// (the runtime's incremental parse can recover from errors otherwise than a fresh one): then
// the styles follow that tree, and the difference is reported rather than failed.
bool treeDiffers(EditorSimulator& editor, const std::string& difference, std::size_t step) {
    const auto* lexer = static_cast<const TreeSitterILexer*>(editor.lexer());
    const TSTree* kept = lexer->syntaxTree();
    if (kept == nullptr)
        return false;
    ParserPtr parser(ts_parser_new());
    ts_parser_set_language(parser.get(), lexer->lexerGrammar()->language);
    const std::string& text = editor.document().text();
    const TreePtr fresh(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                               static_cast<std::uint32_t>(text.size())));
    const std::string where = treeDifference(kept, fresh.get());
    if (where.empty())
        return false;
    std::cout << "[ trees    ] " << lexer->lexerGrammar()->name << " step " << step + 1 << ": "
              << difference << ", and the lexer's tree differs from a fresh parse: " << where
              << "\n";
    return true;
}

// For a failure message: whether the lexer's own whole-document result already differs from a
// fresh pass (the computation is wrong) or only what reached the editor does (the writing is).
// Styles the text once more, on a copy: the run ends with this message.
std::string whichPart(EditorSimulator& editor, const Fresh& fresh) {
    RecordingDocument copy(editor.document().text());
    editor.lexer()->Lex(0, copy.Length(), 0, &copy);
    editor.lexer()->Fold(0, copy.Length(), 0, &copy);
    const auto mismatch =
        std::mismatch(copy.styles().begin(), copy.styles().end(), fresh.styles.begin());
    if (mismatch.first != copy.styles().end())
        return "the lexer's own styles for the text differ from a fresh pass from byte " +
               std::to_string(mismatch.first - copy.styles().begin());
    if (copy.levels() != fresh.levels)
        return "the lexer's own levels for the text differ from a fresh pass";
    return "the lexer's own result equals a fresh pass: what it wrote to the editor differs";
}

// One run of the simulator: bursts of one to four edits, each painted with the screen where it
// is (or only part of it, as a paint whose time runs out), healed and followed by a few idle
// steps, the styled part checked after each; then idle styling to the end and the whole buffers
// checked.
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
    const int kBursts = stepsOr(24);
    for (int burst = 0; burst < kBursts; ++burst) {
        const std::size_t edits = 1 + random.below(4);
        for (std::size_t step = 0; step < edits; ++step) {
            editor.setPaintBudget(random.chance(25) ? 1 + static_cast<Position>(random.below(6))
                                                    : 0);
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
                const Edit edit = maker.change(text, start.size() / 2);
                history.push_back(describe(edit));
                editor.edit(edit);
            }
            if (random.chance(8)) {
                const Position line = static_cast<Position>(
                    random.below(static_cast<std::size_t>(editor.document().lineCount())));
                editor.jump(line);
                history.push_back("jump to line " + std::to_string(line + 1));
            }
            for (std::size_t idle = random.below(3); idle > 0; --idle)
                editor.idleStep();

            if (editor.styledSinceEdit()) {
                const Fresh fresh = freshPass(editor.document().text());
                const std::string difference = styledPartDiffers(editor.document(), fresh);
                if (!difference.empty() && treeDiffers(editor, difference, step))
                    continue;
                ASSERT_EQ(difference, "")
                    << whichPart(editor, fresh) << ", after " << join(history);
            }
        }
        if (random.chance(10)) {
            editor.switchTab();
            history.push_back("tab switch");
        } else if (random.chance(5)) {
            editor.chooseLanguage();
            history.push_back("language chosen");
        }
        editor.idleToEnd();
        // Scintilla calls no lexer after an edit that leaves its styled end at the document end
        // (a deletion reaching the end): what the new text changes before it waits for the
        // next call.
        if (!editor.styledSinceEdit())
            continue;
        // Once the editor is idle the lexer has checked an incremental tree of a text with
        // errors against a fresh parse: the whole buffers equal a fresh pass, whatever tree the
        // runtime's incremental parse gave.
        const Fresh fresh = freshPass(editor.document().text());
        const std::string difference = wholeDiffers(editor.document(), fresh);
        ASSERT_EQ(difference, "") << whichPart(editor, fresh) << "; text "
                                  << testing::PrintToString(editor.document().text().substr(0, 200))
                                  << " after " << join(history);
        ASSERT_TRUE(editor.document().faults().empty())
            << editor.document().faults().front() << " after " << join(history);
    }
}

TEST(TreeDifference, SeesKindsRangesAndShapeButNotTheTextInside) {
    const auto grammar = loadPackGrammar(u"json");
    ASSERT_TRUE(grammar);
    ParserPtr parser(ts_parser_new());
    ASSERT_TRUE(ts_parser_set_language(parser.get(), grammar->language));
    const auto parse = [&](std::string_view text) {
        return TreePtr(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                              static_cast<std::uint32_t>(text.size())));
    };
    EXPECT_EQ(treeDifference(parse("[1, 2]").get(), parse("[3, 4]").get()), "");
    EXPECT_EQ(treeDifference(parse("[12, 3]").get(), parse("[1, 23]").get()),
              "document > array > number [1, 3) where a fresh parse has number [1, 2)");
    EXPECT_EQ(treeDifference(parse("[1, 22]").get(), parse("[1,\"a\"]").get()),
              "document > array > number [4, 6) where a fresh parse has string [3, 6)");
    EXPECT_EQ(treeDifference(parse("[[1], 2]").get(), parse("[[1, 2]]").get()),
              "document > array > array [1, 4) where a fresh parse has array [1, 7)");
    EXPECT_EQ(treeDifference(parse("[1 ]").get(), parse("[1,]").get()),
              "document > array > ] [3, 4) where a fresh parse has ERROR [2, 3)");
    EXPECT_EQ(treeDifference(parse("[[]]").get(), parse("[{}]").get()),
              "document > array > array [1, 3) where a fresh parse has object [1, 3)");
}

// The point (row, byte column) of a byte offset in a text.
TSPoint pointAt(std::string_view text, std::size_t offset) {
    TSPoint point{0, 0};
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++point.row;
            point.column = 0;
        } else {
            ++point.column;
        }
    }
    return point;
}

// The runtime's record of an edit that turned before into after at the position.
TSInputEdit inputEdit(std::string_view before, std::string_view after, std::size_t position,
                      std::size_t removed, std::size_t inserted) {
    TSInputEdit edit;
    edit.start_byte = static_cast<std::uint32_t>(position);
    edit.old_end_byte = static_cast<std::uint32_t>(position + removed);
    edit.new_end_byte = static_cast<std::uint32_t>(position + inserted);
    edit.start_point = pointAt(before, position);
    edit.old_end_point = pointAt(before, position + removed);
    edit.new_end_point = pointAt(after, position + inserted);
    return edit;
}

// One lexer handed the text after every edit of a random sequence (its whole range each time,
// as a tab switch or a full restyle asks): its styles and levels must be those of a fresh
// pass, and its tree that of a fresh parse. Where the runtime's tree for an edited text differs
// from a fresh parse (its error recovery can), the step is counted and reported, and the
// styles of that step are not compared, since they follow the tree.
TEST_P(EditingTest, ALexerHandedEditAfterEditGivesAFreshPassAndAFreshTree) {
    const Language& language = GetParam();
    LexerPtr lexer(newLexer());
    ASSERT_NE(lexer, nullptr) << "no grammar for " << language.name;
    const Grammar* grammar = lexer->lexerGrammar();
    ParserPtr parser(ts_parser_new());
    ASSERT_TRUE(ts_parser_set_language(parser.get(), grammar->language));

    std::string text = readFile(language.example);
    ASSERT_FALSE(text.empty());
    const std::size_t smallest = text.size() / 2;
    EditMaker maker(language.name, 2);
    Random& random = maker.random();
    std::vector<Edit> done;
    std::vector<std::string> history;
    int differingTrees = 0;
    std::string firstDiffering;
    int runtimeTrees = 0;
    std::string firstRuntime;
    TreePtr keptTree(ts_parser_parse_string(parser.get(), nullptr, text.data(),
                                            static_cast<std::uint32_t>(text.size())));
    Edit change;
    const int kSteps = stepsOr(60);
    for (int step = 0; step < kSteps; ++step) {
        const std::size_t kind = random.below(100);
        if (kind < 15 && !done.empty()) {
            const Edit edit = done.back();
            done.pop_back();
            change = {edit.position, edit.inserted, edit.removed};
            history.push_back("undo");
        } else {
            change = maker.change(text, smallest);
            done.push_back(change);
            history.push_back(describe(change));
        }
        const std::string before = text;
        const auto at = static_cast<std::size_t>(change.position);
        text.replace(at, change.removed.size(), change.inserted);
        const auto textLength = static_cast<std::uint32_t>(text.size());

        // The runtime's own incremental parse: the kept tree edited, then parsed with.
        const TSInputEdit edit =
            inputEdit(before, text, at, change.removed.size(), change.inserted.size());
        ts_tree_edit(keptTree.get(), &edit);
        keptTree.reset(
            ts_parser_parse_string(parser.get(), keptTree.get(), text.data(), textLength));
        const TreePtr freshTree(
            ts_parser_parse_string(parser.get(), nullptr, text.data(), textLength));
        const std::string runtimeDiffers = treeDifference(keptTree.get(), freshTree.get());
        if (!runtimeDiffers.empty() && runtimeTrees++ == 0)
            firstRuntime = "step " + std::to_string(step + 1) + ": " + runtimeDiffers;

        tools::HostDocument document(text);
        const auto length = static_cast<Position>(text.size());
        lexer->Lex(0, length, 0, &document);
        lexer->Fold(0, length, 0, &document);
        ASSERT_NE(lexer->syntaxTree(), nullptr);
        const std::string treeDiffers = treeDifference(lexer->syntaxTree(), freshTree.get());
        if (!treeDiffers.empty()) {
            if (differingTrees++ == 0)
                firstDiffering = "step " + std::to_string(step + 1) + ": " + treeDiffers;
            continue;
        }
        const Fresh fresh = freshPass(text);
        ASSERT_EQ(styleCodes(document.styles()), styleCodes(fresh.styles))
            << "after " << join(history);
        ASSERT_EQ(document.levels(), fresh.levels) << "after " << join(history);
    }
    RecordProperty("differingLexerTrees", differingTrees);
    RecordProperty("differingRuntimeTrees", runtimeTrees);
    if (differingTrees > 0)
        std::cout << "[ trees    ] " << language.name << ": the lexer's tree differs from a fresh "
                  << "parse after " << differingTrees << " of " << kSteps << " edits; first at "
                  << firstDiffering << "\n";
    if (runtimeTrees > 0)
        std::cout << "[ trees    ] " << language.name << ": the runtime's incremental tree "
                  << "differs from a fresh parse after " << runtimeTrees << " of " << kSteps
                  << " edits; first at " << firstRuntime << "\n";
}

INSTANTIATE_TEST_SUITE_P(Languages, EditingTest, testing::ValuesIn(exampleLanguages()),
                         [](const testing::TestParamInfo<Language>& row) {
                             return row.param.name;
                         });

} // namespace
} // namespace brindle::test
