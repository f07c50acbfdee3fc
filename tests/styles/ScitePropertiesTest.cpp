// The SciTE properties of the pack: every listed language's lexer takes the files of its
// extensions and has its fourteen styles from the palette; comment markers as SciTE's comment
// commands read them; injection-only languages left out.
#include "styles/SciteProperties.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace brindle::test {
namespace {

// The properties as SciTE reads them: key=value lines, comments and blank lines skipped. A key
// set twice is reported, since SciTE would silently keep only the last.
std::map<std::string, std::string> readProperties(const std::string& text,
                                                  std::vector<std::string>* twice = nullptr) {
    std::map<std::string, std::string> properties;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t equals = line.find('=');
        EXPECT_NE(equals, std::string::npos) << line;
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        if (!properties.emplace(key, line.substr(equals + 1)).second && twice)
            twice->push_back(key);
    }
    return properties;
}

// The pack without metadata: its extensions give the patterns.
std::vector<SciteLanguage> wholePack() {
    std::vector<SciteLanguage> languages;
    for (const PackLanguage& language : packLanguages())
        languages.push_back({&language, nullptr});
    return languages;
}

TEST(SciteProperties, EveryListedLanguageHasItsLexerLineAndFourteenStyles) {
    for (PaletteKind kind : {PaletteKind::Light, PaletteKind::Dark}) {
        const Palette& colours = palette(kind);
        std::vector<std::string> twice;
        const auto properties =
            readProperties(scitePropertiesText(wholePack(), colours, "brindle"), &twice);
        EXPECT_EQ(twice, std::vector<std::string>{}) << colours.name;
        EXPECT_EQ(properties.at("fold"), "1");
        for (const PackLanguage& language : packLanguages()) {
            SCOPED_TRACE(std::string(language.name) + " " + std::string(colours.name));
            const std::string lexer = "treesitter." + std::string(language.name);
            if (language.injectionOnly) {
                for (const auto& [key, value] : properties)
                    EXPECT_EQ(key.find(lexer + "."), std::string::npos) << key;
                continue;
            }
            ASSERT_FALSE(language.extensions.empty());
            const std::string patternsKey = "file.patterns." + lexer;
            ASSERT_TRUE(properties.contains(patternsKey));
            // One "*.ext" for each extension of the pack's table, in its order.
            std::string patterns;
            for (std::string_view extension : language.extensions)
                patterns += (patterns.empty() ? "*." : ";*.") + std::string(extension);
            EXPECT_EQ(properties.at(patternsKey), patterns);
            EXPECT_EQ(properties.at("lexer.$(" + patternsKey + ")"), lexer);
            for (int style = 0; style < kStyleCount; ++style) {
                const std::string key = "style." + lexer + "." + std::to_string(style);
                ASSERT_TRUE(properties.contains(key)) << key;
                const StyleLook& look = colours.styles[static_cast<std::size_t>(style)];
                std::string expected = "fore:#" + rgbText(look.foreground);
                if (look.fontStyle == FontStyle::Bold)
                    expected += ",bold";
                if (look.fontStyle == FontStyle::Italic)
                    expected += ",italic";
                EXPECT_EQ(properties.at(key), expected) << key;
            }
            // The dark file gives the lexer's default style the dark background; the light
            // one leaves SciTE's own white.
            const std::string defaultStyle = "style." + lexer + ".32";
            if (kind == PaletteKind::Dark)
                EXPECT_EQ(properties.at(defaultStyle), "fore:#" +
                                                           rgbText(colours.styles[0].foreground) +
                                                           ",back:#" + rgbText(colours.background));
            else
                EXPECT_FALSE(properties.contains(defaultStyle));
        }
    }
}

TEST(SciteProperties, CommentMarkersAsSciteCommandsReadThem) {
    const PackLanguage both{"both", "Both", "pkg", {"b"}, "//", "/*", "*/", false};
    const PackLanguage lineOnly{"hash", "Hash", "pkg", {"h1", "h2"}, "#", "", "", false};
    const PackLanguage blockOnly{"markup", "Markup", "pkg", {"m"}, "", "<!--", "-->", false};
    const PackLanguage startOnly{"odd", "Odd", "pkg", {"o"}, "", "(*", "", false};
    const auto properties = readProperties(scitePropertiesText(
        {{&both, nullptr}, {&lineOnly, nullptr}, {&blockOnly, nullptr}, {&startOnly, nullptr}},
        palette(PaletteKind::Light), "brindle"));
    struct Row {
        const char* key;
        const char* value; // null: absent
    };
    const Row rows[] = {
        {"comment.block.treesitter.both", "//~"},
        {"comment.stream.start.treesitter.both", "/*"},
        {"comment.stream.end.treesitter.both", "*/"},
        {"comment.block.treesitter.hash", "#~"},
        {"comment.stream.start.treesitter.hash", nullptr},
        {"comment.block.treesitter.markup", nullptr},
        {"comment.stream.start.treesitter.markup", "<!--"},
        {"comment.stream.end.treesitter.markup", "-->"},
        // A stream comment needs both ends: half a pair would make SciTE write broken code.
        {"comment.stream.start.treesitter.odd", nullptr},
        {"file.patterns.treesitter.hash", "*.h1;*.h2"},
    };
    for (const Row& row : rows) {
        if (row.value)
            EXPECT_EQ(properties.count(row.key) ? properties.at(row.key) : "<absent>", row.value)
                << row.key;
        else
            EXPECT_FALSE(properties.contains(row.key)) << row.key;
    }
}

// With metadata beside the grammar, its file types give the patterns: extensions as "*.<type>",
// and whole names (a leading dot, a capital) as themselves.
TEST(SciteProperties, PatternsFromTheMetadataFileTypes) {
    const PackLanguage shell{"bash", "Bash", "pkg", {"sh"}, "#", "", "", false};
    struct Row {
        const char* fileTypes;
        const char* patterns;
    };
    const Row rows[] = {
        {"sh bash", "*.sh;*.bash"},
        {"sh .bashrc", "*.sh;.bashrc"},
        {"mk Makefile", "*.mk;Makefile"},
        {"a;b c", "*.c"},
        {"", ""},
    };
    for (const Row& row : rows) {
        const LanguageMetadata metadata =
            parseLanguageMetadata(std::string("file-types: ") + row.fileTypes + "\n");
        EXPECT_EQ(scitePatterns({&shell, &metadata}), row.patterns) << row.fileTypes;
    }
    // Without metadata, the pack's extensions.
    EXPECT_EQ(scitePatterns({&shell, nullptr}), "*.sh");
    // A language whose metadata names no file gets no lexer line, but keeps its styles.
    const LanguageMetadata none;
    const auto properties = readProperties(
        scitePropertiesText({{&shell, &none}}, palette(PaletteKind::Light), "brindle"));
    EXPECT_FALSE(properties.contains("file.patterns.treesitter.bash"));
    EXPECT_TRUE(properties.contains("style.treesitter.bash.13"));
}

TEST(SciteProperties, TheOpeningCommentNamesTheFileToImport) {
    const std::string text = scitePropertiesText({}, palette(PaletteKind::Dark), "brindle-dark");
    EXPECT_NE(text.find("#     import <folder>/brindle-dark\n"), std::string::npos) << text;
    EXPECT_NE(text.find("lexilla.path=.;<folder>/Brindle.so"), std::string::npos) << text;
    // Nothing but folding when there is no language.
    EXPECT_EQ(readProperties(text), (std::map<std::string, std::string>{{"fold", "1"}}));
}

} // namespace
} // namespace brindle::test
