// What a Windows screen reader is told of Classroom Map's main window, through MSAA: prints
// the tree under the window's client area, one line an object (its depth, role, name,
// description and place on the screen), and with "--press NAME" presses the button of that
// name as a screen reader's user would. With "--events" it listens, as a screen reader does
// from its own process, for the events the window's drawn controls send while they change,
// and prints one line an event (its name, then the object the event leads to, found as a
// screen reader finds it: role, name, description), beginning with "listening" once the
// hook is in place and ending when the window goes. Exit status 1 when there is no such
// window or button, the window gives no description, or an event leads to no object.
#include <oleacc.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    if (!text) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

VARIANT Self() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

std::string RoleName(long role) {
    wchar_t text[128] = L"";
    GetRoleTextW(static_cast<DWORD>(role), text, 128);
    return Utf8(text);
}

bool Walk(IAccessible* object, int depth, const std::wstring& press, bool& pressed) {
    BSTR name = nullptr, description = nullptr;
    VARIANT role;
    VariantInit(&role);
    object->get_accName(Self(), &name);
    object->get_accDescription(Self(), &description);
    object->get_accRole(Self(), &role);
    long left = 0, top = 0, width = 0, height = 0;
    object->accLocation(&left, &top, &width, &height, Self());
    std::printf("%d\t%s\t%s\t%s\t%ld,%ld,%ld,%ld\n", depth, role.vt == VT_I4 ? RoleName(role.lVal).c_str() : "?",
                Utf8(name).c_str(), Utf8(description).c_str(), left, top, width, height);
    if (!press.empty() && name && press == name && role.vt == VT_I4 && role.lVal == ROLE_SYSTEM_PUSHBUTTON)
        pressed = SUCCEEDED(object->accDoDefaultAction(Self()));
    SysFreeString(name);
    SysFreeString(description);
    long count = 0;
    object->get_accChildCount(&count);
    for (long i = 1; i <= count; ++i) {
        VARIANT which;
        VariantInit(&which);
        which.vt = VT_I4;
        which.lVal = i;
        IDispatch* child = nullptr;
        if (object->get_accChild(which, &child) != S_OK || !child) continue;
        IAccessible* childObject = nullptr;
        if (SUCCEEDED(child->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&childObject)))) {
            Walk(childObject, depth + 1, press, pressed);
            childObject->Release();
        }
        child->Release();
    }
    return true;
}

const char* EventName(DWORD event) {
    switch (event) {
    case EVENT_OBJECT_CREATE: return "create";
    case EVENT_OBJECT_DESTROY: return "destroy";
    case EVENT_OBJECT_SHOW: return "show";
    case EVENT_OBJECT_HIDE: return "hide";
    case EVENT_OBJECT_LOCATIONCHANGE: return "location";
    case EVENT_OBJECT_NAMECHANGE: return "name";
    case EVENT_OBJECT_DESCRIPTIONCHANGE: return "description";
    default: return nullptr;
    }
}

HWND gWatched = nullptr;
bool gLost = false;

// An event of the watched window's drawn controls (they have object ids of their own, above
// zero; the window's own events are the system's): printed with what it leads to.
void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    const char* name = EventName(event);
    if (!name || window != gWatched || object <= 0) return;
    std::string line = name;
    // The object is gone once it is destroyed: nothing to ask it.
    if (event != EVENT_OBJECT_DESTROY) {
        IAccessible* found = nullptr;
        VARIANT which;
        VariantInit(&which);
        if (FAILED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(child), &found,
                                             &which)) ||
            !found) {
            std::printf("%s\tno object for id %ld, child %ld\n", name, object, child);
            std::fflush(stdout);
            gLost = true;
            return;
        }
        BSTR text = nullptr, description = nullptr;
        VARIANT role;
        VariantInit(&role);
        found->get_accName(which, &text);
        found->get_accDescription(which, &description);
        found->get_accRole(which, &role);
        for (const std::string& part :
             {role.vt == VT_I4 ? RoleName(role.lVal) : std::string("?"), Utf8(text), Utf8(description)})
            line.append("\t").append(part);
        SysFreeString(text);
        SysFreeString(description);
        found->Release();
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int Listen(HWND window) {
    gWatched = window;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // Not WINEVENT_SKIPOWNPROCESS: with it Wine 8 delivers none of the program's events.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr, Heard, process,
                                         0, WINEVENT_OUTOFCONTEXT);
    if (!hook) {
        std::fprintf(stderr, "accessibility-probe: no event hook\n");
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    // Out-of-context events come as messages to this thread; the window's end is looked for
    // between them.
    while (IsWindow(window)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 250, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    UnhookWinEvent(hook);
    return gLost ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring press;
    if (argc == 3 && std::wstring(argv[1]) == L"--press") press = argv[2];
    const bool listen = argc == 2 && std::wstring(argv[1]) == L"--events";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND window = FindWindowW(L"ClassroomMapForm", nullptr);
    if (!window) {
        std::fprintf(stderr, "accessibility-probe: no main window\n");
        return 1;
    }
    if (listen) return Listen(window);
    IAccessible* client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&client))) ||
        !client) {
        std::fprintf(stderr, "accessibility-probe: the window gives no description\n");
        return 1;
    }
    bool pressed = false;
    Walk(client, 0, press, pressed);
    client->Release();
    if (!press.empty() && !pressed) {
        std::fprintf(stderr, "accessibility-probe: no button to press by that name\n");
        return 1;
    }
    return 0;
}
