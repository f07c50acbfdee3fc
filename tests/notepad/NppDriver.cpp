// A test plug-in for the real Notepad++: when the editor is ready it reads a script of commands
// (the file named by NPPDRIVER_SCRIPT), drives the editor as a user would (opens files, picks
// languages, types, switches tabs, folds, presses the controls of the editor's dialogs with the
// messages a click sends) and writes what the editor shows: every byte's style, every line's
// fold level, which lines fold-all leaves visible, the styles' colours and fonts, and how long
// each step took.
// Steps that wait return to the editor's own message loop, so its painting and idle styling run
// between them exactly as they do for a user.
//
// It also offers one lexer of its own, probe.stall, whose calls are logged: it can be told to
// write no styles for its next calls, to learn what the editor does with a lexer that leaves
// the styled end where it was.
#include "host/ILexer.h"
#include "host/NppPluginInterface.h"
#include "support/StubLexer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace brindle;

namespace {

// Notepad++'s messages (WM_USER + 1000 on) and notifications (1000 on).
constexpr UINT kNppMsg = WM_USER + 1000;
constexpr UINT NPPM_GETCURRENTSCINTILLA = kNppMsg + 4;
constexpr UINT NPPM_GETCURRENTLANGTYPE = kNppMsg + 5;
constexpr UINT NPPM_SETCURRENTLANGTYPE = kNppMsg + 6;
constexpr UINT NPPM_GETMENUHANDLE = kNppMsg + 25;
constexpr UINT NPPM_ACTIVATEDOC = kNppMsg + 28;
constexpr UINT NPPM_MENUCOMMAND = kNppMsg + 48;
constexpr UINT NPPM_GETPOSFROMBUFFERID = kNppMsg + 57;
constexpr UINT NPPM_GETCURRENTBUFFERID = kNppMsg + 60;
constexpr UINT NPPM_DOOPEN = kNppMsg + 77;
constexpr UINT NPPM_GETLANGUAGENAME = kNppMsg + 83;
constexpr UINT NPPM_ISDARKMODEENABLED = kNppMsg + 107;
constexpr unsigned kNppnReady = 1000 + 1;
constexpr unsigned kNppnBufferActivated = 1000 + 10;
constexpr unsigned kNppnLangChanged = 1000 + 11;
constexpr unsigned kNppnWordStylesUpdated = 1000 + 12;
constexpr unsigned kNppnDarkModeChanged = 1000 + 27;

// Scintilla's messages.
constexpr UINT SCI_INSERTTEXT = 2003;
constexpr UINT SCI_GETLENGTH = 2006;
constexpr UINT SCI_GETCHARAT = 2007;
constexpr UINT SCI_GETSTYLEAT = 2010;
constexpr UINT SCI_SETSAVEPOINT = 2014;
constexpr UINT SCI_GOTOPOS = 2025;
constexpr UINT SCI_GETENDSTYLED = 2028;
constexpr UINT SCI_GETLINECOUNT = 2154;
constexpr UINT SCI_SETSEL = 2160;
constexpr UINT SCI_GETDIRECTFUNCTION = 2184;
constexpr UINT SCI_GETDIRECTPOINTER = 2185;
constexpr UINT SCI_GETFOLDLEVEL = 2223;
constexpr UINT SCI_GETLINEVISIBLE = 2228;
constexpr UINT SCI_POSITIONFROMLINE = 2167;
constexpr UINT SCI_STYLEGETFORE = 2481;
constexpr UINT SCI_STYLEGETBOLD = 2483;
constexpr UINT SCI_STYLEGETITALIC = 2484;
constexpr UINT SCI_STYLEGETSIZE = 2485;
constexpr UINT SCI_STYLEGETFONT = 2486;
constexpr UINT SCI_POSITIONBEFORE = 2417;
constexpr UINT SCI_POSITIONAFTER = 2418;
constexpr UINT SCI_DELETERANGE = 2645;
constexpr UINT SCI_FOLDALL = 2662;
constexpr UINT SCI_SETIDLESTYLING = 2692;
constexpr UINT SCI_GETIDLESTYLING = 2693;
constexpr UINT SCI_COLOURISE = 4003;
constexpr UINT SCI_GETLEXERLANGUAGE = 4012;

NppData npp{};
FuncItem menu[1]{};
std::FILE* out = nullptr;
std::vector<std::string> script;
std::size_t nextStep = 0;
HWND timerWindow = nullptr;
std::map<std::string, UINT_PTR> buffers; // path as written in the script → buffer id
bool logNotifications = false;

double nowMs() {
    static LARGE_INTEGER frequency{};
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::wstring widen(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1)
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
    return wide;
}

// "\n", "\t", "\s" (a space) and "\\" in a script's text.
std::string unescape(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        const char c = text[++i];
        result += c == 'n' ? '\n' : c == 't' ? '\t' : c == 's' ? ' ' : c == 'r' ? '\r' : c;
    }
    return result;
}

