// What the in-process benchmarks share: the real main window on Qt's offscreen platform,
// computers put on it by the Add command (its prompts answered by the modal-box driver the
// tests use), mouse input through the real host window, and the tests' recorder of what
// the window repaints.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <ctime>
#include <string>
#include <vector>

#include "Image.h"
#include "Label.h"
#include "PaintRecorder.h"
#include "Unit1.h"

namespace bench {

// Where the pictures the build draws are (the classroom map, the sample computer icon).
std::string PictureFile(const std::string& name);

// Starts the program as main() does, up to its first frame: the application, the main
// window, shown and painted once. Also installs the sample computer icon in a fresh
// per-user data folder, where the Add command reads it. Call once, before anything else.
void StartProgram();

// Takes the computers, the main window and the per-user data folder down.
void StopProgram();

// What the start-up steps cost this thread, measured by StartProgram: CPU time and
// page faults (fresh pages of memory touched, dear on a virtual machine).
struct StartUpStep {
    std::string name;
    double cpuMs = 0;
    long faults = 0;
};
const std::vector<StartUpStep>& StartUpSteps();
long PageFaults();

// Map decodes seen at start-up: before the main window was shown, and once it had
// painted for the first time.
long DecodesBeforeFirstPaint();
long DecodesAtFirstPaint();
// Decodes made on purpose by the map decode benchmark (not by the program).
extern long gBenchDecodes;

QWidget* Host();

// Handles everything pending: the toolkit's posted work (the scroll range) and the
// repaint of whatever was invalidated, into the window's offscreen backing store.
void Pump();

// What the host window repainted since the recorder's last Reset.
test_support::PaintRecorder& Painted();
using test_support::Area;

// Mouse input as the window system delivers it, in host-window coordinates.
void Press(QPoint p);
void MoveHeld(QPoint p);
void Release(QPoint p);

struct Computer {
    TImage* icon = nullptr;
    TLabel* label = nullptr;
};

// The Add command itself (TForm1::SpeedButton1Click), its three prompts answered by the
// shared modal-box driver with the name and the place, as they would be typed.
void RunAdd(const std::string& name, int x, int y);
// The computer the last add made; fails when the add asked other questions than an add
// asks or made no computer.
Computer Added(const std::string& name);
inline Computer AddComputer(const std::string& name, int x, int y) {
    RunAdd(name, x, y);
    return Added(name);
}
// The three prompts of an add alone, answered the same way: what an add costs beyond them
// is its own work. AskedLikeAnAdd fails when they were not answered as given.
void AskLikeAnAdd(const std::string& name, int x, int y);
void AskedLikeAnAdd();
void RemoveComputer(const Computer& c);

// How the computers lie on the window:
//  - Spread: desks of a large room, one every 64 pixels, 100 to a row; the window shows
//    a corner of it and scrolls to the rest. Every computer has the same neighbourhood,
//    so a drag meets the same few controls whatever their number.
//  - Packed: all of them at random places on the visible map, so the more there are, the
//    more of them lie under any rectangle.
enum class Layout { Spread, Packed };

// Makes the window hold exactly n computers of the given layout (adding or removing).
const std::vector<Computer>& SetComputers(int n, Layout layout);

// The computer the drag benchmarks carry: one whose neighbourhood is the same for every n
// (Spread), or the one added last, on top of the others (Packed).
Computer DraggedComputer(Layout layout);

// The drawn controls of the main window that are visible and meet `r`.
int ControlsMeeting(const QRect& r);

// CPU time of this thread, in seconds: the work done for an event on the window's own
// thread, without the time other programs on this shared machine take from it.
inline double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace bench

namespace bench {
// Registers the count of map decodes; main() calls it after every other benchmark is
// registered, so that it runs last and counts the decodes of the whole run.
void RegisterMapDecodesPerRun();
// Registers the report of the start-up steps (no timing of its own).
void RegisterStartUpSteps();
}  // namespace bench
