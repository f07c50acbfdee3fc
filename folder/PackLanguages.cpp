// The table of the grammar pack's languages: display names, extensions and comment markers,
// generated from grammars/Languages.cmake.
#include "folder/PackLanguages.h"

#include <algorithm>

namespace brindle {

namespace {

// The four-iterator std::equal also compares lengths, so "js" does not match "jsx".
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

} // namespace

const std::vector<PackLanguage>& packLanguages() {
    // Built on the first call and kept until the program exits, so the pointers the two lookups
    // below return into it stay valid.
    static const std::vector<PackLanguage> table = {
#include "PackLanguageTable.inc"
    };
    return table;
}

const PackLanguage* findPackLanguage(std::string_view name) {
    for (const PackLanguage& language : packLanguages()) {
        if (language.name == name)
            return &language;
    }
    return nullptr;
}

const PackLanguage* packLanguageForExtension(std::string_view extension) {
    for (const PackLanguage& language : packLanguages()) {
        // When two languages list the same extension, the one earlier in the table wins.
        for (std::string_view candidate : language.extensions) {
            if (equalsIgnoringAsciiCase(candidate, extension))
                return &language;
        }
    }
    return nullptr;
}

std::string displayNameOf(std::string_view name) {
    if (const PackLanguage* language = findPackLanguage(name))
        return std::string(language->displayName);
    std::string display(name);
    // Only an ASCII lower-case first letter changes: "lua" becomes "Lua" ('l' is 108, 'L' is 76).
    // The check for an empty name must come before display[0] is read.
    if (!display.empty() && display[0] >= 'a' && display[0] <= 'z')
        display[0] = static_cast<char>(display[0] - 32);
    return display;
}

} // namespace brindle
