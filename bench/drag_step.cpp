// A drag step as the user sees it: from the pointer's move to the frame drawn at its new
// place. For each program: start it, press the left button on the computer it names
// ("grab"), then move the pointer one step at a time, back and forth by (6, 4) pixels, and
// for each step take the time from the motion (sent and synced with the X server) to the
// first moment the main window's damage covers the frame's new place ("frame", moved by
// the pointer's offset). Programs take turns, ROUNDS times each, so all of them meet the
// same states of the machine; the last program is the floor the others are compared with.
//
// usage: drag-step [--compare] MOVES ROUNDS PROGRAM... FLOOR
//   MOVES counted moves per program (over all rounds), after a few uncounted ones at each
//   start. Without --compare the budgets are held: every program's median at most 1.1x
//   the floor's, and every program after the first at most 1.2x the first.
// Needs DISPLAY (an X server where nothing else opens windows, e.g. Xvfb).
#include <cstring>

#include "XDriver.h"

namespace {

using namespace bench;

constexpr int kWarmUpMoves = 10;
constexpr int kStepX = 6, kStepY = 4;

// Runs `moves` counted moves in a fresh start of the program; returns each one's ms.
std::vector<double> DragRun(DrivenProgram& driven, const ProgramToRun& program, int moves) {
    driven.Start(program, {"grab", "frame"}, 300);
    Display* x = driven.X();
    const std::vector<int> grab = driven.Line("grab");
    const std::vector<int> frame = driven.Line("frame");
    if (grab.size() != 2 || frame.size() != 4) Fail(program.label + " said where things are in a form not understood");

    XTestFakeMotionEvent(x, -1, grab[0], grab[1], CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);
    std::vector<double> times;
    int dx = 0, dy = 0;
    for (int i = 0; i < kWarmUpMoves + moves; ++i) {
        const bool out = (i % 2) == 0;
        dx = out ? kStepX : 0;
        dy = out ? kStepY : 0;
        // What arrived before this move is not its answer.
        driven.Drain(0);
        driven.ForgetDamage();
        XTestFakeMotionEvent(x, -1, grab[0] + dx, grab[1] + dy, CurrentTime);
        XSync(x, False);
        const double sent = MonotonicSeconds();
        const double deadline = sent + 5.0;
        while (!driven.DamageCovers(frame[0] + dx, frame[1] + dy, frame[2], frame[3])) {
            if (MonotonicSeconds() > deadline)
                Fail(program.label + ": the frame was not drawn at its new place within 5 s");
            driven.Drain(5);
        }
        const double seen = MonotonicSeconds();
        if (i >= kWarmUpMoves) times.push_back((seen - sent) * 1e3);
        // The rest of this step's drawing, if any, before the next move.
        const double quiet = MonotonicSeconds() + 0.003;
        while (MonotonicSeconds() < quiet) driven.Drain(1);
    }
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    driven.Stop();
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool compare = argc > 1 && std::strcmp(argv[1], "--compare") == 0;
    if (compare) ++first;
    if (argc - first < 4) {
        std::fprintf(stderr, "usage: drag-step [--compare] MOVES ROUNDS PROGRAM... FLOOR\n");
        return 2;
    }
    const int moves = std::max(1, std::atoi(argv[first]));
    const int rounds = std::max(1, std::atoi(argv[first + 1]));
    std::vector<ProgramToRun> programs;
    for (int i = first + 2; i < argc; ++i) programs.push_back(ParseProgram(argv[i]));
    const std::size_t n = programs.size();

    Display* display = XOpenDisplay(nullptr);
    if (!display) Fail("drag-step: cannot open the display");
    DrivenProgram driven(display);
    std::vector<std::vector<double>> times(n);
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < n; ++k) {
            const int share = moves / rounds + (r < moves % rounds ? 1 : 0);
            const std::vector<double> t = DragRun(driven, programs[k], share);
            times[k].insert(times[k].end(), t.begin(), t.end());
            std::fprintf(stderr, "round %d %-28s median %.3f ms\n", r + 1, programs[k].label.c_str(), Quantile(t, 0.5));
        }
    XCloseDisplay(display);

    std::vector<double> median(n);
    for (std::size_t k = 0; k < n; ++k) {
        median[k] = Quantile(times[k], 0.5);
        Row("drag step, pointer to frame drawn: " + programs[k].label + " (ms, " + std::to_string(times[k].size()) +
                " moves)",
            "median " + Fmt(median[k], 3) + ", 95th percentile " + Fmt(Quantile(times[k], 0.95), 3), "", "");
    }
    const std::string& floor = programs[n - 1].label;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double ratio = median[k] / median[n - 1];
        Row("drag step median, " + programs[k].label + " ÷ " + floor, Fmt(ratio, 2), compare ? "" : "≤ 1.10",
            compare ? "" : Verdict(ratio <= 1.10));
    }
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const double ratio = median[k] / median[0];
        Row("drag step median, " + programs[k].label + " ÷ " + programs[0].label, Fmt(ratio, 2),
            compare ? "" : "≤ 1.20", compare ? "" : Verdict(ratio <= 1.20));
    }
    return 0;
}
