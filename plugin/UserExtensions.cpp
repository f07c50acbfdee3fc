// Reading and writing the user extensions of the style file's lexer types, in place.
#include "plugin/UserExtensions.h"

#include "styles/StyleFile.h"
#include "styles/XmlDocument.h"

#include <algorithm>
#include <vector>

namespace brindle {

namespace {

// Well-formed XML with another root element is refused like text that does not parse, so neither
// function below touches a file that is not a style file.
std::optional<XmlElement> styleFileRoot(std::string_view file) {
    std::optional<XmlElement> root = parseXml(file);
    if (!root || root->name != "NotepadPlus")
        return std::nullopt;
    return root;
}

// Calls visit(language, lexerType) for each "treesitter." LexerType of the file.
template <typename Visit> void forEachLexerType(const XmlElement& root, Visit visit) {
    // Entries come in document order, across all LexerStyles sections; both callers rely on that
    // to pick the first of a repeated name. The visitor gets the name without its prefix:
    // "treesitter.python" arrives as "python".
    for (const XmlElement* section : root.childrenNamed("LexerStyles")) {
        for (const XmlElement* type : section->childrenNamed("LexerType")) {
            const std::string_view name = type->attributeValue("name");
            if (name.starts_with(kStyleFileLexerPrefix))
                visit(std::string(name.substr(kStyleFileLexerPrefix.size())), *type);
        }
    }
}

} // namespace

// No value means the file is not a style file; an empty map means it is one without entries of
// ours.
std::optional<std::map<std::string, std::string>> userExtensions(std::string_view file) {
    const std::optional<XmlElement> root = styleFileRoot(file);
    if (!root)
        return std::nullopt;
    std::map<std::string, std::string> extensions;
    forEachLexerType(*root, [&](const std::string& language, const XmlElement& type) {
        // The editor reads the first entry of a name; so does this.
        extensions.emplace(language, std::string(type.attributeValue("ext")));
    });
    return extensions;
}

// Edits the raw text instead of writing the parsed tree out again, so everything outside the ext
// values stays byte for byte. A language without an entry in the file is skipped.
std::optional<std::string>
styleFileWithUserExtensions(std::string_view file,
                            const std::map<std::string, std::string>& extensions) {
    const std::optional<XmlElement> root = styleFileRoot(file);
    if (!root)
        return std::nullopt;
    // A half-open range of offsets into the original text; begin equal to end inserts without
    // removing anything.
    struct Edit {
        std::size_t begin;
        std::size_t end;
        std::string text;
    };
    std::vector<Edit> edits;
    // Only the first entry of a language is edited, the one userExtensions reports.
    std::vector<std::string> done;
    forEachLexerType(*root, [&](const std::string& language, const XmlElement& type) {
        const auto wanted = extensions.find(language);
        if (wanted == extensions.end() ||
            std::find(done.begin(), done.end(), language) != done.end())
            return;
        done.push_back(language);
        const std::string value = xmlEscaped(wanted->second);
        if (const XmlAttribute* ext = type.attribute("ext")) {
            edits.push_back({ext->valueBegin, ext->valueEnd, value});
        } else {
            // Right after the name attribute's closing quote, which every entry here has.
            const std::size_t at = type.attribute("name")->valueEnd + 1;
            edits.push_back({at, at, " ext=\"" + value + "\""});
        }
    });
    // Working from the end backwards keeps the remaining offsets valid. With edits at 100 and 300,
    // adding 5 characters at 100 first would move the second place to 305.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
    std::string out(file);
    for (const Edit& edit : edits)
        out.replace(edit.begin, edit.end - edit.begin, edit.text);
    return out;
}

} // namespace brindle
