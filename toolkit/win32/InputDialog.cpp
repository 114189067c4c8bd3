// The prompt: a modal dialog of the main window with the prompt's text, an edit box for at
// most 255 characters holding the default (all of it selected), and OK and Cancel.
#include <windows.h>

#include <algorithm>

#include "Backend.h"
#include "Win32Application.h"
#include "Win32Canvas.h"
#include "Win32Text.h"

namespace {

constexpr wchar_t kClassName[] = L"ClassroomMapPrompt";
constexpr int kEditId = 100;
constexpr int kMostCharacters = 255;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

constexpr int kPromptId = 101;

// One showing of the prompt: its texts, and what it answers.
struct TAnswer {
    std::wstring caption, prompt;
    bool done = false;
    bool ok = false;
    std::wstring text;
};

// The prompt's parts at a density, in the dialog's device pixels: sized to its text (the
// prompt, or the caption, or the button row sets the width).
struct TPromptLayout {
    HFONT font;
    RECT prompt, edit, ok, cancel;
    SIZE client;
};

SIZE TextSize(HFONT font, const std::wstring& text);

TPromptLayout LayOut(const TAnswer& texts, int dpi) {
    TPromptLayout l{};
    l.font = DialogFont(dpi);
    const int margin = Scale(8, dpi), gap = Scale(6, dpi);
    const int buttonWidth = Scale(75, dpi), buttonHeight = Scale(25, dpi), editHeight = Scale(23, dpi);
    const SIZE promptSize = TextSize(l.font, texts.prompt);
    const int inner = std::max({static_cast<int>(promptSize.cx),
                                static_cast<int>(TextSize(l.font, texts.caption).cx) + Scale(40, dpi),
                                2 * buttonWidth + gap, Scale(220, dpi)});
    const int promptTop = margin, editTop = promptTop + promptSize.cy + gap;
    const int buttonTop = editTop + editHeight + 2 * gap;
    l.prompt = {margin, promptTop, margin + inner, promptTop + promptSize.cy};
    l.edit = {margin, editTop, margin + inner, editTop + editHeight};
    const int cancelLeft = margin + inner - buttonWidth, okLeft = cancelLeft - gap - buttonWidth;
    l.ok = {okLeft, buttonTop, okLeft + buttonWidth, buttonTop + buttonHeight};
    l.cancel = {cancelLeft, buttonTop, cancelLeft + buttonWidth, buttonTop + buttonHeight};
    l.client = {inner + 2 * margin, buttonTop + buttonHeight + margin};
    return l;
}

// Moved to a monitor of another density: the place the system suggests, and the parts laid
// out again in the font made for the new density.
void TakeDensity(HWND dialog, const TAnswer& texts, int dpi, const RECT& suggested) {
    const TPromptLayout l = LayOut(texts, dpi);
    SetWindowPos(dialog, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    const std::pair<int, const RECT*> parts[] = {
        {kPromptId, &l.prompt}, {kEditId, &l.edit}, {IDOK, &l.ok}, {IDCANCEL, &l.cancel}};
    for (const auto& [id, r] : parts) {
        HWND part = GetDlgItem(dialog, id);
        SendMessageW(part, WM_SETFONT, reinterpret_cast<WPARAM>(l.font), FALSE);
        SetWindowPos(part, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Every part drawn again whole: what they showed at the old density is not moved along.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT PromptMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* answer = reinterpret_cast<TAnswer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_COMMAND:
        if (!answer) break;
        if (LOWORD(wParam) == IDOK) {
            HWND edit = GetDlgItem(window, kEditId);
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
            answer->text = std::move(text);
            answer->ok = true;
            answer->done = true;
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            answer->done = true;
            return 0;
        }
        break;
    case WM_CLOSE:
        if (answer) answer->done = true;  // the close box answers as Cancel does
        return 0;
    case WM_DPICHANGED:
        if (answer) TakeDensity(window, *answer, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CTLCOLORSTATIC:
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK PromptProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Nothing thrown (the typed text's copy finding no memory) may cross into Windows.
    try {
        return PromptMessage(window, message, wParam, lParam);
    } catch (...) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void RegisterPromptClass() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = PromptProc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    type.lpszClassName = kClassName;
    RegisterClassExW(&type);
}

SIZE TextSize(HFONT font, const std::wstring& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

HWND Child(HWND parent, const wchar_t* type, const std::wstring& text, DWORD style, int id, const RECT& r, HFONT font) {
    HWND child =
        CreateWindowExW(type == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, type, text.c_str(),
                        WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

}  // namespace

namespace Backend {

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    RegisterPromptClass();
    HWND owner = MainWindowHandle();
    if (!owner) owner = ApplicationWindow();
    const int dpi = owner ? static_cast<int>(GetDpiForWindow(owner)) : kBaseDpi;
    TAnswer answer;
    answer.caption = OneLine(caption);
    answer.prompt = OneLine(prompt);
    const TPromptLayout layout = LayOut(answer, dpi);
    RECT frame{0, 0, layout.client.cx, layout.client.cy};
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, static_cast<UINT>(dpi));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Centred on the screen the main window is on.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (area.bottom - area.top - height) / 2;

    HWND dialog = CreateWindowExW(kExStyle, kClassName, answer.caption.c_str(), kStyle, left, top, width, height, owner,
                                  nullptr, GetModuleHandleW(nullptr), &answer);
    if (!dialog) return false;
    Child(dialog, L"STATIC", answer.prompt, SS_LEFT | SS_NOPREFIX, kPromptId, layout.prompt, layout.font);
    HWND edit = Child(dialog, L"EDIT", Widen(value), WS_TABSTOP | ES_AUTOHSCROLL, kEditId, layout.edit, layout.font);
    SendMessageW(edit, EM_LIMITTEXT, kMostCharacters, 0);
    Child(dialog, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, layout.ok, layout.font);
    Child(dialog, L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, layout.cancel, layout.font);

    HWND focus = GetFocus();
    // The main window takes no input until this call has returned: a second prompt cannot
    // start while this one's loop is finishing.
    EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOW);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    MSG message;
    while (!answer.done) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got < 0) EndWhenMessagesFail();
        if (got == 0) {
            // The program is ending: the prompt answers as Cancel does, and the loop that
            // waits for the end is told again.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (CameWhileHeld(message) || IsDialogMessageW(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DropPendingInput();
    // The owner first, so that Windows gives it the activation back as the dialog goes.
    EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    if (focus && IsWindow(focus)) SetFocus(focus);
    if (!answer.ok) return false;
    value = Narrow(answer.text);
    return true;
}

}  // namespace Backend
