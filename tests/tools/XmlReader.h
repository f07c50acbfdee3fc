// A strict reader for the small XML files the tools write: it accepts a declaration, comments
// and nested elements with quoted attributes, and refuses anything malformed, so a test can
// tell a well-formed file from a broken one without an XML library.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle::test {

struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes; // values with their references resolved
    std::vector<XmlElement> children;
    std::string text; // character data directly inside, references resolved

    // The children of that name, in order.
    std::vector<const XmlElement*> childrenNamed(std::string_view childName) const;
};

// The root element of a well-formed document, or nullopt with the reason in `error`. Only the
// five predefined entities and numeric character references are known; a DOCTYPE or processing
// instruction other than the declaration is refused.
std::optional<XmlElement> readXml(std::string_view document, std::string& error);

} // namespace brindle::test
