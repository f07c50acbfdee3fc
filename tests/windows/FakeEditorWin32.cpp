// The fake editor on Windows: three windows of one class answering from the FakeEditor's
// fields. The views are message-only windows (they need no desktop); the main window is a hidden
// top-level window where there is a desktop, so that it can own a message box, and message-only
// where there is none. Message boxes are caught by a timer on the main window, which runs inside
// the box's modal loop, reads the box and closes it.
#include "FakeEditor.h"

#include "host/EditorMessages.h"

#include <windows.h>

#include <cstring>

namespace brindle::host {

namespace {

constexpr UINT_PTR kBoxTimer = 1;
constexpr UINT kBoxTimerMilliseconds = 20;

class WindowsEditor;
// The one fake editor of the process, which the window procedure answers for.
WindowsEditor* current = nullptr;

class WindowsEditor final : public FakeEditor {
public:
    WindowsEditor() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &WindowsEditor::procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"BrindleFakeEditor";
        RegisterClassW(&windowClass);
        windows[0] = CreateWindowExW(0, L"BrindleFakeEditor", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                     100, nullptr, nullptr, windowClass.hInstance, nullptr);
        desktop = windows[0] != nullptr;
        for (HWND& window : windows) {
            if (window == nullptr)
                window = CreateWindowExW(0, L"BrindleFakeEditor", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                         nullptr, windowClass.hInstance, nullptr);
        }
        current = this;
    }
    ~WindowsEditor() override {
        current = nullptr;
        for (HWND window : windows)
            DestroyWindow(window);
    }

    bool created() const { return windows[0] && windows[1] && windows[2]; }
    bool hasDesktop() const override { return desktop; }

    NppData handles() const override { return {windows[0], windows[1], windows[2]}; }

    std::optional<ShownBox> runCommand(PluginCommand command) override {
        box.reset();
        SetTimer(windows[0], kBoxTimer, kBoxTimerMilliseconds, nullptr);
        command();
        KillTimer(windows[0], kBoxTimer);
        return box;
    }

private:
    static std::u16string windowText(HWND window) {
        wchar_t text[8192] = {};
        GetWindowTextW(window, text, static_cast<int>(std::size(text)));
        return std::u16string(reinterpret_cast<const char16_t*>(text));
    }

    static BOOL CALLBACK closeBox(HWND window, LPARAM) {
        wchar_t className[64] = {};
        GetClassNameW(window, className, static_cast<int>(std::size(className)));
        if (std::wcscmp(className, L"#32770") != 0 || current == nullptr)
            return TRUE;
        // The text of a message box is its static control of id 0xFFFF.
        current->box = ShownBox{windowText(window), windowText(GetDlgItem(window, 0xFFFF))};
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        return FALSE;
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        WindowsEditor* editor = current;
        if (editor == nullptr)
            return DefWindowProcW(window, message, wParam, lParam);
        if (window == editor->windows[0]) {
            if (message == NPPM_GETPLUGINSCONFIGDIR) {
                const std::u16string& folder = editor->configFolder;
                if (folder.empty() || folder.size() >= wParam)
                    return FALSE;
                std::memcpy(reinterpret_cast<void*>(lParam), folder.c_str(),
                            (folder.size() + 1) * sizeof(char16_t));
                return TRUE;
            }
            if (message == NPPM_ISDARKMODEENABLED)
                return editor->dark ? TRUE : FALSE;
            if (message == WM_TIMER && wParam == kBoxTimer) {
                EnumThreadWindows(GetCurrentThreadId(), &WindowsEditor::closeBox, 0);
                return 0;
            }
        }
        for (int view = 0; view < 2; ++view) {
            if (window != editor->windows[view + 1])
                continue;
            if (message == SCI_GETLEXERLANGUAGE) {
                const std::string& name = editor->viewLexers[view];
                if (lParam != 0)
                    std::memcpy(reinterpret_cast<char*>(lParam), name.c_str(), name.size() + 1);
                return static_cast<LRESULT>(name.size());
            }
            if (message == SCI_STYLESETFORE) {
                editor->colours.emplace_back(view, static_cast<int>(wParam),
                                             static_cast<std::uint32_t>(lParam));
                return 0;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND windows[3] = {};
    bool desktop = false;
    std::optional<ShownBox> box;
};

} // namespace

std::unique_ptr<FakeEditor> FakeEditor::create() {
    auto editor = std::make_unique<WindowsEditor>();
    if (!editor->created())
        return nullptr;
    return editor;
}

} // namespace brindle::host
