// brindle-npp-xml: writes the style file Notepad++ needs beside a lexer plug-in (Brindle.xml)
// from a grammar folder: one language and one lexer style set for every lexer the plug-in will
// offer from that folder (found by the plug-in's own code), with the pack's comment markers and
// a palette; the extensions it claims on request come from each language's metadata in the
// folder. The plug-in writes the same file with the same code when the editor has none.
//   brindle-npp-xml [--palette light|dark] [--claim-extensions] GRAMMAR_FOLDER OUTPUT.xml
#include "folder/GrammarFolder.h"
#include "folder/LanguageNames.h"
#include "platform/FileSystem.h"
#include "platform/FileWriting.h"
#include "platform/Utf16Conversion.h"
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
    // The languages the plug-in will offer from the folder, by its own rule and code.
    const std::string folderName(paths[0]);
    const std::u16string folder = widenName(folderName);
    if (platform::entryKind(folder) != platform::EntryKind::Directory)
        return fail("no grammar folder at " + folderName);
    const auto files = readGrammarFolder(folder);
    if (!files)
        return fail("cannot list " + folderName);
    const std::vector<std::string> languages = offeredLanguages(*files);
    // The file types of each language's metadata beside its grammar, for the extensions claimed.
    for (const std::string& language : languages) {
        if (const auto metadata = readLanguageMetadata(folder, widenName(language)))
            options.fileTypes[language] = metadata->fileTypes;
    }
    options.styles = styleSetsIn(fs::path(folderName), languages);
    const std::string xml = styleFileText(languages, options);
    // Whole or not at all: a failed run leaves the output as it was and nothing beside it.
    const std::string output(paths[1]);
    if (!platform::writeFileAtomically(platform::utf16FromUtf8(output), xml,
                                       platform::ExistingFile::Replace))
        return fail("cannot write " + output);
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
