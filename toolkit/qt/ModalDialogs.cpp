#include "ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "CoreServices.h"
#include "DialogSheet.h"
#include "QtConversions.h"
#include "WindowSystem.h"

QWidget* DialogOwner() {
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
    THostWindow* main = Core().MainWindow ? Core().MainWindow() : nullptr;
    auto* host = dynamic_cast<QWidget*>(main);
    return host && host->isVisible() ? host : nullptr;
}

namespace {

std::optional<TDialogPlace> gPlaceOverride;

// Keeps a dialog shown as a window of its own where it belongs while it is open.
class TOwnWindowKeeper : public QObject {
public:
    TOwnWindowKeeper(QDialog& dialog, QWidget* owner, TDialogPosition position)
        : FDialog(dialog), FOwner(owner), FPosition(position) {
        dialog.installEventFilter(this);
        WatchNativeWindow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The native window's showing is watched from the moment Qt makes it, as the
        // dialog shows. (Asking for it earlier with winId() would mark the dialog a native
        // child of its owner, and Qt would then give every part of the owner, its scroll
        // bars too, a native window of its own.)
        if (watched == &FDialog && event->type() == QEvent::WinIdChange) WatchNativeWindow();
        // The dialog's size is final once the dialog has handled its own show, and its
        // native window is not yet on the screen: the moment to place it.
        if (watched == FDialog.windowHandle() && event->type() == QEvent::Show) Place();
        // A window manager that puts a dialog away when asked (openbox does, and takes
        // the main window with it) would leave the program waiting for a dialog nobody
        // sees: it comes back at once.
        if (watched == &FDialog && event->type() == QEvent::WindowStateChange && FDialog.isMinimized())
            QMetaObject::invokeMethod(
                this, [this] { Restore(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void WatchNativeWindow() {
        if (QWindow* window = FDialog.windowHandle()) window->installEventFilter(this);
    }

    // The dialog's frame centred on the screen, or on the owner's frame. The window
    // manager frames the dialog only once it shows, so its frame is taken to be the
    // owner's: dialogs and main windows get the same title bar.
    void Place() {
        QRect target;
        if (FPosition == TDialogPosition::CentredOnOwner && FOwner)
            target = FOwner->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            target = screen->geometry();
        if (target.isEmpty()) return;
        QMargins frame;
        if (FOwner && FOwner->windowHandle()) frame = FOwner->windowHandle()->frameMargins();
        const QSize outer = FDialog.size().grownBy(frame);
        // The inside's place: where a window is placed once it has a native window.
        const QPoint inside(target.x() + (target.width() - outer.width()) / 2 + frame.left(),
                            target.y() + (target.height() - outer.height()) / 2 + frame.top());
        FDialog.setGeometry(QRect(inside, FDialog.size()));
    }

    void Restore() {
        if (!FDialog.isVisible() || !FDialog.isMinimized()) return;
        FDialog.setWindowState(FDialog.windowState() & ~Qt::WindowMinimized);
        FDialog.show();
        FDialog.raise();
        FDialog.activateWindow();
    }

    QDialog& FDialog;
    QPointer<QWidget> FOwner;
    TDialogPosition FPosition;
};

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

// The program takes no input from the moment a dialog is answered until the code that
// opened it has its answer. An answered dialog hides itself inside its own event loop,
// and Qt gives the windows it blocked their input back at once, while that loop still
// handles the rest of what the window system sent in the same batch: a click on Add that
// came with the Return answering a prompt would start a second add inside the first.
// Such input is dropped, as a window that waits for its dialog drops it.
class TInputHoldWhileAnswered : public QObject {
public:
    explicit TInputHoldWhileAnswered(QDialog& dialog) : FDialog(dialog) { qApp->installEventFilter(this); }
    ~TInputHoldWhileAnswered() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        // While the dialog shows, it keeps the input itself: by Qt's modality as a window
        // of its own, by the veil that takes every click inside the main window.
        return IsUserInput(event->type()) && !FDialog.isVisible();
    }

private:
    QDialog& FDialog;
};

int RunInOwnWindow(QDialog& dialog, QWidget* owner, TDialogPosition position) {
    // A dialog of the main window, which the window manager keeps in front of it: with a
    // title and a close box, and nothing that could put it away (minimise) or out of
    // shape (maximise) while the main window waits for it.
    dialog.setParent(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Placed by the program, not by Qt's guess over the owner.
    dialog.setAttribute(Qt::WA_Moved);
    TOwnWindowKeeper keeper(dialog, owner, position);
    QPointer<QWidget> active = QApplication::activeWindow();
    QPointer<QWidget> focus = QApplication::focusWidget();
    const int result = dialog.exec();
    if (active) active->activateWindow();
    if (focus) focus->setFocus();
    return result;
}

}  // namespace

void OverrideDialogPlace(std::optional<TDialogPlace> place) { gPlaceOverride = place; }

int RunDialog(QDialog& dialog, TDialogPosition position) {
    const TDialogPlace place = gPlaceOverride.value_or(
        IsWaylandPlatform(QGuiApplication::platformName()) ? TDialogPlace::InsideOwner : TDialogPlace::OwnWindow);
    QWidget* owner = DialogOwner();
    TInputHoldWhileAnswered hold(dialog);
    // Before the main window shows (an error at start-up) there is no window to show a
    // dialog inside.
    if (place == TDialogPlace::InsideOwner && owner) {
        QPointer<QWidget> focus = QApplication::focusWidget();
        TDialogSheet sheet(*owner, dialog);
        const int result = sheet.Exec();
        if (focus) focus->setFocus();
        return result;
    }
    return RunInOwnWindow(dialog, owner, position);
}

namespace Backend {

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(ToQString(caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(ToQString(prompt), &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(&dialog);
    edit->setMaxLength(255);
    edit->setText(ToQString(value));
    edit->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // Return answers OK wherever the prompt is shown, a window of its own or not.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // The prompt keeps the size its contents ask for: a dialog that cannot be resized.
    dialog.setMinimumWidth(320);
    dialog.adjustSize();
    dialog.setFixedSize(dialog.size());
    edit->setFocus();
    if (RunDialog(dialog, TDialogPosition::CentredOnScreen) != QDialog::Accepted) return false;
    value = FromQString(edit->text());
    return true;
}

}  // namespace Backend
