// Whole documents against their expected styles and fold levels: every sample under
// tests/examples/<language>/ has a .golden file beside it. A mismatch writes a .new file next to
// the golden one; BRINDLE_UPDATE_GOLDEN=1 accepts the new result instead. Each sample is also
// styled and folded in pieces and with CRLF line ends, and must agree.
#include "catalog/GrammarCatalog.h"
#include "folder/LanguageNames.h"
#include "host/StyleNames.h"
#include "lexer/LexerTestSupport.h"
#include "support/PackCatalogTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brindle::test {
namespace {

namespace fs = std::filesystem;

struct Example {
    std::string language; // the name of the folder
    fs::path source;
    friend void PrintTo(const Example& example, std::ostream* out) {
        *out << example.language << "/" << example.source.filename().string();
    }
};

std::vector<Example> findExamples() {
    std::vector<Example> examples;
    const fs::path root = kSourceDir / "tests" / "examples";
    std::error_code error;
    for (const auto& folder : fs::directory_iterator(root, error)) {
        if (!folder.is_directory())
            continue;
        for (const auto& file : fs::directory_iterator(folder.path())) {
            const std::string extension = file.path().extension().string();
            if (file.is_regular_file() && extension != ".golden" && extension != ".new")
                examples.push_back({folder.path().filename().string(), file.path()});
        }
    }
    std::sort(examples.begin(), examples.end(),
              [](const Example& a, const Example& b) { return a.source < b.source; });
    return examples;
}

// What a document shows after styling and folding.
struct Result {
    std::string styles;
    std::vector<int> levels;
};

class GoldenExamplesTest : public PackCatalogTest<testing::TestWithParam<Example>> {
protected:
    LexerPtr lexer() const {
        return LexerPtr(catalog->createLexer(makeLexerName(GetParam().language).c_str()));
    }

    // Styles and folds the text, either whole or in the given pieces, each piece with the same
    // lexer or, when freshLexers is set, with a lexer of its own (so every piece is a full pass).
    Result run(const std::string& text, const std::vector<std::size_t>& cuts = {},
               bool freshLexers = false) const {
        RecordingDocument document(text);
        std::vector<std::size_t> bounds = {0};
        bounds.insert(bounds.end(), cuts.begin(), cuts.end());
        bounds.push_back(text.size());
        LexerPtr shared = lexer();
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            LexerPtr own = freshLexers ? lexer() : nullptr;
            TreeSitterILexer* current = freshLexers ? own.get() : shared.get();
            const auto start = static_cast<PositionU>(bounds[i]);
            const auto length = static_cast<Position>(bounds[i + 1] - bounds[i]);
            current->Lex(start, length, 0, &document);
            current->Fold(start, length, 0, &document);
        }
        return {document.styles(), document.levels()};
    }
};

// One row per line: the line number (from 1), the fold level without the header flag, "H" for
// a header, then the runs of styled bytes as start-end:tag, columns in bytes from the line's
// start, end excluded, the line break included. Runs of the default style are left out.
std::string render(const std::string& name, const std::string& text, const Result& result) {
    std::string out = "# Styles and fold levels of " + name +
                      ", one row per line:\n"
                      "#   line, fold level (H: fold header) | runs start-end:style, in bytes\n"
                      "#   from the line start, end excluded; bytes in no run are default.\n";
    std::size_t lineStart = 0;
    for (std::size_t line = 0; line < result.levels.size(); ++line) {
        std::size_t lineEnd = text.find('\n', lineStart);
        lineEnd = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        const int level = result.levels[line];
        char head[40];
        std::snprintf(head, sizeof head, "%4zu %5d %s |", line + 1, level & ~kFoldHeaderFlag,
                      (level & kFoldHeaderFlag) ? "H" : " ");
        out += head;
        for (std::size_t at = lineStart; at < lineEnd;) {
            std::size_t runEnd = at;
            while (runEnd < lineEnd && result.styles[runEnd] == result.styles[at])
                ++runEnd;
            const auto style = static_cast<unsigned char>(result.styles[at]);
            if (style != SCE_TS_DEFAULT) {
                const char* tag = style < kStyleCount ? kNamedStyles[style].tag : "?";
                out += " " + std::to_string(at - lineStart) + "-" +
                       std::to_string(runEnd - lineStart) + ":" + tag;
            }
            at = runEnd;
        }
        out += "\n";
        lineStart = lineEnd;
    }
    return out;
}

// Seven pieces of uneven length, one of them a single byte.
std::vector<std::size_t> unevenCuts(std::size_t length) {
    std::vector<std::size_t> cuts;
    for (const double share : {0.04, 0.13, 0.31, 0.58, 0.77})
        cuts.push_back(static_cast<std::size_t>(static_cast<double>(length) * share));
    cuts.insert(cuts.begin() + 3, cuts[2] + 1);
    return cuts;
}

std::string withCrLf(const std::string& text) {
    std::string out;
    for (const char byte : text) {
        if (byte == '\n')
            out += '\r';
        out += byte;
    }
    return out;
}

TEST_P(GoldenExamplesTest, MatchesItsGoldenFileInPiecesAndWithCrLf) {
    const Example& example = GetParam();
    ASSERT_TRUE(lexer()) << "no grammar for " << example.language;
    const std::string text = readFile(example.source);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.find('\r'), std::string::npos) << "samples are written with LF line ends";

    const Result whole = run(text);
    ASSERT_EQ(whole.styles.find(RecordingDocument::kUnstyled), std::string::npos);

    // Against the golden file.
    const fs::path golden = fs::path(example.source.string() + ".golden");
    const fs::path fresh = fs::path(example.source.string() + ".new");
    const std::string expected = readFile(golden);
    const std::string actual = render(example.source.filename().string(), text, whole);
    const char* update = std::getenv("BRINDLE_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary) << actual;
        fs::remove(fresh);
    } else if (actual != expected) {
        std::ofstream(fresh, std::ios::binary) << actual;
        ADD_FAILURE() << "styles or fold levels differ from " << golden.string()
                      << "; the result is in " << fresh.string()
                      << " (BRINDLE_UPDATE_GOLDEN=1 accepts it)";
    } else {
        fs::remove(fresh);
    }

    // In pieces, byte for byte and line for line the same.
    const std::vector<std::size_t> cuts = unevenCuts(text.size());
    for (const bool freshLexers : {false, true}) {
        const Result pieces = run(text, cuts, freshLexers);
        EXPECT_EQ(pieces.styles, whole.styles) << "pieces, fresh lexers: " << freshLexers;
        EXPECT_EQ(pieces.levels, whole.levels) << "pieces, fresh lexers: " << freshLexers;
    }

    // With CRLF line ends: every byte but the CRs styled as before, every line folded as
    // before.
    const std::string crlfText = withCrLf(text);
    const Result crlf = run(crlfText);
    EXPECT_EQ(crlf.levels, whole.levels);
    std::size_t at = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++at) {
        if (crlfText[at] == '\r')
            ++at;
        ASSERT_EQ(crlfText[at], text[i]);
        EXPECT_EQ(int{crlf.styles[at]}, int{whole.styles[i]})
            << "byte " << i << " of line " << std::count(text.begin(), text.begin() + i, '\n') + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, GoldenExamplesTest, testing::ValuesIn(findExamples()),
                         [](const testing::TestParamInfo<Example>& row) {
                             std::string name =
                                 row.param.language + "_" + row.param.source.stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace brindle::test
