#include "Accessibility.h"

#include <oleacc.h>

#include <map>
#include <string>
#include <vector>

#include "Win32Application.h"
#include "Win32Canvas.h"
#include "Win32Text.h"

namespace {

class TControlAccessible;

// Each control a screen reader has asked about keeps one object, for as long as the
// control lives; the map holds a reference to it. Each has an object id of its own (a
// positive number), which events name it by and WM_GETOBJECT finds it by.
std::map<const TAccessibleView*, TControlAccessible*> gObjects;
std::map<LONG, TControlAccessible*> gById;
LONG gNextId = 1;
// Each top-level control's host window, registered while it has one.
std::map<const TAccessibleView*, HWND> gHosts;

const TAccessibleView& TopOf(const TAccessibleView& view) {
    const TAccessibleView* top = &view;
    while (const TAccessibleView* parent = top->AccessibleParent()) top = parent;
    return *top;
}

HWND HostOf(const TAccessibleView& view) {
    auto it = gHosts.find(&TopOf(view));
    return it == gHosts.end() ? nullptr : it->second;
}

TControlAccessible* ObjectOf(TAccessibleView* view);

// What the system's accessibility libraries give: loaded as the first screen reader asks,
// since most runs of the program meet none, and every run would otherwise load the two
// libraries (half a megabyte) before its first frame. An entry the system lacks is empty.
struct TAccessibilityEntries {
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
    decltype(&SysAllocStringLen) sysAllocStringLen = nullptr;
};

template <class F>
F EntryOf(HMODULE library, const char* name) {
    if (!library) return nullptr;
    // Through a function pointer of no parameters, the one type every entry converts from.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

const TAccessibilityEntries& Entries() {
    static const TAccessibilityEntries entries = [] {
        // From the system's own folder only: never a file of that name beside the program.
        HMODULE oleacc = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        HMODULE oleaut = LoadLibraryExW(L"oleaut32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        TAccessibilityEntries found;
        found.lresultFromObject = EntryOf<decltype(found.lresultFromObject)>(oleacc, "LresultFromObject");
        found.createStdAccessibleObject =
            EntryOf<decltype(found.createStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
        found.sysAllocStringLen = EntryOf<decltype(found.sysAllocStringLen)>(oleaut, "SysAllocStringLen");
        return found;
    }();
    return entries;
}

VARIANT Empty() {
    VARIANT v{};
    v.vt = VT_EMPTY;
    return v;
}

class TControlAccessible : public IAccessible {
public:
    TControlAccessible(TAccessibleView* view, LONG id) : FView(view), FId(id) {}
    void Forget() { FView = nullptr; }
    LONG Id() const { return FId; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&FRefs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG refs = InterlockedDecrement(&FRefs);
        if (refs == 0) delete this;
        return static_cast<ULONG>(refs);
    }

    // IDispatch: the screen readers this serves call the interface directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible. The object is its own only element (CHILDID_SELF); its children are
    // objects of their own, numbered from 1 in the order they are drawn.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        if (!FView) return RPC_E_DISCONNECTED;
        if (TAccessibleView* up = FView->AccessibleParent()) {
            *parent = ObjectOf(up);
            (*parent)->AddRef();
            return S_OK;
        }
        HWND host = HostOf(*FView);
        if (!host) return S_FALSE;
        const auto create = Entries().createStdAccessibleObject;
        if (!create) return S_FALSE;
        return create(host, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        *count = FView ? static_cast<long>(FView->AccessibleChildren().size()) : 0;
        return FView ? S_OK : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        TControlAccessible* found = Resolve(child);
        if (!found) return E_INVALIDARG;
        if (found == this) return S_FALSE;
        *out = found;
        found->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return Text(child, name, [](TControlAccessible& c) {
            std::string text = c.FView->AccessibleName();
            // A window without a caption is announced by the program's title.
            if (text.empty() && !c.FView->AccessibleParent()) {
                wchar_t title[256] = L"";
                GetWindowTextW(ApplicationWindow(), title, 256);
                return std::wstring(title);
            }
            return Widen(text);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override { return Nothing(value); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        // Drawn controls tell where they stand in the window.
        return Text(child, description, [](TControlAccessible& c) {
            if (c.FView->AccessibleWindowed() || c.FView->AccessibleRole() == TControlRole::Button)
                return std::wstring();
            const TRect at = c.FView->AccessibleBounds();
            return L"x " + std::to_wstring(at.Left) + L", y " + std::to_wstring(at.Top);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        *role = Empty();
        TControlAccessible* c = Resolve(child);
        if (!c) return E_INVALIDARG;
        if (!c->FView) return RPC_E_DISCONNECTED;
        role->vt = VT_I4;
        switch (c->FView->AccessibleRole()) {
        case TControlRole::Button: role->lVal = ROLE_SYSTEM_PUSHBUTTON; break;
        case TControlRole::Picture: role->lVal = ROLE_SYSTEM_GRAPHIC; break;
        case TControlRole::Text: role->lVal = ROLE_SYSTEM_STATICTEXT; break;
        case TControlRole::ToolBar: role->lVal = ROLE_SYSTEM_TOOLBAR; break;
        case TControlRole::Pane: role->lVal = ROLE_SYSTEM_PANE; break;
        case TControlRole::Other: role->lVal = ROLE_SYSTEM_CLIENT; break;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        *state = Empty();
        TControlAccessible* c = Resolve(child);
        if (!c) return E_INVALIDARG;
        if (!c->FView) return RPC_E_DISCONNECTED;
        state->vt = VT_I4;
        state->lVal = (c->FView->AccessibleShowing() ? 0 : STATE_SYSTEM_INVISIBLE) |
                      (c->FView->AccessibleEnabled() ? 0 : STATE_SYSTEM_UNAVAILABLE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return Nothing(help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (topic) *topic = 0;
        return Nothing(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* keys) override { return Nothing(keys); }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (focus) *focus = Empty();
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection) *selection = Empty();
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return Text(child, action, [](TControlAccessible& c) {
            return c.FView->AccessibleRole() == TControlRole::Button ? std::wstring(L"Press") : std::wstring();
        });
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        TControlAccessible* c = Resolve(child);
        if (!c) return E_INVALIDARG;
        if (!c->FView) return RPC_E_DISCONNECTED;
        HWND host = HostOf(*c->FView);
        if (!host) return S_FALSE;
        const int dpi = static_cast<int>(GetDpiForWindow(host));
        // A top-level control is its window's client area.
        RECT client{};
        GetClientRect(host, &client);
        const TRect at = c->FView->AccessibleParent()
                             ? c->FView->AccessibleBounds()
                             : TRect{0, 0, MulDiv(client.right, kBaseDpi, dpi), MulDiv(client.bottom, kBaseDpi, dpi)};
        POINT corner{Scale(at.Left, dpi), Scale(at.Top, dpi)};
        ClientToScreen(host, &corner);
        *left = corner.x;
        *top = corner.y;
        *width = Scale(at.Width(), dpi);
        *height = Scale(at.Height(), dpi);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
        if (end) *end = Empty();
        return E_NOTIMPL;
    }
    // The topmost child under the screen point, windowed children above drawn ones as the
    // mouse finds them; this object itself where none is.
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* found) override {
        if (!found) return E_POINTER;
        *found = Empty();
        if (!FView) return RPC_E_DISCONNECTED;
        if (!Contains(*this, x, y)) return S_FALSE;
        const std::vector<TAccessibleView*> children = FView->AccessibleChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            TControlAccessible* child = ObjectOf(*it);
            if ((*it)->AccessibleShowing() && Contains(*child, x, y)) {
                found->vt = VT_DISPATCH;
                found->pdispVal = child;
                child->AddRef();
                return S_OK;
            }
        }
        found->vt = VT_I4;
        found->lVal = CHILDID_SELF;
        return S_OK;
    }
    // A button's press: a click, made once the screen reader's request has been answered,
    // since the click may open prompts that wait for the user.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        TControlAccessible* c = Resolve(child);
        if (!c) return E_INVALIDARG;
        if (!c->FView) return RPC_E_DISCONNECTED;
        if (c->FView->AccessibleRole() != TControlRole::Button) return DISP_E_MEMBERNOTFOUND;
        TAccessibleView* button = c->FView;
        Backend::Post([button] {
            if (gObjects.count(button) && button->AccessibleEnabled()) button->AccessiblePress();
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    virtual ~TControlAccessible() = default;

    // CHILDID_SELF is this object; 1.. its children in drawing order.
    TControlAccessible* Resolve(const VARIANT& child) {
        if (child.vt != VT_I4) return nullptr;
        if (child.lVal == CHILDID_SELF) return this;
        if (!FView || child.lVal < 0) return nullptr;
        const std::vector<TAccessibleView*> children = FView->AccessibleChildren();
        if (static_cast<std::size_t>(child.lVal) > children.size()) return nullptr;
        return ObjectOf(children[static_cast<std::size_t>(child.lVal) - 1]);
    }
    static bool Contains(TControlAccessible& c, long x, long y) {
        long left, top, width, height;
        VARIANT self;
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        if (c.accLocation(&left, &top, &width, &height, self) != S_OK) return false;
        return x >= left && x < left + width && y >= top && y < top + height;
    }
    template <class F>
    HRESULT Text(const VARIANT& child, BSTR* out, F text) {
        if (!out) return E_POINTER;
        *out = nullptr;
        TControlAccessible* c = Resolve(child);
        if (!c) return E_INVALIDARG;
        if (!c->FView) return RPC_E_DISCONNECTED;
        const std::wstring value = text(*c);
        if (value.empty()) return S_FALSE;
        const auto allocate = Entries().sysAllocStringLen;
        *out = allocate ? allocate(value.data(), static_cast<UINT>(value.size())) : nullptr;
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT Nothing(BSTR* out) {
        if (out) *out = nullptr;
        return S_FALSE;
    }

    LONG FRefs = 1;
    TAccessibleView* FView;
    LONG FId;
};

TControlAccessible* ObjectOf(TAccessibleView* view) {
    if (auto it = gObjects.find(view); it != gObjects.end()) return it->second;
    const LONG id = gNextId++;
    auto* object = new TControlAccessible(view, id);
    gObjects[view] = object;
    gById[id] = object;
    return object;
}

// Tells the screen readers listening that `view` changed. The event names the control by
// the object id WM_GETOBJECT answers for, so that AccessibleObjectFromEvent finds the very
// object the tree hands out; a control nobody has asked about yet is given its object now,
// or a computer just added could not be announced. A top-level control is its window's
// client area, which Windows announces itself.
void Notify(TAccessibleView& view, DWORD event) {
    if (!view.AccessibleParent() || !IsWinEventHookInstalled(event)) return;
    HWND host = HostOf(view);
    if (!host) return;
    NotifyWinEvent(event, host, ObjectOf(&view)->Id(), CHILDID_SELF);
}

}  // namespace

LRESULT AnswerGetObject(TAccessibleView& top, WPARAM wParam, LPARAM lParam) {
    // The object a screen reader asks for must be able to cross into its process.
    static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    (void)com;
    const LONG id = static_cast<LONG>(lParam);
    TControlAccessible* object = nullptr;
    if (id == OBJID_CLIENT) {
        object = ObjectOf(&top);
    } else if (id > 0) {
        auto it = gById.find(id);
        if (it != gById.end()) object = it->second;
    }
    const auto answer = Entries().lresultFromObject;
    return object && answer ? answer(__uuidof(IAccessible), wParam, object) : 0;
}

void RegisterHostWindow(TAccessibleView& top, HWND window) { gHosts[&top] = window; }

void ForgetHostWindow(TAccessibleView& top) { gHosts.erase(&top); }

namespace Backend {

void ControlChanged(TAccessibleView& control, TControlChange change) {
    switch (change) {
    case TControlChange::Destroyed: {
        auto it = gObjects.find(&control);
        if (it == gObjects.end()) return;  // never announced, never asked about
        Notify(control, EVENT_OBJECT_DESTROY);
        TControlAccessible* object = it->second;
        gObjects.erase(it);
        gById.erase(object->Id());
        object->Forget();
        object->Release();
        return;
    }
    case TControlChange::Parent: Notify(control, EVENT_OBJECT_CREATE); break;
    case TControlChange::Shown: Notify(control, EVENT_OBJECT_SHOW); break;
    case TControlChange::Hidden: Notify(control, EVENT_OBJECT_HIDE); break;
    case TControlChange::Bounds:
        Notify(control, EVENT_OBJECT_LOCATIONCHANGE);
        Notify(control, EVENT_OBJECT_DESCRIPTIONCHANGE);
        break;
    case TControlChange::Text: Notify(control, EVENT_OBJECT_NAMECHANGE); break;
    }
}

}  // namespace Backend
