// Win32 backend of the dialog of choices: an empty dialog template in memory, filled with
// static texts, check boxes and buttons when it opens, laid out in dialog units.
#include "platform/ChoiceDialog.h"
#include "platform/Win32Text.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace brindle::platform {

namespace {

// Dialog units.
constexpr int kMargin = 7;
constexpr int kColumnWidth = 150;
constexpr int kRowHeight = 11;
constexpr int kRowsPerColumn = 15;
constexpr int kIntroHeight = 26;
constexpr int kNoteHeight = 34;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
// Row i has the control id kFirstRowId + i. The ids grow upwards from here, so they meet neither
// the option's id just below nor the small IDOK and IDCANCEL.
constexpr int kFirstRowId = 1000;
constexpr int kOptionId = 999;

struct Layout {
    int columns;
    int rowsPerColumn;
    int width;
    int rowsTop;
    int optionTop;
    int noteTop;
    int buttonsTop;
    int height;
};

// Stacks the parts from top to bottom, each offset built on the one before. For 20 rows: 15 per
// column, 2 columns, width 2 * 150 + 14 = 314, rowsTop 33, optionTop 33 + 165 + 6 = 204, noteTop
// 230, buttonsTop 268, height 289. No rows at all still reserve one line and one column.
Layout layoutFor(std::size_t rowCount) {
    Layout layout{};
    const int rows = static_cast<int>(rowCount);
    layout.rowsPerColumn = std::clamp(rows, 1, kRowsPerColumn);
    layout.columns = std::max(1, (rows + kRowsPerColumn - 1) / kRowsPerColumn);
    // A single column of rows still gets the width of two, which the intro, option and note span.
    layout.width = std::max(2, layout.columns) * kColumnWidth + 2 * kMargin;
    layout.rowsTop = kMargin + kIntroHeight;
    layout.optionTop = layout.rowsTop + layout.rowsPerColumn * kRowHeight + 6;
    // The option may take two lines.
    layout.noteTop = layout.optionTop + 2 * kRowHeight + 4;
    layout.buttonsTop = layout.noteTop + kNoteHeight + 4;
    layout.height = layout.buttonsTop + kButtonHeight + kMargin;
    return layout;
}

// Lives in showChoiceDialog's frame and reaches the dialog procedure as a pointer. That holds
// because the modal call returns only after the dialog has closed, and the request outlives it
// too.
struct DialogState {
    const ChoiceDialogRequest* request;
    Layout layout;
    ChoiceDialogResult result;
};

// Takes its position and size in dialog units. MapDialogRect turns them into pixels by the
// dialog's own font, so the size is taken from the mapped corners. Returns null when the control
// could not be created.
HWND addControl(HWND dialog, const wchar_t* windowClass, const std::u16string& text, DWORD style,
                int x, int y, int width, int height, int id) {
    RECT area{x, y, x + width, y + height};
    MapDialogRect(dialog, &area);
    HWND control =
        CreateWindowExW(0, windowClass, wideText(text), WS_CHILD | WS_VISIBLE | style, area.left,
                        area.top, area.right - area.left, area.bottom - area.top, dialog,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // The dialog manager hands its font only to controls listed in the template. These are created
    // by hand and would otherwise show the system font.
    if (control != nullptr)
        SendMessageW(control, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    return control;
}

// Runs once, from WM_INITDIALOG. The order in which controls are created is also the order in
// which Tab visits them.
void fill(HWND dialog, const DialogState& state) {
    const ChoiceDialogRequest& request = *state.request;
    const Layout& layout = state.layout;
    const int inner = layout.width - 2 * kMargin;
    addControl(dialog, L"STATIC", request.intro, SS_LEFT, kMargin, kMargin, inner, kIntroHeight - 4,
               -1);
    for (std::size_t row = 0; row < request.rows.size(); ++row) {
        const int column = static_cast<int>(row) / layout.rowsPerColumn;
        const int line = static_cast<int>(row) % layout.rowsPerColumn;
        // WS_GROUP on the first row only makes the rows one group for the arrow keys; the option's
        // own WS_GROUP ends it.
        HWND box =
            addControl(dialog, L"BUTTON", request.rows[row],
                       BS_AUTOCHECKBOX | WS_TABSTOP | (row == 0 ? WS_GROUP : 0),
                       kMargin + column * kColumnWidth, layout.rowsTop + line * kRowHeight,
                       kColumnWidth - 4, kRowHeight - 1, kFirstRowId + static_cast<int>(row));
        // rowsTicked may be shorter than rows; a row without an entry starts unticked.
        if (box != nullptr && row < request.rowsTicked.size() && request.rowsTicked[row])
            SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    }
    HWND option = addControl(dialog, L"BUTTON", request.option,
                             BS_AUTOCHECKBOX | BS_MULTILINE | BS_TOP | WS_TABSTOP | WS_GROUP,
                             kMargin, layout.optionTop, inner, 2 * kRowHeight, kOptionId);
    if (option != nullptr && request.optionTicked)
        SendMessageW(option, BM_SETCHECK, BST_CHECKED, 0);
    addControl(dialog, L"STATIC", request.note, SS_LEFT, kMargin, layout.noteTop, inner,
               kNoteHeight, -1);
    const int right = layout.width - kMargin;
    // The dialog manager also sends IDOK for Enter, and IDCANCEL for Esc and the caption's close
    // button, so these ids serve the keyboard as well.
    addControl(dialog, L"BUTTON", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
               right - 2 * kButtonWidth - 4, layout.buttonsTop, kButtonWidth, kButtonHeight, IDOK);
    addControl(dialog, L"BUTTON", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, right - kButtonWidth,
               layout.buttonsTop, kButtonWidth, kButtonHeight, IDCANCEL);
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Kept in the window so that later messages, which do not carry the pointer, can find the
        // state.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        fill(dialog, *reinterpret_cast<DialogState*>(lParam));
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    const int command = LOWORD(wParam);
    // The stored pointer is null until WM_INITDIALOG has run, hence the check.
    if (command == IDOK && state != nullptr) {
        // The ticks are read from the controls before EndDialog, since they are gone by the time
        // the modal call returns. The result gets one entry per requested row, in the same order.
        state->result.rowsTicked.clear();
        for (std::size_t row = 0; row < state->request->rows.size(); ++row)
            state->result.rowsTicked.push_back(
                IsDlgButtonChecked(dialog, kFirstRowId + static_cast<int>(row)) == BST_CHECKED);
        state->result.optionTicked = IsDlgButtonChecked(dialog, kOptionId) == BST_CHECKED;
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    // Leaves the result untouched; showChoiceDialog discards it for any answer but IDOK.
    if (command == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// Appends one WORD per UTF-16 unit and a terminating zero; an empty text is the zero alone.
void appendText(std::vector<WORD>& words, const std::u16string& text) {
    words.insert(words.end(), text.begin(), text.end());
    words.push_back(0);
}

// DLGTEMPLATE, then no menu, the default class, the title, and the font (DS_SETFONT); no
// controls. The words start DWORD-aligned because a vector's storage is.
std::vector<WORD> dialogTemplate(const std::u16string& title, const Layout& layout) {
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    // This points into the vector's storage, so every header field must be set before the first
    // push_back below, which may move it.
    auto* head = reinterpret_cast<DLGTEMPLATE*>(words.data());
    head->style = DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    head->dwExtendedStyle = 0;
    head->cdit = 0;
    head->x = 0;
    head->y = 0;
    head->cx = static_cast<short>(layout.width);
    head->cy = static_cast<short>(layout.height);
    words.push_back(0); // menu
    words.push_back(0); // class
    appendText(words, title);
    words.push_back(9); // point size
    appendText(words, u"Segoe UI");
    return words;
}

} // namespace

std::optional<ChoiceDialogResult> showChoiceDialog(void* ownerWindow,
                                                   const ChoiceDialogRequest& request) {
    DialogState state{&request, layoutFor(request.rows.size()), {}};
    const std::vector<WORD> words = dialogTemplate(request.title, state.layout);
    const INT_PTR answer = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()),
        static_cast<HWND>(ownerWindow), &dialogProcedure, reinterpret_cast<LPARAM>(&state));
    // A failed call answers 0 or -1, so failure and Cancel both end here.
    if (answer != IDOK)
        return std::nullopt;
    return state.result;
}

} // namespace brindle::platform
