// The plug-in library as an editor's lexer host sees it: a lexer provider loaded from a path,
// reached only through its lexer-provider exports, handing out lexers that end with Release.
#pragma once

#include "host/LexerHandle.h"
#include "platform/DynamicLibrary.h"
#include "tools/common/PluginExports.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brindle::tools {

class LexerProvider {
public:
    // Loads the library at the path and finds its three lexer-provider exports. nullopt, with
    // a one-line reason in `error`, when the file is missing, cannot be loaded or lacks one.
    static std::optional<LexerProvider> load(const std::filesystem::path& path, std::string& error);

    const std::filesystem::path& path() const { return path_; }

    // The lexer names the library offers, asked as the editor asks: the count first, then the
    // name at each index below it.
    std::vector<std::string> lexerNames() const;

    // A new lexer for the name, or null when the library refuses it. It must go before this
    // library is unloaded.
    LexerHandle createLexer(const std::string& lexerName) const;

private:
    LexerProvider() = default;

    std::filesystem::path path_;
    platform::LibraryHandle library_;
    PluginExports exports_;
};

} // namespace brindle::tools
