// The classroom map: its decode with the toolkit's decoder, and how many times the
// program decodes it in a run (once, at the first paint, however often it repaints).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <limits>

#include "BenchSupport.h"
#include "DriveFiles.h"
#include "JPEGImage.h"
#include "qt/QtCanvas.h"

namespace bench {
namespace {

void MapDecode(benchmark::State& state) {
    std::vector<std::uint8_t> bytes;
    TReadOnlyFile(PictureFile("map.jpg")).ReadInto(bytes, std::numeric_limits<std::uint64_t>::max());
    long faults = 0;
    for (auto _ : state) {
        TJPEGImage map;
        map.LoadFromBytes(bytes);
        const long faultsBefore = PageFaults();
        const double start = ThreadSeconds();
        benchmark::DoNotOptimize(map.Image().Argb.data());
        state.SetIterationTime(ThreadSeconds() - start);
        faults += PageFaults() - faultsBefore;
        ++gBenchDecodes;
    }
    // Only the first decode takes all its pages afresh, as the one at start-up does: glibc
    // may serve later ones from memory an earlier one gave back to the heap.
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

void StartUpStepsReport(benchmark::State& state) {
    for (auto _ : state) {
    }
    for (const StartUpStep& s : StartUpSteps()) {
        state.counters[s.name + "_cpu_ms"] = s.cpuMs;
        state.counters[s.name + "_faults"] = static_cast<double>(s.faults);
    }
}

// Repaints the whole window a few times, then reads the counts.
void MapDecodesPerRun(benchmark::State& state) {
    for (auto _ : state) {
        QImage image(Host()->size(), QImage::Format_RGB32);
        for (int i = 0; i < 10; ++i) {
            QPainter painter(&image);
            TQtCanvas canvas(painter, {0, 0, image.width(), image.height()});
            Form1->HostPaint(canvas);
        }
        Host()->repaint();
        Pump();
    }
    state.counters["before_first_paint"] = static_cast<double>(DecodesBeforeFirstPaint());
    state.counters["at_first_paint"] = static_cast<double>(DecodesAtFirstPaint());
    state.counters["whole_run"] = static_cast<double>(TJPEGImage::DecodeCount() - gBenchDecodes);
}

}  // namespace

void RegisterStartUpSteps() {
    benchmark::RegisterBenchmark("start_up_steps", StartUpStepsReport)->Iterations(1);
}

void RegisterMapDecodesPerRun() {
    benchmark::RegisterBenchmark("map_decodes_per_run", MapDecodesPerRun)->Iterations(1)->Unit(benchmark::kMillisecond);
}

}  // namespace bench

BENCHMARK(bench::MapDecode)->Name("map_decode")->UseManualTime()->Unit(benchmark::kMicrosecond);
