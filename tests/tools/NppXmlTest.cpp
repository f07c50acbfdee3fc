// The generator of the Notepad++ style file, run on the grammar pack and on grammar folders
// made for the case: well-formed XML, one language and one style set of the styles its queries
// can give per lexer the plug-in offers, and the folder rules the plug-in itself applies.
#include "RunProgram.h"
#include "XmlReader.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

namespace brindle::test {

namespace {

// Runs the generator program on a grammar folder, reads the file it wrote back into an XML tree
// and compares that tree with what the folder's entries should give. Most tests go through
// generate(), then pick elements out of the tree with languageNames() and lexerTypes(). The
// elements are handed round as pointers into the tree, so the Generated that owns it has to
// outlive them. The last test turns to the XML reader itself, because the others take a tree that
// was read as proof of well-formed output.
const std::filesystem::path kGenerator = BRINDLE_NPP_XML_PATH;

struct Generated {
    ProgramResult result;
    std::optional<XmlElement> root;
    std::string error; // why the file did not read as XML
};

// Options go before the two paths, the grammar folder and then the output file. The output has the
// same name on every call, so two runs in one scratch folder would share a file.
Generated generate(const std::filesystem::path& grammars, const TempFolder& scratch,
                   std::vector<std::string> options = {}) {
    const std::filesystem::path output = scratch.path() / "Brindle.xml";
    Generated generated;
    options.push_back(grammars.string());
    options.push_back(output.string());
    generated.result = runProgram(kGenerator, options);
    // A failed run is expected to leave no file, so there is something to read only after exit
    // code 0.
    if (generated.result.exitCode == 0)
        generated.root = readXml(readFile(output), generated.error);
    return generated;
}

// Names come back in document order and unsorted, so comparing them with a sorted list checks the
// generator's order as well as its choice.
std::vector<std::string> languageNames(const XmlElement& root) {
    std::vector<std::string> names;
    for (const XmlElement* languages : root.childrenNamed("Languages")) {
        for (const XmlElement* language : languages->childrenNamed("Language"))
            names.push_back(language->attributes.at("name"));
    }
    return names;
}

// The pointers refer to elements inside root and are valid only as long as it is.
std::vector<const XmlElement*> lexerTypes(const XmlElement& root) {
    std::vector<const XmlElement*> types;
    for (const XmlElement* styles : root.childrenNamed("LexerStyles")) {
        for (const XmlElement* type : styles->childrenNamed("LexerType"))
            types.push_back(type);
    }
    return types;
}

// Every lexer type holds the default style and the others its queries can give, in order of
// their numbers, each with a name, two RRGGBB colours, a font style Notepad++ knows, an empty
// font name and size (so that the Style Configurator lets them be changed), the theme's
// colours for the default style and the theme's background for the others. Returns the style
// numbers listed.
std::vector<int> expectStyles(const XmlElement& type, const std::string& background = "FFFFFF") {
    const std::vector<const XmlElement*> styles = type.childrenNamed("WordsStyle");
    std::vector<int> numbers;
    const std::regex colour("[0-9A-F]{6}");
    for (const XmlElement* style : styles) {
        const auto& attributes = style->attributes;
        const int number = std::stoi(attributes.at("styleID"));
        EXPECT_TRUE(numbers.empty() ? number == 0 : number > numbers.back() && number < 14)
            << type.attributes.at("name") << " " << number;
        numbers.push_back(number);
        EXPECT_FALSE(attributes.at("name").empty());
        EXPECT_TRUE(std::regex_match(attributes.at("fgColor"), colour));
        EXPECT_EQ(attributes.at("bgColor"), background);
        EXPECT_EQ(attributes.at("colorStyle"), number == 0 ? "0" : "1");
        EXPECT_TRUE(std::set<std::string>({"0", "1", "2"}).contains(attributes.at("fontStyle")));
        EXPECT_EQ(attributes.count("fontName"), 1u);
        EXPECT_EQ(attributes.count("fontSize"), 1u);
        if (attributes.count("fontName") + attributes.count("fontSize") == 2) {
            EXPECT_EQ(attributes.at("fontName"), "");
            EXPECT_EQ(attributes.at("fontSize"), "");
        }
    }
    return numbers;
}

// A grammar folder holding, for each language, an (empty) library and a highlights file.
void addGrammar(const TempFolder& folder, const std::string& language, bool highlights = true) {
    folder.write("grammars/tree-sitter-" + language + ".dll", "");
    if (highlights)
        folder.write("grammars/" + language + "-highlights.scm", "");
}

TEST(NppXml, ThePackGivesOneLanguageAndOneStyleSetPerLexer) {
    TempFolder scratch;
    const Generated generated = generate(kGrammarDir, scratch);
    ASSERT_EQ(generated.result.exitCode, 0) << generated.result.err;
    ASSERT_TRUE(generated.root) << generated.error;
    const XmlElement& root = *generated.root;
    EXPECT_EQ(root.name, "NotepadPlus");

    // The lexers the plug-in offers from the same folder, in its order.
    std::vector<std::string> expected;
    for (const auto& entry : std::filesystem::directory_iterator(kGrammarDir)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with("tree-sitter-") && file.ends_with(".dll")) {
            const std::string language = file.substr(12, file.size() - 16);
            if (std::filesystem::exists(kGrammarDir / (language + "-highlights.scm")) &&
                !std::filesystem::exists(kGrammarDir / (language + ".injection-only")))
                expected.push_back("treesitter." + language);
        }
    }
    std::sort(expected.begin(), expected.end());
    // The Language entries name the same lexers, the most used first (the style file's own
    // tests check that order); the lexer types follow the plug-in's.
    std::vector<std::string> languages = languageNames(root);
    std::sort(languages.begin(), languages.end());
    EXPECT_EQ(languages, expected);
    // Only about 15 languages fit Notepad++'s Language menu; the pack's injection-only ones
    // take none of them.
    EXPECT_LE(expected.size(), 15u);
    for (const char* injected : {"treesitter.jsdoc", "treesitter.regex"})
        EXPECT_EQ(std::count(expected.begin(), expected.end(), injected), 0) << injected;

