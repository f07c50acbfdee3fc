// The SciTE properties of the pack: every listed language's lexer takes the files of its
// extensions and has its fourteen styles from the palette; comment markers as SciTE's comment
// commands read them; injection-only languages left out.
#include "styles/SciteProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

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
    // A comment shows the lines that would give it files.
    const LanguageMetadata none;
    const std::string text =
        scitePropertiesText({{&shell, &none}}, palette(PaletteKind::Light), "brindle");
    const auto properties = readProperties(text);
    EXPECT_FALSE(properties.contains("file.patterns.treesitter.bash"));
    EXPECT_TRUE(properties.contains("style.treesitter.bash.13"));
    EXPECT_NE(text.find("#   file.patterns.treesitter.bash=*.bash\n"
                        "#   lexer.$(file.patterns.treesitter.bash)=treesitter.bash\n"),
              std::string::npos)
        << text;
}

// A colour of the properties: "#RRGGBB", or "#RRGGBBAA" laid over what is below with alpha AA.
struct SciteColour {
    Rgb colour = 0;
    unsigned alpha = 255;
};

std::optional<SciteColour> parseColour(std::string_view text) {
    if (text.empty() || text.front() != '#')
        return std::nullopt;
    text.remove_prefix(1);
    SciteColour parsed;
    if (text.size() == 8) {
        const std::optional<Rgb> alpha = parseRgb("0000" + std::string(text.substr(6)));
        if (!alpha)
            return std::nullopt;
        parsed.alpha = *alpha;
        text = text.substr(0, 6);
    }
    const std::optional<Rgb> colour = parseRgb(text);
    if (!colour)
        return std::nullopt;
    parsed.colour = *colour;
    return parsed;
}

