// Runs the in-process benchmarks on the real main window (Qt offscreen), then prints the
// figures that the budgets are about as rows of one table:
//   | benchmark | figure | budget | verdict |
// Times are CPU time of the window's thread (see ThreadSeconds). --passes=N runs the whole
// set N times over, one pass after another, and uses the median of the passes for every
// figure: the machine's slow spells then fall on each size alike instead of on whichever
// size happened to be measured during one. With --benchmark_repetitions the medians of
// each pass are used.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Stats.h"

namespace {

using bench::Fmt;
using bench::Row;
using bench::Verdict;

// The time and the counters of one benchmark under one key. It holds either what a single pass
// gave or, once TakeMedians has run, the medians over the passes.
struct Figure {
    double micros = 0;
    std::map<std::string, double> counters;
};

// Data goes through in a fixed order: ReportRuns adds to FPasses during the passes, TakeMedians
// reduces that to FFigures, and PrintSummary reads FFigures only. Before TakeMedians every lookup
// finds nothing and gives NaN.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    // The base class still prints its usual console lines; the figures are kept besides.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the library reports each repetition as well as the aggregates. Only
            // the median aggregate is kept then, so that one pass adds one figure to a key and not
            // several.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single) continue;
            // The key is put together from the name and the arguments alone. The full run name
            // would also carry suffixes such as "/manual_time", and the keys that Key() builds
            // would not match it.
            std::string key = run.run_name.function_name;
            if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
            Figure f;
            // The adjusted time is per iteration in the run's own unit. Dividing by the multiplier
            // gives seconds, so 0.25 ms becomes 0.25 / 1000 * 1e6 = 250 µs, and benchmarks with
            // different units can be compared.
            f.micros = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
            for (const auto& [name, counter] : run.counters) f.counters[name] = counter.value;
            FPasses[key].push_back(f);
        }
    }

    // Every figure as the median of its passes.
    void TakeMedians() {
        // The time and each counter get their medians separately, so the values of one resulting
        // figure may come from different passes. A counter that some passes lack is taken over the
        // passes that have it.
        for (const auto& [key, passes] : FPasses) {
            Figure f;
            std::vector<double> times;
            std::map<std::string, std::vector<double>> counters;
            for (const Figure& pass : passes) {
                times.push_back(pass.micros);
                for (const auto& [name, value] : pass.counters) counters[name].push_back(value);
            }
            f.micros = bench::Median(times);
            for (const auto& [name, values] : counters) f.counters[name] = bench::Median(values);
            FFigures[key] = f;
        }
    }

    void PrintSummary() const;

private:
    // Null when the benchmark did not run, for example because a filter left it out.
    const Figure* Find(const std::string& key) const {
        auto it = FFigures.find(key);
        return it == FFigures.end() ? nullptr : &it->second;
    }
    // NaN stands for a missing figure: it carries through the ratios and differences made from it,
    // so callers need no check before they calculate.
    double Time(const std::string& key) const { return Find(key) ? Find(key)->micros : NAN; }
    double Count(const std::string& key, const std::string& counter) const {
        const Figure* f = Find(key);
        if (!f) return NAN;
        auto it = f->counters.find(counter);
        return it == f->counters.end() ? NAN : it->second;
    }
    // "a / b / c / d" for n = 10, 100, 1,000, 10,000
    std::string Series(const std::string& family, int packed, const char* counter = nullptr) const;

    // One entry per pass under each key.
    std::map<std::string, std::vector<Figure>> FPasses;
    std::map<std::string, Figure> FFigures;
};

// Must spell the argument names as the benchmarks register them: Key("drag_move", 10, 0) gives
// "drag_move/n:10/packed:0".
std::string Key(const std::string& family, int n, int packed) {
    return family + "/n:" + std::to_string(n) + "/packed:" + std::to_string(packed);
}

// A size listed here that no benchmark is registered with would show up as NaN in the table.
const int kCounts[] = {10, 100, 1000, 10000};

std::string SummaryReporter::Series(const std::string& family, int packed, const char* counter) const {
    std::string s;
    for (int n : kCounts) {
        if (!s.empty()) s += " / ";
        s += counter ? Fmt(Count(Key(family, n, packed), counter), 0) : Fmt(Time(Key(family, n, packed)));
    }
    return s;
}

