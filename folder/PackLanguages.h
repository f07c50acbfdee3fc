// What the plug-in and the tools know about the languages of the grammar pack beyond their
// grammar folder: the name people read, the file extensions, the comment markers, and whether a
// language only serves injections. The table is generated from the pack's declaration,
// grammars/Languages.cmake.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// One language of the pack. Empty strings mean "none": a language without extensions is only
// reached by injection or by name, one without a line comment has only block comments.
struct PackLanguage {
    std::string_view name;        // the grammar's language name, as in tree-sitter-<name>.dll
    std::string_view displayName; // how people write it: "JavaScript"
    std::string_view package;     // the npm package the grammar is built from
    std::vector<std::string_view> extensions; // lower case, without the dot
    std::string_view commentLine;
    std::string_view commentStart;
    std::string_view commentEnd;
    bool injectionOnly; // marked as serving injections only: not listed as a lexer
};

// The table, sorted by name.
const std::vector<PackLanguage>& packLanguages();

// The entry of a language name, or null for a language the table does not know.
const PackLanguage* findPackLanguage(std::string_view name);

// The language whose extension list holds the extension (compared without regard to ASCII
// case, given without the dot), or null.
const PackLanguage* packLanguageForExtension(std::string_view extension);

// How people write a language: the table's display name, or for a language it does not know
// the name with its first letter in upper case.
std::string displayNameOf(std::string_view name);

} // namespace brindle
