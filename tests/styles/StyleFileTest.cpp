// The style file: written whole, completed with missing languages byte for byte, switched
// between palettes in the entries the user never changed, and its comment markers read back.
#include "styles/StyleFile.h"

#include "styles/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstring>

namespace brindle::test {
namespace {

// Two languages, so that a test can change one lexer's entry and see that the other's is judged
// separately.
const std::vector<std::string> kTwo = {"c", "python"};

// Matches the element's tag as well as its "name" attribute and gives the first hit, so a second
// entry of the same name goes unseen. The pointer leads into the parent's children and is good
// only while the parsed tree lives; null means that no child matched.
const XmlElement* child(const XmlElement& parent, std::string_view name, std::string_view key) {
    for (const XmlElement& candidate : parent.children) {
        if (candidate.name == name && candidate.attributeValue("name") == key)
            return &candidate;
    }
    return nullptr;
}

// Looks only in the first LexerStyles section, which must exist because at(0) is taken unchecked
// here. A null result therefore means just one thing: the section is there but has no entry for
// this lexer.
const XmlElement* lexerType(const XmlElement& root, std::string_view lexerName) {
    return child(*root.childrenNamed("LexerStyles").at(0), "LexerType", lexerName);
}

const XmlElement* language(const XmlElement& root, std::string_view lexerName) {
    return child(*root.childrenNamed("Languages").at(0), "Language", lexerName);
}

// The text with every LF written as CRLF.
std::string withCrlf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The text with every CRLF written as LF.
std::string withLf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    }
    return out;
}

// The number of CRLF and of LF alone in a text.
std::pair<std::size_t, std::size_t> lineEndCounts(std::string_view text) {
    std::size_t crlf = 0;
    std::size_t lf = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            ++(i > 0 && text[i - 1] == '\r' ? crlf : lf);
    }
    return {crlf, lf};
}

// Compares the style number as decimal text, so styleID="3" is found for 3 but "03" would not be.
// An absent style gives "(missing)", which equals no colour or number, so the caller's comparison
// fails with a readable value.
std::string styleAttribute(const XmlElement& type, int style, std::string_view attribute) {
    for (const XmlElement* words : type.childrenNamed("WordsStyle")) {
        if (words->attributeValue("styleID") == std::to_string(style))
            return std::string(words->attributeValue(attribute));
    }
    return "(missing)";
}

TEST(StyleFile, WholeFileTakesThePaletteAndLetsTheThemeShowThrough) {
    for (PaletteKind kind : {PaletteKind::Light, PaletteKind::Dark}) {
        const Palette& colours = palette(kind);
        const std::string text = styleFileText(kTwo, {kind, false});
        const std::optional<XmlElement> root = parseXml(text);
        // The later lines dereference the result, so a text that does not parse has to end the
        // test here, with the text shown.
        ASSERT_TRUE(root.has_value()) << text;
        EXPECT_EQ(root->name, "NotepadPlus");
        for (const char* name : {"treesitter.c", "treesitter.python"}) {
            const XmlElement* type = lexerType(*root, name);
            ASSERT_NE(type, nullptr) << name;
            // The loop below looks up styles 0 to 13 by number and would not notice an extra or
            // repeated one; the count catches that.
            ASSERT_EQ(type->childrenNamed("WordsStyle").size(), 14u);
            for (int style = 0; style < 14; ++style) {
                const StyleLook& look = colours.styles[static_cast<std::size_t>(style)];
                EXPECT_EQ(styleAttribute(*type, style, "fgColor"), rgbText(look.foreground));
                EXPECT_EQ(styleAttribute(*type, style, "bgColor"), rgbText(colours.background));
                // Style 0 still carries the palette's colours, but its colorStyle is "0" where the
                // others have "1". The palette switch depends on the same difference when it
                // reports foregroundApplied.
                EXPECT_EQ(styleAttribute(*type, style, "colorStyle"), style == 0 ? "0" : "1");
                EXPECT_EQ(styleAttribute(*type, style, "fontStyle"),
                          std::to_string(static_cast<int>(look.fontStyle)));
            }
        }
    }
}