    const std::vector<const XmlElement*> types = lexerTypes(root);
    ASSERT_EQ(types.size(), expected.size());
    std::map<std::string, std::vector<int>> listed;
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i]->attributes.at("name"), expected[i]);
        EXPECT_EQ(types[i]->attributes.at("ext"), "");
        listed[expected[i]] = expectStyles(*types[i]);
    }
    // Python shows no tag and JSON calls no function; HTML holds scripts, and JavaScript's
    // tagged templates may hold any language: they list every style.
    const auto lists = [&listed](const char* lexer, int style) {
        const std::vector<int>& styles = listed[lexer];
        return std::find(styles.begin(), styles.end(), style) != styles.end();
    };
    EXPECT_FALSE(lists("treesitter.python", 13));
    EXPECT_TRUE(lists("treesitter.python", 1));
    EXPECT_FALSE(lists("treesitter.json", 7));
    EXPECT_EQ(listed["treesitter.html"].size(), 14u);
    EXPECT_EQ(listed["treesitter.javascript"].size(), 14u);
}

TEST(NppXml, LanguagesCarryCommentMarkersNamesAndExtensionsOnRequest) {
    TempFolder scratch;
    const Generated plain = generate(kGrammarDir, scratch);
    ASSERT_TRUE(plain.root) << plain.result.err << plain.error;
    TempFolder claimingScratch;
    const Generated claimed = generate(kGrammarDir, claimingScratch, {"--claim-extensions"});
    ASSERT_TRUE(claimed.root) << claimed.result.err << claimed.error;
    struct Case {
        std::string name, ext, commentLine, commentStart, commentEnd, desc;
    };
    // The extensions a claiming file gives; "h" never (as often C++ as C).
    const Case cases[] = {
        {"treesitter.python", "py pyw pyi", "#", "", "", "Python (Tree-sitter)"},
        {"treesitter.c", "c", "//", "/*", "*/", "C (Tree-sitter)"},
        {"treesitter.html", "html htm xhtml shtml", "", "<!--", "-->", "HTML (Tree-sitter)"},
        {"treesitter.lua", "lua", "--", "--[[", "]]", "Lua (Tree-sitter)"},
        {"treesitter.javascript", "js mjs cjs jsx", "//", "/*", "*/", "JavaScript (Tree-sitter)"},
        {"treesitter.json", "json jsonc", "", "", "", "JSON (Tree-sitter)"},
        // From the metadata beside the grammar: the package's file types, whole names
        // (".bashrc") left out since "ext" holds extensions only.
        {"treesitter.bash", "sh bash ebuild eclass", "#", "", "", "Bash (Tree-sitter)"},
    };
    // Both runs face the same table, so comment markers and descriptions must not depend on the
    // option; only the language's "ext" may differ.
    for (const Generated* generated : {&plain, &claimed}) {
        const bool claiming = generated == &claimed;
        // The vector from childrenNamed is a temporary, but the element belongs to the tree in
        // generated, so the reference stays good.
        const XmlElement& languages = *generated->root->childrenNamed("Languages").at(0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (claiming ? " claiming" : ""));
            const XmlElement* language = nullptr;
            for (const XmlElement* candidate : languages.childrenNamed("Language"))
                if (candidate->attributes.at("name") == c.name)
                    language = candidate;
            ASSERT_NE(language, nullptr);
            EXPECT_EQ(language->attributes.at("ext"), claiming ? c.ext : "");
            EXPECT_EQ(language->attributes.at("commentLine"), c.commentLine);
            EXPECT_EQ(language->attributes.at("commentStart"), c.commentStart);
            EXPECT_EQ(language->attributes.at("commentEnd"), c.commentEnd);
            for (const XmlElement* type : lexerTypes(*generated->root)) {
                if (type->attributes.at("name") == c.name) {
                    EXPECT_EQ(type->attributes.at("desc"), c.desc);
                    // Empty even in the claiming run: extensions are claimed on the Language
                    // element, not on the style set.
                    EXPECT_EQ(type->attributes.at("ext"), "");
                }
            }
        }
    }
}

