// The SciTE properties of the grammar pack, written from the pack's table and a palette.
#include "styles/SciteProperties.h"

#include "host/StyleNames.h"

#include <algorithm>

namespace brindle {

namespace {

std::string hexColour(Rgb colour) {
    return "#" + rgbText(colour);
}

// The lexer name SciTE knows a language's lexer by, as the plug-in names it.
std::string lexerName(const PackLanguage& language) {
    return "treesitter." + std::string(language.name);
}

void line(std::string& out, std::string_view key, std::string_view value) {
    out.append(key).append("=").append(value).append("\n");
}

// A colour SciTE lays over what is below it: "#RRGGBBAA".
std::string translucent(Rgb colour, unsigned alpha) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return hexColour(colour) + kDigits[(alpha >> 4) & 0xF] + kDigits[alpha & 0xF];
}

// The dark view beyond the lexers' styles. SciTE keeps the caret, the caret line, the
// selection, whitespace and the fold margin once for every view, the files of its own lexers
// too, which stay on its white background: so the caret is an orange that reads on white and
// on the dark background alike, and the caret line and selection are translucent, a shade
// darker (and bluer) on either. The margins of line numbers, brace highlights and the
// indentation guides are styles of each lexer (33, 34, 35, 37), set for Brindle's alone.
constexpr Rgb kDarkCaret = 0xE86A00;
constexpr Rgb kDarkCaretLine = 0x000000;
constexpr unsigned kDarkCaretLineAlpha = 0x30;
constexpr Rgb kDarkSelection = 0x0040C0;
constexpr unsigned kDarkSelectionAlpha = 0x40;
constexpr unsigned kDarkInactiveSelectionAlpha = 0x28;
constexpr Rgb kDarkWhitespace = 0x909090;
constexpr Rgb kDarkMargin = 0x333333;
constexpr Rgb kDarkLineNumber = 0xA8A8A8;
constexpr Rgb kDarkFoldMark = 0xB8B8B8;
constexpr Rgb kDarkBraceMatch = 0xFFD75F;
constexpr Rgb kDarkBraceBad = 0xFF8C8C;
constexpr Rgb kDarkIndentGuide = 0x8A8A8A;

void darkView(std::string& out) {
    out.append("\n# The views of a dark SciTE. One setting serves every view, so each also reads "
               "on\n# SciTE's white, where its own lexers show files.\n");
    line(out, "caret.fore", hexColour(kDarkCaret));
    // Layer 1: under the text, which keeps its colours.
    line(out, "caret.line.back", translucent(kDarkCaretLine, kDarkCaretLineAlpha));
    line(out, "caret.line.layer", "1");
    line(out, "selection.back", translucent(kDarkSelection, kDarkSelectionAlpha));
    line(out, "selection.inactive.back", translucent(kDarkSelection, kDarkInactiveSelectionAlpha));
    line(out, "selection.additional.back",
         translucent(kDarkSelection, kDarkInactiveSelectionAlpha));
    line(out, "selection.layer", "1");
    line(out, "whitespace.fore", hexColour(kDarkWhitespace));
    line(out, "fold.margin.colour", hexColour(kDarkMargin));
    line(out, "fold.margin.highlight.colour", hexColour(kDarkMargin));
    // The fold marks: their lines and fill, and the sign inside.
    line(out, "fold.back", hexColour(kDarkFoldMark));
    line(out, "fold.fore", hexColour(kDarkMargin));
}

void darkLexerView(std::string& out, const std::string& prefix, const Palette& palette) {
    line(out, prefix + "33",
         "fore:" + hexColour(kDarkLineNumber) + ",back:" + hexColour(kDarkMargin));
    line(out, prefix + "34", "fore:" + hexColour(kDarkBraceMatch) + ",bold");
    line(out, prefix + "35", "fore:" + hexColour(kDarkBraceBad) + ",bold");
    line(out, prefix + "37",
         "fore:" + hexColour(kDarkIndentGuide) + ",back:" + hexColour(palette.background));
}

} // namespace

