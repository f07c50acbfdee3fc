// Documents at the edges of size and shape: fifty megabytes, ten megabytes on one line, only
// NUL bytes, a hundred thousand nested brackets, and documents that claim 4 GiB or more. Each
// is styled and folded completely (or, past 4 GiB, not at all) without exhausting the stack.
#include "catalog/GrammarCatalog.h"

#include "host/LexerHandle.h"
#include "host/PrivateCalls.h"
#include "host/StyleNames.h"
#include "lexer/DocumentState.h"
#include "lexer/TreeSitterILexer.h"
#include "lexer/passes/Folding.h"
#include "styles/PackLanguages.h"
#include "support/HostileDocuments.h"
#include "support/PluginFolder.h"
#include "support/RecordingDocument.h"
#include "tools/common/HostDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace brindle::test {
namespace {

using LexerPtr = LexerHandleOf<TreeSitterILexer>;

// The editor calls the lexer on its user-interface thread, whose stack is 1 MB on Windows.
// The deep documents run on a thread of that size, so that any recursion whose depth follows
// the document's nesting overflows here as it would there. Sanitizer builds use frames several
// times larger and get 4 MB.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kEditorStack = 4 * 1024 * 1024;
#else
constexpr std::size_t kEditorStack = 1024 * 1024;
#endif

void onEditorStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kEditorStack);
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// The grammar pack in a plug-in folder, as the editor's catalogue would have it.
class HugeDocuments : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new PluginFolder;
        for (const PackLanguage& pack : packLanguages()) {
            const std::string language(pack.name);
            folder_->addPackGrammar(language);
            for (const char* kind : {"-locals.scm", "-injections.scm"}) {
                const std::string file = language + std::string(kind);
                if (std::filesystem::exists(kGrammarDir / file))
                    std::filesystem::copy_file(kGrammarDir / file, folder_->grammars() / file);
            }
        }
        catalog_ = new GrammarCatalog;
        catalog_->discoverFromLibraryPath(widePath(folder_->libraryPath()));
    }
    static void TearDownTestSuite() {
        delete catalog_;
        delete folder_;
    }

    static LexerPtr lexer(const std::string& language) {
        const std::string name = "treesitter." + language;
        LexerPtr created(catalog_->createLexer(name.c_str()));
        EXPECT_NE(created, nullptr) << language;
        return created;
    }

    // Styles and folds the whole document as the editor does, then expects every byte styled and
    // every line given a level within the host's range.
    static void styleAndFold(TreeSitterILexer& lexer, RecordingDocument& document) {
        tools::styleAsEditor(lexer, document, 0, document.Length());
        document.clearCalls();
        // A plain search: a matcher over fifty million bytes takes longer than the lexer.
        EXPECT_EQ(document.styles().find(RecordingDocument::kUnstyled), std::string::npos);
        for (const int level : document.levels()) {
            ASSERT_GE(level & 0xFFF, kFoldBaseLevel);
            ASSERT_LE(level & ~kFoldHeaderFlag, 0xFFF);
        }
    }

    // A document of `size` NUL bytes in the language, styled whole and then in pieces as the
    // editor does while scrolling: every byte gets a style.
    static void styleNulBytes(const std::string& language, std::size_t size) {
        SCOPED_TRACE(language);
        const std::string nuls(size, '\0');
        RecordingDocument document(nuls);
        LexerPtr lexer = HugeDocuments::lexer(language);
        ASSERT_NE(lexer, nullptr);
        styleAndFold(*lexer, document);
        lexer->Lex(100, 1000, 0, &document);
        lexer->Lex(nuls.size() - 10, 10, 0, &document);
        EXPECT_EQ(document.styles().find(RecordingDocument::kUnstyled), std::string::npos);
    }

    inline static PluginFolder* folder_ = nullptr;
    inline static GrammarCatalog* catalog_ = nullptr;
};

using HugeDocumentsSlow = HugeDocuments;

