// What a Windows screen reader is told of Classroom Map's main window, through MSAA: prints
// the tree under the window's client area, one line an object (its depth, role, name,
// description and place on the screen), and with "--press NAME" presses the button of that
// name as a screen reader's user would. Exit status 1 when there is no such window or
// button, or the window gives no description.
#include <windows.h>
#include <oleacc.h>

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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring press;
    if (argc == 3 && std::wstring(argv[1]) == L"--press") press = argv[2];
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND window = FindWindowW(L"ClassroomMapForm", nullptr);
    if (!window) {
        std::fprintf(stderr, "accessibility-probe: no main window\n");
        return 1;
    }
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
