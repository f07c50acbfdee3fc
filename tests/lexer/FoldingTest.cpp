// Folding: the line records filled from a walk (synthetic trees and real ones, against a
// plain reading of the rule), and Fold on a recording document.
#include "lexer/Folding.h"

#include "lexer/LexerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

// --- Line records from synthetic trees ------------------------------------------------------

// A tree shape: a node's rows and its children.
struct Shape {
    std::uint32_t startRow;
    std::uint32_t endRow;
    std::vector<Shape> children = {};
};

void tell(FoldDepthRecorder& recorder, const Shape& node) {
    recorder.enter(node.startRow, node.endRow, !node.children.empty());
    if (node.children.empty())
        return;
    for (const Shape& child : node.children)
        tell(recorder, child);
    recorder.leave();
}

std::vector<int> levelsOf(const std::vector<FoldLineInfo>& lines) {
    std::vector<int> levels;
    for (const FoldLineInfo& line : lines)
        levels.push_back(foldLevel(line));
    return levels;
}

std::vector<int> levelsOf(const Shape& root, std::int64_t firstLine, std::int64_t lastLine) {
    std::vector<FoldLineInfo> lines;
    FoldDepthRecorder recorder(firstLine, lastLine, lines);
    tell(recorder, root);
    return levelsOf(lines);
}

constexpr int H = kFoldHeaderFlag;

struct ShapeCase {
    const char* what;
    Shape root;
    std::int64_t firstLine;
    std::int64_t lastLine;
    std::vector<int> expected;
    friend void PrintTo(const ShapeCase& row, std::ostream* out) { *out << row.what; }
};

// R rows 0-4 with A (rows 0-2) and B (row 3, leaf); A with a1 (row 0), a2 (row 1, with the
// leaf x on row 1) and a3 (row 2).
const Shape kWorkedExample = {0, 4, {{0, 2, {{0, 0}, {1, 1, {{1, 1}}}, {2, 2}}}, {3, 3}}};

class FoldShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(FoldShapeTest, LevelsFollowDepthsAndHeaders) {
    const ShapeCase& row = GetParam();
    EXPECT_EQ(levelsOf(row.root, row.firstLine, row.lastLine), row.expected) << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FoldShapeTest,
    testing::Values(
        ShapeCase{"the worked example", kWorkedExample, 0, 4, {H + 1026, 1027, 1026, 1025, 1024}},
        ShapeCase{"a window of it: lines outside are neither set nor marked",
                  kWorkedExample,
                  1,
                  3,
                  {1027, 1026, 1025}},
        ShapeCase{"a window that misses the header line", kWorkedExample, 2, 2, {1026}},
        ShapeCase{"a multi-line leaf raises its rows but is no header",
                  {0, 6, {{0, 0}, {2, 5}, {6, 6}}},
                  0,
                  6,
                  {H + 1025, 1024, 1025, 1025, 1025, 1025, 1025}},
        ShapeCase{"a node ending at the start of the next row spans both rows",
                  {0, 2, {{0, 1, {{0, 0}, {0, 0}}}, {1, 1}}},
                  0,
                  2,
                  {H + 1026, 1025, 1024}},
        ShapeCase{"rows between children keep the parent's depth",
                  {0, 6, {{0, 6, {{1, 1}, {4, 5, {{4, 4}}}}}}},
                  0,
                  6,
                  {H + 1025, 1026, 1025, 1025, H + 1027, 1026, 1025}},
        ShapeCase{"siblings sharing a row",
                  {0, 2, {{0, 1, {{0, 1}}}, {1, 2, {{1, 1}, {2, 2}}}}},
                  0,
                  2,
                  {H + 1026, H + 1026, 1026}},
        ShapeCase{"lines no node covers keep level 1024",
                  {2, 3, {{2, 3}}},
                  0,
                  5,
                  {1024, 1024, H + 1025, 1025, 1024, 1024}},
        ShapeCase{"a single-row root with children is no header", {0, 0, {{0, 0}}}, 0, 0, {1025}},
        ShapeCase{"a range of no lines", kWorkedExample, 3, 2, {}}));

