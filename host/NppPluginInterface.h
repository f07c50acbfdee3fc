// The records the Notepad++ plug-in interface passes: the editor's window handles, the menu item
// a plug-in offers, its shortcut, and the notification (opaque here; it is never read).
#pragma once

#include "host/HostTypes.h"

#include <cstdint>

namespace brindle {

using WindowHandle = void*;

struct NppData {
    WindowHandle _nppHandle = nullptr;
    WindowHandle _scintillaMainHandle = nullptr;
    WindowHandle _scintillaSecondHandle = nullptr;
};

struct ShortcutKey {
    bool _isCtrl;
    bool _isAlt;
    bool _isShift;
    unsigned char _key;
};

using PluginCommand = void(BRINDLE_PLUGIN_CALL*)();

inline constexpr int kMenuItemNameLength = 64;

struct FuncItem {
    char16_t _itemName[kMenuItemNameLength];
    PluginCommand _pFunc;
    int _cmdID;
    bool _init2Check;
    ShortcutKey* _pShKey;
};

// Opaque: the plug-in reads only the header it starts with (NotificationHeader, EditorMessages.h).
struct SCNotification;

// BOOL, UINT, WPARAM, LPARAM and LRESULT of the Windows API, by size.
using HostBool = int;
using HostUInt = unsigned int;
using HostWParam = std::uintptr_t;
using HostLParam = std::intptr_t;
using HostLResult = std::intptr_t;

} // namespace brindle