std::string scitePatterns(const SciteLanguage& language) {
    std::string patterns;
    const auto add = [&patterns](std::string_view pattern) {
        if (!patterns.empty())
            patterns += ';';
        patterns.append(pattern);
    };
    if (!language.metadata) {
        for (std::string_view extension : language.language->extensions)
            add("*." + std::string(extension));
        return patterns;
    }
    for (const std::string& type : language.metadata->fileTypes) {
        // A pattern holds no ';' (SciTE's separator) and no space.
        if (type.empty() || type.find_first_of("; \t") != std::string::npos)
            continue;
        const bool wholeName =
            type.front() == '.' ||
            std::any_of(type.begin(), type.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        add(wholeName ? type : "*." + type);
    }
    return patterns;
}

std::string sciteStyle(const Palette& palette, int style) {
    const StyleLook& look = palette.styles[static_cast<std::size_t>(style)];
    std::string text = "fore:" + hexColour(look.foreground);
    if (look.fontStyle == FontStyle::Bold)
        text += ",bold";
    else if (look.fontStyle == FontStyle::Italic)
        text += ",italic";
    return text;
}

std::string scitePropertiesText(const std::vector<SciteLanguage>& languages, const Palette& palette,
                                std::string_view importName) {
    std::string out;
    out.append("# Brindle's Tree-sitter lexers for SciTE, with the ")
        .append(palette.name)
        .append(" palette.\n"
                "# In your user options file, after lexilla.path=.;<folder>/Brindle.so:\n"
                "#     import <folder>/")
        .append(importName)
        .append("\n# Generated from the grammar pack; changes here are lost on the next "
                "release.\n\n");
    // The lexers set fold levels only when folding is on; SciTE turns it off by default.
    line(out, "fold", "1");
    if (palette.kind == PaletteKind::Dark)
        darkView(out);
    for (const SciteLanguage& entry : languages) {
        const PackLanguage* language = entry.language;
        if (language->injectionOnly)
            continue;
        const std::string lexer = lexerName(*language);
        out.append("\n# ").append(language->displayName).append("\n");
        const std::string patterns = scitePatterns(entry);
        const std::string patternsKey = "file.patterns." + lexer;
        if (!patterns.empty()) {
            line(out, patternsKey, patterns);
            line(out, "lexer.$(" + patternsKey + ")", lexer);
        } else {
            // Without file types the lexer takes no file until the user names its files.
            out.append("# No file types known: name the files, as in\n#   ")
                .append(patternsKey)
                .append("=*.")
                .append(language->name)
                .append("\n#   lexer.$(")
                .append(patternsKey)
                .append(")=")
                .append(lexer)
                .append("\n");
        }
        const std::string prefix = "style." + lexer + ".";
        if (palette.kind == PaletteKind::Dark) {
            // Style 32 is SciTE's default style, the one every other style starts from and the
            // background of the whole view.
            line(out, prefix + "32",
                 "fore:" + hexColour(palette.styles[SCE_TS_DEFAULT].foreground) +
                     ",back:" + hexColour(palette.background));
            darkLexerView(out, prefix, palette);
        }
        for (int style = 0; style < kStyleCount; ++style)
            line(out, prefix + std::to_string(style), sciteStyle(palette, style));
        // SciTE's block comment command marks the lines it comments with "~" after the line
        // comment, so that it can tell them from comments of the user's own.
        if (!language->commentLine.empty())
            line(out, "comment.block." + lexer, std::string(language->commentLine) + "~");
        if (!language->commentStart.empty() && !language->commentEnd.empty()) {
            line(out, "comment.stream.start." + lexer, language->commentStart);
            line(out, "comment.stream.end." + lexer, language->commentEnd);
        }
    }
    return out;
}

} // namespace brindle
