// The strict XML reader: what it accepts, what it refuses, and the offsets it keeps.
#include "styles/XmlDocument.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// Feeds literal documents to parseXml and checks the optional it returns: empty for a refused
// document, otherwise the root XmlElement with its children and attributes. The table and the
// nesting test look only at whether a root came back. The offset test cuts the source text at
// positions kept in the tree, and the escaping test sends xmlEscaped output back through the
// parser.
TEST(XmlDocument, AcceptsWellFormedAndRefusesTheRest) {
    struct Case {
        std::string document;
        bool wellFormed;
    };
    // The flag means accepted by this reader, which is narrower than the XML standard: the DOCTYPE
    // row is legal XML and still refused. &#x110000; lies one past the last code point, 0x10FFFF.
    const Case cases[] = {
        {"<?xml version=\"1.0\" ?>\n<!-- c -->\n<a x=\"1\" y='2'><b/>\n</a>\n", true},
        {"\xEF\xBB\xBF<a/>", true},
        {"<a>&lt;&amp;&#65;&#x42;<![CDATA[ <&> ]]><?pi x?></a>", true},
        {"<a\n  x = \"1\"\n/>", true},
        {"<a><b></a>", false},
        {"<a></b>", false},
        {"<a x=1/>", false},
        {"<a x=\"1\" x=\"2\"/>", false},
        {"<a x=\"<\"/>", false},
        {"<a>&nbsp;</a>", false},
        {"<a>& b</a>", false},
        {"<a>&#0;</a>", false},
        {"<a>&#x110000;</a>", false},
        {"<a/><b/>", false},
        {"<a x=\"1\"y=\"2\"/>", false},
        {"<a><!-- x -- y --></a>", false},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false},
        {"<a>", false},
        {"text<a/>", false},
        {"<a/>text", false},
        {"", false},
        {"\xFF\xFE<\0a\0/\0>\0", false},
        {std::string(300, '<'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseXml(c.document).has_value(), c.wellFormed) << c.document;
}

TEST(XmlDocument, NestingDeeperThanTheLimitIsRefusedWithoutExhaustingTheStack) {
    // Getting as far as the expectation is part of the test, since a stack overflow would end the
    // whole program.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    EXPECT_FALSE(parseXml(deep).has_value());
    std::string fine;
    for (int i = 0; i < 200; ++i)
        fine += "<a>";
    for (int i = 0; i < 200; ++i)
        fine += "</a>";
    EXPECT_TRUE(parseXml(fine).has_value());
}

TEST(XmlDocument, KeepsWhereElementsAndValuesLie) {
    // Offsets count bytes from the start of this text: s runs from 6 to 28, and the value of a
    // from 12 to 19, seven source bytes for three decoded ones.
    const std::string text = "<r>\n  <s a=\"x&amp;y\" b='2'/>\n  <t>in</t >\n</r>";
    const std::optional<XmlElement> root = parseXml(text);
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->name, "r");
    ASSERT_EQ(root->children.size(), 2u);
    const XmlElement& s = root->children[0];
    EXPECT_TRUE(s.selfClosing);
    EXPECT_EQ(text.substr(s.begin, s.end - s.begin), "<s a=\"x&amp;y\" b='2'/>");
    EXPECT_EQ(text.substr(s.endTagBegin, 2), "/>");
    const XmlAttribute* a = s.attribute("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value, "x&y");
    EXPECT_EQ(text.substr(a->valueBegin, a->valueEnd - a->valueBegin), "x&amp;y");
    EXPECT_EQ(s.attributeValue("b"), "2");
    EXPECT_EQ(s.attributeValue("c", "none"), "none");
    const XmlElement& t = root->children[1];
    EXPECT_FALSE(t.selfClosing);
    EXPECT_EQ(text.substr(t.startTagEnd, t.endTagBegin - t.startTagEnd), "in");
    EXPECT_EQ(text.substr(t.endTagBegin, t.end - t.endTagBegin), "</t >");
    EXPECT_EQ(root->childrenNamed("t").size(), 1u);
    EXPECT_EQ(root->end, text.size());
}

TEST(XmlDocument, EscapesWhatAnAttributeCannotHold) {
    EXPECT_EQ(xmlEscaped("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&apos;");
    // The value holds all five escaped characters, so each must survive the round trip.
    const std::string document = "<a v=\"" + xmlEscaped("x&<>\"'y") + "\"/>";
    EXPECT_EQ(parseXml(document)->attributeValue("v"), "x&<>\"'y");
}

} // namespace
} // namespace brindle::test
