// The strict XML reader behind the style file's updates: one pass over the text, recursive
// over elements, refusing whatever is not well-formed.
#include "styles/XmlDocument.h"

#include <cstdint>

namespace brindle {

namespace {

// Turns the bytes of an XML document into a tree of elements whose offsets point back into those
// bytes. A single cursor moves forward through the text: the prolog is skipped, the root element
// is read, each child is read by the same method calling itself, and then nothing but whitespace,
// comments and processing instructions may follow. The first failed step returns false through
// every caller, so a tree comes out whole or not at all. The depth limit bounds that recursion,
// and so the stack a deeply nested input can use; with the root at depth 0, the deepest element
// accepted is at 255.
constexpr int kMaximumDepth = 256;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Bytes from 0x80 up count as name characters without being decoded, so a non-ASCII UTF-8 name
// passes byte by byte. The cast is needed because char may be signed, and such bytes would then
// compare as negative.
bool isNameStart(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || byte >= 0x80;
}

bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Writes one code point as one to four bytes. For example 0xE9 gives C3 A9, and 0x20AC gives E2 82
// AC. The caller has already ruled out surrogates and values above 0x10FFFF.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Good for one parse: the cursor is never reset, and after a false return it may stand anywhere,
// with outputs half filled. The text is only viewed, so it must outlive the reader; the names and
// values put in the tree are copies.
class Reader {
public:
    explicit Reader(std::string_view document) : text(document) {}

    std::optional<XmlElement> document() {
        if (text.starts_with("\xEF\xBB\xBF"))
            at = 3;
        if (!misc())
            return std::nullopt;
        // The element method steps over its first byte without looking at it, so the '<' has to be
        // confirmed here.
        if (!peek('<'))
            return std::nullopt;
        XmlElement root;
        if (!element(root, 0))
            return std::nullopt;
        if (!misc() || at != text.size())
            return std::nullopt;
        return root;
    }

private:
    bool peek(char c) const { return at < text.size() && text[at] == c; }
    bool startsHere(std::string_view what) const { return text.substr(at).starts_with(what); }
    void skipSpace() {
        while (at < text.size() && isSpace(text[at]))
            ++at;
    }

    // Skips to just past `terminator`; false when the text ends first.
    bool skipPast(std::string_view terminator) {
        const std::size_t found = text.find(terminator, at);
        if (found == std::string_view::npos)
            return false;
        at = found + terminator.size();
        return true;
    }

    // The opening four bytes are passed first so that their hyphens cannot serve as the closing
    // ones. The first "--" found must be followed by '>', so "<!-- a -- b -->" is refused.
    bool comment() {
        at += 4; // "<!--"
        const std::size_t close = text.find("--", at);
        if (close == std::string_view::npos || close + 2 >= text.size() || text[close + 2] != '>')
            return false;
        at = close + 3;
        return true;
    }

    bool processingInstruction() {
        // Passing "<?" first keeps its question mark from matching the terminator, so "<?>" is not
        // taken as complete.
        at += 2; // "<?"
        return skipPast("?>");
    }

    // Whitespace, comments and processing instructions around the root. A document type
    // declaration is refused: its entities could change what the text means.
    bool misc() {
        for (;;) {
            skipSpace();
            if (startsHere("<!--")) {
                if (!comment())
                    return false;
            } else if (startsHere("<?")) {
                if (!processingInstruction())
                    return false;
            } else if (startsHere("<!")) {
                return false;
            } else {
                return true;
            }
        }
    }

    bool name(std::string& out) {
        if (at >= text.size() || !isNameStart(text[at]))
            return false;
        const std::size_t start = at;
        while (at < text.size() && isNameChar(text[at]))
            ++at;
        out.assign(text.substr(start, at - start));
        return true;
    }

    // A reference after '&', decoded into out; false for an unknown or malformed one.
    bool reference(std::string& out) {
        ++at; // '&'
        const std::size_t semicolon = text.find(';', at);
        // An empty body is refused here, which makes the later look at body[0] valid. The length
        // cap leaves room for the longest plain form, "#x10FFFF", which has 8 characters.
        if (semicolon == std::string_view::npos || semicolon == at || semicolon - at > 10)
            return false;
        const std::string_view body = text.substr(at, semicolon - at);
        at = semicolon + 1;
        if (body == "lt")
            out += '<';
        else if (body == "gt")
            out += '>';
        else if (body == "amp")
            out += '&';
        else if (body == "quot")
            out += '"';
        else if (body == "apos")
            out += '\'';
        else if (body[0] == '#') {
            const bool hex = body.size() > 1 && body[1] == 'x';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            if (digits.empty())
                return false;
            std::uint32_t code = 0;
            for (char c : digits) {
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                if (digit < 0)
                    return false;
                code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
                // Checking after every digit keeps the 32-bit sum from wrapping however many
                // digits follow. "#x41" runs 4, then 4 * 16 + 1 = 65, which is 'A'.
                if (code > 0x10FFFF)
                    return false;
            }
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            appendUtf8(out, code);
        } else {
            return false;
        }
        return true;
    }

