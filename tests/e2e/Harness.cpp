/*
 * Starts a private Xvfb display, runs the program on it in a temporary folder, feeds it pointer
 * and key input through XTEST, and judges it by the pixels and window properties read back from
 * the screen. One XServer, held in gServer, serves the whole test run, while the SetUp of
 * ProgramTest starts a fresh Program. WaitForMainWindow has to succeed before clicks, dialogs or
 * closing make sense, because it records the main window's id and its origin on the screen. The
 * program runs in its own process, so its reactions are awaited by polling with WaitUntil or by
 * exchanging pings in Settle. TearDown closes the program the way a user would and checks its exit
 * code.
 */
#include "Harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr Duration kPollInterval = 20ms;

// ------------------------------------------------------------------------------------------
// Small things

bool Rgb::Near(const Rgb& o, int tolerance) const {
    // The tolerance holds for each channel on its own and is inclusive: with 3, a red of 100
    // matches 103 but not 104, whatever green and blue do.
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }

bool WaitUntil(const std::function<bool()>& condition, Duration timeout) {
    // The condition is tested before the clock, so it runs at least once even with a zero timeout,
    // and once more after the last sleep. A condition that itself blocks can stretch the wait
    // beyond the timeout.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

namespace {

// Starts a program with the given environment, its output going to the log file (or
// nowhere); throws if it cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log,
            const std::vector<std::pair<int, int>>& dupFds = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = log.empty() ? std::string("/dev/null") : log.string();
    // The child carries these actions out in the order they are added: descriptor 2 copies 1, so 1
    // must already point at the log. Opening with O_APPEND adds to a log that exists instead of
    // overwriting it.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A descriptor made by dup2 does not inherit close-on-exec, so the copy survives into the new
    // program while an O_CLOEXEC original is closed there.
    for (auto [from, to] : dupFds) posix_spawn_file_actions_adddup2(&actions, from, to);

    // Both lists hold bare pointers into the strings of argv and env and must end with a null
    // pointer. The strings outlive the call below, which is as long as the pointers are needed.
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawnp returns the error number itself instead of setting errno, and searches PATH
    // when the name has no slash.
    const int error = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
}

// Waits for the child to end: its raw wait status, or nullopt on timeout.
std::optional<int> WaitForChild(pid_t pid, Duration timeout) {
    // The status of a child can be collected once. If someone has already collected it, waitpid
    // fails with ECHILD and -1 is stored: the child is gone but its status is unknown, which
    // differs from the nullopt of a timeout.
    std::optional<int> status;
    WaitUntil(
        [&] {
            int s = 0;
            pid_t r = waitpid(pid, &s, WNOHANG);
            if (r == pid || (r < 0 && errno == ECHILD)) status = r == pid ? s : -1;
            return status.has_value();
        },
        timeout);
    return status;
}

int ExitCodeOf(int status) {
    // Follows the shell's convention for signals: a child ended by SIGKILL, number 9, gives 137.
    // The -1 of WaitForChild passes through as -1.
    if (status < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

fs::path MakeTempDir(const char* prefix) {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string;
    // afterwards it holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    return pattern;
}

// A window that vanishes while it is looked at is normal here (dialogs come and go):
// Xlib's default handler would end the test run for it.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// ------------------------------------------------------------------------------------------
// Image

Image Image::Crop(Rect r) const {
    // The result counts from its own corner: pixel (r.x, r.y) of this image becomes (0, 0) of the
    // copy.
    Image out(r.width, r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) out.Set(x, y, At(r.x + x, r.y + y));
    return out;
}

int Image::CountDifferences(const Image& other, int tolerance) const {
    // Images of different size cannot be compared pixel by pixel, so all of this image's pixels
    // count as different.
    if (other.FWidth != FWidth || other.FHeight != FHeight) return FWidth * FHeight;
    int n = 0;
    for (std::size_t i = 0; i < FPixels.size(); ++i) n += !FPixels[i].Near(other.FPixels[i], tolerance);
    return n;
}

int Image::Count(const std::function<bool(Rgb)>& test) const {
    return static_cast<int>(std::count_if(FPixels.begin(), FPixels.end(), test));
}

fs::path Image::Save(const fs::path& withoutExtension) const {
    // The picture is first written as PPM, which needs no library, and then converted to PNG by an
    // outside program. The path returned is that of the file that was kept, so callers can print
    // it as it is.
    fs::create_directories(withoutExtension.parent_path());
    fs::path ppm = withoutExtension;
    ppm += ".ppm";
    {
        // The inner block closes the stream, and so flushes it, before the converter opens the
        // file.
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << FWidth << " " << FHeight << "\n255\n";
        for (const Rgb& c : FPixels) {
            const char bytes[3] = {char(c.r), char(c.g), char(c.b)};
            out.write(bytes, 3);
        }
    }
    fs::path png = withoutExtension;
    png += ".png";
    try {
        pid_t pid = Spawn({"convert", ppm.string(), png.string()}, CurrentEnvironment(), {});
        std::optional<int> status = WaitForChild(pid, 20s);
        // The PPM is removed only after the converter has reported success and the PNG is there; a
        // failure or a timeout leaves the PPM as the result.
        if (status && ExitCodeOf(*status) == 0 && fs::exists(png)) {
            fs::remove(ppm);
            return png;
        }
    } catch (const std::exception&) {
        // No ImageMagick: the PPM stays.
    }
    return ppm;
}

Image ReadBitmap24(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which the size check below turns into
    // the same exception as a wrong format.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(bytes.at(at)) | std::uint32_t(bytes.at(at + 1)) << 8 |
               std::uint32_t(bytes.at(at + 2)) << 16 | std::uint32_t(bytes.at(at + 3)) << 24;
    };
    // 54 bytes are the file header of 14 plus the info header of 40; the bits per pixel stand at
    // offset 28, low byte first.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || (bytes[28] | bytes[29] << 8) != 24)
        throw std::runtime_error("not a 24-bit bitmap: " + file.string());
    const std::uint32_t offset = u32(10);
    const int width = static_cast<int>(u32(18));
    const int height = static_cast<int>(u32(22));  // positive: the bottom row comes first
    // Rows in the file are padded to a multiple of four bytes: a width of 5 needs 15 bytes and
    // takes up 16.
    const std::size_t rowBytes = (std::size_t(width) * 3 + 3) / 4 * 4;
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        // Turns the order of rows round: with a height of 32, y = 0 is read from the file's row
        // 31, the last one stored.
        const std::size_t row = offset + std::size_t(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const std::size_t p = row + std::size_t(x) * 3;
            // The file stores blue, green, red. The checked at() makes a file that is cut short
            // throw instead of reading past the end.
            image.Set(x, y, {bytes.at(p + 2), bytes.at(p + 1), bytes.at(p)});
        }
    }
    return image;
}

fs::path PictureFile(const std::string& name) { return fs::path(CLASSROOM_MAP_PICTURES) / name; }

// ------------------------------------------------------------------------------------------
// XServer

XServer::XServer() {
    // Xvfb picks a free display number itself and writes it to the pipe once it listens.
    int fds[2];
    // Close-on-exec keeps both original ends out of the X server; it gets just the copy of the
    // write end made at kDisplayFd.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    constexpr int kDisplayFd = 9;
    try {
        FPid = Spawn({"Xvfb", "-displayfd", std::to_string(kDisplayFd), "-screen", "0", "1280x1024x24", "-nolisten",
                      "tcp", "-noreset"},
                     CurrentEnvironment(), {}, {{fds[1], kDisplayFd}});
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    // Our own write end has to go, or read would not report end of file when Xvfb dies, and the
    // loop below would wait out its whole deadline.
    close(fds[1]);

    std::string number;
    const auto deadline = Clock::now() + kPatience;
    // The number may arrive in pieces and is complete only with its newline. The short poll lets
    // the deadline be checked again about every 20 ms.
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        char buffer[32];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // Xvfb ended without a display
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        // The destructor does not run for a constructor that throws, so the process is ended and
        // collected here.
        kill(FPid, SIGKILL);
        WaitForChild(FPid, 5s);
        throw std::runtime_error("Xvfb did not report a display");
    }
    // A report of "99" and a newline becomes the display name ":99".
    FDisplayName = ":" + number.substr(0, number.find('\n'));

    // The handler applies to the whole process, so calls on a vanished window come back with a
    // failure value, which the methods below test for.
    XSetErrorHandler(IgnoreXError);
    WaitUntil([&] { return (FDisplay = XOpenDisplay(FDisplayName.c_str())) != nullptr; });
    if (!FDisplay) throw std::runtime_error("cannot connect to Xvfb at " + FDisplayName);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(FDisplay, &event, &error, &major, &minor))
        throw std::runtime_error("Xvfb has no XTEST extension");
    // The size is read back from the server, so Capture clips to the screen that really exists.
    FRoot = DefaultRootWindow(FDisplay);
    FWidth = DisplayWidth(FDisplay, DefaultScreen(FDisplay));
    FHeight = DisplayHeight(FDisplay, DefaultScreen(FDisplay));
    // The program's answers to pings are sent to the root window (see Settle).
    XSelectInput(FDisplay, FRoot, StructureNotifyMask);
    XSync(FDisplay, False);
}

