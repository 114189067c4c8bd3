// The one driver of modal boxes for every in-process test and the benchmarks: it answers
// the prompts from a queue, closes the error display, and writes down what each box showed.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

enum class Reply { Ok, Cancel, Esc };

// How one prompt is answered: the text is typed over the preselected default (an empty text
// erases it for Ok, and leaves the default for Cancel and Esc), then Ok presses Enter, Cancel
// clicks Cancel and Esc presses Escape.
struct Answer {
    std::string text;
    Reply reply = Reply::Ok;
};
inline Answer Ok(std::string text) { return {std::move(text), Reply::Ok}; }
inline const Answer kCancel{"", Reply::Cancel};
inline const Answer kEsc{"", Reply::Esc};

struct PromptSeen {
    std::string caption;
    std::string prompt;
    std::string defaultText;
    bool allSelected = false;  // the default was selected whole when the prompt opened
};

struct ErrorSeen {
    std::string text;
    std::string caption;
    bool critical = false;
    Qt::TextFormat format = Qt::AutoText;
    int buttons = 0;
    // What the test's snapshot said at the moment the error display showed.
    std::vector<std::string> components;
};

struct DialogLog {
    std::vector<PromptSeen> prompts;
    std::vector<ErrorSeen> errors;
    // Anything that went wrong with the boxes themselves: a prompt nobody expected, a box
    // of an unknown kind, a box that did not close when answered.
    std::vector<std::string> problems;
    std::size_t answersLeft = 0;

    bool NothingShown() const { return prompts.empty() && errors.empty() && problems.empty(); }
};

// Answers the program's modal boxes while it lives. Each box is taken as it is shown and
// handled once its own event loop runs, so it works whichever nested loop the box is
// in, with no waiting. A prompt with no answer queued is cancelled and recorded as a
// problem; every error display is recorded and closed with OK.
class ModalDriver : public QObject {
public:
    ModalDriver();
    ~ModalDriver() override;

    // Runs while each box is open, before it is answered or closed.
    std::function<void(QWidget*)> OnOpen;
    // Written down with each error display.
    std::function<std::vector<std::string>()> Snapshot;

    void Queue(std::vector<Answer> answers);
    // Everything seen so far.
    const DialogLog& Log() const { return FLog; }
    // Everything seen since the last call; forgets the answers not used.
    DialogLog Take();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Handle(QWidget* box);
    void AnswerPrompt(QWidget* dialog);
    void CloseErrorDisplay(QWidget* box);

    std::deque<Answer> FAnswers;
    DialogLog FLog;
};

}  // namespace test_support
