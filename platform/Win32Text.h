// UTF-16 text at the Win32 edge: the API's wchar_t strings are the same UTF-16 units as our
// char16_t strings, so they are passed through by reinterpreting the pointer.
#pragma once

#include <string>

namespace brindle::platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide text is UTF-16");

inline const wchar_t* wideText(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline std::u16string fromWideText(const wchar_t* text, std::size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

} // namespace brindle::platform
