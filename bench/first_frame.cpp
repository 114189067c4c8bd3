// The first frame of a program, seen from outside it: a small X client that takes a
// timestamp just before it starts the program, watches the root window for the
// program's first top-level window being mapped (SubstructureNotify) and for the first
// drawing inside that window (the DAMAGE extension), and reads the program's peak RSS
// when it has ended (wait4). An in-process "first paint" is not enough: the frame
// reaches the X server some milliseconds after the paint.
//
// The programs run in turn, A B A B ... (or A B C D A B C D ...), so all see the same
// states of the machine; the figures are medians and spreads of each, and the ratios to
// the last program (the floor) round by round. With more than two programs, the ratios to
// the first are shown too (variants of one program against it), without budgets.
//
// usage: first-frame PAIRS PROGRAM... FLOOR
// A program is NAME=VALUE words for its environment, an optional LABEL=name, then its path.
// Needs DISPLAY (an X server where nothing else starts windows, e.g. Xvfb).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "XDriver.h"

namespace {

using bench::Fmt;

struct Result {
    double mapped = 0;  // ms from just before the start to the first top-level map
    double frame = 0;   // ms to the first damage inside that window
    double rssMb = 0;   // peak resident set, MB
    double cpu = 0;     // ms of user + system time over the whole run
    double faults = 0;  // minor page faults over the whole run
};

// Windows die with their program while we still watch them; the errors that brings
// (a damage object on a window already gone) are expected.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

class Watcher {
public:
    Watcher() {
        FDisplay = XOpenDisplay(nullptr);
        if (!FDisplay) Fail("cannot open the display");
        int error = 0;
        if (!XDamageQueryExtension(FDisplay, &FDamageEvent, &error)) Fail("the X server has no DAMAGE extension");
        XSetErrorHandler(IgnoreErrors);
        FRoot = DefaultRootWindow(FDisplay);
        XSelectInput(FDisplay, FRoot, SubstructureNotifyMask);
        XSync(FDisplay, False);
    }
    ~Watcher() { XCloseDisplay(FDisplay); }

    Result Run(const bench::ProgramToRun& program, int settleMs) {
        Drain(0);
        FDamages.clear();
        FMapped = 0;
        FMapTime = FFrameTime = 0;

        const double start = bench::MonotonicSeconds();
        const pid_t pid = bench::StartProgram(program, nullptr);

        const double deadline = start + 20.0;
        while (FFrameTime == 0 && bench::MonotonicSeconds() < deadline) Drain(50);
        if (FFrameTime == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            Fail(program.label + " showed no frame within 20 s");
        }
        // Let the program settle after its first frame, as a user would see it, before
        // its peak memory is read.
        const double settleEnd = bench::MonotonicSeconds() + settleMs / 1000.0;
        while (bench::MonotonicSeconds() < settleEnd) Drain(10);
        kill(pid, SIGTERM);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        Drain(20);
        auto ms = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
        };
        return {(FMapTime - start) * 1e3, (FFrameTime - start) * 1e3, static_cast<double>(usage.ru_maxrss) / 1024.0,
                ms(usage.ru_utime) + ms(usage.ru_stime), static_cast<double>(usage.ru_minflt)};
    }

private:
    [[noreturn]] static void Fail(const std::string& why) {
        std::fprintf(stderr, "first-frame: %s\n", why.c_str());
        std::exit(2);
    }

    // Handles the events that arrive within `timeoutMs`.
    void Drain(int timeoutMs) {
        pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
        if (XPending(FDisplay) == 0) poll(&fd, 1, timeoutMs);
        while (XPending(FDisplay) > 0) {
            XEvent event;
            XNextEvent(FDisplay, &event);
            Handle(event);
        }
    }

    void Handle(const XEvent& event) {
        const double now = bench::MonotonicSeconds();
        if (event.type == CreateNotify && event.xcreatewindow.parent == FRoot) {
            // Watched from its creation, long before it can be drawn in (after its map).
            const Window w = event.xcreatewindow.window;
            FDamages[w] = XDamageCreate(FDisplay, w, XDamageReportNonEmpty);
            XFlush(FDisplay);
        } else if (event.type == MapNotify && event.xmap.event == FRoot) {
            if (FMapped == 0 && FDamages.count(event.xmap.window)) {
                FMapped = event.xmap.window;
                FMapTime = now;
            }
        } else if (event.type == FDamageEvent + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (FMapped != 0 && damage.drawable == FMapped && FFrameTime == 0) FFrameTime = now;
        }
    }

