// brindle-npp-xml: writes the style file Notepad++ needs beside a lexer plug-in
// (plugins\Config\Brindle.xml) from a grammar folder: one language and one lexer style set for
// every lexer the plug-in will offer from that folder, with the pack's extensions, comment
// markers and default palette.
//   brindle-npp-xml GRAMMAR_FOLDER OUTPUT.xml
#include "host/StyleNames.h"
#include "tools/common/PackLanguages.h"
#include "tools/common/StylePalette.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace brindle;
using namespace brindle::tools;

namespace {

constexpr std::string_view kLibraryPrefix = "tree-sitter-";
constexpr std::string_view kLibrarySuffix = ".dll";
constexpr std::string_view kLexerPrefix = "treesitter.";
// Released Notepad++ versions hold at most 30 lexers of one plug-in; the plug-in offers the
// first 30 names of its sorted list, and so does this file.
constexpr std::size_t kMaximumLexers = 30;

// The languages the plug-in will offer from the folder, found by its own rule: a library
// "tree-sitter-<language>.dll" with a non-empty language and "<language>-highlights.scm" beside
// it, sorted byte-wise, the first 30.
std::optional<std::vector<std::string>> languagesIn(const fs::path& folder, std::string& error) {
    std::error_code failure;
    if (!fs::is_directory(folder, failure)) {
        error = "no grammar folder at " + folder.string();
        return std::nullopt;
    }
    std::vector<std::string> languages;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure)) {
        const std::string file = entry.path().filename().string();
        if (file.size() <= kLibraryPrefix.size() + kLibrarySuffix.size() ||
            !file.starts_with(kLibraryPrefix) || !file.ends_with(kLibrarySuffix))
            continue;
        const std::string language = file.substr(
            kLibraryPrefix.size(), file.size() - kLibraryPrefix.size() - kLibrarySuffix.size());
        if (fs::exists(folder / (language + "-highlights.scm"), failure))
            languages.push_back(language);
    }
    if (failure) {
        error = "cannot list " + folder.string() + ": " + failure.message();
        return std::nullopt;
    }
    // std::string compares as unsigned bytes: the plug-in's order.
    std::sort(languages.begin(), languages.end());
    if (languages.size() > kMaximumLexers)
        languages.resize(kMaximumLexers);
    for (const std::string& language : languages) {
        // Notepad++ takes lexer names as ASCII.
        const bool ascii = std::all_of(language.begin(), language.end(), [](char c) {
            return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
        });
        if (!ascii) {
            error = "the grammar library of " + language + " in " + folder.string() +
                    " has a name Notepad++ cannot take: lexer names are printable ASCII";
            return std::nullopt;
        }
    }
    return languages;
}

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + escaped(value) + "\"";
}

std::string styleFile(const std::vector<std::string>& languages) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                      "<!-- Brindle: Tree-sitter lexers for Notepad++. Notepad++ reads this file "
                      "from plugins\\Config\\Brindle.xml. -->\n"
                      "<NotepadPlus>\n    <Languages>\n";
    for (const std::string& language : languages) {
        const PackLanguage* known = findPackLanguage(language);
        std::string extensions;
        if (known != nullptr) {
            for (std::string_view extension : known->extensions)
                extensions += (extensions.empty() ? "" : " ") + std::string(extension);
        }
        xml += "        <Language" + attribute("name", std::string(kLexerPrefix) + language) +
               attribute("ext", extensions) +
               attribute("commentLine", known ? known->commentLine : "") +
               attribute("commentStart", known ? known->commentStart : "") +
               attribute("commentEnd", known ? known->commentEnd : "") + " />\n";
    }
    xml += "    </Languages>\n    <LexerStyles>\n";
    for (const std::string& language : languages) {
        xml += "        <LexerType" + attribute("name", std::string(kLexerPrefix) + language) +
               attribute("desc", displayNameOf(language) + " (Tree-sitter)") +
               attribute("ext", "") + ">\n";
        for (int style = 0; style < kStyleCount; ++style) {
            const StyleLook& look = styleLook(style);
            xml += "            <WordsStyle" + attribute("styleID", std::to_string(style)) +
                   attribute("name", kNamedStyles[style].description) +
                   attribute("fgColor", look.foreground) + attribute("bgColor", kBackground) +
                   attribute("fontStyle", std::to_string(static_cast<int>(look.fontStyle))) +
                   " />\n";
        }
        xml += "        </LexerType>\n";
    }
    xml += "    </LexerStyles>\n</NotepadPlus>\n";
    return xml;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "brindle-npp-xml: %s\n", message.c_str());
    return 1;
}

int run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: brindle-npp-xml GRAMMAR_FOLDER OUTPUT.xml\n");
        return 2;
    }
    std::string error;
    const std::optional<std::vector<std::string>> languages = languagesIn(argv[1], error);
    if (!languages)
        return fail(error);
    const std::string xml = styleFile(*languages);
    // Written beside the target and renamed over it, so a failed run leaves no half file.
    const fs::path output = argv[2];
    const fs::path partial = output.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
        if (!out.flush())
            return fail("cannot write " + partial.string());
    }
    std::error_code failure;
    fs::rename(partial, output, failure);
    if (failure)
        return fail("cannot write " + output.string() + ": " + failure.message());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& exception) {
        return fail(exception.what());
    }
}
