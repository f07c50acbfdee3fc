// A temporary plug-in folder with a grammar folder beside the plug-in library.
#include "support/PluginFolder.h"

namespace brindle::test {

namespace fs = std::filesystem;

// Fills the temporary folder through the TempFolder member, with paths given relative to its root.
// Library and query names are built from the same language name, which keeps each pair matched.
void PluginFolder::makeGrammarFolder() const {
    fs::create_directories(grammars());
}

void PluginFolder::addLibrary(const std::string& language, const fs::path& from) const {
    temp_.copy(from, fs::path("TreeSitterGrammars") / ("tree-sitter-" + language + ".dll"));
}

// Brings no locals query along; a test that needs one writes it with writeGrammarFile.
void PluginFolder::addPackGrammar(const std::string& language) const {
    addLibrary(language, packLibrary(language));
    temp_.copy(kGrammarDir / (language + "-highlights.scm"),
               fs::path("TreeSitterGrammars") / (language + "-highlights.scm"));
}

void PluginFolder::writeGrammarFile(const std::string& name, const std::string& bytes) const {
    temp_.write(fs::path("TreeSitterGrammars") / name, bytes);
}

void PluginFolder::addListedName(const std::string& language) const {
    writeGrammarFile("tree-sitter-" + language + ".dll", "");
    writeGrammarFile(language + "-highlights.scm", "");
}

// Only builds the path, without looking whether the file exists.
fs::path packLibrary(const std::string& language) {
    return kGrammarDir / ("tree-sitter-" + language + ".dll");
}

} // namespace brindle::test
