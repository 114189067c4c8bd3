// The drag steps: a move of a carried computer (the move step, then the repaint it
// causes), and the press and the release, with 10 to 10,000 computers on the window.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

namespace bench {
namespace {

Layout LayoutOf(const benchmark::State& state) { return state.range(1) == 0 ? Layout::Spread : Layout::Packed; }

QPoint CentreOf(const TControl* icon) { return {icon->Left() + 16, icon->Top() + 16}; }

QRect FrameRect() {
    const TRect r = Form1->DragPanel->BoundsRect();
    return {r.Left, r.Top, r.Width(), r.Height()};
}

// Puts a computer back where it was before a press and release moved it.
struct Home {
    explicit Home(const Computer& c) : computer(c), icon(c.icon->BoundsRect()), label(c.label->BoundsRect()) {}
    void Restore() const {
        computer.icon->SetBounds(icon.Left, icon.Top, icon.Width(), icon.Height());
        computer.label->SetBounds(label.Left, label.Top, label.Width(), label.Height());
        Pump();
    }
    Computer computer;
    TRect icon, label;
};

// One move of the pointer while a computer is carried: the pointer goes back and forth
// between the press point and 6 pixels right, 4 down, so that every move shifts the frame.
void DragMove(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Layout layout = LayoutOf(state);
    SetComputers(n, layout);
    const Computer carried = DraggedComputer(layout);
    const Home home(carried);
    const QPoint p0 = CentreOf(carried.icon);
    const QPoint p1 = p0 + QPoint(6, 4);

    Press(p0);
    Pump();
    const QRect frame0 = FrameRect();
    const QRegion oldAndNew = QRegion(frame0) + QRegion(frame0.translated(6, 4));
    Painted().Reset();
    long moves = 0;
    for (auto _ : state) {
        const QPoint to = moves % 2 == 0 ? p1 : p0;
        const double start = ThreadSeconds();
        MoveHeld(to);
        Pump();
        state.SetIterationTime(ThreadSeconds() - start);
        ++moves;
    }
    const long long paintedArea = Painted().area;
    const long paints = Painted().paints;
    const QRegion painted = Painted().painted;
    const QPoint last = moves % 2 == 0 ? p0 : p1;
    Release(last);
    Pump();
    home.Restore();

    const double perMove = moves > 0 ? 1.0 / static_cast<double>(moves) : 0.0;
    state.counters["repainted_px"] = static_cast<double>(paintedArea) * perMove;
    state.counters["paints"] = static_cast<double>(paints) * perMove;
    state.counters["old_new_px"] = static_cast<double>(Area(oldAndNew));
    // Repainted pixels outside the frame's two places, over the whole run.
    state.counters["outside_px"] = static_cast<double>(Area(painted - oldAndNew));
    state.counters["met"] = ControlsMeeting(oldAndNew.boundingRect());
}

// A press on a computer (Part of = 0) or the release that puts it down again (= 1).
void PressOrRelease(benchmark::State& state, int part) {
    const int n = static_cast<int>(state.range(0));
    const Layout layout = LayoutOf(state);
    SetComputers(n, layout);
    const Computer carried = DraggedComputer(layout);
    const Home home(carried);
    const QPoint p = CentreOf(carried.icon);
    Painted().Reset();
    long steps = 0;
    for (auto _ : state) {
        double start = ThreadSeconds();
        Press(p);
        Pump();
        const double pressed = ThreadSeconds();
        Release(p);
        Pump();
        const double released = ThreadSeconds();
        state.SetIterationTime(part == 0 ? pressed - start : released - pressed);
        home.Restore();  // outside the measured time, like the release in a press run
        ++steps;
    }
    state.counters["repainted_px"] = steps ? static_cast<double>(Painted().area) / static_cast<double>(steps) : 0.0;
}

void DragPress(benchmark::State& state) { PressOrRelease(state, 0); }
void DragRelease(benchmark::State& state) { PressOrRelease(state, 1); }

void Counts(benchmark::internal::Benchmark* b) {
    for (int n : {10, 100, 1000, 10000}) b->Args({n, 0});
    for (int n : {10, 100, 1000, 10000}) b->Args({n, 1});
    b->ArgNames({"n", "packed"})->UseManualTime()->Unit(benchmark::kMicrosecond);
}

}  // namespace
}  // namespace bench

BENCHMARK(bench::DragMove)->Name("drag_move")->Apply(bench::Counts);
BENCHMARK(bench::DragPress)->Name("drag_press")->Apply(bench::Counts);
BENCHMARK(bench::DragRelease)->Name("drag_release")->Apply(bench::Counts);
