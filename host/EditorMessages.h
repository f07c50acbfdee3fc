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
// lParam: an int that receives the view with the focus (0 the main one, 1 the second).
inline constexpr std::uint32_t NPPM_GETCURRENTSCINTILLA = kNppMessageBase + 4;
// lParam: the id of a menu command of the editor, which it then runs.
inline constexpr std::uint32_t NPPM_MENUCOMMAND = kNppMessageBase + 48;
// Buffers, named by the editor's ids: the full path (wParam the buffer, lParam a buffer of
// UTF-16 units or null for the length), the id of the focused view's buffer, a buffer's
// LangType (wParam the buffer). A plug-in's lexer is set on the focused view's buffer with
// NPPM_SETCURRENTLANGTYPE (lParam the LangType): NPPM_SETBUFFERLANGTYPE refuses plug-ins'
// LangTypes (8.9.7 answers FALSE and changes nothing).
inline constexpr std::uint32_t NPPM_SETCURRENTLANGTYPE = kNppMessageBase + 6;
inline constexpr std::uint32_t NPPM_GETFULLPATHFROMBUFFERID = kNppMessageBase + 58;
inline constexpr std::uint32_t NPPM_GETCURRENTBUFFERID = kNppMessageBase + 60;
inline constexpr std::uint32_t NPPM_GETBUFFERLANGTYPE = kNppMessageBase + 64;
// wParam a LangType, lParam a buffer of UTF-16 units or null: its name (for a plug-in's lexer,
// the lexer's name); answers the length.
inline constexpr std::uint32_t NPPM_GETLANGUAGENAME = kNppMessageBase + 83;
// The editor's Edit > Comment/Uncomment > Toggle Single Line Comment (Ctrl+Q).
inline constexpr std::intptr_t IDM_EDIT_BLOCK_COMMENT = 42000 + 22;

// Notepad++'s notification codes start at 1000.
inline constexpr unsigned int kNppNotificationBase = 1000;
// A file was opened into the buffer idFrom names; the buffer idFrom names was activated (a view
// shows it, after the editor set its lexer and styles).
inline constexpr unsigned int NPPN_FILEOPENED = kNppNotificationBase + 4;
inline constexpr unsigned int NPPN_BUFFERACTIVATED = kNppNotificationBase + 10;
// Sent after the Style Configurator changed styles (a colour, a font, a theme).
inline constexpr unsigned int NPPN_WORDSTYLESUPDATED = kNppNotificationBase + 12;
// Sent when the user switched dark mode on or off.
inline constexpr unsigned int NPPN_DARKMODECHANGED = kNppNotificationBase + 27;

// Scintilla: wParam the style number, lParam the colour as 0x00BBGGRR.
inline constexpr std::uint32_t SCI_STYLESETFORE = 2051;
// wParam the style number; answers its colour as 0x00BBGGRR.
inline constexpr std::uint32_t SCI_STYLEGETFORE = 2481;
// lParam: a buffer for the lexer's name (null: only its length is answered).
inline constexpr std::uint32_t SCI_GETLEXERLANGUAGE = 4012;
// Text and selection: the length in bytes; the text (wParam the buffer's size, lParam the
// buffer, which gets a NUL after the text); the anchor and the caret of the main selection;
// the selection set (wParam anchor, lParam caret).
inline constexpr std::uint32_t SCI_GETLENGTH = 2006;
inline constexpr std::uint32_t SCI_GETTEXT = 2182;
inline constexpr std::uint32_t SCI_GETANCHOR = 2009;
inline constexpr std::uint32_t SCI_GETCURRENTPOS = 2008;
inline constexpr std::uint32_t SCI_SETSEL = 2160;
// lParam: a SciTextRangeFull whose text buffer gets the bytes [first, last) and a NUL.
inline constexpr std::uint32_t SCI_GETTEXTRANGEFULL = 2039;
// Edits: the bytes [wParam, lParam) become the target, which SCI_REPLACETARGET replaces with
// lParam's wParam bytes; between SCI_BEGINUNDOACTION and SCI_ENDUNDOACTION edits undo as one.
inline constexpr std::uint32_t SCI_SETTARGETRANGE = 2686;
inline constexpr std::uint32_t SCI_REPLACETARGET = 2194;
inline constexpr std::uint32_t SCI_BEGINUNDOACTION = 2078;
inline constexpr std::uint32_t SCI_ENDUNDOACTION = 2079;

struct SciTextRangeFull {
    std::intptr_t first;
    std::intptr_t last;
    char* text;
};

// The start of every notification the editor passes to beNotified (the Win32 NMHDR): the
// window it is from, that window's id (for Notepad++'s own notifications, often a buffer id)
// and the notification code.
struct NotificationHeader {
    void* hwndFrom;
    std::uintptr_t idFrom;
    unsigned int code;
};

} // namespace brindle
