// What Windows itself knows of Classroom Map's windows, asked from another process as a
// window list or a session manager asks:
//   window-probe windows       each shown top-level window of the program, one line each:
//                              its class and caption; exit status 1 when none shows
//   window-probe children      the windows under the main window (there must be none: the
//                              scroll bars are the window's own); exit status 1 when there is
//                              one, or no main window
//   window-probe end-session   the session ends: the application window is asked whether it
//                              may end and told that it ends, as Windows does at log-off
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring CaptionOf(HWND window) {
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, 256);
    return text;
}

// The program's windows are those of the process that owns its main window.
DWORD ProgramProcess() {
    HWND main = FindWindowW(L"ClassroomMapForm", nullptr);
    DWORD process = 0;
    if (main) GetWindowThreadProcessId(main, &process);
    return process;
}

int ListWindows() {
    const DWORD process = ProgramProcess();
    if (!process) return 1;
    struct TSearch {
        DWORD process;
        int shown;
    } search{process, 0};
    EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            auto& s = *reinterpret_cast<TSearch*>(found);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s.process && IsWindowVisible(window)) {
                std::printf("%s\t%s\n", Utf8(ClassOf(window)).c_str(), Utf8(CaptionOf(window)).c_str());
                ++s.shown;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.shown ? 0 : 1;
}

int ListChildren() {
    HWND main = FindWindowW(L"ClassroomMapForm", nullptr);
    if (!main) {
        std::printf("no main window\n");
        return 1;
    }
    std::vector<HWND> children;
    EnumChildWindows(
        main,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) std::printf("child\t%s\n", Utf8(ClassOf(child)).c_str());
    const LONG style = GetWindowLongW(main, GWL_STYLE);
    std::printf("children %zu, own scroll bars:%s%s\n", children.size(), style & WS_HSCROLL ? " horizontal" : "",
                style & WS_VSCROLL ? " vertical" : "");
    return children.empty() ? 0 : 1;
}

int EndSession() {
    HWND application = FindWindowW(L"ClassroomMapApplication", nullptr);
    if (!application) return 1;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(application, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &answer) ||
        !answer)
        return 1;
    // The program ends inside this message: no answer comes back.
    SendMessageTimeoutW(application, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &answer);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring what = argc > 1 ? argv[1] : L"";
    if (what == L"windows") return ListWindows();
    if (what == L"children") return ListChildren();
    if (what == L"end-session") return EndSession();
    std::fprintf(stderr, "usage: window-probe windows|children|end-session\n");
    return 2;
}
