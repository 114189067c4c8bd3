// The end-to-end harness: a private X server (Xvfb), the real Classroom Map program started
// on it, real pointer and keyboard input through XTest, and the screen read back with
// XGetImage, so the tests check what a user would see.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Xlib's Display and Window, without pulling its macros (None, Bool, Status...) into the tests.
struct _XDisplay;
using XWindowId = unsigned long;

namespace e2e {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// How long a test waits for something the program is expected to do. Generous, because a
// loaded machine (or a sanitizer build) is slow, with other builds beside the test run; a
// passing test never waits this long.
inline constexpr Duration kPatience = 30s;

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    // True when every channel is within the tolerance.
    bool Near(const Rgb& other, int tolerance) const;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};
std::ostream& operator<<(std::ostream& out, const Point& p);

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A block of RGB pixels: a piece of the screen, or a picture read from a file.
class Image {
public:
    Image() = default;
    Image(int width, int height) : FWidth(width), FHeight(height), FPixels(std::size_t(width) * height) {}

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    Rgb At(int x, int y) const { return FPixels[std::size_t(y) * FWidth + x]; }
    void Set(int x, int y, Rgb c) { FPixels[std::size_t(y) * FWidth + x] = c; }
    Image Crop(Rect r) const;

    // How many pixels differ from the other image (of the same size) by more than the tolerance.
    int CountDifferences(const Image& other, int tolerance) const;
    // How many pixels satisfy the test.
    int Count(const std::function<bool(Rgb)>& test) const;

    // Writes a PNG when ImageMagick's convert is there, else a PPM; returns the file written.
    std::filesystem::path Save(const std::filesystem::path& withoutExtension) const;

private:
    int FWidth = 0, FHeight = 0;
    std::vector<Rgb> FPixels;
};

// Reads an uncompressed 24-bit bitmap file (the pictures the build draws), top row first.
Image ReadBitmap24(const std::filesystem::path& file);

// Polls the condition every 20 ms until it holds or the timeout passes; true if it held.
bool WaitUntil(const std::function<bool()>& condition, Duration timeout = kPatience);

// A top-level X window of the program, as it is on the screen now.
struct TopWindow {
    XWindowId id = 0;
    Rect bounds;        // screen position and size of the window's inside
    std::string title;  // _NET_WM_NAME, else WM_NAME; empty when neither is set
};

// The private X server for the whole test run, and this process's connection to it.
class XServer {
public:
    // Starts Xvfb on a free display number and connects to it.
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& DisplayName() const { return FDisplayName; }
    _XDisplay* Connection() const { return FDisplay; }

    // --- what is on the screen
    Image Capture(Rect r) const;
    Image CaptureScreen() const;
    Rgb PixelAt(Point screen) const;
    // Mapped top-level windows that belong to the process.
    std::vector<TopWindow> WindowsOf(pid_t pid) const;
    std::optional<TopWindow> Window(XWindowId id) const;
    // The window that has the keyboard focus (or one of its ancestors) is the given one.
    bool HasFocus(XWindowId top) const;
    // A text property of a window (UTF8_STRING or STRING), if the window has it.
    std::optional<std::string> TextProperty(XWindowId window, const char* property) const;

    // --- real input
    void MoveTo(Point screen);
    void Press(int button);
    void Release(int button);
    void Click(Point screen, int button = 1);
    // Types ASCII text key by key, with Shift where the keyboard needs it.
    void Type(const std::string& text);
    void PressKey(unsigned long keysym);
    // Sends the input `inputs` makes in one go: the program reads it as one batch, as it
    // does a fast hand's (a key and a click a moment apart).
    void Together(const std::function<void()>& inputs);
    // Lets go of any button a failed test left held down.
    void ReleaseAllButtons();

    // --- messages a window manager would send
    void SendDeleteWindow(XWindowId window);
    // Gives a top-level window a new inside size, as a user dragging its edge does.
    void Resize(XWindowId window, int width, int height);
    // Puts a top-level window's top-left corner at a screen point, as a user dragging it does.
    void Move(XWindowId window, Point screen);
    // The X windows inside a window: a program that draws its window's parts itself has none.
    std::vector<XWindowId> Children(XWindowId window) const;
    // The window a dialog belongs to (WM_TRANSIENT_FOR), or 0.
    XWindowId TransientFor(XWindowId window) const;
    // Round trips through the program's event loop (_NET_WM_PING): when this returns true,
    // the program has handled every event sent to it before the call. What it paints for
    // them may still be on its way to the screen: a test reading the screen waits for it.
    bool Settle(XWindowId window);

private:
    void Flush() const;
    unsigned long Intern(const char* name) const;
    bool WaitForPong(long token, Duration timeout);

    pid_t FPid = -1;
    std::string FDisplayName;
    _XDisplay* FDisplay = nullptr;
    XWindowId FRoot = 0;
    int FWidth = 0, FHeight = 0;
    std::vector<int> FButtonsDown;
    bool FHoldingInput = false;  // inside Together: the input waits to be sent with the rest
    long FPingToken = 0;
};