TEST(FoldDepthRecorderTest, DepthsBeyondTheLevelRangeAreClamped) {
    // A chain of 5000 nested nodes, each on rows 0-1, then a leaf on row 1.
    constexpr int kDepth = 5000;
    std::vector<FoldLineInfo> lines;
    FoldDepthRecorder recorder(0, 1, lines);
    for (int i = 0; i < kDepth; ++i)
        recorder.enter(0, 1, true);
    recorder.enter(1, 1, false);
    for (int i = 0; i < kDepth; ++i)
        recorder.leave();
    EXPECT_EQ(levelsOf(lines), (std::vector<int>{H + 4095, 4095}));
}

// --- Line records from real trees -----------------------------------------------------------

// The rule exactly as stated, recursive through ts_node_child and raising every row of every
// node: the reference that the walk's shortcuts must match. Only for modest trees.
void referenceDepths(TSNode node, std::int32_t depth, std::int64_t firstLine, std::int64_t lastLine,
                     std::vector<FoldLineInfo>& lines) {
    const std::int64_t startRow = ts_node_start_point(node).row;
    const std::int64_t endRow = ts_node_end_point(node).row;
    const std::uint32_t childCount = ts_node_child_count(node);
    if (startRow < endRow && childCount > 0 && startRow >= firstLine && startRow <= lastLine)
        lines[static_cast<std::size_t>(startRow - firstLine)].header = true;
    for (std::int64_t row = std::max(startRow, firstLine); row <= std::min(endRow, lastLine);
         ++row) {
        FoldLineInfo& line = lines[static_cast<std::size_t>(row - firstLine)];
        line.depth = std::max(line.depth, std::min(depth, kMaxFoldDepth));
    }
    for (std::uint32_t i = 0; i < childCount; ++i)
        referenceDepths(ts_node_child(node, i), depth + 1, firstLine, lastLine, lines);
}

std::string numberedLines(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + std::to_string(i) + "\n";
    return text;
}

struct TreeCase {
    std::u16string language;
    std::string text;
};

TEST(CollectFoldDepthsTest, MatchesTheRuleAsStatedOnRealTrees) {
    std::vector<TreeCase> cases = {
        {u"python", "import os\n\nclass A:\n    \"\"\"Doc\n    string.\"\"\"\n\n    def f(self, "
                    "x):\n        if x:\n            return [y for y in x]\n        return None\n"},
        {u"c", "#include <a.h>\n/* one\n   two */\nint main(void)\n{\n    if (1) {\n        "
               "return 2;\n    }\n}\n"},
        {u"json", "{\"a\": [1,\n  2, {\"b\":\n  null}],\n \"c\": \"d\"}\n"},
        {u"json", "[" + numberedLines("1, ", 300) + "2]"}, // a node far wider than a few children
        {u"python", numberedLines("x = ", 400)},
        {u"html", "<html>\n<body>\n  <p>one\n  <b>two</b></p>\n<script>\nlet x = 1;\n</script>\n"},
        {u"yaml", "a:\n  - b\n  - c: d\n    e: |\n      text\n      more\n"},
        {u"lua", "local function f(x)\n  if x then\n    return {1, 2,\n      3}\n  end\nend\n"},
        {u"javascript", "const o = {a: 1, b() { return this.a; },\n  c: `x${y}`};\nclass K "
                        "{ #p = 2; get q() {\n  return /re/g.test(o.c); } }\n"},
        {u"rust", "fn main() {\n    let v: Vec<u8> = vec![1, 2];\n    match v.len() { 0 => "
                  "{}\n        n => println!(\"{n}\"), }\n}\n"},
        {u"css", "a > b:hover, c { color: #fff;\n  margin: calc(1px + 2em) 0; }\n@media "
                 "(x) {\n  d { e: f } }\n"},
        // Error recovery gives hidden and error nodes.
        {u"python", "def (:\n  ]]] else\n\tclass 'x\n  return ((\n"},
    };
    // And every sample of the golden-file test.
    const std::size_t written = cases.size();
    for (const auto& folder :
         std::filesystem::directory_iterator(kSourceDir / "tests" / "examples")) {
        const std::u16string language = widePath(folder.path().filename());
        for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
            const std::string extension = file.path().extension().string();
            if (extension != ".golden" && extension != ".new")
                cases.push_back({language, readFile(file.path())});
        }
    }
    ASSERT_GT(cases.size(), written) << "the samples were not found";
    for (const TreeCase& row : cases) {
        const auto grammar = loadPackGrammar(row.language);
        ASSERT_TRUE(grammar);
        ParserPtr parser(ts_parser_new());
        ts_parser_set_language(parser.get(), grammar->language);
        const TreePtr tree(ts_parser_parse_string(parser.get(), nullptr, row.text.data(),
                                                  static_cast<uint32_t>(row.text.size())));
        ASSERT_TRUE(tree);
        const TSNode root = ts_tree_root_node(tree.get());
        const std::int64_t lastRow = ts_node_end_point(root).row;
        const std::vector<std::pair<std::int64_t, std::int64_t>> windows = {
            {0, lastRow}, {0, lastRow + 3}, {1, 1}, {2, lastRow / 2}, {lastRow, lastRow}};
        for (const auto& [firstLine, lastLine] : windows) {
            std::vector<FoldLineInfo> expected(static_cast<std::size_t>(lastLine - firstLine + 1));
            referenceDepths(root, 0, firstLine, lastLine, expected);
            EXPECT_EQ(levelsOf(collectFoldDepths(root, firstLine, lastLine)), levelsOf(expected))
                << row.text.substr(0, 40) << " lines " << firstLine << "-" << lastLine;
        }
    }
}

