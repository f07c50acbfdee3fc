// Writing, completing and re-colouring the Notepad++ style file.
#include "styles/StyleFile.h"

#include "folder/PackLanguages.h"
#include "host/StyleNames.h"
#include "styles/XmlDocument.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>

namespace brindle {

namespace {

// Builds the style file's XML as text, and changes an existing file by replacing byte ranges
// instead of writing the parsed tree back, so that everything outside those ranges stays byte for
// byte. Completion and palette switch both parse the file through styleFileRoot, collect Edit
// values whose offsets refer to the unchanged input, and pass them to applied as the last step.
// Completion uses the same entry writers as a new file, so added entries look like the original
// ones. A file that does not parse, or has another root element, yields nullopt.
constexpr std::string_view kEntryIndent = "        ";
constexpr std::string_view kSectionIndent = "    ";

// Starts with a space so that calls can be chained after a tag name. Callers pass plain text,
// because the escaping happens here.
std::string attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + xmlEscaped(value) + "\"";
}

// This name ties a language's Language entry to its LexerType entry. hasEntry looks for exactly
// this string, and its prefix is how styleFileWithPalette recognises the plug-in's own entries.
std::string lexerNameOf(std::string_view language) {
    return std::string(kStyleFileLexerPrefix) + std::string(language);
}

// File types given for the language replace the table's extensions entirely, even when none of
// them qualifies: ".bashrc" and "Makefile" alone give an empty "ext". A language the table does
// not know still gets an entry, with empty comment markers.
std::string languageEntry(const std::string& language, const StyleFileOptions& options) {
    const PackLanguage* known = findPackLanguage(language);
    std::vector<std::string> claimed;
    // Keeps the order of first appearance and drops repeats: "c", "h", "c" leaves just "c".
    const auto claim = [&claimed](std::string_view extension) {
        // "h" is as often C++ as C: never claimed.
        if (extension != "h" &&
            std::find(claimed.begin(), claimed.end(), extension) == claimed.end())
            claimed.emplace_back(extension);
    };
    if (options.claimExtensions) {
        if (const auto types = options.fileTypes.find(language); types != options.fileTypes.end()) {
            for (const std::string& type : types->second) {
                // Whole names (".bashrc", "Makefile") cannot go into "ext".
                const bool extension = !type.empty() && type.front() != '.' &&
                                       type.find_first_of(" \t") == std::string::npos &&
                                       std::none_of(type.begin(), type.end(),
                                                    [](char c) { return c >= 'A' && c <= 'Z'; });
                if (extension)
                    claim(type);
            }
        } else if (known != nullptr) {
            for (std::string_view extension : known->extensions)
                claim(extension);
        }
    }
    std::string extensions;
    for (const std::string& extension : claimed)
        extensions += (extensions.empty() ? "" : " ") + extension;
    return std::string(kEntryIndent) + "<Language" + attribute("name", lexerNameOf(language)) +
           attribute("ext", extensions) +
           attribute("commentLine", known ? known->commentLine : "") +
           attribute("commentStart", known ? known->commentStart : "") +
           attribute("commentEnd", known ? known->commentEnd : "") + " />\n";
}

StyleSet listedStyles(const std::string& language, const StyleFileOptions& options) {
    const auto found = options.styles.find(language);
    return found == options.styles.end() ? StyleSet().set() : found->second;
}

std::string wordsStyleEntry(int style, PaletteKind kind) {
    const Palette& colours = palette(kind);
    const StyleLook& look = colours.styles[static_cast<std::size_t>(style)];
    // The default style follows the theme entirely; the others lay their text colour over the
    // theme's background.
    const char* colorStyle = style == SCE_TS_DEFAULT ? "0" : "1";
    return std::string(kEntryIndent) + "    <WordsStyle" +
           attribute("styleID", std::to_string(style)) +
           attribute("name", kNamedStyles[style].description) +
           attribute("fgColor", rgbText(look.foreground)) +
           attribute("bgColor", rgbText(colours.background)) + attribute("colorStyle", colorStyle) +
           attribute("fontName", "") +
           attribute("fontStyle", std::to_string(static_cast<int>(look.fontStyle))) +
           attribute("fontSize", "") + " />\n";
}

// The editor holds at most 100 languages, its own included (94 in Notepad++ 8.9.7), and gives
// the slots left to plug-ins' <Language> entries in the order it reads them; an entry without
// one is dropped, and with it the editor's own comment toggle (Ctrl+Q) and the entry's
// extensions for that language. So the entries go in the order of how widely the languages are
// used, as the yearly developer surveys rank them (JavaScript, HTML and CSS, Python, TypeScript,
// shell, Java, C++, C, Go, Rust, then Lua), with TSX after TypeScript and YAML after the
// languages of code; languages not named here follow in the order given, and a language without
// comment markers (JSON), for which a slot gives no comment toggle, comes last.
std::vector<std::string> inSlotOrder(const std::vector<std::string>& languages) {
    static constexpr std::string_view kMostUsed[] = {
        "javascript", "html", "python", "typescript", "css", "bash", "java",
        "cpp",        "c",    "go",     "rust",       "tsx", "lua",  "yaml"};
    const auto rank = [](const std::string& language) {
        const auto named = std::find(std::begin(kMostUsed), std::end(kMostUsed), language);
        if (named != std::end(kMostUsed))
            return named - std::begin(kMostUsed);
        const PackLanguage* known = findPackLanguage(language);
        const bool commented =
            known == nullptr || !known->commentLine.empty() || !known->commentStart.empty();
        return std::ssize(kMostUsed) + (commented ? 0 : 1);
    };
    std::vector<std::string> ordered = languages;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    return ordered;
}

std::string lexerTypeEntry(const std::string& language, const StyleFileOptions& options) {
    std::string xml = std::string(kEntryIndent) + "<LexerType" +
                      attribute("name", lexerNameOf(language)) +
                      attribute("desc", displayNameOf(language) + " (Tree-sitter)") +
                      attribute("ext", "") + ">\n";
    const StyleSet styles = listedStyles(language, options);
    for (int style = 0; style < kStyleCount; ++style) {
        if (styles.test(static_cast<std::size_t>(style)))
            xml += wordsStyleEntry(style, options.palette);
    }
    xml += std::string(kEntryIndent) + "</LexerType>\n";
    return xml;
}

// A replacement of the bytes [begin, end) by text.
struct Edit {
    std::size_t begin;
    std::size_t end;
    std::string text;
};

// The ranges must not overlap. With "abcdef" and the edits [1, 2) to "XX" and [4, 5) to "", the
// later one runs first and gives "abcdf", then the other gives "aXXcdf"; in the opposite order the
// offset 4 would already point at the wrong byte.
std::string applied(std::string_view file, std::vector<Edit> edits) {
    // From the last to the first, so that earlier offsets stay valid.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
    std::string out(file);
    for (const Edit& edit : edits)
        out.replace(edit.begin, edit.end - edit.begin, edit.text);
    return out;
}

// Where entries go inside an element: at the start of the line of its end tag when only
// blanks precede the tag there (so the new lines keep the file's shape), else right before it.
std::size_t insertionPoint(std::string_view file, std::size_t endTagBegin) {
    std::size_t lineStart = endTagBegin;
    while (lineStart > 0 && (file[lineStart - 1] == ' ' || file[lineStart - 1] == '\t'))
        --lineStart;
    // The start of the file counts as the start of a line. For "\n    </Languages>" the result is
    // the first of the four blanks, so the tag keeps its indentation after the insertion.
    if (lineStart == 0 || file[lineStart - 1] == '\n')
        return lineStart;
    return endTagBegin;
}

// The edit that puts the entries (whole lines) at the end of a section.
Edit sectionEdit(std::string_view file, const XmlElement& section, const std::string& entries) {
    // For a self-closing element, endTagBegin has to be where its closing "/>" starts, since
    // everything from there to end gives way to ">", the entries and a real end tag.
    if (section.selfClosing) {
        // "<Languages />" becomes "<Languages>" + entries + "</Languages>".
        return {section.endTagBegin, section.end,
                ">\n" + entries + std::string(kSectionIndent) + "</" + section.name + ">"};
    }
    const std::size_t at = insertionPoint(file, section.endTagBegin);
    // When other text precedes the end tag on its line, the newline moves the entries onto lines
    // of their own.
    return {at, at, (at == section.endTagBegin ? "\n" : "") + entries};
}

std::string sectionText(std::string_view sectionName, const std::string& entries) {
    return std::string(kSectionIndent) + "<" + std::string(sectionName) + ">\n" + entries +
           std::string(kSectionIndent) + "</" + std::string(sectionName) + ">\n";
}

// Whether a section of the root holds an entry (a Language of Languages, a LexerType of
// LexerStyles) of the lexer name.
bool hasEntry(const XmlElement& root, std::string_view sectionName, std::string_view entryName,
              std::string_view lexerName) {
    // Looks through every section of that name, not just the first, so an entry kept in a second
    // section is not added again.
    for (const XmlElement* section : root.childrenNamed(sectionName)) {
        for (const XmlElement* entry : section->childrenNamed(entryName)) {
            if (entry->attributeValue("name") == lexerName)
                return true;
        }
    }
    return false;
}

// Where an attribute goes into an element's start tag: right after its last attribute's closing
// quote, or after its name when it has none.
std::size_t attributeInsertionPoint(const XmlElement& element) {
    if (element.attributes.empty())
        return element.begin + 1 + element.name.size();
    std::size_t at = element.begin;
    for (const XmlAttribute& attribute : element.attributes)
        at = std::max(at, attribute.valueEnd + 1);
    return at;
}

// The edits that complete a lexer type of a language the file has: the listed styles it lacks
// (at its end) and an empty fontName and fontSize where a style has none.
void completeLexerType(std::string_view file, const XmlElement& type, const std::string& language,
                       const StyleFileOptions& options, std::vector<Edit>& edits) {
    StyleSet present;
    for (const XmlElement* style : type.childrenNamed("WordsStyle")) {
        if (const std::optional<int> number = styleNumberOf(style->attributeValue("styleID")))
            present.set(static_cast<std::size_t>(*number));
        std::string missing;
        for (const char* name : {"fontName", "fontSize"}) {
            if (style->attribute(name) == nullptr)
                missing += attribute(name, "");
        }
        if (!missing.empty()) {
            const std::size_t at = attributeInsertionPoint(*style);
            edits.push_back({at, at, missing});
        }
    }
    const StyleSet lacking = listedStyles(language, options) & ~present;
    std::string entries;
    for (int style = 0; style < kStyleCount; ++style) {
        if (lacking.test(static_cast<std::size_t>(style)))
            entries += wordsStyleEntry(style, options.palette);
    }
    if (entries.empty())
        return;
    if (type.selfClosing) {
        edits.push_back({type.endTagBegin, type.end,
                         ">\n" + entries + std::string(kEntryIndent) + "</LexerType>"});
    } else {
        const std::size_t at = insertionPoint(file, type.endTagBegin);
        edits.push_back({at, at, (at == type.endTagBegin ? "\n" : "") + entries});
    }
}

// The line end of the lines added to a file: CRLF when the file has one (the editor writes
// the file it saves with CRLF), else LF.
std::string_view lineEndOf(std::string_view file) {
    return file.find("\r\n") == std::string_view::npos ? "\n" : "\r\n";
}

// The text with each LF (every line end the entries are made with) written as the line end.
std::string withLineEnds(std::string_view text, std::string_view lineEnd) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\n')
            out += lineEnd;
        else
            out += c;
    }
    return out;
}

