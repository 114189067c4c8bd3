// What the benchmarks that drive a program from outside share: the program started with
// its standard output on a pipe (it tells where to press, click or look in lines such as
// "grab 360 169"), the X server watched for the program's top-level windows (created,
// mapped, drawn in: the DAMAGE extension, rectangle by rectangle), and pointer input
// through XTest.
//
// A program is given on the command line as one string: NAME=VALUE words for its
// environment, an optional LABEL=name for the tables, then its path.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Stats.h"

extern char** environ;

namespace bench {

[[noreturn]] inline void Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(2);
}

struct ProgramToRun {
    std::string label;
    std::string path;
    std::vector<std::string> environment;  // NAME=VALUE, added to ours
};

inline ProgramToRun ParseProgram(const std::string& text) {
    ProgramToRun program;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (word.rfind("LABEL=", 0) == 0)
            program.label = word.substr(6);
        else if (word.find('=') != std::string::npos && program.path.empty())
            program.environment.push_back(word);
        else
            program.path = word;
    }
    if (program.path.empty()) Fail("no program in \"" + text + "\"");
    if (program.label.empty()) program.label = program.path.substr(program.path.find_last_of('/') + 1);
    return program;
}

// Starts the program with our environment and its own added; `actions` (or nullptr) sets up
// its file descriptors. Returns its process id.
inline pid_t StartProgram(const ProgramToRun& program, const posix_spawn_file_actions_t* actions) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& e : program.environment) env.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program.path;
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), actions, nullptr, argv, envp.data()) != 0) Fail("cannot start " + path);
    return pid;
}

// Windows die with their program while we still watch them; the errors that brings (a
// damage object on a window already gone) are expected.
inline int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// One program under watch: started, its lines read, its top-level windows followed.
class DrivenProgram {
public:
    struct Window_ {
        double mapped = 0;      // when it was mapped (0: not yet)
        double firstDrawn = 0;  // its first damage after being mapped
    };

    explicit DrivenProgram(Display* display) : FDisplay(display) {
        int error = 0;
        if (!XDamageQueryExtension(FDisplay, &FDamageEvent, &error)) Fail("the X server has no DAMAGE extension");
        int major = 0, minor = 0;
        if (!XTestQueryExtension(FDisplay, &error, &error, &major, &minor)) Fail("the X server has no XTEST extension");
        XSetErrorHandler(IgnoreXErrors);
        FRoot = DefaultRootWindow(FDisplay);
        XSelectInput(FDisplay, FRoot, SubstructureNotifyMask);
        XSync(FDisplay, False);
        FDamaged = XCreateRegion();
    }
    ~DrivenProgram() {
        Stop();
        XDestroyRegion(FDamaged);
    }

