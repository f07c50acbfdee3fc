// The fixed capture-name table and its dotted-prefix fallback.
#include "styles/CaptureStyles.h"

#include "host/StyleNames.h"

namespace brindle {

namespace {

// Maps capture names to style numbers through one constant table of exact names. A lookup tries
// the full name first, then ever shorter dotted prefixes, so a row matters most where it differs
// from its parent, as "comment.documentation" does from "comment". No name occurs twice, so the
// order of rows does not affect a lookup. Nothing here changes at run time, so the functions can
// be called in any order.
constexpr CaptureStyleRow kTable[] = {
    {"keyword", SCE_TS_KEYWORD},
    {"keyword.function", SCE_TS_KEYWORD},
    {"keyword.operator", SCE_TS_KEYWORD},
    {"keyword.import", SCE_TS_KEYWORD},
    {"keyword.type", SCE_TS_KEYWORD},
    {"keyword.modifier", SCE_TS_KEYWORD},
    {"keyword.repeat", SCE_TS_KEYWORD},
    {"keyword.return", SCE_TS_KEYWORD},
    {"keyword.conditional", SCE_TS_KEYWORD},
    {"keyword.exception", SCE_TS_KEYWORD},
    {"keyword.coroutine", SCE_TS_KEYWORD},
    {"keyword.directive", SCE_TS_PREPROCESSOR},
    {"include", SCE_TS_KEYWORD},
    {"repeat", SCE_TS_KEYWORD},
    {"conditional", SCE_TS_KEYWORD},
    {"exception", SCE_TS_KEYWORD},
    {"function", SCE_TS_FUNCTION},
    {"function.call", SCE_TS_FUNCTION},
    {"function.builtin", SCE_TS_FUNCTION},
    {"function.macro", SCE_TS_FUNCTION},
    {"method", SCE_TS_FUNCTION},
    {"method.call", SCE_TS_FUNCTION},
    {"constructor", SCE_TS_FUNCTION},
    {"comment", SCE_TS_COMMENT},
    {"comment.documentation", SCE_TS_COMMENTDOC},
    {"string", SCE_TS_STRING},
    {"string.documentation", SCE_TS_STRING},
    {"string.regex", SCE_TS_STRING},
    {"string.escape", SCE_TS_STRING},
    {"string.special", SCE_TS_STRING},
    {"character", SCE_TS_STRING},
    {"character.special", SCE_TS_STRING},
    {"number", SCE_TS_NUMBER},
    {"number.float", SCE_TS_NUMBER},
    {"float", SCE_TS_NUMBER},
    {"boolean", SCE_TS_NUMBER},
    {"operator", SCE_TS_OPERATOR},
    {"punctuation", SCE_TS_PUNCTUATION},
    {"punctuation.bracket", SCE_TS_PUNCTUATION},
    {"punctuation.delimiter", SCE_TS_PUNCTUATION},
    {"punctuation.special", SCE_TS_PUNCTUATION},
    {"preproc", SCE_TS_PREPROCESSOR},
    {"define", SCE_TS_PREPROCESSOR},
    {"attribute", SCE_TS_PREPROCESSOR},
    {"attribute.builtin", SCE_TS_PREPROCESSOR},
    {"type", SCE_TS_TYPE},
    {"type.builtin", SCE_TS_TYPE},
    {"type.definition", SCE_TS_TYPE},
    {"type.qualifier", SCE_TS_TYPE},
    {"storageclass", SCE_TS_TYPE},
    {"variable", SCE_TS_DEFAULT},
    {"variable.builtin", SCE_TS_VARIABLE},
    {"variable.parameter", SCE_TS_DEFAULT},
    {"variable.member", SCE_TS_VARIABLE},
    {"property", SCE_TS_VARIABLE},
    {"field", SCE_TS_VARIABLE},
    {"constant", SCE_TS_CONSTANT},
    {"constant.builtin", SCE_TS_CONSTANT},
    {"constant.macro", SCE_TS_CONSTANT},
    {"module", SCE_TS_TYPE},
    {"namespace", SCE_TS_TYPE},
    {"label", SCE_TS_VARIABLE},
    {"tag", SCE_TS_TAG},
    {"tag.attribute", SCE_TS_VARIABLE},
    {"tag.delimiter", SCE_TS_PUNCTUATION},
};

} // namespace

std::span<const CaptureStyleRow> captureStyleTable() noexcept {
    // The span takes its length from the array, so a new row reaches callers with no count to
    // update.
    return kTable;
}

// For "keyword.directive.define" no row matches, so the name is cut to "keyword.directive", which
// gives SCE_TS_PREPROCESSOR before plain "keyword" is tried. Comparison is exact, including case.
int captureStyleOf(std::string_view captureName) {
    for (std::string_view prefix = captureName; !prefix.empty();) {
        for (const CaptureStyleRow& row : kTable) {
            if (prefix == row.name)
                return row.style;
        }
        const std::size_t dot = prefix.rfind('.');
        // Without this break a name with no full stop would loop forever: substr(0, npos) returns
        // the whole prefix again.
        if (dot == std::string_view::npos)
            break;
        prefix = prefix.substr(0, dot);
    }
    // Also the result for an empty name. The "variable" row gives the same number, so a caller
    // cannot tell a miss from that match.
    return SCE_TS_DEFAULT;
}

} // namespace brindle