    Display* FDisplay = nullptr;
    Window FRoot = 0;
    int FDamageEvent = 0;
    std::map<Window, Damage> FDamages;
    Window FMapped = 0;
    double FMapTime = 0;
    double FFrameTime = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: first-frame PAIRS PROGRAM... FLOOR\n");
        return 2;
    }
    const int pairs = std::max(1, std::atoi(argv[1]));
    std::vector<bench::ProgramToRun> programs;
    for (int i = 2; i < argc; ++i) programs.push_back(bench::ParseProgram(argv[i]));
    const int n = static_cast<int>(programs.size());
    const int floor = n - 1;
    constexpr int kSettleMs = 300;

    Watcher watcher;
    for (const auto& p : programs) watcher.Run(p, kSettleMs);  // warm the file cache, fontconfig's cache
    std::vector<std::vector<Result>> results(n);
    for (int i = 0; i < pairs; ++i)
        for (int k = 0; k < n; ++k) {
            const Result r = watcher.Run(programs[k], kSettleMs);
            results[k].push_back(r);
            std::fprintf(stderr,
                         "pair %2d %-24s mapped %6.1f ms  first frame %6.1f ms  peak RSS %5.1f MB  CPU %6.1f ms\n",
                         i + 1, programs[k].label.c_str(), r.mapped, r.frame, r.rssMb, r.cpu);
        }

    auto column = [&](int k, double Result::*field) {
        std::vector<double> v;
        for (const Result& r : results[k]) v.push_back(r.*field);
        return v;
    };
    auto pairRatios = [&](int a, int b, double Result::*field) {
        std::vector<double> v;
        for (int i = 0; i < pairs; ++i) v.push_back(results[a][i].*field / results[b][i].*field);
        return v;
    };
    const std::string rounds = std::to_string(pairs) + (n == 2 ? " pairs" : " rounds");
    for (int k = 0; k < n; ++k) {
        const std::string& name = programs[k].label;
        bench::Row(name + ": top-level window mapped (ms, " + rounds + ")",
                   bench::Describe(bench::SpreadOf(column(k, &Result::mapped))), "", "");
        bench::Row(name + ": first frame (ms)", bench::Describe(bench::SpreadOf(column(k, &Result::frame))), "", "");
        bench::Row(name + ": peak RSS (MB)", bench::Describe(bench::SpreadOf(column(k, &Result::rssMb))), "", "");
        bench::Row(name + ": CPU time, user + system, whole run (ms)",
                   bench::Describe(bench::SpreadOf(column(k, &Result::cpu))), "", "");
        bench::Row(name + ": page faults, whole run", bench::Describe(bench::SpreadOf(column(k, &Result::faults)), 0),
                   "", "");
    }
    struct Budget {
        const char* what;
        double Result::*field;
        double limit;
    };
    const Budget budgets[] = {{"mapped", &Result::mapped, 0},
                              {"first frame", &Result::frame, 1.15},
                              {"peak RSS", &Result::rssMb, 1.30},
                              {"CPU time", &Result::cpu, 0},
                              {"page faults", &Result::faults, 0}};
    // The verdict is on the median of the pairs' ratios. The programs run in turn, so each
    // round meets the same moment of the machine; the shared cores fall into fast and slow
    // spells, and the ratio of the two columns' medians jumps with the mix of spells each
    // median lands in (runs of the same code moved by a tenth that way, by a few hundredths
    // pair by pair). Both are shown. The budgets hold the first program to the floor.
    auto ratioRow = [&](int a, int b, const Budget& budget, bool judged) {
        const double ratio =
            bench::SpreadOf(column(a, budget.field)).median / bench::SpreadOf(column(b, budget.field)).median;
        const bench::Spread perPair = bench::SpreadOf(pairRatios(a, b, budget.field));
        const bool held = judged && budget.limit > 0;
        bench::Row(std::string(budget.what) + ", " + programs[a].label + " ÷ " + programs[b].label,
                   "per pair " + bench::Describe(perPair, held ? 2 : 3) + "; medians " + Fmt(ratio, held ? 2 : 3),
                   held ? "≤ " + Fmt(budget.limit, 2) : "", held ? bench::Verdict(perPair.median <= budget.limit) : "");
    };
    for (int k = 0; k < floor; ++k)
        for (const Budget& b : budgets) ratioRow(k, floor, b, k == 0);
    for (int k = 1; k < floor; ++k)
        for (const Budget& b : budgets)
            if (b.field == &Result::frame || b.field == &Result::rssMb || b.field == &Result::cpu)
                ratioRow(k, 0, b, false);
    return 0;
}