// The current view's Scintilla, called through its direct function: no window message per
// call, so reading a megabyte's styles takes milliseconds.
struct View {
    HWND window = nullptr;
    using Direct = intptr_t(__cdecl*)(void*, UINT, uintptr_t, intptr_t);
    Direct direct = nullptr;
    void* pointer = nullptr;

    intptr_t call(UINT message, uintptr_t wParam = 0, intptr_t lParam = 0) const {
        return direct(pointer, message, wParam, lParam);
    }
};

View currentView() {
    int which = 0;
    SendMessageW(static_cast<HWND>(npp._nppHandle), NPPM_GETCURRENTSCINTILLA, 0,
                 reinterpret_cast<LPARAM>(&which));
    View view;
    view.window =
        static_cast<HWND>(which == 0 ? npp._scintillaMainHandle : npp._scintillaSecondHandle);
    view.direct =
        reinterpret_cast<View::Direct>(SendMessageW(view.window, SCI_GETDIRECTFUNCTION, 0, 0));
    view.pointer = reinterpret_cast<void*>(SendMessageW(view.window, SCI_GETDIRECTPOINTER, 0, 0));
    return view;
}

void paint(const View& view) {
    UpdateWindow(view.window);
}

// The editor's LangType of a language by its name (a built-in's short name such as "Python",
// or an external lexer's name), or -1.
int langTypeOf(const std::string& name) {
    const std::wstring wanted = widen(name);
    for (int type = 0; type < 200; ++type) {
        wchar_t buffer[256] = {};
        const LRESULT length =
            SendMessageW(static_cast<HWND>(npp._nppHandle), NPPM_GETLANGUAGENAME, type, 0);
        if (length <= 0 || length >= 255)
            continue;
        SendMessageW(static_cast<HWND>(npp._nppHandle), NPPM_GETLANGUAGENAME, type,
                     reinterpret_cast<LPARAM>(buffer));
        if (_wcsicmp(buffer, wanted.c_str()) == 0)
            return type;
    }
    return -1;
}

std::string lexerName(const View& view) {
    char buffer[256] = {};
    const intptr_t length = view.call(SCI_GETLEXERLANGUAGE, 0, 0);
    if (length <= 0 || length >= 255)
        return "";
    view.call(SCI_GETLEXERLANGUAGE, 0, reinterpret_cast<intptr_t>(buffer));
    return buffer;
}

// Styles as runs of equal style and every line's level, the way `brindle dump` writes them
// (without the style names).
bool writeDump(const View& view, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const intptr_t length = view.call(SCI_GETLENGTH);
    std::fprintf(file, "lexer %s\nrange 0 %lld\nruns\n", lexerName(view).c_str(),
                 static_cast<long long>(length));
    intptr_t runStart = 0;
    int runStyle = length > 0 ? static_cast<int>(view.call(SCI_GETSTYLEAT, 0)) : 0;
    for (intptr_t at = 1; at <= length; ++at) {
        const int style = at < length ? static_cast<int>(view.call(SCI_GETSTYLEAT, at)) : -1;
        if (style != runStyle) {
            std::fprintf(file, "%lld %lld %d\n", static_cast<long long>(runStart),
                         static_cast<long long>(at), runStyle);
            runStart = at;
            runStyle = style;
        }
    }
    std::fprintf(file, "levels\n");
    const intptr_t lines = view.call(SCI_GETLINECOUNT);
    for (intptr_t line = 0; line < lines; ++line)
        std::fprintf(file, "%lld 0x%04X\n", static_cast<long long>(line),
                     static_cast<unsigned>(view.call(SCI_GETFOLDLEVEL, line)));
    std::fclose(file);
    return true;
}

bool writeVisibleLines(const View& view, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const intptr_t lines = view.call(SCI_GETLINECOUNT);
    for (intptr_t line = 0; line < lines; ++line) {
        if (view.call(SCI_GETLINEVISIBLE, line))
            std::fprintf(file, "%lld\n", static_cast<long long>(line));
    }
    std::fclose(file);
    return true;
}

bool writeText(const View& view, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const intptr_t length = view.call(SCI_GETLENGTH);
    std::string text(static_cast<std::size_t>(length), '\0');
    for (intptr_t at = 0; at < length; ++at)
        text[static_cast<std::size_t>(at)] = static_cast<char>(view.call(SCI_GETCHARAT, at));
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return true;
}

// Snippets that open and close strings, comments, blocks and tags in the pack's languages.
const char* const kSnippets[] = {"x",     " ",
                                 "\n",    "(",
                                 ")",     "{",
                                 "}",     "\"",
                                 "'",     "#",
                                 "//",    "/*",
                                 "*/",    ":",
                                 ";",     "1",
                                 "<a>",   "</a>",
                                 "-- ",   "def f():\n    ",
                                 "\t",    "if ",
                                 "end\n", "[",
                                 "]",     "fn main() {\n"};

