// The plug-in library as an editor sees it: loaded from a path, reached only through its
// lexer-provider exports, handing out lexers that end with Release.
#pragma once

#include "platform/DynamicLibrary.h"
#include "host/ILexer.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brindle::tools {

struct LexerReleaser {
    void operator()(ILexer5* lexer) const noexcept { lexer->Release(); }
};
// A lexer created by the library; Release ends it. Must go before its library is unloaded.
using LexerPtr = std::unique_ptr<ILexer5, LexerReleaser>;

class PluginLibrary {
public:
    // Loads the library at the path and finds its three lexer-provider exports. nullopt, with
    // a one-line reason in `error`, when the file is missing, cannot be loaded or lacks one.
    static std::optional<PluginLibrary> load(const std::filesystem::path& path, std::string& error);

    const std::filesystem::path& path() const { return path_; }

    // The lexer names the library offers, asked as the editor asks: the count first, then the
    // name at each index below it.
    std::vector<std::string> lexerNames() const;

    // A new lexer for the name, or null when the library refuses it.
    LexerPtr createLexer(const std::string& lexerName) const;

private:
    using GetLexerCountFunction = int(BRINDLE_METHOD*)();
    using GetLexerNameFunction = void(BRINDLE_METHOD*)(unsigned int, char*, int);
    using CreateLexerFunction = ILexer5*(BRINDLE_METHOD*)(const char*);

    PluginLibrary() = default;

    std::filesystem::path path_;
    platform::LibraryHandle library_;
    GetLexerCountFunction getLexerCount_ = nullptr;
    GetLexerNameFunction getLexerName_ = nullptr;
    CreateLexerFunction createLexer_ = nullptr;
};

} // namespace brindle::tools