std::optional<XmlElement> styleFileRoot(std::string_view file) {
    std::optional<XmlElement> root = parseXml(file);
    if (!root || root->name != "NotepadPlus")
        return std::nullopt;
    return root;
}

// Whether the bytes are UTF-8: no stray continuation byte, no truncated or overlong sequence,
// no surrogate, nothing past U+10FFFF.
bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xC2 ? 0
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF5 ? 4
                                                 : 0;
        if (length == 0 || at + length > text.size())
            return false;
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        at += length;
    }
    return true;
}

// The palette's colour for a key.
Rgb paletteColour(const Palette& colours, const ColourKey& key) {
    return key.background ? colours.background
                          : colours.styles[static_cast<std::size_t>(key.style)].foreground;
}

} // namespace

std::optional<StyleFileCommentMap> styleFileComments(std::string_view file) {
    const std::optional<XmlElement> root = styleFileRoot(file);
    if (!root)
        return std::nullopt;
    const auto marker = [](const XmlElement& entry,
                           std::string_view name) -> std::optional<std::string> {
        const XmlAttribute* value = entry.attribute(name);
        if (value == nullptr || !isUtf8(value->value))
            return std::nullopt;
        return value->value;
    };
    StyleFileCommentMap comments;
    for (const XmlElement* section : root->childrenNamed("Languages")) {
        for (const XmlElement* entry : section->childrenNamed("Language")) {
            const std::string_view lexerName = entry->attributeValue("name");
            if (!lexerName.starts_with(kStyleFileLexerPrefix))
                continue;
            comments.emplace(lexerName.substr(kStyleFileLexerPrefix.size()),
                             StyleFileComments{marker(*entry, "commentLine"),
                                               marker(*entry, "commentStart"),
                                               marker(*entry, "commentEnd")});
        }
    }
    return comments;
}