// --- Fold on a document ---------------------------------------------------------------------

using Calls = std::vector<RecordingDocument::Call>;

RecordingDocument::Call call(std::string operation, std::vector<std::int64_t> arguments = {}) {
    return {std::move(operation), std::move(arguments)};
}

class FoldDocumentTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        python = loadPackGrammar(u"python").release();
        c = loadPackGrammar(u"c").release();
    }
    static void TearDownTestSuite() {
        delete python;
        delete c;
    }

    // The levels a lexer sets on a new document after highlighting it whole.
    static std::vector<int> foldWhole(const Grammar* grammar, const std::string& text) {
        RecordingDocument document(text);
        const LexerPtr lexer = makeLexer(grammar);
        const auto length = static_cast<Position>(text.size());
        lexer->Lex(0, length, 0, &document);
        lexer->Fold(0, length, 0, &document);
        return document.levels();
    }

    static Grammar* python;
    static Grammar* c;
};

Grammar* FoldDocumentTest::python = nullptr;
Grammar* FoldDocumentTest::c = nullptr;

const std::string kFunction = "def f(x):\n    return x\n\ny = 1\n";

TEST_F(FoldDocumentTest, SetsOneLevelPerLineOfTheRangeInOrder) {
    RecordingDocument document(kFunction); // lines: 0 "def", 1 "return", 2 "", 3 "y", 4 ""
    const LexerPtr lexer = makeLexer(python);
    lexer->Lex(0, 30, 0, &document);
    document.clearCalls();
    lexer->Fold(0, 30, 0, &document);
    const auto length = static_cast<std::int64_t>(kFunction.size());
    EXPECT_EQ(document.calls(),
              (Calls{call("Length"), call("LineFromPosition", {0}),
                     call("LineFromPosition", {length}), call("SetLevel", {0, H + 1027}),
                     call("SetLevel", {1, 1028}), call("SetLevel", {2, 1024}),
                     call("SetLevel", {3, 1027}), call("SetLevel", {4, 1024})}));
}

TEST_F(FoldDocumentTest, ARangeTouchesOnlyItsLinesAndIsCutAtTheEnd) {
    RecordingDocument document(kFunction);
    const LexerPtr lexer = makeLexer(python);
    lexer->Lex(0, 30, 0, &document);

    // From inside line 1 to the start of line 3: lines 1 to 3, the end line included.
    lexer->Fold(12, 12, 0, &document);
    EXPECT_EQ(document.levels(), (std::vector<int>{RecordingDocument::kNoLevel, 1028, 1024, 1027,
                                                   RecordingDocument::kNoLevel}));

    document.clearCalls();
    lexer->Fold(24, 1000, 0, &document);
    EXPECT_EQ(document.calls()[2], call("LineFromPosition", {30}));
    EXPECT_EQ(document.levels().back(), 1024) << "the last line belongs to the clipped range";
}

