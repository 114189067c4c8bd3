// Painting: the whole window, and one frame-sized dirty rectangle, through the real
// backend canvas into an image, with 10 to 10,000 computers on the window.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "BenchSupport.h"
#include "qt/QtCanvas.h"

namespace bench {
namespace {

Layout LayoutOf(const benchmark::State& state) { return state.range(1) == 0 ? Layout::Spread : Layout::Packed; }

void PaintInto(QImage& image, const QRect& clip) {
    QPainter painter(&image);
    TQtCanvas canvas(painter, {clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1});
    Form1->HostPaint(canvas);
}

void Paint(benchmark::State& state, bool whole) {
    SetComputers(static_cast<int>(state.range(0)), LayoutOf(state));
    QImage image(Host()->size(), QImage::Format_RGB32);
    // A frame-sized rectangle in the middle of the map: what a drag step repaints.
    const QRect clip = whole ? image.rect() : QRect(300, 250, 36, 47);
    PaintInto(image, clip);  // the map is decoded already; this only warms the caches
    for (auto _ : state) {
        const double start = ThreadSeconds();
        PaintInto(image, clip);
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.counters["met"] = ControlsMeeting(clip);
    state.counters["px"] = static_cast<double>(clip.width()) * clip.height();
}

void PaintWindow(benchmark::State& state) { Paint(state, true); }
void PaintRect(benchmark::State& state) { Paint(state, false); }

void Counts(benchmark::internal::Benchmark* b) {
    for (int packed : {0, 1})
        for (int n : {10, 100, 1000, 10000}) b->Args({n, packed});
    b->ArgNames({"n", "packed"})->UseManualTime()->Unit(benchmark::kMicrosecond);
}

}  // namespace
}  // namespace bench

BENCHMARK(bench::PaintWindow)->Name("paint_window")->Apply(bench::Counts);
BENCHMARK(bench::PaintRect)->Name("paint_rect")->Apply(bench::Counts);
