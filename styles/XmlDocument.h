// A strict reader of small XML documents (the editor's style files) that keeps where every
// element and attribute value lies in the text, so that a file can be changed in place with
// every other byte kept as it was.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// Fields:
//   name        as written.
//   value       with its character and entity references decoded.
//   valueBegin, valueEnd  the raw value's bytes in the text, between the quotes.
struct XmlAttribute {
    std::string name;
    std::string value;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

// Fields, all offsets into the document's text:
//   begin        the '<' of the start tag.
//   startTagEnd  just past the start tag's '>'.
//   endTagBegin  the '<' of the end tag; for an empty-element tag ("<a/>") the '/' before its
//                '>', which is where content would go.
//   end          just past the element's last '>'.
//   selfClosing  written as an empty-element tag.
// Text, comments and processing instructions are checked but not kept.
struct XmlElement {
    std::string name;
    std::vector<XmlAttribute> attributes;
    std::vector<XmlElement> children;
    std::size_t begin = 0;
    std::size_t startTagEnd = 0;
    std::size_t endTagBegin = 0;
    std::size_t end = 0;
    bool selfClosing = false;

    // The attribute of that name, or null. Borrowed from the element.
    const XmlAttribute* attribute(std::string_view attributeName) const;
    // The decoded value of the attribute, or the fallback when there is none.
    std::string_view attributeValue(std::string_view attributeName,
                                    std::string_view fallback = {}) const;
    // The direct children of that name, in document order. Borrowed from the element.
    std::vector<const XmlElement*> childrenNamed(std::string_view childName) const;
};

// The root element of a well-formed document in UTF-8 (a leading byte-order mark is allowed),
// or nullopt for anything else: a document type declaration, an unknown entity, mismatched
// tags, a duplicate attribute, text outside the root, nesting deeper than 256 elements.
std::optional<XmlElement> parseXml(std::string_view text);

// The text with & < > " ' written as references, fit for an attribute value in double quotes.
std::string xmlEscaped(std::string_view text);

} // namespace brindle
