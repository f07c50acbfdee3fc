// Which language a file is in: from a name the user gives, or from the file's name and first
// line by the metadata beside each grammar. Pure functions over plain data.
#pragma once

#include "folder/LanguageMetadata.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle::tools {

// One language the command can offer. Fields:
//   name         the grammar's name, as in treesitter.<name>.
//   displayName  how people write it ("C++"), or empty.
//   metadata     from the grammar folder's <name>-language.txt (empty when it has none).
struct KnownLanguage {
    std::string name;
    std::string displayName;
    LanguageMetadata metadata;
};

// The language of a name the user gives: a language's name or display name, compared without
// regard to ASCII case, with or without the "treesitter." prefix. nullopt when none has it.
std::optional<std::string> languageForName(std::string_view asked,
                                           const std::vector<KnownLanguage>& languages);

// The language of a file, in this order: a file type that is the whole file name ("Makefile",
// ".bashrc"), one that is the extension (the part after the last dot), an extension that is
// itself a language's name, and last a first-line regex that finds the first line. Names are
// compared without regard to ASCII case; among languages the first in the list wins. nullopt
// when nothing tells.
std::optional<std::string> languageForFile(std::string_view fileName, std::string_view firstLine,
                                           const std::vector<KnownLanguage>& languages);

// The first line of a text, without its line end, cut to a length a regex may search quickly.
std::string_view firstLineOf(std::string_view text);

// The languages the command offers: the lexers the library lists and every language with a
// metadata file in the grammar folder whose name keeps the folder's name rule, in the order of
// their names, each with its metadata and display name.
std::vector<KnownLanguage> knownLanguages(const std::vector<std::string>& listed,
                                          const std::filesystem::path& grammarFolder);

} // namespace brindle::tools