// Rows with an empty budget and verdict are for information. Where there is a verdict, its first
// argument tells whether the figure is known, its second whether the budget is met.
void SummaryReporter::PrintSummary() const {
    std::printf("\n");
    const char* layouts[] = {"spread", "packed"};
    // The number is both the benchmark's argument and the index into layouts, so the order of the
    // names there matters.
    for (int packed : {0, 1}) {
        const std::string l = layouts[packed];
        Row("drag move, " + l + ", n = 10 / 100 / 1,000 / 10,000 (µs)", Series("drag_move", packed), "", "");
        Row("  controls under the frame", Series("drag_move", packed, "met"), "", "");
        Row("  repainted px per move", Series("drag_move", packed, "repainted_px"), "", "");
    }
    {
        // With 120 µs at 10,000 computers and 100 µs at 10 the ratio is 1.20, just inside the
        // budget.
        const double ratio = Time(Key("drag_move", 10000, 0)) / Time(Key("drag_move", 10, 0));
        Row("drag move, 10,000 ÷ 10 computers (spread)", Fmt(ratio, 2), "0.80 to 1.20",
            Verdict(!std::isnan(ratio), ratio >= 0.8 && ratio <= 1.2));
        // The verdict covers all eight combinations of size and layout, though the text of the row
        // shows only 10,000 spread computers. One missing count makes the whole result unknown.
        bool known = true, ok = true;
        std::string fig;
        for (int packed : {0, 1})
            for (int n : kCounts) {
                const double outside = Count(Key("drag_move", n, packed), "outside_px");
                known = known && !std::isnan(outside);
                ok = ok && outside == 0;
            }
        const std::string k = Key("drag_move", 10000, 0);
        fig = Fmt(Count(k, "repainted_px"), 0) + " px a move; frame's old + new places " +
              Fmt(Count(k, "old_new_px"), 0) + " px; outside them " + Fmt(Count(k, "outside_px"), 0) + " px";
        Row("drag move repaints only the frame's old and new places", fig, "0 px outside", Verdict(known, ok));
    }
    for (const char* step : {"drag_press", "drag_release"})
        for (int packed : {0, 1})
            Row(std::string(step == std::string("drag_press") ? "press" : "release") + ", " + layouts[packed] +
                    ", n = 10 / 100 / 1,000 / 10,000 (µs)",
                Series(step, packed), "", "");
    for (const char* family : {"paint_window", "paint_rect"})
        for (int packed : {0, 1}) {
            // The std::string makes == compare the text instead of two pointers.
            const std::string name = std::string(family == std::string("paint_window") ? "paint whole window"
                                                                                        : "paint a 36x47 rectangle") +
                                     ", " + layouts[packed];
            Row(name + ", n = 10 / 100 / 1,000 / 10,000 (µs)", Series(family, packed), "", "");
            Row("  controls meeting the painted area", Series(family, packed, "met"), "", "");
            // Growth of the time against growth of the controls painted, from 10 to 10,000.
            const double tRatio = Time(Key(family, 10000, packed)) / Time(Key(family, 10, packed));
            const double mRatio = Count(Key(family, 10000, packed), "met") / Count(Key(family, 10, packed), "met");
            // Painting more controls may take proportionally longer: if the time grows 11-fold
            // while the controls met grow 10-fold, the result is 1.10. The floor of 1.0 keeps a
            // falling count from inflating the growth. The order of the arguments matters too,
            // since std::max returns its first one when the second is NaN, as after 0 ÷ 0.
            const double growth = tRatio / std::max(1.0, mRatio);
            Row("  time growth ÷ growth of controls met (10 to 10,000)",
                Fmt(tRatio, 2) + " ÷ " + Fmt(std::max(1.0, mRatio), 2) + " = " + Fmt(growth, 2), "≤ 1.20",
                Verdict(!std::isnan(growth), growth <= 1.2));
        }
    {
        const double icon = Time("icon_read_decode");
        for (int n : {10, 10000}) {
            // The Add command itself, its prompts answered as typed; the same three prompts
            // alone beside it, so that the add's own work is the difference.
            const std::string key = "add/n:" + std::to_string(n);
            const double add = Time(key);
            // This counter is already in microseconds, like Time(), so the two can be subtracted
            // directly. With 900 for the command, 600 for the prompts and 150 for the icon, the
            // own work is 300 and the quotient 2.00.
            const double prompts = Count(key, "prompts_us");
            Row("add, " + std::to_string(n) + " computers: whole command − its three prompts alone = own work "
                "(µs), ÷ icon read + decode",
                Fmt(add) + " − " + Fmt(prompts) + " = " + Fmt(add - prompts) + ", ÷ " + Fmt(icon) +
                    " = " + Fmt((add - prompts) / icon, 2),
                "", "");
        }
    }
    Row("map decode, in process (µs; page faults)",
        Fmt(Time("map_decode")) + "; " + Fmt(Count("map_decode", "faults"), 0), "", "");
    // The steps are counters of a single benchmark, named by step and suffix, such as
    // "create_form_cpu_ms" and "create_form_faults".
    for (const char* step : {"initialize", "create_form", "show_and_first_paint"})
        Row(std::string("start-up step ") + step + ", in process, offscreen (CPU ms; page faults)",
            Fmt(Count("start_up_steps", std::string(step) + "_cpu_ms")) + "; " +
                Fmt(Count("start_up_steps", std::string(step) + "_faults"), 0),
            "", "");
    {
        const double before = Count("map_decodes_per_run", "before_first_paint");
        const double first = Count("map_decodes_per_run", "at_first_paint");
        const double run = Count("map_decodes_per_run", "whole_run");
        // All three counts belong to one benchmark, so if it did not run, testing one of them for
        // NaN is enough.
        Row("map decodes: before first paint / at first paint / whole run",
            Fmt(before, 0) + " / " + Fmt(first, 0) + " / " + Fmt(run, 0), "0 / 1 / 1",
            Verdict(!std::isnan(run), before == 0 && first == 1 && run == 1));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int passes = 1;
    for (int i = 1; i < argc; ++i) {
        // The option has to be taken out before the library sees the arguments, or it would be
        // reported as unrecognized and end the program. Only the first one is taken out.
        if (std::strncmp(argv[i], "--passes=", 9) != 0) continue;
        // Text that is no number gives 0 from atoi, which is raised to one pass.
        passes = std::max(1, std::atoi(argv[i] + 9));
        // The last step copies argv[argc], the closing null pointer, so the shortened list still
        // ends in one.
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Comes after the argument check, so a mistyped option ends the run before the program is
    // started.
    bench::StartProgram();
    bench::RegisterStartUpSteps();
    bench::RegisterMapDecodesPerRun();
    // Colour codes are left out when the output goes to a file or a pipe.
    SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    // The same reporter serves every pass, which is how the figures of all passes gather under the
    // same keys.
    for (int pass = 1; pass <= passes; ++pass) benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.TakeMedians();
    reporter.PrintSummary();
    benchmark::Shutdown();
    // The window goes while the window system is still there to take it down.
    bench::StopProgram();
    return 0;
}