    // Starts the program and waits for its first top-level window to be mapped and drawn
    // in, and for the lines it promised (`keys`), then lets it settle for `settleMs`.
    void Start(const ProgramToRun& program, const std::vector<std::string>& keys, int settleMs) {
        Drain(0);
        FWindows.clear();
        FMain = 0;
        FLines.clear();
        FPartial.clear();
        int out[2];
        if (pipe(out) != 0) Fail("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        FStarted = MonotonicSeconds();
        FPid = StartProgram(program, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FOut = out[0];

        // Generous: the program may do much before it says where things are (10,000
        // computers put on the map through the Add command's prompts take minutes).
        const double deadline = MonotonicSeconds() + 900.0;
        auto ready = [&] {
            if (FMain == 0 || FWindows[FMain].firstDrawn == 0) return false;
            for (const std::string& k : keys)
                if (!FLines.count(k)) return false;
            return true;
        };
        while (!ready()) {
            if (MonotonicSeconds() > deadline) {
                Stop();
                Fail(program.label + " did not show its window and say where things are");
            }
            Drain(20);
        }
        const double settleEnd = MonotonicSeconds() + settleMs / 1e3;
        while (MonotonicSeconds() < settleEnd) Drain(10);
    }

    // Ends the program: asked first, then killed if it does not end within a second.
    // Returns what it used over its whole run (peak memory, CPU time, page faults).
    rusage Stop() {
        rusage usage{};
        if (FPid <= 0) return usage;
        kill(FPid, SIGTERM);
        const double deadline = MonotonicSeconds() + 1.0;
        int status = 0;
        while (wait4(FPid, &status, WNOHANG, &usage) == 0) {
            if (MonotonicSeconds() > deadline) {
                kill(FPid, SIGKILL);
                wait4(FPid, &status, 0, &usage);
                break;
            }
            Drain(10);
        }
        FPid = 0;
        close(FOut);
        FOut = -1;
        Drain(20);
        return usage;
    }

    // The numbers of a line the program wrote ("grab 360 169" -> {360, 169}).
    std::vector<int> Line(const std::string& key) const {
        std::vector<int> numbers;
        auto it = FLines.find(key);
        if (it == FLines.end()) Fail("the program did not say \"" + key + "\"");
        std::istringstream in(it->second);
        int n;
        while (in >> n) numbers.push_back(n);
        return numbers;
    }

    // When the program was started: just before it was spawned.
    double Started() const { return FStarted; }
    // Its first top-level window to be mapped.
    Window Main() const { return FMain; }
    const std::map<Window, Window_>& Windows() const { return FWindows; }

    // The main window's damage since the last Forget, as one region.
    void ForgetDamage() {
        XDestroyRegion(FDamaged);
        FDamaged = XCreateRegion();
    }
    bool DamageCovers(int x, int y, int w, int h) const {
        return XRectInRegion(FDamaged, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h)) == RectangleIn;
    }

    // Handles the events (and the program's lines) that arrive within `timeoutMs`.
    void Drain(int timeoutMs) {
        pollfd fds[2] = {{ConnectionNumber(FDisplay), POLLIN, 0}, {FOut, POLLIN, 0}};
        if (XPending(FDisplay) == 0) poll(fds, FOut >= 0 ? 2 : 1, timeoutMs);
        if (FOut >= 0 && (fds[1].revents & POLLIN)) ReadLines();
        while (XPending(FDisplay) > 0) {
            XEvent event;
            XNextEvent(FDisplay, &event);
            Handle(event);
        }
    }

    Display* X() const { return FDisplay; }

private:
    void ReadLines() {
        char buffer[512];
        const ssize_t n = read(FOut, buffer, sizeof buffer);
        if (n <= 0) return;
        FPartial.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = FPartial.find('\n')) != std::string::npos) {
            const std::string line = FPartial.substr(0, end);
            FPartial.erase(0, end + 1);
            const auto space = line.find(' ');
            FLines[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
        }
    }

    void Handle(const XEvent& event) {
        const double now = MonotonicSeconds();
        if (event.type == CreateNotify && event.xcreatewindow.parent == FRoot) {
            // Watched from its creation, before it can be drawn in (after its map).
            XDamageCreate(FDisplay, event.xcreatewindow.window, XDamageReportRawRectangles);
            FWindows[event.xcreatewindow.window];
            XFlush(FDisplay);
        } else if (event.type == MapNotify && event.xmap.event == FRoot) {
            auto it = FWindows.find(event.xmap.window);
            if (it == FWindows.end()) return;
            if (it->second.mapped == 0) it->second.mapped = now;
            if (FMain == 0) FMain = event.xmap.window;
        } else if (event.type == FDamageEvent + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            auto it = FWindows.find(damage.drawable);
            if (it == FWindows.end() || it->second.mapped == 0) return;
            if (it->second.firstDrawn == 0) it->second.firstDrawn = now;
            if (damage.drawable == FMain) {
                XRectangle r{damage.area.x, damage.area.y, damage.area.width, damage.area.height};
                XUnionRectWithRegion(&r, FDamaged, FDamaged);
            }
        }
    }

    Display* FDisplay;
    Window FRoot = 0;
    int FDamageEvent = 0;
    pid_t FPid = 0;
    double FStarted = 0;
    int FOut = -1;
    std::string FPartial;
    std::map<std::string, std::string> FLines;
    std::map<Window, Window_> FWindows;
    Window FMain = 0;
    Region FDamaged = nullptr;
};

}  // namespace bench