TEST_F(FoldDocumentTest, NothingIsAskedWhenFoldingIsOffOrThereIsNoTree) {
    const LexerPtr lexer = makeLexer(python);
    RecordingDocument document(kFunction);
    lexer->Fold(0, 30, 0, &document);
    EXPECT_TRUE(document.calls().empty()) << "no tree yet";

    lexer->Lex(0, 30, 0, &document);
    lexer->Fold(0, 30, 0, &document);
    const std::vector<int> levels = document.levels();
    lexer->PropertySet("fold", "0");
    document.clearCalls();
    RecordingDocument other("x = 1\n");
    lexer->Fold(0, 30, 0, &document);
    lexer->Fold(0, 6, 0, &other);
    EXPECT_TRUE(document.calls().empty());
    EXPECT_TRUE(other.calls().empty());
    EXPECT_EQ(document.levels(), levels) << "levels set earlier stay";
}

TEST_F(FoldDocumentTest, ShapesOfRealDocuments) {
    // One line: module, statement, assignment, call, arguments, then "(" 1 ")" at depth 5.
    EXPECT_EQ(foldWhole(python, "x = f(1)"), (std::vector<int>{1029}));
    // The root's first line is a header once the text spans lines.
    EXPECT_EQ(foldWhole(python, "x = 1\ny = 2\n"), (std::vector<int>{H + 1027, 1027, 1024}));
    // A block comment is one multi-line token: its rows are raised, its first row is no
    // header (lines 1-3 are the comment, at depth 1 under the root).
    EXPECT_EQ(foldWhole(c, "int x;\n/* a\n b\n c */\nint y;\n"),
              (std::vector<int>{H + 1026, 1025, 1025, 1025, 1026, 1024}));
    // An include ends with its line break, so it spans into the next line and, having
    // children, marks its own line as a header.
    EXPECT_EQ(foldWhole(c, "#include <a.h>\nint y;\n"), (std::vector<int>{H + 1026, 1026, 1024}));
}

TEST_F(FoldDocumentTest, FoldingFollowsTheTreeOfTheLatestText) {
    const LexerPtr lexer = makeLexer(python);
    RecordingDocument first(kFunction);
    lexer->Lex(0, 30, 0, &first);
    lexer->Fold(0, 30, 0, &first);

    const std::string changed = "if a:\n    if b:\n        c()\n";
    RecordingDocument second(changed);
    lexer->Lex(0, 30, 0, &second);
    lexer->Fold(0, 30, 0, &second);
    EXPECT_EQ(second.levels(), foldWhole(python, changed));
}

TEST(FoldDeepDocumentTest, AHundredThousandNestedArraysFoldWithoutRecursion) {
    constexpr int kNesting = 100000;
    std::string text;
    for (int i = 0; i < kNesting; ++i)
        text += "[\n";
    for (int i = 0; i < kNesting; ++i)
        text += "]\n";
    const auto grammar = loadPackGrammar(u"json");
    ASSERT_TRUE(grammar);
    RecordingDocument document(text);
    const LexerPtr lexer = makeLexer(grammar.get());
    const auto length = static_cast<Position>(text.size());
    lexer->Lex(0, length, 0, &document);
    ASSERT_NE(lexer->syntaxTree(), nullptr);
    lexer->Fold(0, length, 0, &document);

    const std::vector<int>& levels = document.levels();
    ASSERT_EQ(levels.size(), 2u * kNesting + 1);
    // Line k opens the array of nesting k + 1, whose "[" lies one deeper.
    EXPECT_EQ(levels[0], H + 1026);
    EXPECT_EQ(levels[3068], H + 4094);
    EXPECT_EQ(levels[3069], H + 4095);
    EXPECT_EQ(levels[kNesting - 1], H + 4095);
    EXPECT_EQ(levels.back(), 1024);
    EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](int level) {
        return (level & ~kFoldHeaderFlag) >= 1024 && (level & ~kFoldHeaderFlag) <= 4095;
    }));
}

} // namespace
} // namespace brindle::test
