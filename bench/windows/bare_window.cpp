// The floors for the Windows program's first frame and memory: a Win32 program that shows
// one plain window at the main window's place and outer size and paints it once with the
// system's window colour. No Win32 program reaches its first frame much sooner.
//
// Built a second time with BARE_CAPTIONS, it also draws the four captions of the program's
// toolbar in the face the program draws them in: what showing Chinese text costs under Wine
// (the face opened, its glyphs drawn) and nothing else of the program.
#include <windows.h>

namespace {

#ifdef BARE_CAPTIONS
void DrawCaptions(HDC dc) {
    LOGFONTW wanted{};
    wanted.lfHeight = -12;
    wanted.lfCharSet = DEFAULT_CHARSET;
    wanted.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(wanted.lfFaceName, L"Microsoft JhengHei UI", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&wanted);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const wchar_t* captions[] = {L"\u65B0\u589E", L"\u79FB\u9664", L"\u5168\u90E8\u91CD\u7F6E", L"\u5132\u5B58"};
    for (int i = 0; i < 4; ++i) ExtTextOutW(dc, 20 + 73 * i, 50, 0, nullptr, captions[i], lstrlenW(captions[i]), nullptr);
    SelectObject(dc, old);
    DeleteObject(font);
}
#endif

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
#ifdef BARE_CAPTIONS
        DrawCaptions(dc);
#endif
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = WindowProc;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = L"BareWindow";
    RegisterClassExW(&type);
    // The main window's stored place and outer size.
    HWND window = CreateWindowExW(0, type.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 208, 71, 648, 562, nullptr,
                                  nullptr, instance, nullptr);
    ShowWindow(window, show);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
