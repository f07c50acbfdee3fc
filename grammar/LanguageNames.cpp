// Conversions between narrow and wide language names, and lexer names.
#include "grammar/LanguageNames.h"

namespace brindle {

std::string narrowName(std::u16string_view wide) {
    std::string narrow;
    narrow.reserve(wide.size());
    // Lossy above U+00FF: U+0142 becomes byte 0x42, 'B', so different wide names can narrow to the
    // same bytes.
    for (const char16_t unit : wide)
        narrow.push_back(static_cast<char>(unit & 0xFF));
    return narrow;
}

std::u16string widenName(std::string_view narrow) {
    std::u16string wide;
    wide.reserve(narrow.size());
    // Going through unsigned char prevents sign extension: where char is signed, byte 0xE9 would
    // otherwise become 0xFFE9 and not 0x00E9.
    for (const char byte : narrow)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    return wide;
}

std::string makeLexerName(std::string_view languageName) {
    std::string name(kLexerNamePrefix);
    name.append(languageName);
    return name;
}

} // namespace brindle