std::optional<int> styleNumberOf(std::string_view styleId) {
    int value = -1;
    const auto [end, error] =
        std::from_chars(styleId.data(), styleId.data() + styleId.size(), value);
    if (error != std::errc() || end != styleId.data() + styleId.size() || value < 0 ||
        value >= kStyleCount)
        return std::nullopt;
    return value;
}

std::optional<std::vector<StyleColour>> styleFileColourSites(std::string_view file) {
    const std::optional<XmlElement> root = styleFileRoot(file);
    if (!root)
        return std::nullopt;
    std::vector<StyleColour> colours;
    for (const XmlElement* section : root->childrenNamed("LexerStyles")) {
        for (const XmlElement* type : section->childrenNamed("LexerType")) {
            const std::string_view lexerName = type->attributeValue("name");
            if (!lexerName.starts_with(kStyleFileLexerPrefix))
                continue;
            for (const XmlElement* style : type->childrenNamed("WordsStyle")) {
                const std::optional<int> number = styleNumberOf(style->attributeValue("styleID"));
                if (!number)
                    continue;
                int colorStyle = 3;
                const std::string_view bits = style->attributeValue("colorStyle", "3");
                std::from_chars(bits.data(), bits.data() + bits.size(), colorStyle);
                // Attributes in the order of the text, so that the sites are too.
                for (const XmlAttribute& attribute : style->attributes) {
                    const bool background = attribute.name == "bgColor";
                    if (!background && attribute.name != "fgColor")
                        continue;
                    const std::optional<Rgb> value = parseRgb(attribute.value);
                    if (!value)
                        continue;
                    colours.push_back({{std::string(lexerName), *number, background},
                                       *value,
                                       attribute.valueBegin,
                                       attribute.valueEnd,
                                       (colorStyle & (background ? 2 : 1)) != 0});
                }
            }
        }
    }
    return colours;
}