void randomEdits(const View& view, unsigned seed, int count, bool painted) {
    unsigned state = seed * 2654435761u + 1;
    auto next = [&state](unsigned below) {
        state = state * 1664525u + 1013904223u;
        return below == 0 ? 0u : (state >> 8) % below;
    };
    for (int i = 0; i < count; ++i) {
        const intptr_t length = view.call(SCI_GETLENGTH);
        // A character's start: edits never split a UTF-8 sequence.
        intptr_t at = static_cast<intptr_t>(next(static_cast<unsigned>(length) + 1));
        if (at < length)
            at = view.call(SCI_POSITIONBEFORE, at + 1);
        if (next(10) < 6 || length == 0) {
            const char* snippet = kSnippets[next(sizeof kSnippets / sizeof kSnippets[0])];
            view.call(SCI_INSERTTEXT, at, reinterpret_cast<intptr_t>(snippet));
        } else {
            intptr_t end = at;
            for (unsigned n = 1 + next(6); n > 0 && end < length; --n)
                end = view.call(SCI_POSITIONAFTER, end);
            view.call(SCI_DELETERANGE, at, end - at);
        }
        if (painted)
            paint(view);
    }
}

// --- The probe lexer ---------------------------------------------------------------------------

struct LexCall {
    double at;
    char kind; // 'L' Lex, 'F' Fold
    Position start;
    Position length;
    intptr_t endStyled;
};

std::vector<LexCall> probeCalls;
int probeStallsLeft = 0;
int probeCreated = 0;
int probeReleased = 0;
bool probeRewind = false; // a stalled call still moves the styled end back to its start
IDocument* probeDocument = nullptr;

// Every method it does not write here answers as the shared stub does.
class ProbeLexer final : public test::StubLexer {
public:
    void BRINDLE_METHOD Release() override {
        ++probeReleased;
        delete this;
    }

    // While stalled it writes nothing; otherwise every requested byte gets style 1.
    void BRINDLE_METHOD Lex(PositionU startPos, Position lengthDoc, int,
                            IDocument* document) override {
        probeDocument = document;
        const auto start = static_cast<Position>(startPos);
        probeCalls.push_back(
            {nowMs(), 'L', start, lengthDoc, currentView().call(SCI_GETENDSTYLED)});
        if (probeStallsLeft > 0) {
            --probeStallsLeft;
            if (probeRewind)
                document->StartStyling(start);
            return;
        }
        std::string styles(static_cast<std::size_t>(lengthDoc), '\1');
        document->StartStyling(start);
        document->SetStyles(lengthDoc, styles.data());
    }

    void BRINDLE_METHOD Fold(PositionU startPos, Position lengthDoc, int, IDocument*) override {
        probeCalls.push_back({nowMs(), 'F', static_cast<Position>(startPos), lengthDoc,
                              currentView().call(SCI_GETENDSTYLED)});
    }

    int BRINDLE_METHOD NamedStyles() override { return 2; }
    const char* BRINDLE_METHOD NameOfStyle(int style) override {
        return style == 1 ? "PROBE_TEXT" : "PROBE_DEFAULT";
    }
    const char* BRINDLE_METHOD GetName() override { return "probe.stall"; }
};

// The calls since the last mark: how many, when, and the first few in full.
void writeProbeLog(const std::string& label, double since) {
    int lexCalls = 0;
    int foldCalls = 0;
    for (const LexCall& call : probeCalls)
        (call.kind == 'L' ? lexCalls : foldCalls) += 1;
    std::fprintf(out,
                 "probe %s lex-calls %d fold-calls %d created %d released %d first-ms %.1f "
                 "last-ms %.1f\n",
                 label.c_str(), lexCalls, foldCalls, probeCreated, probeReleased,
                 probeCalls.empty() ? -1.0 : probeCalls.front().at - since,
                 probeCalls.empty() ? -1.0 : probeCalls.back().at - since);
    std::size_t shown = 0;
    for (const LexCall& call : probeCalls) {
        if (call.kind != 'L')
            continue;
        if (++shown > 12)
            break;
        std::fprintf(out, "  lex at-ms %.1f start %lld length %lld endStyled %lld\n",
                     call.at - since, static_cast<long long>(call.start),
                     static_cast<long long>(call.length), static_cast<long long>(call.endStyled));
    }
}

// --- The editor's dialogs ------------------------------------------------------------------------