// The one X server of this test executable (started by a GoogleTest environment).
XServer& Server();

// Where the build put its pictures (the glyphs, the map and the sample computer icon).
std::filesystem::path PictureFile(const std::string& name);

// One run of the real Classroom Map program in a fresh home of its own.
class Program {
public:
    struct Options {
        // Puts the sample computer icon where the program reads "D:/Project/icon/AddPc.bmp".
        bool installIcon = true;
        // When set, runs this installed copy of the program instead of the build's, as a new
        // user starts it: an empty home, no XDG data, config or cache variables (so the system's
        // default data folders), and no icon put anywhere by the test.
        std::filesystem::path installed = {};
    };

    // With a file name, a copy of the program by that name runs (its title comes from it).
    explicit Program(Options options, const std::string& fileName = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return FPid; }
    // Waits for the first top-level window the program maps: its main window.
    bool WaitForMainWindow();
    XWindowId MainWindow() const { return FMain; }
    std::optional<TopWindow> MainWindowNow() const;
    // The program's mapped top-level windows other than the main window.
    std::vector<TopWindow> Dialogs() const;
    // Waits for a dialog with this title that has the keyboard focus.
    std::optional<TopWindow> WaitForDialog(const std::string& title);
    bool WaitUntilGone(XWindowId window);

    // A point of the main window's inside, on the screen.
    Point Screen(Point client) const;

    // Asks the main window to close, as a window manager's close button does.
    void Close();
    // Waits for the program to end: its exit code, 128+signal if a signal ended it, or
    // nullopt if it did not end in time (it is then killed).
    std::optional<int> WaitForExit(Duration timeout = kPatience);
    bool Running();

    std::string Log() const;
    // The home folder the program was given.
    const std::filesystem::path& Home() const { return FHome; }

private:
    std::filesystem::path FWork;
    std::filesystem::path FHome;
    pid_t FPid = -1;
    XWindowId FMain = 0;
    Point FOrigin;
    std::optional<int> FExitCode;
};

// The base of every end-to-end test: a program started for the test, and at its end a
// screenshot if something failed, and the check that closing the program ends it with 0.
class ProgramTest : public ::testing::Test {
public:
    // Classroom Map's layout, in the main window's client coordinates.
    static constexpr Point kButtonCentres[4] = {{36, 33}, {109, 33}, {182, 33}, {255, 33}};
    static constexpr Rect kButtonRects[4] = {{0, 2, 73, 63}, {73, 2, 73, 63}, {146, 2, 73, 63}, {219, 2, 73, 63}};
    static constexpr Rect kToolBar = {0, 0, 640, 73};
    static constexpr int kMapTop = 80;
    static constexpr Rgb kFloor{9, 142, 37};
    static constexpr Rgb kWood{226, 194, 146};
    static constexpr int kIconSize = 32;
    // The error display's caption: the program's title, from its file name.
    static constexpr const char* kProgramTitle = "classroom-map";

protected:
    void SetUp() override;
    void TearDown() override;
    virtual Program::Options Options() const { return {}; }
    virtual std::string FileName() const { return {}; }

    Program& App() { return *FProgram; }
    XServer& X() { return Server(); }

    // --- what the user sees, in client coordinates
    Image CaptureClient(Rect r) const;
    Rgb ClientPixel(Point p) const;
    // The sample computer icon is shown with its top-left corner at this client point.
    bool IconShownAt(Point topLeft) const;
    bool WaitForIconAt(Point topLeft) {
        return WaitUntil([&] { return IconShownAt(topLeft); });
    }
    // Reads the client rectangle until it shows what the test looks for, or patience runs
    // out: a repaint can come well after the program has answered. The last picture read.
    Image WaitForPicture(Rect r, const std::function<bool(const Image&)>& shows) const;

    // --- what the user does, in client coordinates
    void MoveTo(Point client) { X().MoveTo(App().Screen(client)); }
    void Click(Point client, int button = 1) { X().Click(App().Screen(client), button); }
    // Moves in small steps along straight lines through the points, as a hand would.
    void MoveAlong(Point from, const std::vector<Point>& to);
    // Answers the prompt with this title: types the text and presses Return.
    ::testing::AssertionResult Answer(const std::string& title, const std::string& text);
    // Adds a computer through the Add button and its three prompts, and waits for its icon.
    ::testing::AssertionResult AddComputer(const std::string& name, Point at);
    // Presses Return on the error display and waits for it to go.
    ::testing::AssertionResult DismissErrorDisplay();
    // Waits until the program has handled all input so far, then watches briefly for a
    // dialog: none may appear.
    ::testing::AssertionResult NoDialogOpens();

    const Image& SampleIcon() const;

private:
    std::optional<Program> FProgram;
};

}  // namespace e2e
