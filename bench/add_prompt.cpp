// An add as the user sees it begin: from a click on the Add button (press and release
// through XTest, synced with the X server) to the first prompt's window mapped and first
// drawn in. Each run starts the program afresh, lets it settle after its first frame,
// clicks where it says ("click") and ends it. Two programs take turns, A B A B ..., and
// the verdict is on the median of the pairs' ratios.
//
// usage: add-prompt PAIRS PROGRAM_A PROGRAM_B
// Needs DISPLAY (an X server where nothing else opens windows, e.g. Xvfb).
#include "XDriver.h"

namespace {

using namespace bench;

struct Result {
    double mapped = 0;  // ms from the click to the prompt's window mapped
    double drawn = 0;   // ms from the click to its first drawing
};

Result PromptRun(DrivenProgram& driven, const ProgramToRun& program) {
    driven.Start(program, {"click"}, 300);
    Display* x = driven.X();
    const std::vector<int> click = driven.Line("click");
    if (click.size() != 2) Fail(program.label + " said where to click in a form not understood");
    XTestFakeMotionEvent(x, -1, click[0], click[1], CurrentTime);
    XSync(x, False);
    driven.Drain(20);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    const double clicked = MonotonicSeconds();
    const double deadline = clicked + 10.0;
    for (;;) {
        for (const auto& [window, seen] : driven.Windows())
            if (window != driven.Main() && seen.mapped >= clicked && seen.firstDrawn > 0) {
                const Result r{(seen.mapped - clicked) * 1e3, (seen.firstDrawn - clicked) * 1e3};
                driven.Stop();
                return r;
            }
        if (MonotonicSeconds() > deadline) Fail(program.label + ": no prompt within 10 s of the click");
        driven.Drain(5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: add-prompt PAIRS PROGRAM_A PROGRAM_B\n");
        return 2;
    }
    const int pairs = std::max(1, std::atoi(argv[1]));
    const ProgramToRun programs[2] = {ParseProgram(argv[2]), ParseProgram(argv[3])};

    Display* display = XOpenDisplay(nullptr);
    if (!display) Fail("add-prompt: cannot open the display");
    DrivenProgram driven(display);
    for (const ProgramToRun& p : programs) PromptRun(driven, p);  // warm the file cache
    std::vector<Result> results[2];
    for (int i = 0; i < pairs; ++i)
        for (int k = 0; k < 2; ++k) {
            results[k].push_back(PromptRun(driven, programs[k]));
            std::fprintf(stderr, "pair %2d %-24s mapped %6.2f ms  drawn %6.2f ms\n", i + 1, programs[k].label.c_str(),
                         results[k].back().mapped, results[k].back().drawn);
        }
    XCloseDisplay(display);

    auto column = [&](int k, double Result::*field) {
        std::vector<double> v;
        for (const Result& r : results[k]) v.push_back(r.*field);
        return v;
    };
    const std::string n = std::to_string(pairs) + " pairs";
    for (int k = 0; k < 2; ++k) {
        Row(programs[k].label + ": click to the prompt's window mapped (ms, " + n + ")",
            Describe(SpreadOf(column(k, &Result::mapped)), 2), "", "");
        Row(programs[k].label + ": click to the prompt first drawn (ms)",
            Describe(SpreadOf(column(k, &Result::drawn)), 2), "", "");
    }
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) ratios.push_back(results[0][i].drawn / results[1][i].drawn);
    const Spread perPair = SpreadOf(ratios);
    const double medians = SpreadOf(column(0, &Result::drawn)).median / SpreadOf(column(1, &Result::drawn)).median;
    Row("click to the prompt drawn, " + programs[0].label + " ÷ " + programs[1].label,
        "per pair " + Describe(perPair, 2) + "; medians " + Fmt(medians, 2), "≤ 1.10", Verdict(perPair.median <= 1.10));
    return 0;
}
