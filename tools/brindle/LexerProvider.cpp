// Loading the plug-in library and asking it for lexers through its exports.
#include "tools/brindle/LexerProvider.h"

#include "platform/Utf16Conversion.h"

#include <system_error>

namespace brindle::tools {

namespace {

// Longer than any name the library can be expected to report; a longer one comes back cut.
constexpr int kLexerNameCapacity = 1024;

} // namespace

std::optional<LexerProvider> LexerProvider::load(const std::filesystem::path& path,
                                                 std::string& error) {
    std::error_code failure;
    // An absolute path, so the loader opens this very file instead of searching its own
    // folders for a bare file name, and the library finds its grammar folder beside it.
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    if (failure || !std::filesystem::is_regular_file(absolute, failure)) {
        error = "plug-in library not found: " + path.string();
        return std::nullopt;
    }

    LexerProvider plugin;
    plugin.path_ = absolute;
    plugin.library_ = platform::loadLibrary(platform::utf16FromUtf8(absolute.string()));
    if (!plugin.library_) {
        error = "cannot load the plug-in library " + path.string();
        return std::nullopt;
    }
    plugin.exports_ = bindPluginExports(plugin.library_);
    if (!plugin.exports_.hasLexerProvider()) {
        error = path.string() +
                " is not a lexer library: it lacks GetLexerCount, GetLexerName or CreateLexer";
        return std::nullopt;
    }
    return plugin;
}

std::vector<std::string> LexerProvider::lexerNames() const {
    std::vector<std::string> names;
    const int count = exports_.GetLexerCount();
    for (int index = 0; index < count; ++index)
        names.push_back(
            lexerNameAt(exports_, static_cast<unsigned int>(index), kLexerNameCapacity));
    return names;
}

LexerHandle LexerProvider::createLexer(const std::string& lexerName) const {
    return LexerHandle(exports_.CreateLexer(lexerName.c_str()));
}

} // namespace brindle::tools