TEST(StyleFile, ExtensionsOnlyOnRequestAndNeverH) {
    // "unknown" stands for a language without known extensions or comment markers: it still gets
    // both of its entries, with those attributes empty.
    const std::vector<std::string> languages = {"c", "python", "unknown"};
    struct Case {
        bool claim;
        std::string lexer, ext, commentLine, commentStart;
    };
    // With claiming on, C gets "c" alone while Python gets its three extensions. The comment
    // markers are the same whether extensions are claimed or not.
    const Case cases[] = {
        {false, "treesitter.c", "", "//", "/*"},
        {false, "treesitter.python", "", "#", ""},
        {true, "treesitter.c", "c", "//", "/*"},
        {true, "treesitter.python", "py pyw pyi", "#", ""},
        {true, "treesitter.unknown", "", "", ""},
    };
    for (const Case& c : cases) {
        const std::optional<XmlElement> root =
            parseXml(styleFileText(languages, {PaletteKind::Light, c.claim, {}}));
        ASSERT_TRUE(root.has_value());
        const XmlElement* entry = language(*root, c.lexer);
        ASSERT_NE(entry, nullptr) << c.lexer;
        // The fallback "(none)" tells an absent attribute from an empty one: where "" is expected,
        // ext has to be written and hold nothing.
        EXPECT_EQ(entry->attributeValue("ext", "(none)"), c.ext) << c.lexer << " " << c.claim;
        EXPECT_EQ(entry->attributeValue("commentLine"), c.commentLine) << c.lexer;
        EXPECT_EQ(entry->attributeValue("commentStart"), c.commentStart) << c.lexer;
        // Claimed extensions go into the Language entry only; the LexerType's own ext stays
        // present and empty, even when claiming.
        EXPECT_EQ(lexerType(*root, c.lexer)->attributeValue("ext", "(none)"), "");
    }
    const std::optional<XmlElement> root = parseXml(styleFileText(languages, {}));
    EXPECT_EQ(lexerType(*root, "treesitter.unknown")->attributeValue("desc"),
              "Unknown (Tree-sitter)");
}

// With the metadata's file types, a claiming file takes the extensions among them: whole names
// cannot go into the editor's "ext", "h" never, each extension once.
TEST(StyleFile, ClaimedExtensionsComeFromTheMetadata) {
    StyleFileOptions options{PaletteKind::Light, true, {}};
    // Seven entries come down to "sh bash": the two whole names, the second "sh", the "h" and the
    // empty string drop out, and what remains keeps its first order.
    options.fileTypes["bash"] = {"sh", "bash", ".bashrc", "Makefile", "sh", "h", ""};
    options.fileTypes["c"] = {"c"};
    const std::optional<XmlElement> root =
        parseXml(styleFileText({"bash", "c", "python"}, options));
    ASSERT_TRUE(root.has_value());
    struct Row {
        const char* lexer;
        const char* ext;
    };
    const Row rows[] = {
        {"treesitter.bash", "sh bash"},
        {"treesitter.c", "c"},
        // No metadata given: the pack's extensions.
        {"treesitter.python", "py pyw pyi"},
    };
    for (const Row& row : rows) {
        const XmlElement* entry = language(*root, row.lexer);
        ASSERT_NE(entry, nullptr) << row.lexer;
        EXPECT_EQ(entry->attributeValue("ext", "(none)"), row.ext) << row.lexer;
    }
    // Not claiming: nothing, metadata or not.
    options.claimExtensions = false;
    // The options still hold the file types for bash, so the empty ext can come only from the
    // switched-off claim.
    const std::optional<XmlElement> plain = parseXml(styleFileText({"bash"}, options));
    EXPECT_EQ(language(*plain, "treesitter.bash")->attributeValue("ext", "(none)"), "");
}

std::vector<std::string> entryNames(const XmlElement& root, std::string_view section,
                                    std::string_view entry) {
    std::vector<std::string> names;
    for (const XmlElement* element : root.childrenNamed(section).at(0)->childrenNamed(entry))
        names.emplace_back(element->attributeValue("name"));
    return names;
}

