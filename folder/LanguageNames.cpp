// Language names: the grammar name rule, UTF-8 and UTF-16 forms, printable forms, lexer names.
#include "folder/LanguageNames.h"

#include "platform/Utf16Conversion.h"

#include <algorithm>

namespace brindle {

namespace {

bool isGrammarNameUnit(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
           (unit >= u'0' && unit <= u'9') || unit == u'_' || unit == u'-';
}

void appendEscaped(std::string& out, unsigned byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(kHex[(byte >> 4) & 0xF]);
    out.push_back(kHex[byte & 0xF]);
}

} // namespace

std::string narrowName(std::u16string_view wide) {
    return platform::utf8FromUtf16(wide);
}

std::u16string widenName(std::string_view narrow) {
    return platform::utf16FromUtf8(narrow);
}

std::string makeLexerName(std::string_view languageName) {
    std::string name(kLexerNamePrefix);
    name.append(languageName);
    return name;
}

std::string grammarNameProblem(std::u16string_view name) {
    if (name.empty())
        return "refused: the language name is empty";
    if (!std::all_of(name.begin(), name.end(), isGrammarNameUnit))
        return "refused: a language name may hold only ASCII letters, digits, '_' and '-' "
               "(its library exports tree_sitter_<name>)";
    return {};
}

bool isGrammarName(std::u16string_view name) {
    return grammarNameProblem(name).empty();
}

std::string printableName(std::string_view narrow) {
    const std::u16string wide = platform::utf16FromUtf8(narrow);
    std::string out;
    out.reserve(narrow.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i];
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
            // A byte that was not UTF-8 (the low half of a pair is taken with its high half).
            appendEscaped(out, unit & 0xFF);
        } else if (unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit < 0xA0)) {
            appendEscaped(out, unit);
        } else {
            // One unit, or a surrogate pair, back to UTF-8.
            const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() &&
                              wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
            out += platform::utf8FromUtf16(std::u16string_view(wide).substr(i, pair ? 2 : 1));
            if (pair)
                ++i;
        }
    }
    return out;
}

} // namespace brindle
