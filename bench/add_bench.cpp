// One add through the Add command itself, its prompts answered as typed, beside the same three
// prompts alone (the add's own work is the difference) and reading and decoding the icon
// file alone, which every add does.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

namespace bench {
namespace {

void Add(benchmark::State& state) {
    SetComputers(static_cast<int>(state.range(0)), Layout::Spread);
    int serial = 0;
    double prompts = 0;
    for (auto _ : state) {
        const std::string name = "Added" + std::to_string(++serial);
        // The prompts alone first, answered the same way, in the same state of the window.
        double start = ThreadSeconds();
        AskLikeAnAdd(name, 75, 75);
        prompts += ThreadSeconds() - start;
        AskedLikeAnAdd();
        Pump();

        start = ThreadSeconds();
        RunAdd(name, 75, 75);
        state.SetIterationTime(ThreadSeconds() - start);
        // Outside the measured time: the check, the repaint, and the computer taken off again.
        const Computer c = Added(name);
        Pump();
        RemoveComputer(c);
        Pump();
    }
    state.counters["prompts_us"] = benchmark::Counter(prompts * 1e6, benchmark::Counter::kAvgIterations);
}

void IconReadDecode(benchmark::State& state) {
    for (auto _ : state) {
        const double start = ThreadSeconds();
        TPicture picture;
        picture.LoadFromFile(kIconFile);
        benchmark::DoNotOptimize(picture.Graphic());
        state.SetIterationTime(ThreadSeconds() - start);
    }
}

}  // namespace
}  // namespace bench

BENCHMARK(bench::Add)->Name("add")->Arg(10)->Arg(10000)->ArgName("n")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(bench::IconReadDecode)->Name("icon_read_decode")->UseManualTime()->Unit(benchmark::kMicrosecond);
