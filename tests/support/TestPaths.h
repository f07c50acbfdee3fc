// Where the tests find the grammar pack, the fixture libraries, the sources and the plug-in,
// and a temporary folder that removes itself.
#pragma once

#include <filesystem>
#include <string>

namespace brindle::test {

inline const std::filesystem::path kSourceDir = BRINDLE_SOURCE_DIR;
inline const std::filesystem::path kGrammarDir = BRINDLE_GRAMMAR_DIR;
inline const std::filesystem::path kFixtureDir = BRINDLE_FIXTURE_DIR;
inline const std::filesystem::path kPluginPath = BRINDLE_PLUGIN_PATH;

// A fresh empty folder under the system's temporary folder, removed with everything in it
// when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes the bytes to a file under the folder (creating parent folders); returns its path.
    std::filesystem::path write(const std::filesystem::path& relative,
                                const std::string& bytes) const;
    // Copies a file into the folder under the given relative name; returns the new path.
    std::filesystem::path copy(const std::filesystem::path& from,
                               const std::filesystem::path& relative) const;

private:
    std::filesystem::path path_;
};

// The whole content of a file, or an empty string when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// UTF-16 form of a path, as the platform layer takes it.
std::u16string widePath(const std::filesystem::path& path);

} // namespace brindle::test
