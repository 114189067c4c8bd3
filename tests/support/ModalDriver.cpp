/*
 * Watches Show events across the whole application and answers each modal box as it appears. The
 * event filter picks out the boxes, a zero timer hands each one to Handle inside the box's own
 * loop, and Handle chooses the routine by object name. Queue adds answers at the back and prompts
 * use them from the front, while all that is seen gathers in one log until Take hands it over. The
 * application object must exist when a driver is made and when it is destroyed.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace test_support {

namespace {

std::string Utf8(const QString& s) { return s.toStdString(); }

void SendKey(QWidget* to, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

// Types the text one character at a time, as key presses carrying that character.
void TypeText(QWidget* to, const QString& text) {
    // Going by code points keeps a character outside the 16-bit range as one key press instead of
    // two surrogate halves.
    for (char32_t c : text.toUcs4()) {
        // Qt's codes for printable ASCII keys are the upper-case characters, so 'a' (0x61) goes
        // out as 0x41. Others, such as 新, have no key code here and reach the edit box through the
        // event's text.
        const int key = (c > 0x20 && c < 0x7F) ? static_cast<int>(QChar::toUpper(c))
                        : c == 0x20            ? Qt::Key_Space
                                               : Qt::Key_unknown;
        SendKey(to, key, QString::fromUcs4(&c, 1));
    }
}

}  // namespace

ModalDriver::ModalDriver() { qApp->installEventFilter(this); }

ModalDriver::~ModalDriver() { qApp->removeEventFilter(this); }

void ModalDriver::Queue(std::vector<Answer> answers) {
    for (Answer& a : answers) FAnswers.push_back(std::move(a));
}

DialogLog ModalDriver::Take() {
    DialogLog log = std::move(FLog);
    // The count must be read before the queue is cleared below.
    log.answersLeft = FAnswers.size();
    FLog = DialogLog{};
    FAnswers.clear();
    return log;
}

bool ModalDriver::eventFilter(QObject* watched, QEvent* event) {
    // An application-wide filter also sees Show events of objects that are not widgets; this test
    // is what makes the cast below valid.
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A box is a modal window of its own, or a dialog shown inside the main window.
    const bool inside = !widget->isWindow() && qobject_cast<QDialog*>(widget);
    if (!inside && (!widget->isWindow() || !widget->isModal())) return false;
    // Queued: while the box is being shown its own event loop has not started yet.
    QPointer<QWidget> box = widget;
    // The widget is the timer's context, so destroying it cancels the call, and a box hidden again
    // by then is left alone.
    QTimer::singleShot(0, widget, [this, box] {
        if (box && box->isVisible()) Handle(box);
    });
    return false;
}

void ModalDriver::Handle(QWidget* box) {
    if (OnOpen) OnOpen(box);
    if (box->objectName() == QLatin1String("InputBox"))
        AnswerPrompt(box);
    else if (box->objectName() == QLatin1String("ErrorDisplay"))
        CloseErrorDisplay(box);
    else
        FLog.problems.push_back("unknown modal box \"" + Utf8(box->objectName()) + "\"");
    // Answering closes a box at once; one still open would hold the test forever.
    if (box->isVisible()) {
        FLog.problems.push_back("box \"" + Utf8(box->windowTitle()) + "\" stayed open after its answer");
        // A dialog is ended as rejected so that its nested loop returns and the test can go on to
        // report the problem.
        if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->done(QDialog::Rejected);
        else
            box->close();
    }
}

void ModalDriver::AnswerPrompt(QWidget* dialog) {
    auto* label = dialog->findChild<QLabel*>();
    auto* edit = dialog->findChild<QLineEdit*>();
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    if (!label || !edit || !buttons) {
        FLog.problems.push_back("prompt without its label, edit box or buttons");
        return;
    }
    // Read before any key is sent, since typing would overwrite the default. An empty default
    // counts as wholly selected.
    PromptSeen seen{Utf8(dialog->windowTitle()), Utf8(label->text()), Utf8(edit->text()),
                    edit->text().isEmpty() || edit->selectedText() == edit->text()};
    FLog.prompts.push_back(seen);
    if (FAnswers.empty()) {
        FLog.problems.push_back("unexpected prompt \"" + seen.caption + "\"");
        buttons->button(QDialogButtonBox::Cancel)->click();
        return;
    }
    const Answer answer = FAnswers.front();
    FAnswers.pop_front();
    // Typing replaces the preselected default; an empty answer erases it.
    if (!answer.text.empty())
        TypeText(edit, QString::fromStdString(answer.text));
    else if (answer.reply == Reply::Ok)
        SendKey(edit, Qt::Key_Delete);
    // Enter and Escape go to the edit box, as a user's keys would, and rise from there to the
    // dialog.
    switch (answer.reply) {
    case Reply::Ok: SendKey(edit, Qt::Key_Return); break;
    case Reply::Cancel: buttons->button(QDialogButtonBox::Cancel)->click(); break;
    case Reply::Esc: SendKey(edit, Qt::Key_Escape); break;
    }
}

void ModalDriver::CloseErrorDisplay(QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (!box) {
        FLog.problems.push_back("error display that is not a message box");
        return;
    }
    // Recorded before OK is clicked, so the snapshot shows the state while the display is still
    // open.
    FLog.errors.push_back({Utf8(box->text()), Utf8(box->windowTitle()), box->icon() == QMessageBox::Critical,
                           box->textFormat(), static_cast<int>(box->buttons().size()),
                           Snapshot ? Snapshot() : std::vector<std::string>{}});
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        FLog.problems.push_back("error display without an OK button");
}

}  // namespace test_support