XServer::~XServer() {
    // The connection is closed while the server still lives: Xlib treats a lost connection as
    // fatal and ends the process.
    if (FDisplay) XCloseDisplay(FDisplay);
    if (FPid > 0) {
        kill(FPid, SIGTERM);
        // The server gets five seconds to end by itself after SIGTERM; SIGKILL is the last resort.
        if (!WaitForChild(FPid, 5s)) {
            kill(FPid, SIGKILL);
            WaitForChild(FPid, 5s);
        }
    }
}

void XServer::Flush() const {
    // XSync waits until the server has processed what was sent, so a capture or a wait that
    // follows starts from that state. While Together holds input back, requests just gather in
    // Xlib's buffer.
    if (!FHoldingInput) XSync(FDisplay, False);
}

void XServer::Together(const std::function<void()>& inputs) {
    FHoldingInput = true;
    inputs();
    // The flag must be cleared before Flush, which does nothing while it is set. A call among the
    // inputs that needs an answer from the server sends the buffer early and splits the batch.
    FHoldingInput = false;
    Flush();
}

// False makes the server create an atom it does not know yet, so looking up a name does not depend
// on another client having used it first.
unsigned long XServer::Intern(const char* name) const { return XInternAtom(FDisplay, name, False); }

Image XServer::Capture(Rect r) const {
    // Clipped to the screen: what lies outside reads as black.
    Image out(r.width, r.height);
    // XGetImage fails for an area reaching outside the root window, so only the overlap is
    // fetched. For r.x = -50 and width 100, x0 is 0 and x1 is 50, and screen column 0 lands in
    // column 50 of the result.
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.width, FWidth), y1 = std::min(r.y + r.height, FHeight);
    if (x1 <= x0 || y1 <= y0) return out;
    // Reading the root window gives what is visible on the screen, including any window lying over
    // the one of interest.
    XImage* image = XGetImage(FDisplay, FRoot, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
    if (!image) return out;
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        // Scales a channel of any width to 0..255. A five-bit mask 0xF800 gives shift 11 and max
        // 31, so 31 becomes 255 and 15 becomes 123; an eight-bit channel keeps its value.
        const unsigned long max = mask >> shift;
        return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
    };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned long p = XGetPixel(image, x - x0, y - y0);
            out.Set(x - r.x, y - r.y,
                    {channel(p, image->red_mask), channel(p, image->green_mask), channel(p, image->blue_mask)});
        }
    XDestroyImage(image);
    return out;
}