std::string narrow(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

// The editor's dialog of that title (its modeless dialogs stay, hidden, once opened); null when
// there is none.
HWND dialogTitled(const std::string& title) {
    return FindWindowW(L"#32770", widen(title).c_str());
}

// The control of that id in the window or in a window inside it (the pages of the Preferences
// are dialogs inside the dialog); null when there is none.
HWND controlIn(HWND window, int id) {
    if (window == nullptr)
        return nullptr;
    if (HWND direct = GetDlgItem(window, id))
        return direct;
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(data);
            if (GetDlgCtrlID(child) != wanted->id)
                return TRUE;
            wanted->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string classOf(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 127);
    return narrow(name);
}

// Every window inside the dialog: its id, class, text, place in the dialog and whether it shows.
void writeControls(HWND dialog, std::FILE* file) {
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            auto* target = reinterpret_cast<std::FILE*>(data);
            wchar_t text[128] = {};
            GetWindowTextW(child, text, 127);
            RECT box{};
            GetWindowRect(child, &box);
            MapWindowPoints(HWND_DESKTOP, GetAncestor(child, GA_ROOT),
                            reinterpret_cast<POINT*>(&box), 2);
            std::fprintf(target, "control %d %s \"%s\" %ld %ld %ld %ld %s\n", GetDlgCtrlID(child),
                         classOf(child).c_str(), narrow(text).c_str(), box.left, box.top,
                         box.right - box.left, box.bottom - box.top,
                         IsWindowVisible(child) ? "shown" : "hidden");
            // A list's or combo box's items, one a line.
            const bool combo = classOf(child) == "ComboBox";
            if (combo || classOf(child) == "ListBox") {
                const LRESULT count = SendMessageW(child, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
                for (LRESULT item = 0; item < count; ++item) {
                    wchar_t itemText[256] = {};
                    if (SendMessageW(child, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, item, 0) < 255)
                        SendMessageW(child, combo ? CB_GETLBTEXT : LB_GETTEXT, item,
                                     reinterpret_cast<LPARAM>(itemText));
                    std::fprintf(target, "  item %s\n", narrow(itemText).c_str());
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(file));
}

// Chooses the item of that text ("*": the last item) in a list or combo box as a user's click
// does: the selection, then the change notice to the box's dialog. The item's text; empty when
// there is no such item.
std::string selectItem(HWND control, const std::string& text) {
    if (control == nullptr)
        return "";
    const bool combo = _stricmp(classOf(control).c_str(), "ComboBox") == 0;
    const std::wstring wide = widen(text);
    const LRESULT index =
        text == "*" ? SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0) - 1
                    : SendMessageW(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                                   static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide.c_str()));
    wchar_t chosen[256] = {};
    if (index < 0 ||
        SendMessageW(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0) >= 255)
        return "";
    SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, index,
                 reinterpret_cast<LPARAM>(chosen));
    SendMessageW(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(GetParent(control), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(control), combo ? CBN_SELCHANGE : LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(control));
    return narrow(chosen);
}

// The windows the editor's thread shows that hold a control of that id.
HWND shownWindowWith(int id) {
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(data);
            if (!IsWindowVisible(window) || GetDlgItem(window, wanted->id) == nullptr)
                return TRUE;
            wanted->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The Style Configurator's colour pickers are windows without an id (buttons that show an "F"):
// the foreground's above the background's.
HWND colourPicker(HWND dialog, bool background) {
    std::vector<std::pair<long, HWND>> pickers;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t text[8] = {};
            GetWindowTextW(child, text, 7);
            if (GetDlgCtrlID(child) == 0 && classOf(child) == "Button" &&
                std::wcscmp(text, L"F") == 0) {
                RECT box{};
                GetWindowRect(child, &box);
                reinterpret_cast<std::vector<std::pair<long, HWND>>*>(data)->push_back(
                    {box.top, child});
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&pickers));
    std::sort(pickers.begin(), pickers.end());
    const std::size_t which = background ? 1 : 0;
    return which < pickers.size() ? pickers[which].second : nullptr;
}

// Picks a colour as a user does: a click on the picker opens its list of colours, and choosing
// the item at that index sends the colour to the picker, which tells the dialog. The colour as
// RRGGBB; empty when a window was not there.
std::string pickColour(HWND picker, int index) {
    constexpr int kColourList = 2101;
    if (picker == nullptr)
        return "";
    RECT client{};
    GetClientRect(picker, &client);
    SendMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(client.right / 2, client.bottom / 2));
    SendMessageW(picker, WM_LBUTTONUP, 0, MAKELPARAM(client.right / 2, client.bottom / 2));
    const HWND popup = shownWindowWith(kColourList);
    const HWND list = popup != nullptr ? GetDlgItem(popup, kColourList) : nullptr;
    if (list == nullptr || SendMessageW(list, LB_SETCURSEL, index, 0) == LB_ERR)
        return "";
    const auto bgr = static_cast<unsigned>(SendMessageW(list, LB_GETITEMDATA, index, 0));
    SendMessageW(popup, WM_COMMAND, MAKEWPARAM(kColourList, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", bgr & 0xFF, (bgr >> 8) & 0xFF,
                  (bgr >> 16) & 0xFF);
    return text;
}

// --- The script ----------------------------------------------------------------------------------

std::vector<std::string> words(const std::string& line, std::size_t count) {
    // The first count-1 words split at spaces; the last takes the rest of the line.
    std::vector<std::string> result;
    std::size_t at = 0;
    while (result.size() + 1 < count && at < line.size()) {
        const std::size_t space = line.find(' ', at);
        if (space == std::string::npos) {
            result.push_back(line.substr(at));
            at = line.size();
            break;
        }
        result.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    if (at < line.size())
        result.push_back(line.substr(at));
    result.resize(count);
    return result;
}

struct Typing {
    std::vector<double> keys;
    std::string label;
    std::string text;
    intptr_t position = 0;
    std::size_t next = 0;
    int interval = 0;
};
Typing typing;
// wait-styled: polled from the timer until the document is styled to its end.
struct StyledWait {
    std::string label;
    double deadline = 0;
};
StyledWait styledWait;
double mark = 0;
double probeSince = 0;
std::vector<double> openTimes;

void writeSummary(const std::string& label, std::vector<double> values) {
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    std::fprintf(out, "time %s median-ms %.2f p90-ms %.2f max-ms %.2f n %zu\n", label.c_str(),
                 values[values.size() / 2], values[values.size() * 9 / 10], values.back(),
                 values.size());
}

bool openFile(const std::string& path) {
    const std::wstring wide = widen(path);
    if (!SendMessageW(static_cast<HWND>(npp._nppHandle), NPPM_DOOPEN, 0,
                      reinterpret_cast<LPARAM>(wide.c_str())))
        return false;
    buffers[path] = static_cast<UINT_PTR>(
        SendMessageW(static_cast<HWND>(npp._nppHandle), NPPM_GETCURRENTBUFFERID, 0, 0));
    return true;
}

bool chooseLanguage(const std::string& name) {
    const int type = langTypeOf(name);
    if (type < 0)
        return false;
    SendMessageW(static_cast<HWND>(npp._nppHandle), NPPM_SETCURRENTLANGTYPE, 0, type);
    return true;
}

bool activate(const std::string& path) {
    const auto found = buffers.find(path);
    if (found == buffers.end())
        return false;
    const LRESULT position =
        SendMessageW(static_cast<HWND>(npp._nppHandle), NPPM_GETPOSFROMBUFFERID, found->second, 0);
    if (position < 0)
        return false;
    SendMessageW(static_cast<HWND>(npp._nppHandle), NPPM_ACTIVATEDOC, position >> 30,
                 position & 0x3FFFFFFF);
    return true;
}

// The command id of the first item of the Plugins menu (or its sub-menus) whose text starts
// with `text`; 0 when there is none.
UINT pluginCommandId(HMENU items, const std::wstring& text) {
    const int count = items != nullptr ? GetMenuItemCount(items) : 0;
    for (int item = 0; item < count; ++item) {
        if (HMENU sub = GetSubMenu(items, item)) {
            if (const UINT id = pluginCommandId(sub, text))
                return id;
            continue;
        }
        wchar_t name[256] = {};
        GetMenuStringW(items, static_cast<UINT>(item), name, 255, MF_BYPOSITION);
        if (!text.empty() && std::wstring(name).rfind(text, 0) == 0)
            return GetMenuItemID(items, item);
    }
    return 0;
}

// Runs one line; answers how long to wait before the next (-1: go on at once).
int runStep(const std::string& line) {
    const std::string command = words(line, 2)[0];
    const View view = currentView();
    if (command.empty() || command[0] == '#')
        return -1;
    if (command == "wait")
        return std::stoi(words(line, 2)[1]);
    if (command == "note") {
        std::fprintf(out, "%s\n", words(line, 2)[1].c_str());
    } else if (command == "open") {
        const std::string path = words(line, 2)[1];
        if (!openFile(path))
            std::fprintf(out, "error open %s\n", path.c_str());
    } else if (command == "lang") {
        const std::string name = words(line, 2)[1];
        if (!chooseLanguage(name))
            std::fprintf(out, "error lang %s\n", name.c_str());
    } else if (command == "activate") {
        const std::string path = words(line, 2)[1];
        if (!activate(path))
            std::fprintf(out, "error activate %s\n", path.c_str());
    } else if (command == "paint") {
        paint(view);
    } else if (command == "colourise") {
        view.call(SCI_COLOURISE, 0, -1);
    } else if (command == "dump") {
        const std::string path = words(line, 2)[1];
        if (!writeDump(view, path))
            std::fprintf(out, "error dump %s\n", path.c_str());
    } else if (command == "visible") {
        const std::string path = words(line, 2)[1];
        if (!writeVisibleLines(view, path))
            std::fprintf(out, "error visible %s\n", path.c_str());
    } else if (command == "foldall") {
        view.call(SCI_FOLDALL, 0);
    } else if (command == "unfoldall") {
        view.call(SCI_FOLDALL, 1);
    } else if (command == "insert") {
        const auto args = words(line, 3);
        const std::string text = unescape(args[2]);
        view.call(SCI_INSERTTEXT, std::stoll(args[1]), reinterpret_cast<intptr_t>(text.c_str()));
    } else if (command == "delete") {
        const auto args = words(line, 3);
        view.call(SCI_DELETERANGE, std::stoll(args[1]), std::stoll(args[2]));
    } else if (command == "type") {
        // type LABEL LINE INTERVAL TEXT: at the start of the line, shown on screen, one key a
        // step, each painted and timed.
        const auto args = words(line, 5);
        typing = Typing{};
        typing.label = args[1];
        typing.position = view.call(SCI_POSITIONFROMLINE, std::stoll(args[2]));
        view.call(SCI_GOTOPOS, typing.position);
        typing.interval = std::stoi(args[3]);
        typing.text = unescape(args[4]);
        return 0;
    } else if (command == "time-open") {
        // time-open LABEL PATH LANGUAGE: open, choose the language, paint the screen.
        const auto args = words(line, 4);
        const double start = nowMs();
        if (!openFile(args[2]) || !chooseLanguage(args[3]))
            std::fprintf(out, "error time-open %s\n", args[2].c_str());
        paint(currentView());
        std::fprintf(out, "time %s ms %.2f\n", args[1].c_str(), nowMs() - start);
    } else if (command == "time-lang") {
        // time-lang LABEL LANGUAGE: choose the language of the open file, paint the screen.
        const auto args = words(line, 3);
        const double start = nowMs();
        if (!chooseLanguage(args[2]))
            std::fprintf(out, "error time-lang %s\n", args[2].c_str());
        paint(currentView());
        std::fprintf(out, "time %s ms %.2f\n", args[1].c_str(), nowMs() - start);
    } else if (command == "time-activate") {
        const auto args = words(line, 3);
        const double start = nowMs();
        if (!activate(args[2]))
            std::fprintf(out, "error time-activate %s\n", args[2].c_str());
        paint(currentView());
        std::fprintf(out, "time %s ms %.2f\n", args[1].c_str(), nowMs() - start);
    } else if (command == "edits") {
        // edits SEED COUNT [unpainted]: a burst of random insertions and deletions, each
        // painted (or none of them), with no idle time between them: keys faster than the
        // editor's idle styling, or edits faster than its painting.
        const auto args = words(line, 4);
        randomEdits(view, static_cast<unsigned>(std::stoul(args[1])), std::stoi(args[2]),
                    args[3] != "unpainted");
    } else if (command == "save-text") {
        const std::string path = words(line, 2)[1];
        if (!writeText(view, path))
            std::fprintf(out, "error save-text %s\n", path.c_str());
    } else if (command == "mark") {
        mark = nowMs();
    } else if (command == "wait-styled") {
        // wait-styled LABEL TIMEOUT: until the editor styled the whole document; the time since
        // the mark.
        const auto args = words(line, 3);
        styledWait.label = args[1];
        styledWait.deadline = nowMs() + std::stoi(args[2]);
        return 0;
    } else if (command == "idlestyling") {
        std::fprintf(out, "idlestyling was %lld\n",
                     static_cast<long long>(view.call(SCI_GETIDLESTYLING)));
        const std::string value = words(line, 2)[1];
        if (!value.empty())
            view.call(SCI_SETIDLESTYLING, std::stoi(value));
    } else if (command == "endstyled") {
        std::fprintf(out, "endstyled %s %lld of %lld\n", words(line, 2)[1].c_str(),
                     static_cast<long long>(view.call(SCI_GETENDSTYLED)),
                     static_cast<long long>(view.call(SCI_GETLENGTH)));
    } else if (command == "lexer") {
        std::fprintf(out, "lexer %s\n", lexerName(view).c_str());
    } else if (command == "colours") {
        // colours PATH: the text colour of the lexer's fourteen styles, as RRGGBB.
        const std::string path = words(line, 2)[1];
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            for (int style = 0; style < 14; ++style) {
                const auto bgr = static_cast<unsigned>(view.call(SCI_STYLEGETFORE, style));
                std::fprintf(file, "%d %02X%02X%02X\n", style, bgr & 0xFF, (bgr >> 8) & 0xFF,
                             (bgr >> 16) & 0xFF);
            }
            std::fclose(file);
        } else {
            std::fprintf(out, "error colours %s\n", path.c_str());
        }
    } else if (command == "darkmode") {
        std::fprintf(out, "darkmode %lld\n",
                     static_cast<long long>(SendMessageW(static_cast<HWND>(npp._nppHandle),
                                                         NPPM_ISDARKMODEENABLED, 0, 0)));
    } else if (command == "menu") {
        SendMessageW(static_cast<HWND>(npp._nppHandle), NPPM_MENUCOMMAND, 0,
                     std::stoi(words(line, 2)[1]));
    } else if (command == "select") {
        // select ANCHOR CARET
        const auto args = words(line, 3);
        view.call(SCI_SETSEL, std::stoull(args[1]), std::stoll(args[2]));
    } else if (command == "plugin-command" || command == "plugin-command-posted") {
        // plugin-command TEXT: runs the plug-in command whose menu item starts with TEXT; posted,
        // it runs after this step, so that a command opening a modal dialog lets the script go
        // on (the dialog's message loop runs the next steps).
        const std::string text = words(line, 2)[1];
        const UINT id =
            pluginCommandId(reinterpret_cast<HMENU>(SendMessageW(static_cast<HWND>(npp._nppHandle),
                                                                 NPPM_GETMENUHANDLE, 0, 0)),
                            widen(text));
        if (id == 0)
            std::fprintf(out, "error plugin-command %s\n", text.c_str());
        else if (command == "plugin-command")
            SendMessageW(static_cast<HWND>(npp._nppHandle), NPPM_MENUCOMMAND, 0, id);
        else
            PostMessageW(static_cast<HWND>(npp._nppHandle), WM_COMMAND, id, 0);
    } else if (command == "dialog-click") {
        // dialog-click ID TITLE: clicks the control of that id in the dialog of that title.
        const auto args = words(line, 3);
        const HWND control = controlIn(dialogTitled(args[2]), std::stoi(args[1]));
        if (control == nullptr)
            std::fprintf(out, "error dialog-click %s\n", line.c_str());
        else
            PostMessageW(control, BM_CLICK, 0, 0);
    } else if (command == "dialog-select") {
        // dialog-select ID TEXT TITLE: chooses the item TEXT ("\s" for a space) of the list or
        // combo box of that id in the dialog of that title ("*": its last item).
        const auto args = words(line, 4);
        const std::string chosen =
            selectItem(controlIn(dialogTitled(args[3]), std::stoi(args[1])), unescape(args[2]));
        if (chosen.empty())
            std::fprintf(out, "error dialog-select %s\n", line.c_str());
        else
            std::fprintf(out, "selected %s %s\n", args[1].c_str(), chosen.c_str());
    } else if (command == "colour-pick") {
        // colour-pick fg|bg INDEX TITLE: the colour at INDEX of the picker's list, for the style
        // chosen in the Style Configurator (of that title).
        const auto args = words(line, 4);
        const std::string picked =
            pickColour(colourPicker(dialogTitled(args[3]), args[1] == "bg"), std::stoi(args[2]));
        if (picked.empty())
            std::fprintf(out, "error colour-pick %s\n", line.c_str());
        else
            std::fprintf(out, "picked %s %s\n", args[1].c_str(), picked.c_str());
    } else if (command == "controls") {
        // controls PATH TITLE: the windows inside the dialog of that title.
        const auto args = words(line, 3);
        const HWND dialog = dialogTitled(args[2]);
        std::FILE* file = dialog != nullptr ? std::fopen(args[1].c_str(), "wb") : nullptr;
        if (file == nullptr) {
            std::fprintf(out, "error controls %s\n", line.c_str());
        } else {
            writeControls(dialog, file);
            std::fclose(file);
        }
    } else if (command == "fonts") {
        // fonts PATH: each of the lexer's fourteen styles' bold, italic, size and font name.
        const std::string path = words(line, 2)[1];
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            for (int style = 0; style < 14; ++style) {
                char font[128] = {};
                if (view.call(SCI_STYLEGETFONT, style, 0) < 127)
                    view.call(SCI_STYLEGETFONT, style, reinterpret_cast<intptr_t>(font));
                std::fprintf(file, "%d bold %d italic %d size %d font %s\n", style,
                             static_cast<int>(view.call(SCI_STYLEGETBOLD, style)),
                             static_cast<int>(view.call(SCI_STYLEGETITALIC, style)),
                             static_cast<int>(view.call(SCI_STYLEGETSIZE, style)), font);
            }
            std::fclose(file);
        } else {
            std::fprintf(out, "error fonts %s\n", path.c_str());
        }
    } else if (command == "copy") {
        // copy FROM TO: a file as it is at this step (the editor's and the plug-ins' files).
        const auto args = words(line, 3);
        if (!CopyFileW(widen(args[1]).c_str(), widen(args[2]).c_str(), FALSE))
            std::fprintf(out, "error copy %s\n", line.c_str());
    } else if (command == "notifications") {
        // notifications on|off: the editor's notices about styles and modes, as they come.
        logNotifications = words(line, 2)[1] == "on";
    } else if (command == "invalidate") {
        InvalidateRect(view.window, nullptr, FALSE);
    } else if (command == "probe-stall") {
        probeStallsLeft = std::stoi(words(line, 2)[1]);
    } else if (command == "probe-rewind") {
        probeRewind = words(line, 2)[1] == "1";
    } else if (command == "probe-mark") {
        probeCreated = probeReleased = 0;
        probeCalls.clear();
        probeSince = nowMs();
    } else if (command == "probe-log") {
        writeProbeLog(words(line, 2)[1], probeSince);
        probeCreated = probeReleased = 0;
        probeCalls.clear();
        probeSince = nowMs();
    } else if (command == "probe-changestate") {
        const auto args = words(line, 3);
        if (probeDocument != nullptr)
            probeDocument->ChangeLexerState(std::stoll(args[1]), std::stoll(args[2]));
        else
            std::fprintf(out, "error probe-changestate: no document yet\n");
    } else if (command == "exit") {
        // Unmodified, so that closing asks nothing.
        for (const auto& [path, buffer] : buffers) {
            if (activate(path))
                currentView().call(SCI_SETSAVEPOINT);
        }
        std::fprintf(out, "done\n");
        std::fflush(out);
        PostMessageW(static_cast<HWND>(npp._nppHandle), WM_CLOSE, 0, 0);
    } else {
        std::fprintf(out, "error unknown command %s\n", command.c_str());
    }
    return -1;
}

