#include "DialogSheet.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// How dark the veil makes the window behind it: enough to show the window waits, little
// enough to show what it waits over.
constexpr int kVeilAlpha = 96;

// The dialog's first control, in the order Tab goes, that takes the keyboard.
QWidget* FirstToTakeKeyboard(QWidget& dialog) {
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain())
        if (dialog.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&dialog) && w->isEnabled())
            return w;
    return nullptr;
}

}  // namespace

TDialogSheet::TDialogSheet(QWidget& owner, QDialog& dialog) : QWidget(&owner), FOwner(owner), FDialog(dialog) {
    setObjectName(QStringLiteral("DialogSheet"));
    // Clicks, moves and the wheel stop here: the window under the veil takes no input
    // while its dialog is open.
    setAttribute(Qt::WA_NoMousePropagation);
    setCursor(Qt::ArrowCursor);

    FFrame.setFrameStyle(QFrame::Panel | QFrame::Raised);
    FFrame.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&FFrame);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    // The caption a title bar would show; a dialog without one shows none.
    FCaption.setText(dialog.windowTitle());
    FCaption.setTextFormat(Qt::PlainText);
    FCaption.setContentsMargins(8, 5, 8, 5);
    FCaption.setBackgroundRole(QPalette::Highlight);
    FCaption.setForegroundRole(QPalette::HighlightedText);
    FCaption.setAutoFillBackground(true);
    QFont bold = FCaption.font();
    bold.setBold(true);
    FCaption.setFont(bold);
    FCaption.setVisible(!dialog.windowTitle().isEmpty());
    layout->addWidget(&FCaption);

    // The control the dialog gave the keyboard to; leaving its window forgets it.
    FFocus = dialog.focusWidget();

    // The dialog becomes a part of the owner's window. It keeps its place in the frame's
    // layout rather than the one Qt gives a dialog of its own over its parent.
    dialog.setParent(&FFrame, Qt::Widget);
    dialog.setAttribute(Qt::WA_Moved);
    layout->addWidget(&dialog);

    FFrame.installEventFilter(this);
    owner.installEventFilter(this);
    setGeometry(owner.rect());
}

TDialogSheet::~TDialogSheet() {
    // The dialog belongs to its caller: it leaves the frame before the frame goes.
    FDialog.hide();
    FDialog.setParent(nullptr);
}

int TDialogSheet::Exec() {
    QEventLoop loop;
    QObject::connect(&FDialog, &QDialog::finished, &loop, &QEventLoop::quit);
    FDialog.setResult(QDialog::Rejected);
    FDialog.show();
    show();
    raise();
    FFrame.layout()->activate();
    Centre();
    // The keyboard goes where the dialog put it, else to its first control that takes it.
    if (!FFocus || !FDialog.isAncestorOf(FFocus)) FFocus = FirstToTakeKeyboard(FDialog);
    if (FFocus) FFocus->setFocus(Qt::OtherFocusReason);
    if (FDialog.isVisible()) loop.exec(QEventLoop::DialogExec);
    hide();
    return FDialog.result();
}

void TDialogSheet::Centre() {
    const QRect frame(QPoint(), FFrame.size());
    FFrame.move(rect().center() - frame.center());
}

void TDialogSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, kVeilAlpha));
}

bool TDialogSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FOwner && event->type() == QEvent::Resize) {
        setGeometry(FOwner.rect());
        Centre();
    } else if (watched == &FFrame && event->type() == QEvent::Resize) {
        Centre();
    } else if (watched == &FOwner && event->type() == QEvent::Close) {
        // The window's close, from its close button or the compositor, waits for its
        // dialog, as it does where the window manager keeps a dialog modal. Qt's Wayland
        // plugin hands on the compositor's close as a close of the window by the program,
        // not a spontaneous one, so every close is held here; the program's own ending
        // does not close the window through Qt (it hides it and ends the loop).
        event->ignore();
        return true;
    }
    return false;
}
