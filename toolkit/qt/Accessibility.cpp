#include "Accessibility.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <map>
#include <vector>

#include "Backend.h"
#include "QtConversions.h"
#include "QtHostWindow.h"

namespace {

class TControlAccessible;

// Each control a screen reader has asked about keeps one interface, registered with Qt,
// for as long as the control lives.
std::map<const TAccessibleView*, QAccessible::Id> gIds;

// Whether a screen reader listens. The first time Qt is asked (QAccessible::isActive), it
// connects to the session bus and asks it whether the desktop's accessibility bus is
// there, which can take tens of milliseconds; the controls made while the main window is
// built need not wait for that, so the answer is followed as Qt announces its changes.
bool gListening = false;

class TListeningWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override { gListening = active; }
};

// The window a control is shown in; nullptr for a control off any window.
QWidget* HostOf(const TAccessibleView& c) {
    const TAccessibleView* top = &c;
    while (const TAccessibleView* parent = top->AccessibleParent()) top = parent;
    return HostWindowOf(*top);
}

QAccessibleInterface* InterfaceOf(TAccessibleView* c);

// The topmost child of `w` under the screen point (x, y), drawn controls after windowed
// ones as the mouse finds them.
QAccessibleInterface* ChildAt(const TAccessibleView& w, int x, int y) {
    const std::vector<TAccessibleView*> children = w.AccessibleChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QAccessibleInterface* child = InterfaceOf(*it);
        if ((*it)->AccessibleShowing() && child->rect().contains(x, y)) return child;
    }
    return nullptr;
}

class TControlAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit TControlAccessible(TAccessibleView* control) : FControl(control) {}
    // The control is going: nothing may reach it through this interface any more.
    void Forget() { FControl = nullptr; }

    bool isValid() const override { return FControl != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QWidget* host = FControl ? HostOf(*FControl) : nullptr;
        return host ? host->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return FControl ? InterfaceOf(FControl->AccessibleParent()) : nullptr;
    }
    int childCount() const override { return FControl ? static_cast<int>(FControl->AccessibleChildren().size()) : 0; }
    QAccessibleInterface* child(int index) const override {
        if (!FControl) return nullptr;
        const std::vector<TAccessibleView*> children = FControl->AccessibleChildren();
        return index >= 0 && index < static_cast<int>(children.size()) ? InterfaceOf(children[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override { return FControl ? ChildAt(*FControl, x, y) : nullptr; }

    // A control is named by its caption, else by its component name (a computer's icon by
    // the computer's name). Drawn controls tell where they stand in the window.
    QString text(QAccessible::Text t) const override {
        if (!FControl) return {};
        if (t == QAccessible::Name) return ToQString(FControl->AccessibleName());
        if (t == QAccessible::Description && !FControl->AccessibleWindowed() && !IsButton()) {
            const TRect at = FControl->AccessibleBounds();
            return QStringLiteral("x %1, y %2").arg(at.Left).arg(at.Top);
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QWidget* host = FControl ? HostOf(*FControl) : nullptr;
        if (!host) return {};
        const TRect at = FControl->AccessibleBounds();
        return {host->mapToGlobal(QPoint(at.Left, at.Top)), QSize(at.Width(), at.Height())};
    }
    QAccessible::Role role() const override {
        switch (FControl ? FControl->AccessibleRole() : TControlRole::Other) {
        case TControlRole::Button: return QAccessible::Button;
        case TControlRole::Picture: return QAccessible::Graphic;
        case TControlRole::Text: return QAccessible::StaticText;
        case TControlRole::ToolBar: return QAccessible::ToolBar;
        case TControlRole::Pane: return QAccessible::Pane;
        case TControlRole::Other: break;
        }
        return QAccessible::Client;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!FControl) return s;
        s.invisible = !FControl->AccessibleShowing();
        s.disabled = !FControl->AccessibleEnabled();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface && IsButton() ? static_cast<QAccessibleActionInterface*>(this)
                                                               : nullptr;
    }

    // A button's press: a click, made once the screen reader's request has been answered,
    // since the click may open prompts that wait for the user.
    QStringList actionNames() const override { return IsButton() ? QStringList{pressAction()} : QStringList{}; }
    void doAction(const QString& name) override {
        if (name != pressAction() || !IsButton()) return;
        TAccessibleView* button = FControl;
        Backend::Post([button] {
            if (gIds.count(button) && button->AccessibleEnabled()) button->AccessiblePress();
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool IsButton() const { return FControl && FControl->AccessibleRole() == TControlRole::Button; }

    TAccessibleView* FControl;
};

// At the program's end Qt's interface cache goes before the forms do: the interfaces are
// forgotten first, so that no control's destruction reaches the cache.
void ForgetAll() {
    for (auto& [control, id] : gIds)
        if (auto* iface = static_cast<TControlAccessible*>(QAccessible::accessibleInterface(id))) iface->Forget();
    gIds.clear();
}

QAccessibleInterface* InterfaceOf(TAccessibleView* c) {
    if (!c) return nullptr;
    if (QWidget* host = HostWindowOf(*c)) return QAccessible::queryAccessibleInterface(host);
    if (auto it = gIds.find(c); it != gIds.end()) return QAccessible::accessibleInterface(it->second);
    auto* iface = new TControlAccessible(c);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(iface);
    // Registered now that Qt's cache exists, so that it runs before the cache's end.
    static const bool forgetAtExit = std::atexit(ForgetAll) == 0;
    (void)forgetAtExit;
    gIds[c] = id;
    return iface;
}

QAccessibleInterface* HostFactory(const QString&, QObject* object) {
    auto* host = dynamic_cast<TQtHostWindow*>(object);
    return host ? new THostAccessible(host, host->Top()) : nullptr;
}

void Notify(QAccessibleInterface* iface, QAccessible::Event event) {
    QAccessibleEvent e(iface, event);
    QAccessible::updateAccessibility(&e);
}

}  // namespace

THostAccessible::THostAccessible(QWidget* host, TAccessibleView& top)
    : QAccessibleWidget(host, QAccessible::Window), FTop(top) {}

QString THostAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name)
        // A window without a caption is announced by the program's title.
        return FTop.AccessibleName().empty() ? QCoreApplication::applicationName() : ToQString(FTop.AccessibleName());
    return QAccessibleWidget::text(t);
}

int THostAccessible::childCount() const {
    return static_cast<int>(FTop.AccessibleChildren().size()) + QAccessibleWidget::childCount();
}

QAccessibleInterface* THostAccessible::child(int index) const {
    const std::vector<TAccessibleView*> controls = FTop.AccessibleChildren();
    const int own = static_cast<int>(controls.size());
    if (index < 0) return nullptr;
    return index < own ? InterfaceOf(controls[index]) : QAccessibleWidget::child(index - own);
}

int THostAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const std::vector<TAccessibleView*> controls = FTop.AccessibleChildren();
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (InterfaceOf(controls[i]) == child) return static_cast<int>(i);
    const int widget = QAccessibleWidget::indexOfChild(child);
    return widget < 0 ? -1 : widget + static_cast<int>(controls.size());
}

QAccessibleInterface* THostAccessible::childAt(int x, int y) const {
    if (QAccessibleInterface* control = ChildAt(FTop, x, y)) return control;
    return QAccessibleWidget::childAt(x, y);
}

void InstallAccessibility() {
    QAccessible::installFactory(HostFactory);
    static TListeningWatch watch;
    QAccessible::installActivationObserver(&watch);
}

namespace Backend {

void ControlChanged(TAccessibleView& control, TControlChange change) {
    if (change == TControlChange::Destroyed) {
        auto it = gIds.find(&control);
        if (it == gIds.end()) return;
        auto* iface = static_cast<TControlAccessible*>(QAccessible::accessibleInterface(it->second));
        if (iface && gListening && HostOf(control)) Notify(iface, QAccessible::ObjectDestroyed);
        if (iface) iface->Forget();
        QAccessible::deleteAccessibleInterface(it->second);
        gIds.erase(it);
        return;
    }
    // Nothing to tell while no screen reader listens, nor about a control off any window.
    if (!gListening || HostWindowOf(control) || !HostOf(control)) return;
    QAccessibleInterface* iface = InterfaceOf(&control);
    switch (change) {
    case TControlChange::Parent: Notify(iface, QAccessible::ObjectCreated); break;
    case TControlChange::Shown: Notify(iface, QAccessible::ObjectShow); break;
    case TControlChange::Hidden: Notify(iface, QAccessible::ObjectHide); break;
    case TControlChange::Bounds:
        Notify(iface, QAccessible::LocationChanged);
        Notify(iface, QAccessible::DescriptionChanged);
        break;
    case TControlChange::Text: Notify(iface, QAccessible::NameChanged); break;
    case TControlChange::Destroyed: break;
    }
}

}  // namespace Backend