// One key of the current typing: insert, paint, time.
int typeKey() {
    const View view = currentView();
    const char key[2] = {typing.text[typing.next], '\0'};
    const double start = nowMs();
    view.call(SCI_INSERTTEXT, typing.position + static_cast<intptr_t>(typing.next),
              reinterpret_cast<intptr_t>(key));
    paint(view);
    typing.keys.push_back(nowMs() - start);
    if (++typing.next == typing.text.size()) {
        writeSummary(typing.label, typing.keys);
        typing = Typing{};
        return -1;
    }
    return typing.interval;
}

void runScript() {
    while (true) {
        int wait = -1;
        try {
            if (!styledWait.label.empty()) {
                const View view = currentView();
                const bool styled = view.call(SCI_GETENDSTYLED) >= view.call(SCI_GETLENGTH);
                if (styled || nowMs() > styledWait.deadline) {
                    std::fprintf(out, "time %s ms %.2f%s\n", styledWait.label.c_str(),
                                 nowMs() - mark, styled ? "" : " (not styled in time)");
                    styledWait = StyledWait{};
                } else {
                    wait = 5;
                }
            } else if (!typing.text.empty())
                wait = typeKey();
            else if (nextStep < script.size())
                wait = runStep(script[nextStep++]);
            else
                return;
        } catch (...) {
            std::fprintf(out, "error in step %zu\n", nextStep);
        }
        std::fflush(out);
        if (wait >= 0) {
            SetTimer(timerWindow, 1, static_cast<UINT>(wait), nullptr);
            return;
        }
    }
}

