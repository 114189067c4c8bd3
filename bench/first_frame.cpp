// The first frame of a program, seen from outside it, through the shared X driver: a
// timestamp just before the program is started, its first top-level window being mapped
// and the first drawing inside that window (the DAMAGE extension), and its peak RSS once
// it has ended (wait4). An in-process "first paint" is not enough: the frame reaches the
// X server some milliseconds after the paint.
//
// The programs run in turn, A B A B ... (or A B C D A B C D ...), so all see the same
// states of the machine; the figures are medians and spreads of each, and the ratios to
// the last program (the floor) round by round. With more than two programs, the ratios to
// the first are shown too (variants of one program against it), without budgets.
//
// usage: first-frame PAIRS PROGRAM... FLOOR
// A program is NAME=VALUE words for its environment, an optional LABEL=name, then its path.
// Needs DISPLAY (an X server where nothing else starts windows, e.g. Xvfb).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// One start of the program up to its first frame. It is then left to settle, as a user
// would see it, before it is ended and its peak memory read.
Result Run(bench::DrivenProgram& driven, const bench::ProgramToRun& program) {
    constexpr int kSettleMs = 300;
    driven.Start(program, {}, kSettleMs);
    const bench::DrivenProgram::Window_ seen = driven.Windows().at(driven.Main());
    const double started = driven.Started();
    const rusage usage = driven.Stop();
    return {(seen.mapped - started) * 1e3, (seen.firstDrawn - started) * 1e3,
            static_cast<double>(usage.ru_maxrss) / 1024.0,
            bench::Milliseconds(usage.ru_utime) + bench::Milliseconds(usage.ru_stime),
            static_cast<double>(usage.ru_minflt)};
}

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

    Display* display = XOpenDisplay(nullptr);
    if (!display) bench::Fail("first-frame: cannot open the display");
    bench::DrivenProgram driven(display);
    for (const auto& p : programs) Run(driven, p);  // warm the file cache, fontconfig's cache
    std::vector<std::vector<Result>> results(n);
    for (int i = 0; i < pairs; ++i)
        for (int k = 0; k < n; ++k) {
            const Result r = Run(driven, programs[k]);
            results[k].push_back(r);
            std::fprintf(stderr,
                         "pair %2d %-24s mapped %6.1f ms  first frame %6.1f ms  peak RSS %5.1f MB  CPU %6.1f ms\n",
                         i + 1, programs[k].label.c_str(), r.mapped, r.frame, r.rssMb, r.cpu);
        }
    XCloseDisplay(display);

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
    // median lands in. Both are shown. The budgets hold the first program to the floor.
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