// The editor gives the few language slots left to plug-ins to the first Language entries: they
// go to the most used languages, a language without comments last; the lexer types (the
// Style Configurator's list) keep the order given.
TEST(StyleFile, LanguageEntriesPutTheMostUsedFirst) {
    const std::vector<std::string> listed = {"bash", "c",          "cpp",  "css", "go",     "html",
                                             "java", "javascript", "json", "lua", "python", "rust",
                                             "tsx",  "typescript", "yaml", "zig"};
    const std::optional<XmlElement> root = parseXml(styleFileText(listed, {}));
    ASSERT_TRUE(root.has_value());
    const std::vector<std::string> expected = {
        "javascript", "html", "python", "typescript", "css", "bash", "java", "cpp",
        "c",          "go",   "rust",   "tsx",        "lua", "yaml", "zig",  "json"};
    std::vector<std::string> languages;
    for (const std::string& name : entryNames(*root, "Languages", "Language"))
        languages.push_back(name.substr(std::strlen("treesitter.")));
    EXPECT_EQ(languages, expected);
    std::vector<std::string> types;
    for (const std::string& name : entryNames(*root, "LexerStyles", "LexerType"))
        types.push_back(name.substr(std::strlen("treesitter.")));
    EXPECT_EQ(types, listed);

    // Languages added to a file come in the same order after the file's own.
    const std::optional<std::string> completed =
        styleFileWithLanguages(styleFileText({"c"}, {}), {"c", "json", "lua", "python"}, {});
    ASSERT_TRUE(completed.has_value());
    EXPECT_EQ(entryNames(*parseXml(*completed), "Languages", "Language"),
              (std::vector<std::string>{"treesitter.c", "treesitter.python", "treesitter.lua",
                                        "treesitter.json"}));
}

TEST(StyleFile, MissingLanguagesAreAddedAndEveryOtherByteKept) {
    // A user's file: one language, a colour of their own, a comment and odd spacing.
    std::string user = styleFileText({"c"}, {});
    const std::string mine = "fgColor=\"123456\"";
    const std::size_t keyword = user.find("styleID=\"3\"");
    const std::size_t colour = user.find("fgColor=", keyword);
    user.replace(colour, mine.size(), mine);
    user.insert(user.find("<NotepadPlus>"), "<!-- mine -->\r\n");

    const std::optional<std::string> completed =
        styleFileWithLanguages(user, {"c", "lua", "python"}, {});
    ASSERT_TRUE(completed.has_value());
    const std::optional<XmlElement> root = parseXml(*completed);
    ASSERT_TRUE(root.has_value()) << *completed;
    for (const char* name : {"treesitter.c", "treesitter.lua", "treesitter.python"}) {
        EXPECT_NE(language(*root, name), nullptr) << name;
        EXPECT_NE(lexerType(*root, name), nullptr) << name;
    }
    EXPECT_EQ(styleAttribute(*lexerType(*root, "treesitter.c"), 3, "fgColor"), "123456");

    // Removing exactly the new entries gives the user's file back; the file has a CRLF, so the
    // new entries' lines end with CRLF too.
    const std::string newLanguages = withCrlf(styleFileText({"lua", "python"}, {}));
    const auto section = [](const std::string& text, const char* open, const char* close) {
        const std::size_t from = text.find('\n', text.find(open)) + 1;
        return text.substr(from, text.find(close) - from);
    };
    std::string back = *completed;
    for (const auto& [open, close] : {std::pair{"<Languages>", "    </Languages>"},
                                      std::pair{"<LexerStyles>", "    </LexerStyles>"}}) {
        const std::string added = section(newLanguages, open, close);
        const std::size_t at = back.find(added);
        ASSERT_NE(at, std::string::npos) << open;
        back.erase(at, added.size());
    }
    EXPECT_EQ(back, user);

    // Nothing missing: the very same text.
    EXPECT_EQ(styleFileWithLanguages(*completed, {"lua", "c"}, {}), *completed);
}