LRESULT CALLBACK timerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        KillTimer(window, 1);
        runScript();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void start() {
    const char* scriptPath = std::getenv("NPPDRIVER_SCRIPT");
    const char* outPath = std::getenv("NPPDRIVER_OUT");
    if (scriptPath == nullptr || outPath == nullptr)
        return;
    out = std::fopen(outPath, "wb");
    std::FILE* file = std::fopen(scriptPath, "rb");
    if (out == nullptr || file == nullptr)
        return;
    std::string text;
    char chunk[4096];
    std::size_t read;
    while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, read);
    std::fclose(file);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        script.push_back(line);
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = timerProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"NppDriverTimer";
    RegisterClassW(&windowClass);
    timerWindow = CreateWindowExW(0, L"NppDriverTimer", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    std::fprintf(out, "ready\n");
    // The first step runs from the editor's message loop, after it finished starting.
    SetTimer(timerWindow, 1, 200, nullptr);
}

void BRINDLE_PLUGIN_CALL nothing() {}

} // namespace

extern "C" __declspec(dllexport) BOOL isUnicode() {
    return TRUE;
}

extern "C" __declspec(dllexport) void setInfo(NppData data) {
    npp = data;
}

extern "C" __declspec(dllexport) const wchar_t* getName() {
    return L"NppDriver";
}

