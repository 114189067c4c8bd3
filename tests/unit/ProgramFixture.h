// The program as the in-process tests see it: the real main window on Qt's offscreen
// platform, its per-user data folder in a fresh temporary folder, the modal-box driver
// answering the prompts and closing the error display, and mouse input sent through the
// real host window.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Image.h"
#include "Label.h"
#include "ModalDriver.h"
#include "PictureFiles.h"
#include "RowName.h"
#include "Unit1.h"

namespace classroom_test {

using test_support::RowName;

// --- Icon files ----------------------------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;
using picture_files::Bitmap24;

// The computer icon the tests install: 3 x 2 pixels, so its rows need padding, each pixel a
// different colour so that a reader mixing up rows or channels shows.
Bytes SampleIcon();
inline constexpr int kSampleIconWidth = 3;
inline constexpr int kSampleIconHeight = 2;
// The sample's colour at (x, y) as the program holds it: 0xAARRGGBB, opaque.
std::uint32_t SampleIconPixel(int x, int y);

// --- Prompts and the error display ----------------------------------------------------------

using test_support::Answer;
using test_support::DialogLog;
using test_support::ErrorSeen;
using test_support::kCancel;
using test_support::kEsc;
using test_support::ModalDriver;
using test_support::Ok;
using test_support::PromptSeen;
using test_support::Reply;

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

    // The computer icon file in the user's data folder, where the program looks first for
    // "D:/Project/icon/AddPc.bmp"; the system's data folders hold none.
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

    std::unique_ptr<ModalDriver> Dialogs;

private:
    void SendMouse(int type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons);

    std::filesystem::path FDataHome;
    std::optional<std::string> FOldDataHome;
    std::optional<std::string> FOldDataDirs;
    Qt::MouseButtons FHeld;
};

}  // namespace classroom_test