TEST(NppXml, TheDarkPaletteOnRequest) {
    TempFolder scratch;
    const Generated dark = generate(kGrammarDir, scratch, {"--palette", "dark"});
    ASSERT_TRUE(dark.root) << dark.result.err << dark.error;
    const std::vector<const XmlElement*> types = lexerTypes(*dark.root);
    ASSERT_FALSE(types.empty());
    for (const XmlElement* type : types)
        expectStyles(*type, "3F3F3F");
    EXPECT_EQ(types[0]->childrenNamed("WordsStyle")[0]->attributes.at("fgColor"), "DCDCCC");
}

TEST(NppXml, TheFolderIsReadByThePluginsOwnRules) {
    TempFolder folder;
    addGrammar(folder, "zig"); // unknown to the pack's table
    // Names no entry function can end with are not offered, as the plug-in offers them not:
    // the file stays ASCII and well-formed whatever the folder holds.
    for (const char* refused : {"a&b\"<c>", "caf\xC3\xA9", "\xC5\xA3", "x\x01y", "\xFF"})
        addGrammar(folder, refused);
    addGrammar(folder, "nohighlights", false); // the plug-in does not offer it
    addGrammar(folder, "injected");            // marked: serves injections only
    folder.write("grammars/injected.injection-only", "");
    addGrammar(folder, "");                          // "tree-sitter-.dll": no language in it
    folder.write("grammars/tree-sitter-lua.so", ""); // not a .dll
    folder.write("grammars/lua-highlights.scm", "");
    folder.write("grammars/tree-sitter-dir.dll/x", ""); // any kind of entry counts
    folder.write("grammars/dir-highlights.scm", "");
    const Generated generated = generate(folder.path() / "grammars", folder);
    ASSERT_EQ(generated.result.exitCode, 0) << generated.result.err;
    ASSERT_TRUE(generated.root) << generated.error;
    EXPECT_EQ(languageNames(*generated.root),
              (std::vector<std::string>{"treesitter.dir", "treesitter.zig"}));
    const std::string text = readFile(folder.path() / "Brindle.xml");
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\r' || c == '\t';
    }));
    for (const XmlElement* type : lexerTypes(*generated.root)) {
        // Empty queries capture nothing: the default style alone.
        EXPECT_EQ(expectStyles(*type), std::vector<int>{0});
        if (type->attributes.at("name") == "treesitter.zig") {
            EXPECT_EQ(type->attributes.at("desc"), "Zig (Tree-sitter)");
        }
    }
    const XmlElement* zig =
        generated.root->childrenNamed("Languages")[0]->childrenNamed("Language")[1];
    EXPECT_EQ(zig->attributes.at("ext"), "");
    EXPECT_EQ(zig->attributes.at("commentLine"), "");
}

