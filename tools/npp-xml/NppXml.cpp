// brindle-npp-xml: writes the style file Notepad++ needs beside a lexer plug-in (Brindle.xml)
// from a grammar folder: one language and one lexer style set for every lexer the plug-in will
// offer from that folder, with the pack's comment markers and a palette; the extensions it
// claims on request come from each language's metadata in the folder. The plug-in writes the
// same file with the same code when the editor has none.
//   brindle-npp-xml [--palette light|dark] [--claim-extensions] GRAMMAR_FOLDER OUTPUT.xml
#include "host/LanguageMetadata.h"
#include "styles/StyleFile.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace brindle;

namespace {

constexpr std::string_view kLibraryPrefix = "tree-sitter-";
constexpr std::string_view kLibrarySuffix = ".dll";
// A language marked by this file beside its grammar serves injections only: not listed.
constexpr std::string_view kInjectionOnlySuffix = ".injection-only";
// Released Notepad++ versions hold at most 30 lexers of one plug-in; the plug-in offers the
// first 30 names of its sorted list, and so does this file.
constexpr std::size_t kMaximumLexers = 30;

// The languages the plug-in will offer from the folder, found by its own rule: a library
// "tree-sitter-<language>.dll" with a non-empty language and "<language>-highlights.scm" beside
// it, not marked as serving injections only, sorted byte-wise, the first 30.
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
        if (fs::exists(folder / (language + "-highlights.scm"), failure) &&
            !fs::exists(folder / (language + std::string(kInjectionOnlySuffix)), failure))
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

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The styles each listed language can show, from the queries of every language of the folder
// (those serving injections only too), as the plug-in reads them.
std::map<std::string, StyleSet> styleSetsIn(const fs::path& folder,
                                            const std::vector<std::string>& languages) {
    constexpr std::string_view kHighlightsSuffix = "-highlights.scm";
    std::map<std::string, LanguageQueries> queries;
    std::error_code failure;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure)) {
        const std::string file = entry.path().filename().string();
        if (file.size() <= kHighlightsSuffix.size() || !file.ends_with(kHighlightsSuffix))
            continue;
        const std::string language = file.substr(0, file.size() - kHighlightsSuffix.size());
        queries[language] = {fileText(entry.path()),
                             fileText(folder / (language + "-injections.scm"))};
    }
    std::map<std::string, StyleSet> styles;
    for (const auto& [language, set] : producedStyles(queries)) {
        if (std::find(languages.begin(), languages.end(), language) != languages.end())
            styles[language] = set;
    }
    return styles;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "brindle-npp-xml: %s\n", message.c_str());
    return 1;
}

int run(int argc, char** argv) {
    StyleFileOptions options;
    std::vector<std::string_view> paths;
    bool usage = false;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            help = true;
        } else if (argument == "--claim-extensions") {
            options.claimExtensions = true;
        } else if (argument == "--palette" && i + 1 < argc) {
            const std::string_view name = argv[++i];
            if (name == palette(PaletteKind::Light).name)
                options.palette = PaletteKind::Light;
            else if (name == palette(PaletteKind::Dark).name)
                options.palette = PaletteKind::Dark;
            else
                usage = true;
        } else if (argument.starts_with("--")) {
            usage = true;
        } else {
            paths.push_back(argument);
        }
    }
    constexpr const char* kUsage = "usage: brindle-npp-xml [--palette light|dark] "
                                   "[--claim-extensions] GRAMMAR_FOLDER OUTPUT.xml\n";
    // Asked for, the usage is the answer: on standard output, exit 0.
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (usage || paths.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    const std::optional<std::vector<std::string>> languages =
        languagesIn(fs::path(paths[0]), error);
    if (!languages)
        return fail(error);
    // The file types of each language's metadata beside its grammar, for the extensions claimed.
    for (const std::string& language : *languages) {
        const fs::path metadata =
            fs::path(paths[0]) / (language + std::string(kLanguageMetadataSuffix));
        std::error_code missing;
        if (!fs::is_regular_file(metadata, missing) ||
            fs::file_size(metadata, missing) > kMaxLanguageMetadataBytes)
            continue;
        std::ifstream in(metadata, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        options.fileTypes[language] = parseLanguageMetadata(text).fileTypes;
    }
    options.styles = styleSetsIn(fs::path(paths[0]), *languages);
    const std::string xml = styleFileText(*languages, options);
    // Written beside the target and renamed over it, so a failed run leaves no half file.
    const fs::path output = fs::path(paths[1]);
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
