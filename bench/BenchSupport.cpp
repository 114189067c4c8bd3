/*
 * Runs the real main window inside the benchmark process and drives it as a user would, with typed
 * answers and mouse events. StartProgram has to come first, since it makes the form, the modal-box
 * driver and the paint recorder that the other functions reach through file-level pointers. An add
 * queues its answers, clicks the button, then reads the driver's log to learn whether the prompts
 * went as planned. SetComputers builds on that and keeps its computers in one shared list, which
 * DraggedComputer reads and StopProgram empties.
 */
#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "AddAnswers.h"
#include "Application.h"
#include "Dialogs.h"
#include "DriveFiles.h"
#include "JPEGImage.h"

namespace fs = std::filesystem;

namespace bench {

long gBenchDecodes = 0;

namespace {

std::vector<StartUpStep> gStartUpSteps;
// Both counts stay at -1 until StartProgram has taken them.
long gDecodesBeforeFirstPaint = -1;
long gDecodesAtFirstPaint = -1;
std::vector<Computer> gComputers;
Layout gLayout = Layout::Spread;
// Only ever counts up, so a computer added after others were removed still gets a new name, and
// the lookup by name in Added finds the right one.
int gNextName = 0;
fs::path gDataHome;

// Made once the application is.
test_support::ModalDriver* gBoxes = nullptr;
test_support::PaintRecorder* gPainted = nullptr;

// The offscreen platform cannot grab the pointer and says so at every press; the grab
// is not what is measured.
QtMessageHandler gQtMessages = nullptr;
void QuietGrabWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QStringLiteral("grabbing the mouse"))) return;
    // Other messages go on to the handler that was installed before, or to standard error if there
    // was none.
    if (gQtMessages)
        gQtMessages(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// `button` is the one that changed and `held` those down afterwards: a press has left in both, a
// drag move only in `held`, a release only in `button`.
void SendMouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* host = Host();
    QMouseEvent event(type, QPointF(p), QPointF(host->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(host, &event);
}

constexpr int kSpreadColumns = 100;
constexpr int kSpreadPitch = 64;

// Spread example: index 205 is column 5 of row 2, so it lies at 8 + 5 * 64 = 328, 84 + 2 * 64 =
// 212.
QPoint Place(int index, Layout layout) {
    if (layout == Layout::Spread)
        return {8 + (index % kSpreadColumns) * kSpreadPitch, 84 + (index / kSpreadColumns) * kSpreadPitch};
    // Packed: anywhere on the map (640 x 430 from y = 80), the label still on it. Each
    // computer's place follows from its index alone, so a layout of n computers is the
    // same whichever benchmarks ran before.
    std::mt19937 random(20240611u + static_cast<unsigned>(index));
    // Both ends are inclusive: x runs from 0 to 608 and y from 80 to 465. The braces below draw x
    // before y, which keeps a place repeatable.
    std::uniform_int_distribution<int> x(0, 640 - 32), y(80, 80 + 430 - 32 - 13);
    return {x(random), y(random)};
}

// Index of the dragged computer in the Spread layout: on the visible part of the first
// row, with neighbours left and right once there are enough computers.
constexpr int kSpreadDragged = 5;

}  // namespace

std::string PictureFile(const std::string& name) { return std::string(BENCH_PICTURE_DIR) + "/" + name; }

const std::vector<StartUpStep>& StartUpSteps() { return gStartUpSteps; }

long PageFaults() {
    rusage usage{};
    // Counts this thread's minor faults only, those served without reading from disk.
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

long DecodesBeforeFirstPaint() { return gDecodesBeforeFirstPaint; }
long DecodesAtFirstPaint() { return gDecodesAtFirstPaint; }

void StartProgram() {
    // A fresh per-user folder holding the sample computer icon where the program looks.
    char pattern[] = "/tmp/classroom-bench-XXXXXX";
    // mkdtemp fills in the pattern in place and returns a pointer to it, so the path is copied to
    // gDataHome to outlive this function.
    const char* home = mkdtemp(pattern);
    if (!home) throw std::runtime_error("cannot make a temporary folder");
    gDataHome = home;
    // Set before the icon's candidate places are asked for and before the application starts.
    setenv("XDG_DATA_HOME", home, 1);
    SetProgramIdentity(kClassroomMapIdentity);
    const fs::path icon = DriveFileCandidates(kIconFile).front();  // the per-user place
    fs::create_directories(icon.parent_path());
    fs::copy_file(PictureFile("AddPc.bmp"), icon, fs::copy_options::overwrite_existing);

    gQtMessages = qInstallMessageHandler(QuietGrabWarning);

    double cpu = ThreadSeconds();
    long faults = PageFaults();
    // Each step is charged with what was used since the previous one ended: CPU time going from
    // 0.050 s to 0.062 s is recorded as 12 ms.
    auto step = [&](const char* name) {
        const double cpuNow = ThreadSeconds();
        const long faultsNow = PageFaults();
        gStartUpSteps.push_back({name, (cpuNow - cpu) * 1e3, faultsNow - faults});
        cpu = cpuNow;
        faults = faultsNow;
    };
    Application->Initialize();
    step("initialize");
    gBoxes = new test_support::ModalDriver;
    Application->CreateForm(Form1);
    step("create_form");
    gPainted = new test_support::PaintRecorder;
    // Installed before Show, or the first paint could go unseen and the wait below would run to
    // its ten-second limit.
    Host()->installEventFilter(gPainted);
    gDecodesBeforeFirstPaint = TJPEGImage::DecodeCount();
    Form1->Show();
    QElapsedTimer waited;
    waited.start();
    while (gPainted->paints == 0 && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (gPainted->paints == 0) throw std::runtime_error("the main window never painted");
    step("show_and_first_paint");
    gDecodesAtFirstPaint = TJPEGImage::DecodeCount();
    // Handles what is still pending only after the start-up figures are taken, so it is not
    // counted in them.
    Pump();
}

void StopProgram() {
    // Passing the current layout skips the rebuild branch; the computers go while the form still
    // exists, as Pump and their removal come before its deletion.
    SetComputers(0, gLayout);
    delete Form1;
    Form1 = nullptr;
    delete gPainted;
    gPainted = nullptr;
    delete gBoxes;
    gBoxes = nullptr;
    std::error_code ignored;
    fs::remove_all(gDataHome, ignored);
}

QWidget* Host() { return dynamic_cast<QWidget*>(Form1->Host()); }

void Pump() {
    // Posted work first (the scroll range, then the update request it may cause), then
    // whatever the window system has for us, until nothing is left.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
    }
}

test_support::PaintRecorder& Painted() { return *gPainted; }

void Press(QPoint p) { SendMouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
void MoveHeld(QPoint p) { SendMouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
void Release(QPoint p) { SendMouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

void RunAdd(const std::string& name, int x, int y) {
    // Queued before the click, because the handler asks its questions while it runs.
    QueueAdd(*gBoxes, name, x, y);
    Form1->SpeedButton1Click(Form1->SpeedButton1);
}

Computer Added(const std::string& name) {
    // Reading the log also clears it, so this is called once after each add; otherwise the next
    // add's prompts would be counted together with these.
    if (const std::string why = AddProblem(*gBoxes); !why.empty())
        throw std::runtime_error("the add of " + name + " went wrong: " + why);
    Computer c{dynamic_cast<TImage*>(Form1->FindComponent(name)),
               dynamic_cast<TLabel*>(Form1->FindComponent(name + "Label"))};
    if (!c.icon || !c.label) throw std::runtime_error("the add of " + name + " made no computer");
    return c;
}

void AskLikeAnAdd(const std::string& name, int x, int y) {
    QueueAdd(*gBoxes, name, x, y);
    // The results are dropped: only the cost of asking matters here, and AskedLikeAnAdd checks the
    // log afterwards.
    InputBox("新增", "輸入電腦名稱    ", "");
    InputBox("X", "輸入電腦image X座標    ", "75");
    InputBox("Y", "輸入電腦image Y座標    ", "75");
}

void AskedLikeAnAdd() {
    if (const std::string why = AddProblem(*gBoxes); !why.empty())
        throw std::runtime_error("the prompts of an add went wrong: " + why);
}

void RemoveComputer(const Computer& c) {
    delete c.label;
    delete c.icon;
}

const std::vector<Computer>& SetComputers(int n, Layout layout) {
    // A place depends on the layout, so a change of layout removes every computer. Within one
    // layout only the difference is made: going from 10 to 12 adds indices 10 and 11.
    if (layout != gLayout) {
        while (!gComputers.empty()) {
            RemoveComputer(gComputers.back());
            gComputers.pop_back();
        }
        gLayout = layout;
    }
    while (static_cast<int>(gComputers.size()) > n) {
        // Deletes through a reference into the list, so the entry must be popped at once, before
        // its dangling pointers can be used.
        RemoveComputer(gComputers.back());
        gComputers.pop_back();
    }
    while (static_cast<int>(gComputers.size()) < n) {
        const QPoint at = Place(static_cast<int>(gComputers.size()), layout);
        gComputers.push_back(AddComputer("PC" + std::to_string(++gNextName), at.x(), at.y()));
    }
    Pump();
    return gComputers;
}

Computer DraggedComputer(Layout layout) {
    // With five computers or fewer, Spread falls back to the last one. At least one computer must
    // exist.
    if (layout == Layout::Spread && static_cast<int>(gComputers.size()) > kSpreadDragged)
        return gComputers[kSpreadDragged];
    return gComputers.back();
}

int ControlsMeeting(const QRect& r) {
    // QRect's right() and bottom() are the last pixels inside, while the TRect built here ends one
    // past them: left 10 and width 20 give right() 29, passed as 30.
    const TRect rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    int met = 0;
    for (TControl* c : Form1->DrawnControls())
        if (c->Visible() && c->BoundsRect().Intersects(rect)) ++met;
    return met;
}

}  // namespace bench