std::string styleFileText(const std::vector<std::string>& languages,
                          const StyleFileOptions& options) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                      "<!-- Brindle: Tree-sitter lexers for Notepad++. Colours and extensions "
                      "are set in Settings > Style Configurator. -->\n"
                      "<NotepadPlus>\n    <Languages>\n";
    for (const std::string& language : inSlotOrder(languages))
        xml += languageEntry(language, options);
    xml += "    </Languages>\n    <LexerStyles>\n";
    for (const std::string& language : languages)
        xml += lexerTypeEntry(language, options);
    xml += "    </LexerStyles>\n</NotepadPlus>\n";
    return xml;
}

std::optional<std::string> styleFileWithLanguages(std::string_view file,
                                                  const std::vector<std::string>& languages,
                                                  const StyleFileOptions& options) {
    const std::optional<XmlElement> root = styleFileRoot(file);
    if (!root)
        return std::nullopt;
    std::string languageEntries;
    std::string lexerTypeEntries;
    for (const std::string& language : inSlotOrder(languages)) {
        if (!hasEntry(*root, "Languages", "Language", lexerNameOf(language)))
            languageEntries += languageEntry(language, options);
    }
    for (const std::string& language : languages) {
        if (!hasEntry(*root, "LexerStyles", "LexerType", lexerNameOf(language)))
            lexerTypeEntries += lexerTypeEntry(language, options);
    }
    std::vector<Edit> edits;
    for (const XmlElement* section : root->childrenNamed("LexerStyles")) {
        for (const XmlElement* type : section->childrenNamed("LexerType")) {
            const std::string_view lexerName = type->attributeValue("name");
            if (!lexerName.starts_with(kStyleFileLexerPrefix))
                continue;
            const std::string language(lexerName.substr(kStyleFileLexerPrefix.size()));
            if (std::find(languages.begin(), languages.end(), language) != languages.end())
                completeLexerType(file, *type, language, options, edits);
        }
    }
    // Sections the root lacks are added together at its end, in the usual order.
    std::string newSections;
    for (const auto& [sectionName, entries] :
         {std::pair<std::string_view, const std::string&>{"Languages", languageEntries},
          std::pair<std::string_view, const std::string&>{"LexerStyles", lexerTypeEntries}}) {
        if (entries.empty())
            continue;
        const std::vector<const XmlElement*> sections = root->childrenNamed(sectionName);
        if (sections.empty())
            newSections += sectionText(sectionName, entries);
        else
            edits.push_back(sectionEdit(file, *sections.front(), entries));
    }
    if (!newSections.empty()) {
        if (root->selfClosing) {
            edits.push_back(
                {root->endTagBegin, root->end, ">\n" + newSections + "</" + root->name + ">"});
        } else {
            const std::size_t at = insertionPoint(file, root->endTagBegin);
            edits.push_back({at, at, (at == root->endTagBegin ? "\n" : "") + newSections});
        }
    }
    // Entries are made with LF, and no value in them holds a line end of its own.
    const std::string_view lineEnd = lineEndOf(file);
    if (lineEnd != "\n") {
        for (Edit& edit : edits)
            edit.text = withLineEnds(edit.text, lineEnd);
    }
    return applied(file, std::move(edits));
}

std::optional<PaletteSwitch> styleFileWithPalette(std::string_view file, PaletteKind target) {
    const std::optional<std::vector<StyleColour>> colours = styleFileColourSites(file);
    if (!colours)
        return std::nullopt;
    const Palette& to = palette(target);
    const Palette& from =
        palette(target == PaletteKind::Dark ? PaletteKind::Light : PaletteKind::Dark);
    PaletteSwitch result;
    std::vector<Edit> edits;
    for (const StyleColour& site : *colours) {
        const Rgb before = paletteColour(from, site.key);
        const Rgb after = paletteColour(to, site.key);
        if (site.colour != before || before == after)
            continue;
        edits.push_back({site.valueBegin, site.valueEnd, rgbText(after)});
        if (!site.key.background)
            result.restyled.push_back({site.key.lexerName, site.key.style, after, site.applied});
    }
    result.text = applied(file, std::move(edits));
    return result;
}

} // namespace brindle
