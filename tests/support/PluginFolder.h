// A temporary plug-in folder: where a plug-in library would lie, with the TreeSitterGrammars
// folder beside it, filled with grammar libraries and query files as a test needs.
#pragma once

#include "support/TestPaths.h"

#include <filesystem>
#include <string>

namespace brindle::test {

class PluginFolder {
public:
    PluginFolder() = default;

    const std::filesystem::path& root() const { return temp_.path(); }
    std::filesystem::path grammars() const { return temp_.path() / "TreeSitterGrammars"; }
    // Where the plug-in library lies (or would lie: nothing is put there unless a test does).
    std::filesystem::path libraryPath() const { return temp_.path() / "Brindle.so"; }

    // Creates the grammar folder, empty.
    void makeGrammarFolder() const;
    // Copies a library of the grammar pack (or a fixture) in as tree-sitter-<language>.dll.
    void addLibrary(const std::string& language, const std::filesystem::path& from) const;
    // Copies the pack's library and highlights file of a language under the same name.
    void addPackGrammar(const std::string& language) const;
    // Writes a file of the grammar folder, e.g. "lua-highlights.scm".
    void writeGrammarFile(const std::string& name, const std::string& bytes) const;
    // An empty library and an empty highlights file: enough to be listed, not to load.
    void addListedName(const std::string& language) const;

private:
    TempFolder temp_;
};

// The pack's grammar library of a language.
std::filesystem::path packLibrary(const std::string& language);

} // namespace brindle::test
