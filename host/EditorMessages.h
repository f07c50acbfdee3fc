// The window messages and notification codes of Notepad++ and Scintilla the plug-in uses, and
// the header every notification starts with.
#pragma once

#include <cstdint>

namespace brindle {

// Notepad++'s messages start at WM_USER + 1000.
inline constexpr std::uint32_t kNppMessageBase = 0x0400 + 1000;
// wParam: the buffer's size in UTF-16 units; lParam: the buffer. Fills in the editor's plug-in
// configuration folder (answered during setInfo).
inline constexpr std::uint32_t NPPM_GETPLUGINSCONFIGDIR = kNppMessageBase + 46;
// Answers the editor's version: the major number in the high 16 bits, the minor in the low.
inline constexpr std::uint32_t NPPM_GETNPPVERSION = kNppMessageBase + 50;
// Answers the background colour of the editor's default style as a COLORREF (0x00BBGGRR)
// (NPPMSG + 90 answers its foreground; both found in the running Notepad++ 8.9.7).
inline constexpr std::uint32_t NPPM_GETEDITORDEFAULTBACKGROUNDCOLOR = kNppMessageBase + 91;
// Answers TRUE while dark mode is on (Notepad++ 8.4.1 and later; older ones answer 0).
inline constexpr std::uint32_t NPPM_ISDARKMODEENABLED = kNppMessageBase + 107;

// Notepad++'s notification codes start at 1000.
inline constexpr unsigned int kNppNotificationBase = 1000;
// Sent after the Style Configurator changed styles (a colour, a font, a theme).
inline constexpr unsigned int NPPN_WORDSTYLESUPDATED = kNppNotificationBase + 12;
// Sent when a buffer became the one a view shows (idFrom: the buffer), after the editor set its
// lexer and styles.
inline constexpr unsigned int NPPN_BUFFERACTIVATED = kNppNotificationBase + 10;
// Sent when the user switched dark mode on or off.
inline constexpr unsigned int NPPN_DARKMODECHANGED = kNppNotificationBase + 27;

// Scintilla: wParam the style number, lParam the colour as 0x00BBGGRR.
inline constexpr std::uint32_t SCI_STYLESETFORE = 2051;
// lParam: a buffer for the lexer's name (null: only its length is answered).
inline constexpr std::uint32_t SCI_GETLEXERLANGUAGE = 4012;

// The start of every notification the editor passes to beNotified (the Win32 NMHDR): the
// window it is from, that window's id (for Notepad++'s own notifications, often a buffer id)
// and the notification code.
struct NotificationHeader {
    void* hwndFrom;
    std::uintptr_t idFrom;
    unsigned int code;
};

} // namespace brindle
