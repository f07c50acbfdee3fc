// brindle-scite-properties: writes the SciTE properties of the grammar pack into a folder:
// brindle.properties with the light palette and brindle-dark.properties with the dark one.
// Each claims the file patterns of the pack's languages for their lexers, from the metadata
// beside each grammar in the grammar folder (<language>-language.txt).
//   brindle-scite-properties GRAMMAR_FOLDER OUTPUT_FOLDER
#include "platform/FileWriting.h"
#include "platform/Utf16Conversion.h"
#include "styles/SciteProperties.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace brindle;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "brindle-scite-properties: %s\n", message.c_str());
    return 1;
}

// Whole or not at all: a failed write leaves the file as it was and nothing beside it.
bool writeFile(const fs::path& path, const std::string& text, std::string& error) {
    if (platform::writeFileAtomically(platform::utf16FromUtf8(path.string()), text,
                                      platform::ExistingFile::Replace))
        return true;
    error = "cannot write " + path.string();
    return false;
}

// The metadata file of a language in the grammar folder, or nullopt when it has none.
std::optional<LanguageMetadata> metadataOf(const fs::path& grammars, std::string_view language) {
    const fs::path path = grammars / (std::string(language) + std::string(kLanguageMetadataSuffix));
    std::error_code failure;
    if (!fs::is_regular_file(path, failure) ||
        fs::file_size(path, failure) > kMaxLanguageMetadataBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof())
        return std::nullopt;
    return parseLanguageMetadata(text);
}

int run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: brindle-scite-properties GRAMMAR_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path grammars = argv[1];
    const fs::path folder = argv[2];
    std::error_code failure;
    if (!fs::is_directory(grammars, failure))
        return fail("no grammar folder at " + grammars.string());
    fs::create_directories(folder, failure);
    if (failure)
        return fail("cannot make " + folder.string() + ": " + failure.message());
    // The metadata lives in a list that is never resized once filled, so the pointers hold.
    std::vector<std::optional<LanguageMetadata>> metadata;
    metadata.reserve(packLanguages().size());
    std::vector<SciteLanguage> languages;
    for (const PackLanguage& language : packLanguages()) {
        metadata.push_back(metadataOf(grammars, language.name));
        languages.push_back({&language, metadata.back() ? &*metadata.back() : nullptr});
    }
    struct Output {
        const char* name;
        PaletteKind palette;
    };
    for (const Output& output :
         {Output{"brindle", PaletteKind::Light}, Output{"brindle-dark", PaletteKind::Dark}}) {
        std::string error;
        if (!writeFile(folder / (std::string(output.name) + ".properties"),
                       scitePropertiesText(languages, palette(output.palette), output.name), error))
            return fail(error);
    }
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