// A complete piece of JavaScript that reaches every step of a pass: local scopes, predicates,
// injections of html, css, regex and jsdoc, and folds.
const std::string kJavaScript = R"js(/**
 * Adds the numbers of a list.
 * @param {number[]} values
 */
function total(values, start = 0) {
  let sum = start;
  for (const value of values) sum += value;
  return sum;
}
const pattern = /^[a-z]+\d{2,}$/i;
const style = css`.box { color: #123; margin: 0 4px; }`;
const view = html`<p class="note">${total([1, 2])}</p>`;
class Box { constructor(size) { this.size = size; } get area() { return this.size ** 2; } }
)js";

std::string repeatedTo(const std::string& piece, std::size_t size) {
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

TEST_F(HugeDocumentsSlow, FiftyMegabytesStyleAndFoldAlikeInEveryCopy) {
    const std::string text = repeatedTo(kJavaScript, 50 * 1024 * 1024);
    RecordingDocument document(text);
    LexerPtr javascript = lexer("javascript");
    ASSERT_NE(javascript, nullptr);
    styleAndFold(*javascript, document);

    // Every copy is a whole program fragment, so each styles and folds as every other; the
    // first one differs only where the root node begins.
    const std::size_t copies = text.size() / kJavaScript.size();
    const std::size_t lines = document.levels().size() / copies;
    const auto stylesOf = [&](std::size_t copy) {
        return document.styles().substr(copy * kJavaScript.size(), kJavaScript.size());
    };
    const auto levelsOf = [&](std::size_t copy) {
        const auto first = document.levels().begin() + static_cast<std::ptrdiff_t>(copy * lines);
        return std::vector<int>(first, first + static_cast<std::ptrdiff_t>(lines));
    };
    EXPECT_EQ(stylesOf(copies - 1), stylesOf(1));
    EXPECT_EQ(levelsOf(copies - 1), levelsOf(1));
    for (const int style : {SCE_TS_COMMENT, SCE_TS_KEYWORD, SCE_TS_STRING, SCE_TS_NUMBER})
        EXPECT_NE(stylesOf(1).find(static_cast<char>(style)), std::string::npos) << style;
}

// One line of ten megabytes: one huge token, and one huge comment (injected as a whole into the
// jsdoc grammar). And a megabyte of minified code on one line, millions of tokens.
TEST_F(HugeDocuments, TenMegabytesOnOneLine) {
    constexpr std::size_t kTenMegabytes = 10 * 1024 * 1024;
    const struct {
        const char* language;
        std::string text;
        char style; // of the byte in the middle
    } rows[] = {
        {"json", "[\"" + std::string(kTenMegabytes, 'a') + "\", 1]", SCE_TS_STRING},
        {"javascript", "/* " + repeatedTo("a comment ", kTenMegabytes) + "*/", SCE_TS_COMMENT},
        {"javascript", repeatedTo("x=f(1,'a')+y[2];", kTenMegabytes / 10) + "z=7;", SCE_TS_NUMBER},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        RecordingDocument document(row.text);
        LexerPtr lexer = HugeDocuments::lexer(row.language);
        ASSERT_NE(lexer, nullptr);
        styleAndFold(*lexer, document);
        ASSERT_EQ(document.levels().size(), 1u);
        std::size_t middle = row.text.size() / 2;
        if (row.style == SCE_TS_NUMBER)
            middle = row.text.find('1', middle);
        EXPECT_EQ(document.styles()[middle], row.style);
    }
}

TEST_F(HugeDocuments, OnlyNulBytesInEveryLanguage) {
    for (const std::string& language : catalog_->listedLanguages())
        styleNulBytes(language, 256 * 1024);
}

// Bash's scanner reads from every NUL byte to the end of the text, so that a script of NUL
// bytes is lexed in the square of its length (half a minute for 64 KiB, minutes for 256 KiB),
// while the parse's progress reports stay few. Past what its lexer may read for its length, the
// parse is given up: plain, folds flat, and why; a later edit that removes them styles again.
TEST_F(HugeDocuments, NulBytesThatTheLexerReadsOverAndOverAreGivenUp) {
    for (const std::size_t size : {std::size_t{64} << 10, std::size_t{256} << 10}) {
        SCOPED_TRACE(size);
        tools::HostDocument document(hostile::bashWithNulBytes(size));
        LexerPtr bash = lexer("bash");
        ASSERT_NE(bash, nullptr);
        tools::styleAsEditor(*bash, document, 0, document.Length());
        const auto* why =
            static_cast<const char*>(bash->PrivateCall(kPrivateCallPlainReason, nullptr));
        ASSERT_NE(why, nullptr);
        EXPECT_NE(std::string(why).find("its lexer had read"), std::string::npos) << why;
        EXPECT_EQ(document.styledEnd(), document.Length());
        EXPECT_EQ(document.styles().find_first_not_of('\0'), std::string::npos);
        EXPECT_EQ(document.levels(), std::vector<int>(2, kFoldBaseLevel));
        const auto firstNul = static_cast<Position>(document.text().find('\0'));
        document.deleteText(firstNul, document.Length() - firstNul);
        tools::styleAsEditor(*bash, document, 0, document.Length());
        EXPECT_EQ(bash->PrivateCall(kPrivateCallPlainReason, nullptr), nullptr);
        EXPECT_EQ(document.styles()[0], SCE_TS_FUNCTION) << "echo";
    }
}

// A lexer that reads far ahead in few steps of the parser (an unclosed template string takes
// the rest of a megabyte of TSX in one token, and then the same again) gets a call's slice of
// reading, not the text's: the parse goes on over several calls and gives a fresh pass's styles.
TEST_F(HugeDocuments, ALexerReadingFarAheadParsesInSlices) {
    std::string text = "const a = `";
    while (text.size() < (std::size_t{1} << 20))
        text += "const value = compute(1, 'two');\n";
    DocumentState state(catalog_->getGrammar("tsx"), catalog_);
    DocumentState::Progress progress = state.advance(text, 300);
    EXPECT_EQ(progress, DocumentState::Progress::pending);
    for (int calls = 1; progress == DocumentState::Progress::pending && calls < 1000; ++calls)
        progress = state.advance(text, 300);
    ASSERT_EQ(progress, DocumentState::Progress::ready);
    EXPECT_TRUE(state.gaveUp().empty()) << state.gaveUp();
    state.paintTo(static_cast<std::uint32_t>(text.size()), 0, UINT64_MAX);
    DocumentState fresh(catalog_->getGrammar("tsx"), catalog_);
    ASSERT_TRUE(fresh.update(text));
    EXPECT_EQ(state.styles(), fresh.styles());
}

// The progress reports a parse of the text from nothing makes, in one call without pauses.
std::uint64_t reportsOfAParse(const Grammar* grammar, const std::string& text) {
    std::uint64_t reports = 0;
    ParserPtr parser(ts_parser_new());
    ts_parser_set_language(parser.get(), grammar->language);
    const TSParseOptions options{&reports, [](TSParseState* state) {
                                     ++*static_cast<std::uint64_t*>(state->payload);
                                     return false;
                                 }};
    const TreePtr tree(ts_parser_parse_with_options(
        parser.get(), nullptr,
        TSInput{const_cast<std::string*>(&text),
                [](void* payload, std::uint32_t byte, TSPoint, std::uint32_t* read) {
                    const auto* whole = static_cast<const std::string*>(payload);
                    *read =
                        byte < whole->size() ? static_cast<std::uint32_t>(whole->size() - byte) : 0;
                    return byte < whole->size() ? whole->data() + byte : "";
                },
                TSInputEncodingUTF8, nullptr},
        options));
    return tree ? reports : 0;
}

// The runtime's error recovery can make its progress reports rare (a quote typed among CSS
// rules: past it, each report stands for many times the usual work, more the further it goes,
// as the recovery makes and copies its stacks' arrays of nodes), so a call's slice ends by what
// the runtime asked of the heap too: the keystroke's parse goes in many more calls than its
// reports alone would make of it, and gives the styles of a parse in one call. Typing the quote
// away again parses in the slices its reports make.
TEST_F(HugeDocuments, ErrorRecoveryWhoseReportsComeSlowlyParsesInShortSlices) {
    const Grammar* css = catalog_->getGrammar("css");
    ASSERT_NE(css, nullptr);
    const std::string rules = R"(@import url("base.css");

:root {
  --accent: #3a7bd5;
}

@media (max-width: 600px) {
  .grid {
    grid-template-columns: 1fr;
  }
}

body,
html {
  margin: 0;
  font: 16px/1.5 "Helvetica Neue", sans-serif;
}

.grid > .cell:not(:last-child)::after {
  content: "\2022";
  padding: calc(var(--gap) / 2) 0;
}
)";
    std::string clean;
    while (clean.size() < 400'000)
        clean += rules;
    // A quote typed at the start of a line after the middle.
    std::string broken = clean;
    std::size_t at = broken.find('\n', broken.size() / 10) + 1;
    while (broken[at] == ' ' || broken[at] == '\n')
        ++at;
    broken.insert(at, "\"");
    for (const std::string* text : {&clean, &broken}) {
        const bool isBroken = text == &broken;
        const std::uint64_t reports = reportsOfAParse(css, *text);
        ASSERT_GT(reports, 0u);
        DocumentState state(css, catalog_);
        ASSERT_TRUE(state.update(isBroken ? clean : broken));
        int calls = 1;
        DocumentState::Progress progress;
        while ((progress = state.advance(*text, 300)) == DocumentState::Progress::pending &&
               calls < 100'000)
            ++calls;
        ASSERT_EQ(progress, DocumentState::Progress::ready);
        const std::uint64_t byReports = reports / 300 + 1;
        if (isBroken)
            EXPECT_GT(calls, 3 * byReports) << reports << " reports";
        else
            EXPECT_LE(calls, 2 * byReports) << reports << " reports";
        state.paintTo(static_cast<std::uint32_t>(text->size()), 0, UINT64_MAX);
        DocumentState whole(css, catalog_);
        ASSERT_TRUE(whole.update(*text));
        EXPECT_EQ(state.styles(), whole.styles()) << (isBroken ? "broken" : "clean");
    }
}

std::string nested(std::size_t depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string text;
    text.reserve(depth * (open.size() + close.size()) + inner.size());
    for (std::size_t i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}

// The position of the n-th occurrence (from 0) of the token in the text.
std::size_t nthFind(const std::string& text, const std::string& token, std::size_t n) {
    std::size_t at = text.find(token);
    for (std::size_t i = 0; i < n && at != std::string::npos; ++i)
        at = text.find(token, at + 1);
    return at;
}

// Deep nesting, on one line and one level per line, closed and left open, in JSON, JavaScript
// (blocks and functions make as many nested local scopes, each with definitions and references;
// tagged templates make as many injection sites), HTML and others. Every level holds the token
// "1". A thousand levels style and fold as any text: the token is styled at the outermost level
// and five hundred levels down. A hundred thousand levels show plain, the lexer saying why: every
// query run costs the depth where it goes, and would hold the editor for seconds on every
// keystroke. Either way the passes keep their own stacks (the editor's is small).
struct DeepDocument {
    const char* name;
    const char* language;
    const char* open;
    const char* inner;
    const char* close;
    char style = SCE_TS_NUMBER; // of the token "1"
    // The runtime's error recovery keeps the tree of this text flat however deep it looks (a
    // text left open, elements the parser closes itself): it is styled as any text.
    bool flat = false;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const DeepDocument& row, std::ostream* out) {
    *out << row.name;
}

class DeepDocuments : public HugeDocuments, public ::testing::WithParamInterface<DeepDocument> {
protected:
    std::string deepText(std::size_t depth) {
        const DeepDocument& row = GetParam();
        return nested(depth, row.open, row.inner, row.close);
    }
};

TEST_P(DeepDocuments, AThousandLevelsStyleAndFold) {
    const DeepDocument& row = GetParam();
    const std::string text = deepText(1000);
    RecordingDocument document(text);
    LexerPtr lexer = HugeDocuments::lexer(row.language);
    ASSERT_NE(lexer, nullptr);
    onEditorStack([&] { styleAndFold(*lexer, document); });
    EXPECT_EQ(lexer->PrivateCall(kPrivateCallPlainReason, nullptr), nullptr);
    for (const std::size_t level : {std::size_t{0}, std::size_t{500}})
        EXPECT_EQ(document.styles()[nthFind(text, "1", level)], row.style) << level;
}

TEST_P(DeepDocuments, AHundredThousandLevelsShowPlainAndSayWhy) {
    const DeepDocument& row = GetParam();
    const std::string text = deepText(100000);
    RecordingDocument document(text);
    LexerPtr lexer = HugeDocuments::lexer(row.language);
    ASSERT_NE(lexer, nullptr);
    onEditorStack([&] { styleAndFold(*lexer, document); });
    const auto* why =
        static_cast<const char*>(lexer->PrivateCall(kPrivateCallPlainReason, nullptr));
    if (row.flat) {
        EXPECT_EQ(why, nullptr) << why;
        EXPECT_EQ(document.styles()[nthFind(text, "1", 0)], row.style);
        return;
    }
    ASSERT_NE(why, nullptr);
    // Too deep for any query, or for the memory the runtime may hold for one document.
    const std::string reason = why;
    EXPECT_TRUE(reason.find("levels deep") != std::string::npos ||
                reason.find("held more than") != std::string::npos)
        << reason;
    EXPECT_EQ(document.styles().find_first_not_of('\0'), std::string::npos);
    EXPECT_TRUE(std::all_of(document.levels().begin(), document.levels().end(),
                            [](int level) { return level == kFoldBaseLevel; }));
    // A keystroke in the middle tries again and stays plain; on the same small stack.
    onEditorStack([&] {
        document.insertText(static_cast<Position>(text.size() / 2), " ");
        lexer->Lex(text.size() / 2, 100, 0, &document);
        lexer->Fold(text.size() / 2, 100, 0, &document);
    });
    EXPECT_NE(lexer->PrivateCall(kPrivateCallPlainReason, nullptr), nullptr);
}

std::string deepName(const ::testing::TestParamInfo<DeepDocument>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Nesting, DeepDocuments,
    ::testing::Values(
        DeepDocument{"JsonArrays", "json", "[1, ", "1", "]"},
        DeepDocument{"JsonArraysALineEach", "json", "[1,\n", "1", "]\n"},
        DeepDocument{"JsonObjects", "json", "{\"k\": 1, \"v\": ", "1", "}"},
        DeepDocument{"JsonLeftOpen", "json", "[1,\n", "1", "", SCE_TS_NUMBER, true},
        DeepDocument{"JavaScriptArrays", "javascript", "[1, ", "1", "]"},
        DeepDocument{"JavaScriptParentheses", "javascript", "(1, ", "1", ")"},
        DeepDocument{"JavaScriptBlocks", "javascript", "{ let a = 1;\n", "a = 1;", "a;\n}"},
        DeepDocument{"JavaScriptFunctions", "javascript", "function f(a) { 1;\n", "return a + 1;",
                     "\nf(a); }"},
        DeepDocument{"JavaScriptArrows", "javascript", "(a) => [1, ", "a", "]"},
        DeepDocument{"JavaScriptTemplates", "javascript",
                     "[html`<b>2</b>`, css`p { margin: 2px; }`, 1, ", "1", "]"},
        DeepDocument{"JavaScriptLeftOpen", "javascript", "{ 1;\n", "1", "", SCE_TS_NUMBER, true},
        DeepDocument{"HtmlElements", "html", "<div><script>let x = 1;</script>", "", "</div>",
                     SCE_TS_NUMBER, true},
        DeepDocument{"PythonLists", "python", "[1, ", "1", "]"},
        DeepDocument{"PythonCalls", "python", "f(1, ", "1", ")"},
        DeepDocument{"CBlocks", "c", "{ int a = 1;\n", "a = 1;", "}\n"},
        DeepDocument{"RustBlocks", "rust", "{ let a = 1;\n", "a", "}\n", SCE_TS_CONSTANT},
        DeepDocument{"YamlFlowSequences", "yaml", "[1, ", "1", "]"},
        DeepDocument{"CssBlocks", "css", "a { b: 1px; ", "", "}"},
        DeepDocument{"LuaTables", "lua", "{1, ", "1", "}"},
        DeepDocument{"JavaScriptNestedTemplates", "javascript", "html`<b>${[1, ",
                     "css`p { margin: 2px; }`", "]}</b>`"}),
    deepName);

// Brackets typed one at a time, an opening one before the innermost token and a closing one after
// it, past the depth at which a text shows plain, and then deleted one at a time again: the text
// goes plain with the reason once an edit made it too deep, and styled again once one made it
// shallow enough, each keystroke's calls ending as usual.
TEST_F(HugeDocuments, BracketsTypedPastTheDepthLimitShowPlainUntilDeletedAgain) {
    constexpr std::size_t kBelow = DocumentState::kMaxDepth - 24;
    constexpr std::size_t kAbove = DocumentState::kMaxDepth + 8;
    const struct {
        const char* language;
        std::string open, close;
    } rows[] = {
        {"json", "[", "]"}, {"javascript", "[", "]"}, {"python", "[", "]"}, {"c", "(", ")"}};
    for (const auto& [language, open, close] : rows) {
        SCOPED_TRACE(language);
        const std::string shallow = hostile::nestedBrackets(language, kBelow);
        const std::string deep = hostile::nestedBrackets(language, kAbove);
        tools::HostDocument document(shallow);
        LexerPtr made = lexer(language);
        ASSERT_NE(made, nullptr);
        tools::styleAsEditor(*made, document, 0, document.Length());
        ASSERT_EQ(made->PrivateCall(kPrivateCallPlainReason, nullptr), nullptr);
        const std::string styled = document.styles();
        const auto type = [&](Position at, const std::string& bytes) {
            document.insertText(at, bytes);
            const Position from = document.LineStart(document.LineFromPosition(at));
            tools::styleAsEditor(*made, document, from, document.Length());
            EXPECT_EQ(document.styledEnd(), document.Length());
        };
        const auto erase = [&](Position at, Position bytes) {
            document.deleteText(at, bytes);
            const Position from = document.LineStart(document.LineFromPosition(at));
            tools::styleAsEditor(*made, document, from, document.Length());
            EXPECT_EQ(document.styledEnd(), document.Length());
        };
        // The innermost token, the first "1" of the text.
        auto innermost = static_cast<Position>(shallow.find('1'));
        for (std::size_t depth = kBelow; depth < kAbove; ++depth) {
            type(innermost, open);
            innermost += static_cast<Position>(open.size());
            type(innermost + 1, close);
        }
        ASSERT_EQ(document.text(), deep);
        const auto* why =
            static_cast<const char*>(made->PrivateCall(kPrivateCallPlainReason, nullptr));
        ASSERT_NE(why, nullptr);
        EXPECT_NE(std::string(why).find("levels deep"), std::string::npos) << why;
        EXPECT_EQ(document.styles().find_first_not_of('\0'), std::string::npos);
        for (std::size_t depth = kAbove; depth > kBelow; --depth) {
            erase(innermost + 1, static_cast<Position>(close.size()));
            innermost -= static_cast<Position>(open.size());
            erase(innermost, static_cast<Position>(open.size()));
        }
        ASSERT_EQ(document.text(), shallow);
        EXPECT_EQ(made->PrivateCall(kPrivateCallPlainReason, nullptr), nullptr);
        EXPECT_EQ(document.styles(), styled);
    }
}

// Brackets left open by the hundred thousand: the runtime's recovery keeps them side by side in
// one error node, none of them named, and a query run looks past every one of them for a named
// sibling at each of them (half a minute to a minute and a half for every run). Such a text shows
// plain and says why; a thousand of them are styled as any text.
TEST_F(HugeDocuments, UnclosedBracketsByTheHundredThousandShowPlainAndSayWhy) {
    for (const char* language :
         {"bash", "c", "go", "javascript", "json", "lua", "python", "rust"}) {
        SCOPED_TRACE(language);
        for (const std::size_t count : {std::size_t{1000}, std::size_t{100000}}) {
            RecordingDocument document(hostile::nestedBrackets(language, count, false));
            LexerPtr made = lexer(language);
            ASSERT_NE(made, nullptr);
            styleAndFold(*made, document);
            const auto* why =
                static_cast<const char*>(made->PrivateCall(kPrivateCallPlainReason, nullptr));
            if (count < DocumentState::kMaxUnnamedRun) {
                EXPECT_EQ(why, nullptr) << why;
                continue;
            }
            ASSERT_NE(why, nullptr);
            EXPECT_NE(std::string(why).find("unnamed nodes in a row"), std::string::npos) << why;
            EXPECT_EQ(document.styles().find_first_not_of('\0'), std::string::npos);
        }
    }
}

// CSS blocks left open by the hundred thousand are one error node of as many named children,
// styled as any text. A keystroke among them compares every child with the old tree's node over
// the same bytes: found from the root each time, that cost the square of their number (three
// minutes a keystroke). It styles as a fresh pass does.
TEST_F(HugeDocuments, AKeystrokeAmongBlocksLeftOpenByTheHundredThousandStylesAsAFreshPass) {
    std::string text = hostile::nestedBrackets("css", 100000, false);
    DocumentState state(catalog_->getGrammar("css"), catalog_);
    ASSERT_TRUE(state.update(text));
    ASSERT_TRUE(state.gaveUp().empty()) << state.gaveUp();
    text.insert(text.size() / 2, " ");
    ASSERT_TRUE(state.update(text));
    EXPECT_TRUE(state.lastUpdate().incremental);
    DocumentState fresh(catalog_->getGrammar("css"), catalog_);
    ASSERT_TRUE(fresh.update(text));
    EXPECT_EQ(state.styles(), fresh.styles());
    EXPECT_NE(state.styles().find_first_not_of('\0'), std::string::npos);
}

// HTML's scanner rebuilds its whole stack of open elements before every token it lexes: elements
// left open by the hundred thousand took a quarter of a minute in one parse of few reports, a
// page of a megabyte with 200 left open at its start two seconds, elements of long names (whose
// state holds only the first few of them) as long. The state it restores is counted: such texts
// are given up by the count, before the parse ends (a parse that ended would show plain for its
// depth), plain and saying why. A page with a few dozen elements left open near its start,
// parsed in slices (whose pauses follow the state restored too), is styled as a single pass
// styles it.
TEST_F(HugeDocuments, ElementsLeftOpenByTheThousandAreGivenUpByTheirScannersWork) {
    for (const std::string& text : {hostile::nestedBrackets("html", 100000, false),
                                    hostile::htmlWithOpenElements(200, std::size_t{1} << 20),
                                    hostile::htmlCustomElements(3000)}) {
        SCOPED_TRACE(text.substr(0, 40));
        RecordingDocument document(text);
        LexerPtr html = lexer("html");
        ASSERT_NE(html, nullptr);
        styleAndFold(*html, document);
        const auto* why =
            static_cast<const char*>(html->PrivateCall(kPrivateCallPlainReason, nullptr));
        ASSERT_NE(why, nullptr);
        EXPECT_NE(std::string(why).find("its scanner had restored"), std::string::npos) << why;
        EXPECT_EQ(document.styles().find_first_not_of('\0'), std::string::npos);
    }

    const std::string page = hostile::htmlWithOpenElements(40, std::size_t{200} << 10);
    DocumentState sliced(catalog_->getGrammar("html"), catalog_);
    DocumentState::Progress progress = DocumentState::Progress::pending;
    int calls = 0;
    for (; progress == DocumentState::Progress::pending && calls < 10000; ++calls)
        progress = sliced.advance(page, 7);
    ASSERT_EQ(progress, DocumentState::Progress::ready);
    EXPECT_GT(calls, 1);
    EXPECT_TRUE(sliced.gaveUp().empty()) << sliced.gaveUp();
    sliced.paintTo(static_cast<std::uint32_t>(page.size()), 0, UINT64_MAX);
    DocumentState whole(catalog_->getGrammar("html"), catalog_);
    ASSERT_TRUE(whole.update(page));
    EXPECT_EQ(sliced.styles(), whole.styles());
    EXPECT_NE(sliced.styles().find_first_not_of('\0'), std::string::npos);
}

// A layer over the shared document that says it holds more bytes than the lexer's 32-bit
// offsets can name, over a small buffer that ends at a page the process may not read: any read
// past the buffer kills the test. Lines are a mebibyte each. Counts the calls that would write
// styles or levels.
class OversizedDocument final : public tools::HostDocument {
public:
    OversizedDocument(Position reportedLength, const std::string& text)
        : HostDocument(text), length_(reportedLength),
          pageSize_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        pages_ = mmap(nullptr, 2 * pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                      -1, 0);
        mprotect(static_cast<char*>(pages_) + pageSize_, pageSize_, PROT_NONE);
        buffer_ = static_cast<char*>(pages_) + pageSize_ - text.size();
        std::copy(text.begin(), text.end(), buffer_);
    }
    ~OversizedDocument() { munmap(pages_, 2 * pageSize_); }
    OversizedDocument(const OversizedDocument&) = delete;
    OversizedDocument& operator=(const OversizedDocument&) = delete;

    int writes = 0;

    Position BRINDLE_METHOD Length() const override { return length_; }
    const char* BRINDLE_METHOD BufferPointer() override { return buffer_; }
    Position BRINDLE_METHOD LineFromPosition(Position position) const override {
        return position >> 20;
    }
    Position BRINDLE_METHOD LineStart(Position line) const override { return line << 20; }
    Position BRINDLE_METHOD LineEnd(Position line) const override { return (line + 1) << 20; }
    int BRINDLE_METHOD SetLevel(Position, int) override {
        ++writes;
        return kFoldBaseLevel;
    }
    void BRINDLE_METHOD StartStyling(Position) override { ++writes; }
    bool BRINDLE_METHOD SetStyleFor(Position, char) override {
        ++writes;
        return true;
    }
    bool BRINDLE_METHOD SetStyles(Position, const char*) override {
        ++writes;
        return true;
    }

private:
    Position length_;
    std::size_t pageSize_;
    void* pages_ = nullptr;
    char* buffer_ = nullptr;
};

TEST_F(HugeDocuments, FourGibibytesOrMoreAreNotStyledAtAll) {
    const std::string text = "{\"a\": [1, 2]}\n";
    constexpr Position kFourGiB = Position{1} << 32;
    for (const Position length :
         {kFourGiB, kFourGiB + 1, kFourGiB + 4096, Position{1} << 40, INT64_MAX}) {
        SCOPED_TRACE(length);
        LexerPtr json = lexer("json");
        ASSERT_NE(json, nullptr);
        // A tree of the document as it was before it grew.
        RecordingDocument before(text);
        json->Lex(0, before.Length(), 0, &before);
        ASSERT_NE(json->syntaxTree(), nullptr);

        OversizedDocument document(length, text);
        json->Lex(0, length, 0, &document);
        json->Lex(100, 4096, 0, &document);
        json->Lex(static_cast<PositionU>(kFourGiB - 10), 20, 0, &document);
        EXPECT_EQ(document.writes, 0);
        // The earlier tree describes another text: it is gone, and folding does nothing.
        EXPECT_EQ(json->syntaxTree(), nullptr);
        json->Fold(0, length, 0, &document);
        EXPECT_EQ(document.writes, 0);
    }
}

} // namespace
} // namespace brindle::test
