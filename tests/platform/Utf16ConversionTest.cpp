// UTF-8 <-> UTF-16 conversion of POSIX file names: well-formed text, non-BMP characters, and
// invalid bytes that must survive the round trip.
#include "platform/Utf16Conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle::test {
namespace {

using platform::utf16FromUtf8;
using platform::utf8FromUtf16;

struct Pair {
    std::string utf8;
    std::u16string utf16;
};

TEST(Utf16Conversion, WellFormedTextConvertsBothWays) {
    const Pair cases[] = {
        {"", u""},
        {"tree-sitter-json.dll", u"tree-sitter-json.dll"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\x7F", u"\x7F"},
        {"\xC2\x80", u"\x80"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xDF\xBF", u"\u07FF"},
        {"\xE0\xA0\x80", u"\u0800"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xED\x9F\xBF", u"\uD7FF"}, // just below the surrogates
        {"\xEE\x80\x80", u"\uE000"}, // just above them
        {"\xEF\xBB\xBF", u"\uFEFF"},
        {"\xEF\xBF\xBD", u"\uFFFD"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x90\x80\x80", u"\xD800\xDC00"}, // U+10000
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"}, // U+1F600
        {"\xF0\x90\x82\x80", u"\xD800\xDC80"}, // a low half inside the escape range
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"}, // U+10FFFF
        {"/tmp/\xC3\xA9t\xC3\xA9/\xF0\x9F\x98\x80.scm", u"/tmp/\u00E9t\u00E9/\xD83D\xDE00.scm"},
    };
    for (const Pair& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16);
        EXPECT_EQ(utf8FromUtf16(c.utf16), c.utf8);
    }
}

// Each byte of an ill-formed sequence becomes the lone surrogate U+DC00 + byte, and comes back
// as the same byte.
TEST(Utf16Conversion, InvalidBytesAreEscapedAndRestored) {
    const Pair cases[] = {
        {"\x80", u"\xDC80"}, // lone continuation byte
        {"\xBF", u"\xDCBF"},
        {"\xFF", u"\xDCFF"}, // never valid
        {"\xFE\xFF", u"\xDCFE\xDCFF"},
        {"\xC0\xAF", u"\xDCC0\xDCAF"}, // overlong '/'
        {"\xC1\xBF", u"\xDCC1\xDCBF"},
        {"\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},           // overlong, three bytes
        {"\xF0\x80\x80\xAF", u"\xDCF0\xDC80\xDC80\xDCAF"}, // overlong, four bytes
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},           // an encoded surrogate
        {"\xED\xBF\xBF", u"\xDCED\xDCBF\xDCBF"},
        {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"}, // above U+10FFFF
        {"\xF5\x80\x80\x80", u"\xDCF5\xDC80\xDC80\xDC80"},
        {"\xF8\x88\x80\x80\x80", u"\xDCF8\xDC88\xDC80\xDC80\xDC80"},
        {"\xE2\x82", u"\xDCE2\xDC82"}, // cut short at the end
        {"\xF0\x9F\x98", u"\xDCF0\xDC9F\xDC98"},
        {"\xC3", u"\xDCC3"},
        {"\xC3x", u"\xDCC3x"}, // cut short by an ASCII byte
        {"\xE2\x82x\xAC", u"\xDCE2\xDC82x\xDCAC"},
        {"a\xFF\xC3\xA9", u"a\xDCFF\u00E9"},                 // good text resumes at once
        {"tree-sitter-\xE9.dll", u"tree-sitter-\xDCE9.dll"}, // a Latin-1 file name
    };
    for (const Pair& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16);
        EXPECT_EQ(utf8FromUtf16(c.utf16), c.utf8);
    }
}

// Every byte string of one or two bytes, and every three-byte string led by a byte that starts
// a multi-byte sequence, survives UTF-8 -> UTF-16 -> UTF-8 unchanged.
TEST(Utf16Conversion, EveryShortByteStringRoundTrips) {
    std::string bytes;
    for (int a = 0; a < 256; ++a) {
        bytes.assign(1, static_cast<char>(a));
        ASSERT_EQ(utf8FromUtf16(utf16FromUtf8(bytes)), bytes) << a;
        for (int b = 0; b < 256; ++b) {
            bytes.assign({static_cast<char>(a), static_cast<char>(b)});
            ASSERT_EQ(utf8FromUtf16(utf16FromUtf8(bytes)), bytes) << a << ' ' << b;
        }
    }
    for (int a = 0xE0; a < 0x100; ++a) {
        for (int b = 0x70; b < 0xD0; ++b) {
            for (int c = 0x70; c < 0xD0; ++c) {
                bytes.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
                ASSERT_EQ(utf8FromUtf16(utf16FromUtf8(bytes)), bytes) << a << ' ' << b << ' ' << c;
            }
        }
    }
}

// Every UTF-16 unit that is not a surrogate, alone, survives UTF-16 -> UTF-8 -> UTF-16.
TEST(Utf16Conversion, EveryBmpCharacterRoundTrips) {
    for (char32_t unit = 0; unit < 0x10000; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue;
        const std::u16string text(1, static_cast<char16_t>(unit));
        ASSERT_EQ(utf16FromUtf8(utf8FromUtf16(text)), text) << static_cast<unsigned>(unit);
    }
}

// Surrogates that are neither a proper pair nor an escaped byte become U+FFFD.
TEST(Utf16Conversion, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {u"\xD800", replacement},
        {u"\xDBFF", replacement},
        {u"\xDC00", replacement},
        {u"\xDC7F", replacement},
        {u"\xDD00", replacement},
        {u"\xDFFF", replacement},
        {u"\xD800"
         u"a",
         replacement + "a"},
        {u"\xDE00\xD83D", replacement + replacement}, // a pair in the wrong order
        {u"\xD800\xD800\xDC00", replacement + "\xF0\x90\x80\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        EXPECT_EQ(utf8FromUtf16(c.utf16), c.utf8);
    }
}

} // namespace
} // namespace brindle::test
