#include "Application.h"

#include "Backend.h"
#include "Controls.h"
#include "Form.h"
#include "Graphic.h"
#include "SysUtils.h"

namespace {
TApplication gApplication;
}
TApplication* Application = &gApplication;

TApplication::TApplication()
    : TComponent(nullptr), FTitle(ApplicationTitleFromPath(Backend::ExecutablePath(), Backend::LowerCase)) {}

TApplication::~TApplication() {
    // The end-of-program clean-up: every form, and with it every control it owns.
    DestroyComponents();
    if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::string& t) {
    FTitle = t;
    Backend::SetApplicationName(t);
}

const Pixels& TApplication::Icon() {
    if (!FIconLoaded) {
        FIconLoaded = true;
        try {
            TBitmap icon;
            icon.LoadFromBytes(Backend::ReadResource("mainicon.bmp"));
            FIcon = WithTransparentKey(icon.Image());
        } catch (const Exception&) {
            // No icon of our own: the window system's standard icon takes its place.
            FIcon = Pixels{};
        }
    }
    return FIcon;
}

void TApplication::Initialize() {
    TCoreServices core;
    core.Protect = [this](const std::function<void()>& entry) { Protect(entry); };
    core.EndRequested = [this] {
        if (FMainForm)
            FMainForm->Close();
        else
            Terminate();
    };
    core.MainWindow = [this]() -> THostWindow* { return FMainForm ? FMainForm->Host() : nullptr; };
    Backend::Initialize(std::move(core));
    Backend::SetApplicationName(FTitle);
    Backend::SetApplicationIcon(Icon());
}

void TApplication::FormCreated(TForm* form) {
    if (!FMainForm) FMainForm = form;
}

void TApplication::FormDestroyed(TForm* form) {
    if (FMainForm == form) FMainForm = nullptr;
}

void TApplication::Run() {
    if (!FMainForm) return;
    FMainForm->Show();
    while (!FTerminated) Backend::RunLoop();
    // The end-of-program clean-up: the forms, and all they own, go while the window
    // system's own state still exists (it is gone by the time static objects die).
    DestroyComponents();
}

void TApplication::Terminate() {
    FTerminated = true;
    Backend::QuitLoop();
}

void TApplication::ProcessMessages() { Backend::ProcessEvents(); }

void TApplication::Protect(const std::function<void()>& f) noexcept {
    try {
        f();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

Exception AsException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return Exception("Out of memory");
    } catch (const std::exception& e) {
        return Exception(e.what());
    } catch (...) {
        return Exception("");
    }
}

namespace {

bool IsAbort(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

void TApplication::HandleException(std::exception_ptr error) noexcept {
    // The capture ends first: a control that holds the mouse hears the release this sends
    // (a drag is ended) before the box takes the program's input. That release may fail in
    // turn; its error is shown after the first one.
    std::exception_ptr whileCancelling;
    try {
        CancelMode();
    } catch (...) {
        whileCancelling = std::current_exception();
    }
    for (std::exception_ptr e : {error, whileCancelling}) {
        if (!e || IsAbort(e)) continue;
        try {
            ShowException(AsException(e));
        } catch (...) {
            // Nothing may escape the boundary back into the window system.
        }
    }
}

void TApplication::ShowException(const Exception& E) { Backend::ShowErrorBox(FTitle, ErrorDisplayText(E.Message)); }
