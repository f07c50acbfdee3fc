// brindle-scite-properties: writes the SciTE properties of the grammar pack into a folder:
// brindle.properties with the light palette and brindle-dark.properties with the dark one.
// Each claims the file patterns of the pack's languages for their lexers.
//   brindle-scite-properties OUTPUT_FOLDER
#include "styles/SciteProperties.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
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

// Writes beside the target and renames over it, so that a failed run leaves no half file.
bool writeFile(const fs::path& path, const std::string& text, std::string& error) {
    const fs::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush()) {
            error = "cannot write " + partial.string();
            return false;
        }
    }
    std::error_code failure;
    fs::rename(partial, path, failure);
    if (failure) {
        error = "cannot write " + path.string() + ": " + failure.message();
        return false;
    }
    return true;
}

int run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: brindle-scite-properties OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    std::error_code failure;
    fs::create_directories(folder, failure);
    if (failure)
        return fail("cannot make " + folder.string() + ": " + failure.message());
    std::vector<const PackLanguage*> languages;
    for (const PackLanguage& language : packLanguages())
        languages.push_back(&language);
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
