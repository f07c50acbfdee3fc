// The strict little XML reader used by the tools' tests.
#include "XmlReader.h"

#include <cstdint>

namespace brindle::test {

namespace {

// Parses a whole document by recursive descent over one cursor, at_, which each method leaves just
// past what it took. document() takes the declaration, then the root through element(), which
// calls itself for every nested element and characters() for text and attribute values. The first
// failure is recorded by fail() with its byte offset, and an empty result then travels up through
// all the callers. The text is viewed and the error string referenced, so both must outlive the
// reader.
class Reader {
public:
    Reader(std::string_view text, std::string& error) : text_(text), error_(error) {}

    std::optional<XmlElement> document() {
        // The declaration is taken at byte 0 alone, and its contents are not examined. After a
        // leading space the same bytes reach element(), where '?' fails as a name.
        if (text_.starts_with("<?xml")) {
            const auto end = text_.find("?>");
            if (end == std::string_view::npos)
                return fail("unterminated declaration");
            at_ = end + 2;
        }
        if (!skipMisc())
            return std::nullopt;
        std::optional<XmlElement> root = element();
        if (!root || !skipMisc())
            return std::nullopt;
        // A second root or stray text ends up here: "<a/><b/>" fails at byte 4.
        if (at_ != text_.size())
            return fail("content after the root element");
        return root;
    }

private:
    // The nullopt_t result converts to whichever optional the caller returns. An earlier message
    // is kept, so error_ has to be empty when parsing starts.
    std::nullopt_t fail(const std::string& why) {
        if (error_.empty())
            error_ = why + " at byte " + std::to_string(at_);
        return std::nullopt;
    }

    bool more() const { return at_ < text_.size(); }
    // The cursor moves only over bytes already found, so it is at most the size of the text and
    // substr() cannot throw.
    bool startsWith(std::string_view prefix) const { return text_.substr(at_).starts_with(prefix); }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.' || c == ':' ||
               static_cast<unsigned char>(c) >= 0x80;
    }
    void skipSpace() {
        while (more() && isSpace(text_[at_]))
            ++at_;
    }

    // White space and comments between elements.
    bool skipMisc() {
        for (;;) {
            skipSpace();
            if (!startsWith("<!--"))
                return true;
            // The search begins after the opening four bytes, so "<!-->" does not count as a
            // closed comment.
            const auto end = text_.find("-->", at_ + 4);
            if (end == std::string_view::npos) {
                fail("unterminated comment");
                return false;
            }
            if (text_.substr(at_ + 4, end - at_ - 4).find("--") != std::string_view::npos) {
                fail("'--' inside a comment");
                return false;
            }
            at_ = end + 3;
        }
    }

    std::optional<std::string> name() {
        const std::size_t start = at_;
        while (more() && isNameChar(text_[at_]))
            ++at_;
        // The empty case is tested first, because text_[start] may lie past the end. Digits, '-'
        // and '.' are name characters but cannot begin a name.
        if (at_ == start || (text_[start] >= '0' && text_[start] <= '9') || text_[start] == '-' ||
            text_[start] == '.')
            return fail("expected a name");
        return std::string(text_.substr(start, at_ - start));
    }