TEST(NppXml, AtMostThirtyLexersTheFirstInByteOrder) {
    TempFolder folder;
    // Created from 30 down to 0, so creation order cannot pass for sorted order. The padding to
    // two digits makes byte order match numeric order; unpadded, "lang10" would come before
    // "lang2".
    for (int i = 30; i >= 0; --i)
        addGrammar(folder, "lang" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    addGrammar(folder, "Zeta"); // upper case sorts before lower case, byte by byte
    const Generated generated = generate(folder.path() / "grammars", folder);
    ASSERT_TRUE(generated.root) << generated.result.err << generated.error;
    const std::vector<std::string> names = languageNames(*generated.root);
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names.front(), "treesitter.Zeta");
    // There are 32 grammars, 31 numbered ones and Zeta. Zeta takes the first of the 30 places and
    // lang00 to lang28 the other 29, so lang29 and lang30 are cut.
    EXPECT_EQ(names.back(), "treesitter.lang28");
    EXPECT_EQ(lexerTypes(*generated.root).size(), 30u);
}

TEST(NppXml, FailuresWriteNoFile) {
    TempFolder folder;
    const std::filesystem::path output = folder.path() / "Brindle.xml";
    struct Case {
        std::filesystem::path grammars;
        std::string message;
    };
    const Case cases[] = {
        {folder.path() / "missing", "no grammar folder at " + (folder.path() / "missing").string()},
    };
    for (const Case& c : cases) {
        const ProgramResult result = runProgram(kGenerator, {c.grammars.string(), output.string()});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "brindle-npp-xml: " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    EXPECT_EQ(runProgram(kGenerator, {"only-one-argument"}).exitCode, 2);
    // Help asked for is no usage error, whatever stands beside it.
    for (const std::vector<std::string>& asked :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h", "a", "b"}}) {
        const ProgramResult result = runProgram(kGenerator, asked);
        EXPECT_EQ(result.exitCode, 0) << asked[0];
        EXPECT_TRUE(result.out.starts_with("usage: brindle-npp-xml ")) << result.out;
        EXPECT_EQ(result.err, "");
    }
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"--palette", "grey", "a", "b"}, {"--unknown", "a", "b"}, {"a", "b", "--palette"}}) {
        EXPECT_EQ(runProgram(kGenerator, wrong).exitCode, 2) << wrong[0];
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

TEST(XmlReader, RefusesWhatIsNotWellFormed) {
    struct Case {
        std::string document;
        bool wellFormed;
    };
    // Each refused document breaks a rule of XML itself, such as a single root, quoted and unique
    // attributes, or no "--" inside a comment. "&nbsp;" fails because without a DTD only lt, gt,
    // amp, apos and quot are defined.
    const Case cases[] = {
        {"<?xml version=\"1.0\" ?>\n<!-- c -->\n<a x=\"1\" y='2'><b/>\n</a>\n", true},
        {"<a>&lt;&amp;&#65;&#x42;</a>", true},
        {"<a><b></a>", false},
        {"<a></b>", false},
        {"<a x=1/>", false},
        {"<a x=\"1\" x=\"2\"/>", false},
        {"<a x=\"<\"/>", false},
        {"<a>&nbsp;</a>", false},
        {"<a>& b</a>", false},
        {"<a/><b/>", false},
        {"<a x=\"1\"y=\"2\"/>", false},
        {"<a><!-- x -- y --></a>", false},
        {"<a>", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(readXml(c.document, error).has_value(), c.wellFormed) << c.document << error;
    }
}

} // namespace

} // namespace brindle::test