    bool attribute(XmlElement& element) {
        XmlAttribute attribute;
        if (!name(attribute.name))
            return false;
        skipSpace();
        if (!peek('='))
            return false;
        ++at;
        skipSpace();
        if (!peek('"') && !peek('\''))
            return false;
        const char quote = text[at++];
        // The offsets frame the raw bytes while value collects the decoded ones, so their lengths
        // differ once a reference occurs: for "a&amp;b" the range spans 7 bytes and value holds 3.
        attribute.valueBegin = at;
        while (at < text.size() && text[at] != quote) {
            if (text[at] == '<')
                return false;
            if (text[at] == '&') {
                if (!reference(attribute.value))
                    return false;
            } else {
                attribute.value += text[at++];
            }
        }
        if (at >= text.size())
            return false;
        attribute.valueEnd = at++;
        if (element.attribute(attribute.name) != nullptr)
            return false;
        element.attributes.push_back(std::move(attribute));
        return true;
    }

    // Expects the cursor on '<' and on success leaves it just past the element. In <a x="1"/>
    // starting at 0, the value lies at 6 to 7, endTagBegin is 8, and startTagEnd and end are both
    // 10.
    bool element(XmlElement& element, int depth) {
        if (depth >= kMaximumDepth)
            return false;
        element.begin = at++;
        if (!name(element.name))
            return false;
        for (;;) {
            const std::size_t beforeSpace = at;
            skipSpace();
            if (startsHere("/>")) {
                element.selfClosing = true;
                element.endTagBegin = at;
                at += 2;
                element.startTagEnd = element.end = at;
                return true;
            }
            if (peek('>')) {
                ++at;
                element.startTagEnd = at;
                break;
            }
            // Attributes are separated from the name and from each other by whitespace.
            if (at == beforeSpace || !attribute(element))
                return false;
        }
        for (;;) {
            if (at >= text.size())
                return false;
            // The longer openings are tested before the plain '<', which would otherwise take them
            // for a child. Any other "<!" does reach the child branch and fails there, since '!'
            // cannot start a name.
            if (startsHere("</")) {
                element.endTagBegin = at;
                at += 2;
                std::string closing;
                if (!name(closing) || closing != element.name)
                    return false;
                skipSpace();
                if (!peek('>'))
                    return false;
                element.end = ++at;
                return true;
            }
            if (startsHere("<!--")) {
                if (!comment())
                    return false;
            } else if (startsHere("<![CDATA[")) {
                if (!skipPast("]]>"))
                    return false;
            } else if (startsHere("<?")) {
                if (!processingInstruction())
                    return false;
            } else if (peek('<')) {
                XmlElement child;
                if (!this->element(child, depth + 1))
                    return false;
                element.children.push_back(std::move(child));
            } else if (peek('&')) {
                // The decoded text is dropped; the call is made so that a bad reference in content
                // still refuses the document.
                std::string ignored;
                if (!reference(ignored))
                    return false;
            } else {
                ++at;
            }
        }
    }

    std::string_view text;
    // Never passes text.size(), because each advance follows a check that the bytes are there;
    // substr(at) would throw beyond it.
    std::size_t at = 0;
};

} // namespace

const XmlAttribute* XmlElement::attribute(std::string_view attributeName) const {
    for (const XmlAttribute& candidate : attributes) {
        if (candidate.name == attributeName)
            return &candidate;
    }
    return nullptr;
}

// An attribute present but empty yields the empty value, not the fallback. The view points into
// the element or into the fallback's own storage, so it must not outlive either.
std::string_view XmlElement::attributeValue(std::string_view attributeName,
                                            std::string_view fallback) const {
    const XmlAttribute* found = attribute(attributeName);
    return found != nullptr ? std::string_view(found->value) : fallback;
}

// The pointers refer to entries of the children vector, so adding or removing children, or
// destroying the element, invalidates them.
std::vector<const XmlElement*> XmlElement::childrenNamed(std::string_view childName) const {
    std::vector<const XmlElement*> found;
    for (const XmlElement& child : children) {
        if (child.name == childName)
            found.push_back(&child);
    }
    return found;
}

// The offsets in the result count from the start of this text, a byte-order mark included, and fit
// only this exact text: after an edit, those behind the changed place are shifted.
std::optional<XmlElement> parseXml(std::string_view text) {
    return Reader(text).document();
}

// Each input character is replaced once, so the '&' of a new reference is not escaped again. Text
// that is already escaped is, though: "&lt;" becomes "&amp;lt;".
std::string xmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace brindle
