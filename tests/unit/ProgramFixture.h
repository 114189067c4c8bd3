// The program as the in-process tests see it: the real main window on Qt's offscreen
// platform, its per-user data folder in a fresh temporary folder, a driver that answers
// the prompts and closes the error display, and mouse input sent through the real host
// window.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Image.h"
#include "Label.h"
#include "Unit1.h"

namespace classroom_test {

template <class Row>
std::string RowName(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

// --- Icon files ----------------------------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;

// A bottom-up 24-bit bitmap file; pixel(x, y) gives 0xRRGGBB, y counted from the top row.
Bytes Bitmap24(int width, int height, const std::function<std::uint32_t(int x, int y)>& pixel);

// The computer icon the tests install: 3 x 2 pixels, so its rows need padding, each pixel a
// different colour so that a reader mixing up rows or channels shows.
Bytes SampleIcon();
inline constexpr int kSampleIconWidth = 3;
inline constexpr int kSampleIconHeight = 2;
// The sample's colour at (x, y) as the program holds it: 0xAARRGGBB, opaque.
std::uint32_t SampleIconPixel(int x, int y);

// --- Prompts and the error display ----------------------------------------------------------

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
    // The form's components at the moment the error display showed.
    std::vector<std::string> components;
};

struct DialogLog {
    std::vector<PromptSeen> prompts;
    std::vector<ErrorSeen> errors;
    // Anything that went wrong with the boxes themselves: a prompt nobody expected, a box
    // that did not close when answered.
    std::vector<std::string> problems;
    std::size_t answersLeft = 0;
};

// Answers the program's modal boxes from a queue. A timer polls for the active modal
// widget, so it works inside the box's own event loop. An unexpected prompt is cancelled
// and recorded as a problem; every error display is recorded and closed with OK.
class DialogDriver {
public:
    explicit DialogDriver(std::function<std::vector<std::string>()> componentsNow);
    ~DialogDriver();

    void Queue(std::vector<Answer> answers);
    // Everything seen since the last call; forgets the answers not used.
    DialogLog Take();

private:
    void Poll();
    void AnswerPrompt(QWidget* dialog);
    void CloseErrorDisplay(QWidget* box);

    QTimer FTimer;
    std::function<std::vector<std::string>()> FComponentsNow;
    std::deque<Answer> FAnswers;
    DialogLog FLog;
    QPointer<QWidget> FLastHandled;
};

// --- The program ------------------------------------------------------------------------------

struct Computer {
    TImage* icon = nullptr;
    TLabel* label = nullptr;
};

// A positive whole number from the environment (a long run of a randomised test), else fallback.
long EnvNumber(const char* name, long fallback);

// How a randomised test names a point and a mouse button in its account of the events.
std::string ToString(QPoint p);
const char* ButtonName(Qt::MouseButton b);

// Where a control's pixel (x, y) lies in the host window.
QPoint At(const TControl* control, int x, int y);

class ProgramTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The computer icon file, where the program looks for "D:/Project/icon/AddPc.bmp".
    std::filesystem::path IconFile() const;
    void WriteIconFile(const Bytes& bytes);
    void RemoveIconFile();

    QWidget* Host() const;

    // Runs the Add command by clicking its button, answering the prompts in turn.
    DialogLog Add(std::vector<Answer> answers);
    // Adds a computer that must succeed; a failure is reported and gives no computer.
    Computer AddComputer(const std::string& name, int x, int y);
    Computer Find(const std::string& name) const;
    // Every computer icon on the form or in the drag frame, in the order added.
    std::vector<Computer> Computers() const;

    // One line per component of the form: name, kind, parent and bounds.
    std::vector<std::string> DescribeComponents() const;
    std::vector<const TComponent*> ComponentIdentities() const;

    // Mouse input as the window system delivers it, in host-window coordinates. The
    // buttons held are tracked so that each event carries the state Qt would give it.
    void Press(QPoint p, Qt::MouseButton button);
    void DoubleClickPress(QPoint p, Qt::MouseButton button);
    void Release(QPoint p, Qt::MouseButton button);
    void Move(QPoint p);
    void Click(QPoint p);
    // A move with an explicit button state, for states Qt would not produce by itself.
    void MoveWithButtons(QPoint p, Qt::MouseButtons buttons);
    Qt::MouseButtons Held() const { return FHeld; }

    std::unique_ptr<DialogDriver> Dialogs;

private:
    void SendMouse(int type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons);

    std::filesystem::path FDataHome;
    std::optional<std::string> FOldDataHome;
    Qt::MouseButtons FHeld;
};

}  // namespace classroom_test
