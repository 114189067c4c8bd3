// Watches what a window repaints, for the tests that check a change repaints only the
// places it touched and for the benchmarks that count what a drag step costs in pixels.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRect>
#include <QRegion>

namespace test_support {

// The pixels of a region, each once.
inline long long Area(const QRegion& region) {
    long long area = 0;
    for (const QRect& r : region) area += static_cast<long long>(r.width()) * r.height();
    return area;
}

// Installed as an event filter on a window: the union of everything it repainted, how many
// paint events that took, and their area added paint by paint (a pixel painted twice counts
// twice, as it costs twice).
class PaintRecorder : public QObject {
public:
    QRegion painted;
    long paints = 0;
    long long area = 0;

    void Reset() {
        painted = QRegion();
        paints = 0;
        area = 0;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            painted += region;
            ++paints;
            area += Area(region);
        }
        return false;
    }
};

}  // namespace test_support