extern "C" __declspec(dllexport) FuncItem* getFuncsArray(int* count) {
    std::memcpy(menu[0]._itemName, u"Test driver", sizeof u"Test driver");
    menu[0]._pFunc = nothing;
    *count = 1;
    return menu;
}

extern "C" __declspec(dllexport) void beNotified(SCNotification* notification) {
    const auto* header = reinterpret_cast<const NMHDR*>(notification);
    if (header == nullptr)
        return;
    if (header->code == kNppnReady && timerWindow == nullptr)
        start();
    if (logNotifications && out != nullptr) {
        const char* name = header->code == kNppnBufferActivated     ? "buffer-activated"
                           : header->code == kNppnLangChanged       ? "language-changed"
                           : header->code == kNppnWordStylesUpdated ? "word-styles-updated"
                           : header->code == kNppnDarkModeChanged   ? "dark-mode-changed"
                                                                    : nullptr;
        if (name != nullptr)
            std::fprintf(out, "notification %s\n", name);
    }
}

extern "C" __declspec(dllexport) LRESULT messageProc(UINT, WPARAM, LPARAM) {
    return TRUE;
}

extern "C" __declspec(dllexport) int __stdcall GetLexerCount() {
    return 1;
}

extern "C" __declspec(dllexport) void __stdcall GetLexerName(unsigned int index, char* name,
                                                             int length) {
    if (name != nullptr && length > 0)
        std::snprintf(name, static_cast<std::size_t>(length), "%s",
                      index == 0 ? "probe.stall" : "");
}

extern "C" __declspec(dllexport) ILexer5* __stdcall CreateLexer(const char* name) {
    if (name != nullptr && std::strcmp(name, "probe.stall") == 0) {
        ++probeCreated;
        return new ProbeLexer;
    }
    return nullptr;
}
