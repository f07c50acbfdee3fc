// UTF-8 <-> UTF-16 conversion for the POSIX backends, whose file names are UTF-8 bytes.
#pragma once

#include <string>
#include <string_view>

namespace brindle::platform {

// Bytes that are not valid UTF-8 become the lone surrogates U+DC80..U+DCFF, so that every
// file name survives the round trip through utf16FromUtf8 and utf8FromUtf16 unchanged.
std::u16string utf16FromUtf8(std::string_view text);

// Inverse of utf16FromUtf8; an unpaired surrogate other than U+DC80..U+DCFF becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view text);

} // namespace brindle::platform