// A lexer type of the user's gets what the Style Configurator needs and the styles the language
// can show, and keeps everything the user set: fonts, sizes, colours, styles beyond the list.
TEST(StyleFile, CompletionGivesEveryStyleAFontAndTheListedStylesAndKeepsTheUsers) {
    const std::string user =
        "<NotepadPlus>\n    <Languages />\n    <LexerStyles>\n"
        "        <LexerType name=\"treesitter.c\" desc=\"C\" ext=\"\">\n"
        "            <WordsStyle styleID=\"0\" name=\"Default text\" fontName=\"Consolas\" "
        "fontSize=\"12\" />\n"
        "            <WordsStyle styleID=\"1\" name=\"Comment\" fgColor=\"123456\"/>\n"
        "            <WordsStyle styleID=\"13\" name=\"Tag\" fontSize=\"10\"></WordsStyle>\n"
        "        </LexerType>\n"
        "        <LexerType name=\"other\"><WordsStyle styleID=\"1\" /></LexerType>\n"
        "    </LexerStyles>\n</NotepadPlus>\n";
    StyleFileOptions options;
    options.styles["c"] = StyleSet().set(0).set(1).set(3);
    const std::optional<std::string> completed = styleFileWithLanguages(user, {"c"}, options);
    ASSERT_TRUE(completed.has_value());
    const std::optional<XmlElement> root = parseXml(*completed);
    ASSERT_TRUE(root.has_value()) << *completed;
    const XmlElement& c = *lexerType(*root, "treesitter.c");
    struct Row {
        int style;
        const char* fontName;
        const char* fontSize;
        const char* fgColor;
    };
    const Row rows[] = {
        {0, "Consolas", "12", ""},
        {1, "", "", "123456"},
        // Not listed for C, but the user's: kept, and given a font name too.
        {13, "", "10", ""},
        // Listed and missing: added in the palette.
        {3, "", "", "0000FF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        EXPECT_EQ(styleAttribute(c, row.style, "fontName"), row.fontName);
        EXPECT_EQ(styleAttribute(c, row.style, "fontSize"), row.fontSize);
        EXPECT_EQ(styleAttribute(c, row.style, "fgColor"), row.fgColor);
    }
    EXPECT_EQ(c.childrenNamed("WordsStyle").size(), 4u);
    // Another plug-in's lexer type is not ours to touch.
    EXPECT_NE(completed->find("<LexerType name=\"other\"><WordsStyle styleID=\"1\" /></LexerType>"),
              std::string::npos);
    // Completing again changes nothing.
    EXPECT_EQ(styleFileWithLanguages(*completed, {"c"}, options), *completed);
}

TEST(StyleFile, MissingHalvesAndSectionsAreAdded) {
    const std::string full = styleFileText({"c"}, {});
    struct Case {
        const char* description;
        std::string file;
    };
    // Here C has its Language entry but no LexerType, so only the missing half may be added. The
    // file is cut just before its styles section and closed again with an empty one.
    const std::string languageOnly =
        full.substr(0, full.find("    <LexerStyles>")) + "    <LexerStyles />\n</NotepadPlus>\n";
    const Case cases[] = {
        {"empty root", "<NotepadPlus/>"},
        {"empty root with an end tag", "<NotepadPlus></NotepadPlus>"},
        {"empty sections", "<NotepadPlus>\n    <Languages />\n    <LexerStyles/>\n</NotepadPlus>"},
        {"styles section empty", languageOnly},
        {"one line",
         "<NotepadPlus><Languages></Languages><LexerStyles></LexerStyles></NotepadPlus>"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> completed = styleFileWithLanguages(c.file, {"c"}, {});
        ASSERT_TRUE(completed.has_value()) << c.description;
        const std::optional<XmlElement> root = parseXml(*completed);
        ASSERT_TRUE(root.has_value()) << c.description << "\n" << *completed;
        EXPECT_NE(language(*root, "treesitter.c"), nullptr) << c.description;
        ASSERT_NE(lexerType(*root, "treesitter.c"), nullptr) << c.description;
        EXPECT_EQ(lexerType(*root, "treesitter.c")->childrenNamed("WordsStyle").size(), 14u);
        // An empty section, self-closed or not, has to be filled in place; adding a second one
        // beside it would make this count 2. For the empty root, each section is created once.
        EXPECT_EQ(root->childrenNamed("Languages").size(), 1u) << c.description;
        EXPECT_EQ(root->childrenNamed("LexerStyles").size(), 1u) << c.description;
        // A language already there, in either half, is not added twice.
        EXPECT_EQ(styleFileWithLanguages(*completed, {"c"}, {}), *completed) << c.description;
    }
}

// The editor saves the file with CRLF: lines added to it end with CRLF too, so that the file
// keeps one kind of line end; a file with LF alone (or none) gets LF. Every byte of the file
// stays, its own line ends included.
TEST(StyleFile, AddedLinesEndAsTheFilesLinesDo) {
    const std::string lf = styleFileText({"c"}, {});
    const std::size_t styles = lf.find("    <LexerStyles>");
    struct Case {
        const char* description;
        std::string file;
        bool crlf; // whether the added lines end with CRLF
    };
    const Case cases[] = {
        {"LF", lf, false},
        {"CRLF", withCrlf(lf), true},
        {"CRLF on the first line only",
         withCrlf(lf.substr(0, lf.find('\n') + 1)) + lf.substr(lf.find('\n') + 1), true},
        {"CRLF with LF lines added before", withCrlf(lf.substr(0, styles)) + lf.substr(styles),
         true},
        {"no line end", "<NotepadPlus/>", false},
        {"one line, LF sections",
         "<NotepadPlus><Languages></Languages>\n<LexerStyles/></NotepadPlus>", false},
        {"one line, CRLF after", "<NotepadPlus/>\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const std::optional<std::string> completed = styleFileWithLanguages(c.file, kTwo, {});
        ASSERT_TRUE(completed.has_value());
        const std::optional<XmlElement> root = parseXml(*completed);
        ASSERT_TRUE(root.has_value()) << *completed;
        EXPECT_NE(lexerType(*root, "treesitter.python"), nullptr);
        // Line ends apart, the same as completing the file with LF alone.
        const std::optional<std::string> ofLf = styleFileWithLanguages(withLf(c.file), kTwo, {});
        ASSERT_TRUE(ofLf.has_value());
        EXPECT_EQ(withLf(*completed), *ofLf);
        // The file's line ends are all kept, and the added ones are of the one kind.
        const std::size_t added =
            lineEndCounts(*ofLf).second - lineEndCounts(withLf(c.file)).second;
        const auto [fileCrlf, fileLf] = lineEndCounts(c.file);
        EXPECT_EQ(lineEndCounts(*completed),
                  std::pair(fileCrlf + (c.crlf ? added : 0), fileLf + (c.crlf ? 0 : added)));
        EXPECT_EQ(styleFileWithLanguages(*completed, kTwo, {}), *completed);
    }
}

TEST(StyleFile, WhatIsNotAStyleFileIsLeftAlone) {
    // The inputs are nothing at all, plain text, an unclosed root, a well-formed file with another
    // root, and mismatched tags. The fourth shows that the root's name counts as well as the
    // syntax. Both functions answer with no value, so a caller can tell a refusal from a file that
    // needed no change.
    for (const char* file : {"", "not xml", "<NotepadPlus>", "<Other><Languages/></Other>",
                             "<NotepadPlus><Languages></NotepadPlus>"}) {
        EXPECT_FALSE(styleFileWithLanguages(file, kTwo, {}).has_value()) << file;
        EXPECT_FALSE(styleFileWithPalette(file, PaletteKind::Dark).has_value()) << file;
    }
}

TEST(StyleFile, PaletteSwitchLeavesTheUsersColoursAlone) {
    // Default options write the light palette, which the switch back at the end of the test relies
    // on.
    std::string file = styleFileText(kTwo, {});
    // The user gave C's keywords a colour of their own, and Python's strings a background.
    const auto setAttribute = [&](const char* lexer, int style, const char* name,
                                  const char* value) {
        // The lexer's name also stands in the Languages section further up, so the search starts
        // at LexerStyles. Each later search starts where the previous one ended: lexer, then
        // style, then attribute.
        const std::size_t type =
            file.find(std::string("name=\"") + lexer + "\"", file.find("<LexerStyles>"));
        const std::size_t words = file.find("styleID=\"" + std::to_string(style) + "\"", type);
        // The 2 steps over the equals sign and the opening quote, to the first digit of the value.
        const std::size_t at = file.find(std::string(name) + "=\"", words) + std::strlen(name) + 2;
        // Exactly six characters are overwritten, so the value must be a six-digit colour.
        file.replace(at, 6, value);
    };
    setAttribute("treesitter.c", 3, "fgColor", "123456");
    setAttribute("treesitter.python", 4, "bgColor", "FFFFEE");
    // An entry of another lexer holding a palette colour is not ours.
    file.insert(file.find("    </LexerStyles>"),
                "        <LexerType name=\"other\"><WordsStyle styleID=\"1\" fgColor=\"" +
                    rgbText(palette(PaletteKind::Light).styles[1].foreground) +
                    "\" /></LexerType>\n");

    const std::optional<PaletteSwitch> dark = styleFileWithPalette(file, PaletteKind::Dark);
    ASSERT_TRUE(dark.has_value());
    const std::optional<XmlElement> root = parseXml(dark->text);
    ASSERT_TRUE(root.has_value());
    const Palette& darkColours = palette(PaletteKind::Dark);
    const XmlElement& c = *lexerType(*root, "treesitter.c");
    const XmlElement& python = *lexerType(*root, "treesitter.python");
    EXPECT_EQ(styleAttribute(c, 3, "fgColor"), "123456");
    EXPECT_EQ(styleAttribute(c, 4, "fgColor"), rgbText(darkColours.styles[4].foreground));
    EXPECT_EQ(styleAttribute(c, 4, "bgColor"), rgbText(darkColours.background));
    // Each attribute is judged by itself: this style keeps the user's background below and still
    // takes the dark foreground.
    EXPECT_EQ(styleAttribute(python, 4, "fgColor"), rgbText(darkColours.styles[4].foreground));
    EXPECT_EQ(styleAttribute(python, 4, "bgColor"), "FFFFEE");
    EXPECT_NE(dark->text.find("<LexerType name=\"other\"><WordsStyle styleID=\"1\" fgColor=\"" +
                              rgbText(palette(PaletteKind::Light).styles[1].foreground)),
              std::string::npos);

    // Every style but the user's keyword changed, and only style 0 is not applied by colour.
    EXPECT_EQ(dark->restyled.size(), 2u * 14u - 1u);
    for (const RestyledStyle& restyled : dark->restyled) {
        EXPECT_FALSE(restyled.lexerName == "treesitter.c" && restyled.style == 3);
        EXPECT_EQ(restyled.foreground,
                  darkColours.styles[static_cast<std::size_t>(restyled.style)].foreground);
        EXPECT_EQ(restyled.foregroundApplied, restyled.style != 0) << restyled.style;
    }

    // Back to light: the file as it was, byte for byte; the same palette again: no change.
    const std::optional<PaletteSwitch> light = styleFileWithPalette(dark->text, PaletteKind::Light);
    ASSERT_TRUE(light.has_value());
    // The user's colours were skipped in both directions, so the round trip restores the edited
    // file and not a freshly written one.
    EXPECT_EQ(light->text, file);
    // Switching to the palette already in use succeeds with the same text and an empty list; it is
    // not a refusal.
    const std::optional<PaletteSwitch> again = styleFileWithPalette(file, PaletteKind::Light);
    EXPECT_EQ(again->text, file);
    EXPECT_TRUE(again->restyled.empty());
}

TEST(StyleFile, PaletteColoursAreRecognisedInEitherCase) {
    // Style 4 holds its light colour in lower case and has no bgColor, and the file has no
    // Languages section. Style 99 holds the same colour but lies outside the palette's fourteen
    // styles.
    const std::string lower = "<NotepadPlus><LexerStyles><LexerType name=\"treesitter.x\">"
                              "<WordsStyle styleID=\"4\" fgColor=\"a31515\" colorStyle=\"2\"/>"
                              "<WordsStyle styleID=\"99\" fgColor=\"A31515\"/>"
                              "</LexerType></LexerStyles></NotepadPlus>";
    const std::optional<PaletteSwitch> dark = styleFileWithPalette(lower, PaletteKind::Dark);
    ASSERT_TRUE(dark.has_value());
    // Only style 4 is switched; a matching colour is not enough for style 99, which has no dark
    // counterpart.
    ASSERT_EQ(dark->restyled.size(), 1u);
    EXPECT_EQ(dark->restyled[0].style, 4);
    // The entry's colorStyle is "2", so the new foreground is written to the file but reported as
    // not applied. The flag follows the entry's own attribute, not just the style number.
    EXPECT_FALSE(dark->restyled[0].foregroundApplied);
    EXPECT_NE(dark->text.find(rgbText(palette(PaletteKind::Dark).styles[4].foreground)),
              std::string::npos);
}

// --- Comment markers ------------------------------------------------------------------------

std::string fileWithLanguages(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<NotepadPlus>\n    <Languages>\n" +
           entries + "    </Languages>\n    <LexerStyles />\n</NotepadPlus>\n";
}

TEST(StyleFile, CommentMarkersAreReadAsTheLanguageEntriesGiveThem) {
    using M = std::optional<std::string>;
    struct Case {
        const char* what;
        const char* entry;
        std::optional<StyleFileComments> expected; // nullopt: no markers for treesitter.zig
    };
    const Case cases[] = {
        {"all three",
         R"(<Language name="treesitter.zig" commentLine="//" commentStart="/*" commentEnd="*/" />)",
         StyleFileComments{M("//"), M("/*"), M("*/")}},
        {"empty, as Brindle writes them for a grammar it does not know",
         R"(<Language name="treesitter.zig" ext="" commentLine="" commentStart="" commentEnd="" />)",
         StyleFileComments{M(""), M(""), M("")}},
        {"absent", R"(<Language name="treesitter.zig" ext="zig" />)", StyleFileComments{}},
        {"one of the pair", R"(<Language name="treesitter.zig" commentEnd="-}" />)",
         StyleFileComments{{}, {}, M("-}")}},
        {"references decoded, spaces kept",
         R"(<Language name="treesitter.zig" commentStart="&lt;!-- " commentEnd=' --&gt;' />)",
         StyleFileComments{{}, M("<!-- "), M(" -->")}},
        {"non-ASCII, written and by reference",
         "<Language name=\"treesitter.zig\" commentLine=\"\xE2\x80\x96\" "
         "commentStart=\"&#x00AB;\" commentEnd=\"&#187;\" />",
         StyleFileComments{M("\xE2\x80\x96"), M("\xC2\xAB"), M("\xC2\xBB")}},
        // A file saved in a code page: the bytes would not be the document's characters.
        {"not UTF-8: as if absent",
         "<Language name=\"treesitter.zig\" commentLine=\"\xA7\" commentStart=\"\xC0\xAF\" "
         "commentEnd=\"\xED\xA0\x80\" />",
         StyleFileComments{}},
        {"the first of two entries",
         R"(<Language name="treesitter.zig" commentLine=";" /><Language name="treesitter.zig" commentLine="#" />)",
         StyleFileComments{M(";"), {}, {}}},
        {"another plug-in's entry", R"(<Language name="zig" commentLine="//" />)", std::nullopt},
        {"the prefix's case matters", R"(<Language name="TreeSitter.zig" commentLine="//" />)",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<StyleFileCommentMap> read =
            styleFileComments(fileWithLanguages(std::string("        ") + c.entry + "\n"));
        ASSERT_TRUE(read.has_value());
        const auto found = read->find("zig");
        ASSERT_EQ(found != read->end(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(found->second, *c.expected);
        }
    }
}

TEST(StyleFile, CommentMarkersOfAFileThatDoesNotReadAreNone) {
    for (const char* file :
         {"", "not xml", "<NotepadPlus><Languages></NotepadPlus>",
          "<Other><Languages><Language name=\"treesitter.zig\" commentLine=\"//\"/></Languages>"
          "</Other>",
          // An unknown reference or a duplicate attribute makes the whole file malformed.
          "<NotepadPlus><Languages><Language name=\"treesitter.zig\" commentLine=\"&bogus;\"/>"
          "</Languages></NotepadPlus>",
          "<NotepadPlus><Languages><Language name=\"treesitter.zig\" commentLine=\"#\" "
          "commentLine=\"//\"/></Languages></NotepadPlus>"})
        EXPECT_FALSE(styleFileComments(file).has_value()) << file;
    // Languages elsewhere than in a Languages section of the root are not the editor's.
    const std::optional<StyleFileCommentMap> nested = styleFileComments(
        "<NotepadPlus><LexerStyles><Language name=\"treesitter.zig\" commentLine=\"//\"/>"
        "</LexerStyles></NotepadPlus>");
    ASSERT_TRUE(nested.has_value());
    EXPECT_TRUE(nested->empty());
}

// What Brindle writes reads back as the pack's markers, empty ones for a grammar it does not
// know; a user's markers survive the completion of the file and every palette switch.
TEST(StyleFile, CommentMarkersWrittenAreReadBackAndTheUsersAreKept) {
    using M = std::optional<std::string>;
    const std::string written = styleFileText({"c", "html", "zig"}, {});
    const std::optional<StyleFileCommentMap> read = styleFileComments(written);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->at("c"), (StyleFileComments{M("//"), M("/*"), M("*/")}));
    EXPECT_EQ(read->at("html"), (StyleFileComments{M(""), M("<!--"), M("-->")}));
    EXPECT_EQ(read->at("zig"), (StyleFileComments{M(""), M(""), M("")}));

    // The user fills in Zig's markers, changes C's line comment and drops HTML's attributes.
    std::string user = written;
    const auto replace = [&user](std::string_view from, std::string_view to) {
        const std::size_t at = user.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        user.replace(at, from.size(), to);
    };
    replace(R"(name="treesitter.zig" ext="" commentLine="" commentStart="" commentEnd="")",
            "name=\"treesitter.zig\" ext=\"zig\" commentLine=\"//\xE2\x80\x96\" "
            "commentStart=\"&lt;&lt;\" commentEnd=\"&gt;&gt;\"");
    replace(R"(name="treesitter.c" ext="" commentLine="//")",
            R"(name="treesitter.c" ext="" commentLine="")");
    replace(R"( commentLine="" commentStart="&lt;!--" commentEnd="--&gt;")", "");
    const std::optional<StyleFileCommentMap> mine = styleFileComments(user);
    ASSERT_TRUE(mine.has_value());

    const std::optional<std::string> completed =
        styleFileWithLanguages(user, {"c", "html", "zig", "lua", "python"}, {});
    ASSERT_TRUE(completed.has_value());
    const std::optional<PaletteSwitch> dark = styleFileWithPalette(*completed, PaletteKind::Dark);
    ASSERT_TRUE(dark.has_value());
    for (const std::string& text : {*completed, dark->text}) {
        const std::optional<StyleFileCommentMap> after = styleFileComments(text);
        ASSERT_TRUE(after.has_value());
        for (const char* language : {"c", "html", "zig"})
            EXPECT_EQ(after->at(language), mine->at(language)) << language;
        EXPECT_EQ(after->at("lua"), (StyleFileComments{M("--"), M("--[["), M("]]")}));
        // The user's entries, byte for byte.
        const std::size_t from = user.find("<Languages>");
        const std::string entries = user.substr(from, user.find("</Languages>") - from);
        EXPECT_NE(text.find(entries), std::string::npos);
    }
}

} // namespace
} // namespace brindle::test
