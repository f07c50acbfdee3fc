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
    for (const SciteLanguage& entry : languages) {
        const PackLanguage* language = entry.language;
        if (language->injectionOnly)
            continue;
        const std::string lexer = lexerName(*language);
        out.append("\n# ").append(language->displayName).append("\n");
        const std::string patterns = scitePatterns(entry);
        if (!patterns.empty()) {
            const std::string patternsKey = "file.patterns." + lexer;
            line(out, patternsKey, patterns);
            line(out, "lexer.$(" + patternsKey + ")", lexer);
        }
        const std::string prefix = "style." + lexer + ".";
        if (palette.kind == PaletteKind::Dark) {
            // Style 32 is SciTE's default style, the one every other style starts from and the
            // background of the whole view.
            line(out, prefix + "32",
                 "fore:" + hexColour(palette.styles[SCE_TS_DEFAULT].foreground) +
                     ",back:" + hexColour(palette.background));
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
