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

#include "Application.h"
#include "DialogSheet.h"
#include "ErrorDisplay.h"
#include "Form.h"
#include "QtSupport.h"

TDialogPlace DialogPlaceFor(const QString& platform) {
    return platform.startsWith(QLatin1String("wayland")) ? TDialogPlace::InsideOwner : TDialogPlace::OwnWindow;
}

namespace {
std::optional<TDialogPlace> gPlaceOverride;
}

void OverrideDialogPlace(std::optional<TDialogPlace> place) { gPlaceOverride = place; }

QWidget* DialogOwner() {
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
    TForm* main = Application ? Application->MainForm() : nullptr;
    auto* host = main ? dynamic_cast<QWidget*>(main->Host()) : nullptr;
    return host && host->isVisible() ? host : nullptr;
}

namespace {

int RunInOwnWindow(QDialog& dialog, QWidget* owner, TDialogPosition position) {
    // A dialog of the main window, which the window manager keeps in front of it: with a
    // title and a close box, and nothing that could put it away (minimise) or out of
    // shape (maximise) while the main window waits for it.
    dialog.setParent(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (position == TDialogPosition::CentredOnScreen || !owner) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            dialog.move(screen->geometry().center() - dialog.rect().center());
    }
    QPointer<QWidget> active = QApplication::activeWindow();
    QPointer<QWidget> focus = QApplication::focusWidget();
    const int result = dialog.exec();
    if (active) active->activateWindow();
    if (focus) focus->setFocus();
    return result;
}

}  // namespace

int RunDialog(QDialog& dialog, TDialogPosition position) {
    const TDialogPlace place = gPlaceOverride.value_or(DialogPlaceFor(QGuiApplication::platformName()));
    QWidget* owner = DialogOwner();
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

void ShowErrorBox(const std::string& caption, const std::string& text) {
    ShowErrorDisplay(ToQString(caption), ToQString(text));
}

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
