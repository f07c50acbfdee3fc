// The fourteen style numbers the lexer writes, and their names, tags and descriptions.
#pragma once

#include <cstdint>

namespace brindle {

inline constexpr int SCE_TS_DEFAULT = 0;
inline constexpr int SCE_TS_COMMENT = 1;
inline constexpr int SCE_TS_COMMENTDOC = 2;
inline constexpr int SCE_TS_KEYWORD = 3;
inline constexpr int SCE_TS_STRING = 4;
inline constexpr int SCE_TS_NUMBER = 5;
inline constexpr int SCE_TS_OPERATOR = 6;
inline constexpr int SCE_TS_FUNCTION = 7;
inline constexpr int SCE_TS_TYPE = 8;
inline constexpr int SCE_TS_PREPROCESSOR = 9;
inline constexpr int SCE_TS_VARIABLE = 10;
inline constexpr int SCE_TS_CONSTANT = 11;
inline constexpr int SCE_TS_PUNCTUATION = 12;
inline constexpr int SCE_TS_TAG = 13;

inline constexpr int kStyleCount = 14;

// One row of the named-style table: NameOfStyle, TagsOfStyle and DescriptionOfStyle.
struct NamedStyle {
    const char* name;
    const char* tag;
    const char* description;
};

inline constexpr NamedStyle kNamedStyles[kStyleCount] = {
    {"SCE_TS_DEFAULT", "default", "Default text"},
    {"SCE_TS_COMMENT", "comment", "Comment"},
    {"SCE_TS_COMMENTDOC", "commentDoc", "Documentation comment"},
    {"SCE_TS_KEYWORD", "keyword", "Keyword"},
    {"SCE_TS_STRING", "string", "String literal"},
    {"SCE_TS_NUMBER", "number", "Number literal"},
    {"SCE_TS_OPERATOR", "operator", "Operator"},
    {"SCE_TS_FUNCTION", "function", "Function / method name"},
    {"SCE_TS_TYPE", "type", "Type name"},
    {"SCE_TS_PREPROCESSOR", "preprocessor", "Preprocessor / attribute"},
    {"SCE_TS_VARIABLE", "variable", "Variable / property"},
    {"SCE_TS_CONSTANT", "constant", "Constant"},
    {"SCE_TS_PUNCTUATION", "punctuation", "Punctuation"},
    {"SCE_TS_TAG", "tag", "Tag (HTML/XML)"},
};

// The table row of a style number, or null when the number (taken as unsigned) is above 13.
inline const NamedStyle* namedStyle(int style) {
    const auto index = static_cast<unsigned>(style);
    return index < static_cast<unsigned>(kStyleCount) ? &kNamedStyles[index] : nullptr;
}

} // namespace brindle