Image XServer::CaptureScreen() const { return Capture({0, 0, FWidth, FHeight}); }

Rgb XServer::PixelAt(Point p) const { return Capture({p.x, p.y, 1, 1}).At(0, 0); }

std::optional<std::string> XServer::TextProperty(XWindowId window, const char* property) const {
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in units of four bytes, so up to 16 KiB of text are read.
    if (XGetWindowProperty(FDisplay, window, Intern(property), 0, 4096, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return std::nullopt;
    std::optional<std::string> text;
    // A property that does not exist comes back with type 0. Format 8 means bytes; other formats
    // are not text and give nullopt.
    if (data && type != 0 && format == 8) text = std::string(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return text;
}

std::optional<TopWindow> XServer::Window(XWindowId id) const {
    XWindowAttributes a{};
    // A window that is gone and one that is merely not shown both give nullopt; WaitUntilGone
    // relies on this to mean closed.
    if (!XGetWindowAttributes(FDisplay, id, &a) || a.map_state != IsViewable) return std::nullopt;
    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes give a position relative to the parent, so the window's corner is translated
    // to root coordinates.
    if (!XTranslateCoordinates(FDisplay, id, FRoot, 0, 0, &x, &y, &child)) return std::nullopt;
    TopWindow w;
    w.id = id;
    w.bounds = {x, y, a.width, a.height};
    // _NET_WM_NAME carries UTF-8, which titles such as the add prompt's need; WM_NAME is the
    // fallback when it is absent.
    w.title = TextProperty(id, "_NET_WM_NAME").value_or(TextProperty(id, "WM_NAME").value_or(""));
    return w;
}

std::vector<TopWindow> XServer::WindowsOf(pid_t pid) const {
    std::vector<TopWindow> found;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are looked at. That is enough because no window manager is
    // started here that would put top windows inside frames of its own.
    if (!XQueryTree(FDisplay, FRoot, &root, &parent, &children, &count)) return found;
    const ::Atom pidAtom = Intern("_NET_WM_PID");
    for (unsigned int i = 0; i < count; ++i) {
        ::Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        bool ours = false;
        // Xlib delivers format 32 items as long, which has eight bytes on 64-bit systems, hence
        // the cast below to long and not to a 32-bit type.
        if (XGetWindowProperty(FDisplay, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                               &data) == Success &&
            data && format == 32 && n == 1)
            ours = static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid;
        if (data) XFree(data);
        if (!ours) continue;
        XWindowAttributes a{};
        // Override-redirect windows, typically menus and tooltips, are left out, so they count
        // neither as main window nor as dialog.
        if (!XGetWindowAttributes(FDisplay, children[i], &a) || a.override_redirect) continue;
        if (std::optional<TopWindow> w = Window(children[i])) found.push_back(*w);
    }
    if (children) XFree(children);
    return found;
}

bool XServer::HasFocus(XWindowId top) const {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(FDisplay, &focus, &revert);
    // The focus may sit on a window nested inside the top one, so the search climbs from parent to
    // parent until it meets top or the root. No focus at all, or PointerRoot, counts as not
    // focused.
    while (focus && focus != PointerRoot && focus != FRoot) {
        if (focus == top) return true;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(FDisplay, focus, &root, &parent, &children, &count)) return false;
        // The list of children is not used here, but Xlib allocates it on each query and it has to
        // be freed.
        if (children) XFree(children);
        focus = parent;
    }
    return false;
}

std::vector<XWindowId> XServer::Children(XWindowId window) const {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<XWindowId> found;
    // A window that has vanished gives an empty list, the same as one without children.
    if (!XQueryTree(FDisplay, window, &root, &parent, &children, &count)) return found;
    found.assign(children, children + count);
    if (children) XFree(children);
    return found;
}

void XServer::MoveTo(Point p) {
    // XTEST input takes the same way through the server as a real device, so focus, grabs and
    // crossing events behave as they do for a user. The point is in screen coordinates.
    XTestFakeMotionEvent(FDisplay, DefaultScreen(FDisplay), p.x, p.y, CurrentTime);
    Flush();
}

void XServer::Press(int button) {
    XTestFakeButtonEvent(FDisplay, unsigned(button), True, CurrentTime);
    // Remembered so that ReleaseAllButtons can let go of what a failed test left pressed.
    FButtonsDown.push_back(button);
    Flush();
}

void XServer::Release(int button) {
    XTestFakeButtonEvent(FDisplay, unsigned(button), False, CurrentTime);
    // Removes each entry of this button, so a button pressed twice is forgotten at one release.
    // ReleaseAllButtons ends because each release shortens the list.
    std::erase(FButtonsDown, button);
    Flush();
}

void XServer::Click(Point p, int button) {
    MoveTo(p);
    Press(button);
    Release(button);
}

void XServer::ReleaseAllButtons() {
    while (!FButtonsDown.empty()) Release(FButtonsDown.back());
}

void XServer::PressKey(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(FDisplay, keysym);
    // Code 0 means that no key of the current layout yields this symbol; throwing names the symbol
    // instead of silently leaving a character out.
    if (code == 0) throw std::runtime_error("the keyboard has no key for keysym " + std::to_string(keysym));
    // The key's unshifted symbol tells whether Shift is needed (capitals, punctuation).
    const bool shift = XkbKeycodeToKeysym(FDisplay, code, 0, 0) != keysym;
    const KeyCode shiftCode = XKeysymToKeycode(FDisplay, XK_Shift_L);
    // Shift goes down before the key and up after it, or it would also change the keys that
    // follow. For 'A' the key's unshifted symbol is 'a', so Shift is used; for 'a' it is not.
    if (shift) XTestFakeKeyEvent(FDisplay, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(FDisplay, shiftCode, False, CurrentTime);
    Flush();
}

// Meant for ASCII text: a UTF-8 character of several bytes would be typed as several separate
// keys. The cast keeps a char from turning into a negative number that becomes a huge keysym.
void XServer::Type(const std::string& text) {
    // Printable ASCII characters are their own keysyms.
    for (char c : text) PressKey(static_cast<unsigned char>(c));
}

// Asks for the window to be closed the way a window manager does, so the program runs its normal
// closing code. With an empty event mask the event goes to the client that created the window.
void XServer::SendDeleteWindow(XWindowId window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = Intern("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(Intern("WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(FDisplay, window, False, NoEventMask, &e);
    Flush();
}

void XServer::Resize(XWindowId window, int width, int height) {
    XResizeWindow(FDisplay, window, unsigned(width), unsigned(height));
    Flush();
}

void XServer::Move(XWindowId window, Point p) {
    XMoveWindow(FDisplay, window, p.x, p.y);
    Flush();
}

XWindowId XServer::TransientFor(XWindowId window) const {
    ::Window owner = 0;
    // 0 stands for a window that names no owner.
    return XGetTransientForHint(FDisplay, window, &owner) ? owner : 0;
}

bool XServer::WaitForPong(long token, Duration timeout) {
    const ::Atom protocols = Intern("WM_PROTOCOLS"), ping = Intern("_NET_WM_PING");
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        // Reads the queue empty and drops what is not the awaited answer, including late answers
        // to earlier pings with another token.
        while (XPending(FDisplay)) {
            XEvent e{};
            XNextEvent(FDisplay, &e);
            if (e.type == ClientMessage && e.xclient.message_type == protocols &&
                static_cast<::Atom>(e.xclient.data.l[0]) == ping && e.xclient.data.l[1] == token)
                return true;
        }
        // Waiting on the socket is right only once XPending has found nothing, since events
        // already read into Xlib's queue would not wake poll. The 20 ms limit brings the deadline
        // check round again.
        pollfd p{ConnectionNumber(FDisplay), POLLIN, 0};
        poll(&p, 1, 20);
    }
    return false;
}

bool XServer::Settle(XWindowId window) {
    // The program answers a ping as soon as it reads it, which may be before it has acted on
    // input read in the same batch. Each answered ping is one more turn of its event loop,
    // and three turns are enough for input read with the first ping to have been handled.
    // Its repaint is not: the window system's repaint comes when it comes.
    for (int turn = 0; turn < 3; ++turn) {
        // A new token for each ping keeps a late answer, left over from a Settle that gave up,
        // from being taken for this one.
        const long token = ++FPingToken;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = Intern("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(Intern("_NET_WM_PING"));
        e.xclient.data.l[1] = token;
        // The ping protocol wants the window's id here. The program sends the message back to the
        // root window, where the event mask chosen in the constructor lets it be received.
        e.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(FDisplay, window, False, NoEventMask, &e);
        Flush();
        // One unanswered ping settles it: the program hangs or has ended, and callers must treat
        // false as such.
        if (!WaitForPong(token, kPatience)) return false;
    }
    return true;
}

namespace {

// Created and deleted by the environment below, so it is null before its SetUp and after its
// TearDown.
XServer* gServer = nullptr;

// Brings the server up once, before the first test, and down after the last. The work is done in
// SetUp and not in a constructor because the object itself is created during static
// initialisation, before main.
class XServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Only this run's failures are left to look at.
        std::error_code ignored;
        // The error code overload keeps a folder that cannot be removed from stopping the run.
        fs::remove_all(E2E_SCREENSHOT_DIR, ignored);
        try {
            gServer = new XServer();
        } catch (const std::exception& e) {
            // A fatal failure in an environment's SetUp makes GoogleTest skip the tests, so they
            // do not each fail for want of a server.
            FAIL() << "cannot start the X server for the tests: " << e.what();
        }
    }
    void TearDown() override {
        delete gServer;
        gServer = nullptr;
    }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new XServerEnvironment);

}  // namespace

XServer& Server() {
    if (!gServer) throw std::runtime_error("the X server is not running");
    return *gServer;
}

// ------------------------------------------------------------------------------------------
// Program

Program::Program(Options options, const std::string& fileName)
    : FWork(MakeTempDir("classroom-map-e2e-")), FHome(FWork) {
    // An installed program is run with a home of its own and no XDG folders set, so that it falls
    // back to its defaults below HOME. A build gets every such folder pointed into the work
    // folder.
    const bool installed = !options.installed.empty();
    const fs::path data = FWork / "data", runtime = FWork / "runtime";
    if (installed) FHome = FWork / "home";
    fs::create_directories(FHome);
    fs::create_directories(data);
    fs::create_directories(runtime);
    // The XDG rules demand that the runtime folder be open to its owner alone.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    if (options.installIcon && !installed) {
        // The path lies below the folder given as XDG_DATA_HOME further down. That variable is not
        // set for an installed program, so the copy is made for a build only.
        const fs::path icon = data / "classroom-map/drives/d/Project/icon/AddPc.bmp";
        fs::create_directories(icon.parent_path());
        fs::copy_file(PictureFile("AddPc.bmp"), icon);
    }

    // The program sees only our display and our home; everything else (PATH, sanitizer
    // options) comes from the test run. The system's data folders are an empty one of ours,
    // so that an installed copy of the program never lends the build its icon.
    const std::vector<std::string> replaced = {
        "DISPLAY",         "WAYLAND_DISPLAY", "XAUTHORITY",      "HOME",
        "XDG_DATA_HOME",   "XDG_DATA_DIRS",   "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
        "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "SESSION_MANAGER"};
    std::vector<std::string> env;
    // Inherited entries are dropped before ours are added, because a name occurring twice would
    // leave it open which value the program sees. Only the part before '=' is compared, so HOME
    // does not also remove HOMEPAGE.
    for (const std::string& e : CurrentEnvironment()) {
        const std::string name = e.substr(0, e.find('='));
        if (std::find(replaced.begin(), replaced.end(), name) == replaced.end()) env.push_back(e);
    }
    env.push_back("DISPLAY=" + Server().DisplayName());
    env.push_back("HOME=" + FHome.string());
    if (!installed) {
        env.push_back("XDG_DATA_HOME=" + data.string());
        env.push_back("XDG_DATA_DIRS=" + (FWork / "system").string());
        env.push_back("XDG_CONFIG_HOME=" + (FWork / "config").string());
        env.push_back("XDG_CACHE_HOME=" + (FWork / "cache").string());
    }
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    // Makes Qt use its X11 plugin, the one that can talk to Xvfb.
    env.push_back("QT_QPA_PLATFORM=xcb");
    std::string program = installed ? options.installed.string() : CLASSROOM_MAP_PROGRAM;
    if (!fileName.empty()) {
        // Running a copy lets a test choose the file name the program is started under; copy_file
        // carries over the permissions, so the copy can be executed.
        const fs::path copy = FWork / "bin" / fileName;
        fs::create_directories(copy.parent_path());
        fs::copy_file(program, copy);
        program = copy.string();
    }
    FPid = Spawn({program}, env, FWork / "program.log");
}

Program::~Program() {
    // Running also collects a child that has already ended, so the signal is sent just to one not
    // yet collected. The folder goes last, when the program no longer writes to it.
    if (Running()) {
        kill(FPid, SIGKILL);
        WaitForChild(FPid, 5s);
    }
    std::error_code ignored;
    fs::remove_all(FWork, ignored);
}

bool Program::Running() {
    if (FExitCode) return false;
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
        // Collecting the status uses it up, so it is stored here; WaitForExit returns this value
        // when the end was noticed first by this method.
        FExitCode = ExitCodeOf(status);
        return false;
    }
    return true;
}

bool Program::WaitForMainWindow() {
    std::vector<TopWindow> shown;
    // The wait also ends when the program dies, so a crash at start is reported at once instead of
    // after the full timeout. The list is then empty, which the next check tells apart from
    // success.
    if (!WaitUntil([&] { return !(shown = Server().WindowsOf(FPid)).empty() || !Running(); })) return false;
    if (shown.empty()) return false;
    // The first visible window is taken for the main one; Dialogs counts every other window as a
    // dialog.
    FMain = shown.front().id;
    FOrigin = {shown.front().bounds.x, shown.front().bounds.y};
    return true;
}

std::optional<TopWindow> Program::MainWindowNow() const { return Server().Window(FMain); }

std::vector<TopWindow> Program::Dialogs() const {
    std::vector<TopWindow> all = Server().WindowsOf(FPid);
    std::erase_if(all, [&](const TopWindow& w) { return w.id == FMain; });
    return all;
}

std::optional<TopWindow> Program::WaitForDialog(const std::string& title) {
    std::optional<TopWindow> found;
    WaitUntil([&] {
        for (const TopWindow& w : Dialogs())
            if (w.title == title && Server().HasFocus(w.id)) found = w;
        return found.has_value();
    });
    return found;
}

bool Program::WaitUntilGone(XWindowId window) {
    return WaitUntil([&] { return !Server().Window(window).has_value(); });
}

// Uses the origin noted by WaitForMainWindow, so the result fits as long as the window stays where
// it first appeared.
Point Program::Screen(Point client) const { return FOrigin + client; }

void Program::Close() { Server().SendDeleteWindow(FMain); }

std::optional<int> Program::WaitForExit(Duration timeout) {
    if (!FExitCode) {
        if (std::optional<int> status = WaitForChild(FPid, timeout)) {
            FExitCode = ExitCodeOf(*status);
        } else {
            // A program that does not end in time is killed, and nullopt tells the caller so; an
            // ordinary end gives the exit code.
            kill(FPid, SIGKILL);
            WaitForChild(FPid, 5s);
            return std::nullopt;
        }
    }
    return FExitCode;
}

std::string Program::Log() const {
    // Read afresh at each call, so it holds whatever the program has written to standard output
    // and standard error so far.
    std::ifstream in(FWork / "program.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ------------------------------------------------------------------------------------------
// ProgramTest

void ProgramTest::SetUp() {
    FProgram.emplace(Options(), FileName());
    // ASSERT leaves only this function. A derived SetUp that calls this one has to check
    // HasFatalFailure before it goes on, as DragFixture does.
    ASSERT_TRUE(App().WaitForMainWindow()) << "the main window did not appear\n" << App().Log();
    // Input is only taken once the window is on the screen: wait for the map's floor.
    ASSERT_TRUE(WaitUntil([&] {
        return ClientPixel({20, 100}).Near(kFloor, 12);
    })) << "the classroom map was not drawn\n"
        << App().Log();
}

void ProgramTest::TearDown() {
    // TearDown also runs when SetUp failed; if the program could not even be started, there is
    // nothing to close.
    if (!FProgram) return;
    // The server is shared, so a button left pressed would carry over into the next test.
    X().ReleaseAllButtons();
    // The picture is taken before any dialog is closed, so that it shows the screen as the failure
    // left it.
    if (HasFailure()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Names of parameterised tests contain slashes, which would make folders: Drag/DragTest
        // becomes Drag_DragTest.
        std::replace(name.begin(), name.end(), '/', '_');
        const fs::path shot = X().CaptureScreen().Save(fs::path(E2E_SCREENSHOT_DIR) / name);
        std::cout << "screenshot: " << shot.string() << "\nprogram output:\n" << App().Log() << std::endl;
    }
    if (App().Running()) {
        // Whatever a test left open is answered first: the main window waits for it. One
        // prompt's answer may open the next, so the program settles before each look.
        for (int i = 0; i < 6 && X().Settle(App().MainWindow()); ++i) {
            // Each round closes one window with Escape, six at most; the loop also stops when the
            // program no longer answers.
            std::vector<TopWindow> dialogs = App().Dialogs();
            if (dialogs.empty()) break;
            // Escape goes to whichever window has the focus, so it is sent after the dialog has
            // been given time to take it.
            WaitUntil([&] { return X().HasFocus(dialogs.front().id); });
            X().PressKey(XK_Escape);
            App().WaitUntilGone(dialogs.front().id);
        }
        App().Close();
    }
    const std::optional<int> code = App().WaitForExit();
    ASSERT_TRUE(code.has_value()) << "the program did not end when its window was closed";
    // Also catches a program that ended by itself during the test with a code other than 0, since
    // the stored code is compared here.
    EXPECT_EQ(*code, 0) << "exit code when closed (above 128: ended by signal code-128)\n" << App().Log();
    FProgram.reset();
}

Image ProgramTest::CaptureClient(Rect r) const {
    const Point p = FProgram->Screen({r.x, r.y});
    return Server().Capture({p.x, p.y, r.width, r.height});
}

Rgb ProgramTest::ClientPixel(Point p) const { return Server().PixelAt(FProgram->Screen(p)); }

const Image& ProgramTest::SampleIcon() const {
    // The file is read once, at first use, and shared by the tests that follow.
    static const Image icon = ReadBitmap24(PictureFile("AddPc.bmp"));
    return icon;
}

Image ProgramTest::WaitForPicture(Rect r, const std::function<bool(const Image&)>& shows) const {
    Image shown;
    // Each look is kept, so after a timeout the caller gets the last picture seen and has to check
    // it itself.
    WaitUntil([&] { return shows(shown = CaptureClient(r)); });
    return shown;
}

bool ProgramTest::IconShownAt(Point at) const {
    // The icon file must measure kIconSize on both sides: CountDifferences treats another size as
    // wholly different, and the icon would not be found.
    return CaptureClient({at.x, at.y, kIconSize, kIconSize}).CountDifferences(SampleIcon(), 3) == 0;
}

void ProgramTest::MoveAlong(Point from, const std::vector<Point>& to) {
    constexpr int kStep = 12;
    for (Point target : to) {
        // Small steps give the program a trail of motion events, as a hand would. From (316, 166)
        // to (416, 266) the longer distance is 100, so 100 / 12 gives 8 steps with x offsets 12,
        // 25, 37 and so on. The last step, i == steps, lands exactly on the target, and a distance
        // of 0 still makes one move.
        const int steps = std::max(1, std::max(std::abs(target.x - from.x), std::abs(target.y - from.y)) / kStep);
        for (int i = 1; i <= steps; ++i)
            MoveTo({from.x + (target.x - from.x) * i / steps, from.y + (target.y - from.y) * i / steps});
        from = target;
    }
}

::testing::AssertionResult ProgramTest::Answer(const std::string& title, const std::string& text) {
    // Waiting for the focus first and for the prompt to vanish last lets answers be given one
    // after another without keys reaching the wrong prompt.
    std::optional<TopWindow> prompt = App().WaitForDialog(title);
    if (!prompt) return ::testing::AssertionFailure() << "no prompt titled \"" << title << "\" took the keyboard";
    X().Type(text);
    X().PressKey(XK_Return);
    if (!App().WaitUntilGone(prompt->id))
        return ::testing::AssertionFailure() << "the prompt \"" << title << "\" stayed after Return";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramTest::AddComputer(const std::string& name, Point at) {
    // Goes through the same three prompts as a user: name, X, Y. The first one that fails ends the
    // sequence, and TearDown closes what is still open.
    Click(kButtonCentres[0]);
    for (auto [title, text] :
         {std::pair<std::string, std::string>{"新增", name}, {"X", std::to_string(at.x)}, {"Y", std::to_string(at.y)}})
        if (::testing::AssertionResult answered = Answer(title, text); !answered) return answered;
    if (!WaitForIconAt(at)) return ::testing::AssertionFailure() << "no computer icon appeared at " << at;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramTest::DismissErrorDisplay() {
    // Any focused window with the program's title, other than the main window, is taken for the
    // error display.
    std::optional<TopWindow> box = App().WaitForDialog(kProgramTitle);
    if (!box) return ::testing::AssertionFailure() << "no error display appeared";
    X().PressKey(XK_Return);
    if (!App().WaitUntilGone(box->id)) return ::testing::AssertionFailure() << "the error display stayed after Return";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramTest::NoDialogOpens() {
    // Settling first makes sure that input already sent has been acted on; otherwise a dialog
    // still to come could be missed. Success costs the full 300 ms, since absence can only be
    // shown by waiting.
    if (!X().Settle(App().MainWindow())) return ::testing::AssertionFailure() << "the program stopped answering";
    std::vector<TopWindow> dialogs;
    // A short watch on top of the settled state, for anything the program would do late.
    if (WaitUntil([&] { return !(dialogs = App().Dialogs()).empty(); }, 300ms))
        return ::testing::AssertionFailure() << "a window titled \"" << dialogs.front().title << "\" opened";
    return ::testing::AssertionSuccess();
}

}  // namespace e2e