// The colour of an attribute of a style ("fore", "back") in "fore:#...,back:#...,bold".
std::optional<Rgb> styleColour(const std::string& style, std::string_view attribute) {
    std::istringstream parts(style);
    for (std::string part; std::getline(parts, part, ',');) {
        if (part.starts_with(std::string(attribute) + ":")) {
            const auto colour = parseColour(part.substr(attribute.size() + 1));
            return colour ? std::optional<Rgb>(colour->colour) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The colour the eye sees where a translucent colour lies over an opaque one.
Rgb over(Rgb below, SciteColour above) {
    Rgb out = 0;
    for (int shift : {16, 8, 0}) {
        const double under = (below >> shift) & 0xFF, on = (above.colour >> shift) & 0xFF;
        const double mixed = under + (on - under) * above.alpha / 255.0;
        out |= static_cast<Rgb>(mixed + 0.5) << shift;
    }
    return out;
}

// The largest difference of one channel: how far apart two colours look at the least.
int channelDistance(Rgb a, Rgb b) {
    int most = 0;
    for (int shift : {16, 8, 0})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// The dark file makes a whole dark SciTE: each colour the view needs is set, text keeps the
// palette's contrast on everything it sits on (the background, the caret line, the selection),
// marks that are no text keep 3 : 1 (the caret, whitespace, indentation guides, fold marks),
// and the caret line and selection can be seen. SciTE has one caret, selection, whitespace
// and fold margin colour for all views, so those also serve its own lexers' files on its white
// background, with its black text. The light file leaves the views to SciTE.
TEST(SciteProperties, TheDarkFileColoursTheWholeViewReadably) {
    constexpr double kMarkContrast = 3.0;
    constexpr int kVisibleDistance = 12;
    constexpr Rgb kSciteBackground = 0xFFFFFF, kSciteText = 0x000000;
    const Palette& dark = palette(PaletteKind::Dark);
    const auto properties = readProperties(scitePropertiesText(wholePack(), dark, "brindle-dark"));
    const auto colour = [&](const std::string& key) {
        const auto found = properties.find(key);
        if (found == properties.end()) {
            ADD_FAILURE() << key << " is not set";
            return SciteColour{};
        }
        const std::optional<SciteColour> parsed = parseColour(found->second);
        if (!parsed)
            ADD_FAILURE() << key << "=" << found->second << " is no colour";
        return parsed.value_or(SciteColour{});
    };
    const auto opaque = [&](const std::string& key) {
        const SciteColour parsed = colour(key);
        EXPECT_EQ(parsed.alpha, 255u) << key << " must be opaque";
        return parsed.colour;
    };
    const auto expectContrast = [](Rgb a, Rgb b, double least, const std::string& what) {
        EXPECT_GE(contrastRatio(a, b), least)
            << what << ": #" << rgbText(a) << " on #" << rgbText(b);
    };
    // Translucent colours must lie under the text, which then keeps its own colour.
    EXPECT_EQ(properties.at("caret.line.layer"), "1");
    EXPECT_EQ(properties.at("selection.layer"), "1");

    const Rgb caret = opaque("caret.fore");
    const Rgb whitespace = opaque("whitespace.fore");
    const SciteColour caretLine = colour("caret.line.back");
    const SciteColour selections[] = {colour("selection.back"), colour("selection.inactive.back"),
                                      colour("selection.additional.back")};
    for (const Rgb background : {dark.background, kSciteBackground}) {
        const std::string on = background == kSciteBackground ? " (SciTE's white)" : " (dark)";
        expectContrast(caret, background, kMarkContrast, "caret" + on);
        expectContrast(whitespace, background, kMarkContrast, "whitespace" + on);
        EXPECT_GE(channelDistance(over(background, caretLine), background), kVisibleDistance)
            << "caret line" << on;
        for (const SciteColour& selection : selections)
            EXPECT_GE(channelDistance(over(background, selection), background), kVisibleDistance)
                << "selection #" << rgbText(selection.colour) << on;
    }
    // SciTE's own text on its white, under the caret line and a selection.
    expectContrast(kSciteText, over(kSciteBackground, caretLine), kMinimumContrast,
                   "SciTE's text on the caret line");
    expectContrast(kSciteText, over(kSciteBackground, selections[0]), kMinimumContrast,
                   "SciTE's text on the selection");

    const Rgb margin = opaque("fold.margin.colour");
    EXPECT_EQ(opaque("fold.margin.highlight.colour"), margin);
    expectContrast(opaque("fold.back"), margin, kMarkContrast, "fold marks on the fold margin");
    expectContrast(opaque("fold.fore"), opaque("fold.back"), kMarkContrast,
                   "fold mark signs on the marks");

    for (const PackLanguage& language : packLanguages()) {
        if (language.injectionOnly)
            continue;
        SCOPED_TRACE(std::string(language.name));
        const std::string prefix = "style.treesitter." + std::string(language.name) + ".";
        const auto style = [&](int number) {
            const auto found = properties.find(prefix + std::to_string(number));
            return found == properties.end() ? std::string() : found->second;
        };
        const std::optional<Rgb> background = styleColour(style(32), "back");
        ASSERT_TRUE(background) << prefix << "32 sets no background";
        const Rgb underCaretLine = over(*background, caretLine);
        const Rgb underSelection = over(*background, selections[0]);
        for (int number = 0; number < kStyleCount; ++number) {
            const std::optional<Rgb> fore = styleColour(style(number), "fore");
            ASSERT_TRUE(fore) << prefix << number;
            const std::string what = kNamedStyles[number].description;
            expectContrast(*fore, *background, kMinimumContrast, what);
            expectContrast(*fore, underCaretLine, kMinimumContrast, what + " on the caret line");
            expectContrast(*fore, underSelection, kMinimumContrast, what + " on the selection");
        }
        const std::optional<Rgb> numbers = styleColour(style(33), "fore");
        const std::optional<Rgb> numbersBack = styleColour(style(33), "back");
        ASSERT_TRUE(numbers && numbersBack) << prefix << "33 (line numbers)";
        expectContrast(*numbers, *numbersBack, kMinimumContrast, "line numbers");
        for (const int brace : {34, 35}) {
            const std::optional<Rgb> fore = styleColour(style(brace), "fore");
            ASSERT_TRUE(fore) << prefix << brace << " (braces)";
            expectContrast(*fore, *background, kMinimumContrast, "brace " + std::to_string(brace));
        }
        // SciTE's own indentation guides have a white background of their own.
        const std::optional<Rgb> guide = styleColour(style(37), "fore");
        ASSERT_TRUE(guide && styleColour(style(37), "back")) << prefix << "37 (indentation guides)";
        EXPECT_EQ(*styleColour(style(37), "back"), *background);
        expectContrast(*guide, *background, kMarkContrast, "indentation guides");
    }

    // The light file sets nothing of the view: SciTE's own colours are made for white.
    const auto light =
        readProperties(scitePropertiesText(wholePack(), palette(PaletteKind::Light), "brindle"));
    for (const auto& [key, value] : light)
        EXPECT_TRUE(key == "fold" || key.starts_with("file.patterns.") ||
                    key.starts_with("lexer.") || key.starts_with("comment.") ||
                    (key.starts_with("style.treesitter.") && !key.ends_with(".32") &&
                     !key.ends_with(".33") && !key.ends_with(".37")))
            << key;
}

TEST(SciteProperties, TheOpeningCommentNamesTheFileToImport) {
    const std::string text = scitePropertiesText({}, palette(PaletteKind::Dark), "brindle-dark");
    EXPECT_NE(text.find("#     import <folder>/brindle-dark\n"), std::string::npos) << text;
    EXPECT_NE(text.find("lexilla.path=.;<folder>/Brindle.so"), std::string::npos) << text;
    // Nothing but folding when there is no language (and in the dark file the view's colours).
    EXPECT_EQ(readProperties(scitePropertiesText({}, palette(PaletteKind::Light), "brindle")),
              (std::map<std::string, std::string>{{"fold", "1"}}));
}

} // namespace
} // namespace brindle::test