    // Character data up to the stop character, with references resolved; '<' is never allowed.
    std::optional<std::string> characters(char stop) {
        std::string out;
        // The stop character is left unread, and running out of text also ends the loop, so
        // callers must check more() before they rely on having reached it.
        while (more() && text_[at_] != stop) {
            const char c = text_[at_];
            // Reached only for attribute values, since element content is read with '<' as its
            // stop.
            if (c == '<')
                return fail("'<' in character data");
            if (c != '&') {
                out += c;
                ++at_;
                continue;
            }
            const auto end = text_.find(';', at_);
            if (end == std::string_view::npos)
                return fail("unterminated reference");
            const std::string_view reference = text_.substr(at_ + 1, end - at_ - 1);
            static const std::map<std::string_view, char> kEntities = {
                {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
            // The resolved character goes straight to the output and is not scanned again:
            // "&amp;lt;" yields the text "&lt;".
            if (const auto entity = kEntities.find(reference); entity != kEntities.end()) {
                out += entity->second;
            } else if (reference.size() > 1 && reference[0] == '#') {
                // Only a lower-case x marks hexadecimal; in "&#X41;" the X is then refused as a
                // decimal digit.
                const bool hex = reference[1] == 'x';
                std::uint32_t value = 0;
                const std::string_view digits = reference.substr(hex ? 2 : 1);
                if (digits.empty())
                    return fail("empty character reference");
                for (char d : digits) {
                    const bool decimal = d >= '0' && d <= '9';
                    const bool hexDigit = (d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F');
                    if (!decimal && !(hex && hexDigit))
                        return fail("bad character reference");
                    // OR with 0x20 folds letters to lower case, so "&#x4A;" gives 4 * 16 + 10 =
                    // 74, 'J'. Checking the limit after every digit keeps the 32-bit value from
                    // overflowing on long references.
                    value = value * (hex ? 16 : 10) +
                            static_cast<std::uint32_t>(decimal ? d - '0' : (d | 0x20) - 'a' + 10);
                    if (value > 0x10FFFF)
                        return fail("character reference beyond Unicode");
                }
                // Every value from 0x80 up becomes the same three bytes, U+FFFD in UTF-8, so
                // "&#233;" and "&#234;" cannot be told apart in the result.
                if (value < 0x80) {
                    out += static_cast<char>(value);
                } else {
                    out += "\xEF\xBF\xBD"; // the tests need no characters beyond ASCII
                }
            } else {
                return fail("unknown entity &" + std::string(reference) + ";");
            }
            at_ = end + 1;
        }
        return out;
    }

    std::optional<XmlElement> element() {
        if (!startsWith("<"))
            return fail("expected an element");
        ++at_;
        XmlElement result;
        std::optional<std::string> elementName = name();
        if (!elementName)
            return std::nullopt;
        result.name = *elementName;
        // Both tag endings are tried before the white space rule, so "<a/>" needs no space while
        // <a b="1"c="2"> is refused at the c.
        for (;;) {
            const std::size_t before = at_;
            skipSpace();
            if (startsWith("/>")) {
                at_ += 2;
                return result;
            }
            if (startsWith(">")) {
                ++at_;
                break;
            }
            if (at_ == before)
                return fail("expected white space before an attribute");
            std::optional<std::string> attributeName = name();
            if (!attributeName)
                return std::nullopt;
            skipSpace();
            if (!startsWith("="))
                return fail("expected '=' after " + *attributeName);
            ++at_;
            skipSpace();
            if (!more() || (text_[at_] != '"' && text_[at_] != '\''))
                return fail("attribute value not quoted");
            // The opening quote becomes the stop character, so the other kind of quote may stand
            // inside the value.
            const char quote = text_[at_++];
            std::optional<std::string> value = characters(quote);
            if (!value)
                return std::nullopt;
            if (!more())
                return fail("unterminated attribute value");
            ++at_;
            // emplace() leaves an existing entry alone and reports false, which exposes the
            // duplicate.
            if (!result.attributes.emplace(*attributeName, *value).second)
                return fail("attribute " + *attributeName + " given twice");
        }
        // Text from between the children is joined into one string: "<a>x<b/>y</a>" gives "xy" and
        // one child, without recording where the child stood.
        for (;;) {
            std::optional<std::string> text = characters('<');
            if (!text)
                return std::nullopt;
            result.text += *text;
            if (!more())
                return fail("element " + result.name + " not closed");
            if (startsWith("<!--")) {
                if (!skipMisc())
                    return std::nullopt;
                continue;
            }
            if (startsWith("</")) {
                at_ += 2;
                std::optional<std::string> closing = name();
                if (!closing)
                    return std::nullopt;
                // The innermost open element must close first, so "<a><b></a>" fails with "</a>
                // closes <b>".
                if (*closing != result.name)
                    return fail("</" + *closing + "> closes <" + result.name + ">");
                skipSpace();
                if (!startsWith(">"))
                    return fail("expected '>'");
                ++at_;
                return result;
            }
            // Comments and closing tags are handled above, so this refuses the remaining markup of
            // these kinds, CDATA sections included.
            if (startsWith("<?") || startsWith("<!"))
                return fail("markup the reader does not take");
            std::optional<XmlElement> child = element();
            if (!child)
                return std::nullopt;
            result.children.push_back(std::move(*child));
        }
    }

    std::string_view text_;
    std::string& error_;
    std::size_t at_ = 0;
};

} // namespace

// The pointers lead into this element's own children, so they hold only while it lives and that
// vector is unchanged. Deeper descendants are not searched.
std::vector<const XmlElement*> XmlElement::childrenNamed(std::string_view childName) const {
    std::vector<const XmlElement*> found;
    for (const XmlElement& child : children) {
        if (child.name == childName)
            found.push_back(&child);
    }
    return found;
}

// Cleared first because fail() keeps a message that is already there.
std::optional<XmlElement> readXml(std::string_view document, std::string& error) {
    error.clear();
    return Reader(document, error).document();
}

} // namespace brindle::test
