// The drag floor again, drawing what the program draws: the same window as bare-drag, but
// its background is the classroom map where the program shows it, and the moved child is a
// sunken frame holding a computer's icon (scaled to 32 x 32) and its name. Set beside
// bare-drag, it tells how much of a drag step's time is the drawing of real content when Qt
// moves a child widget itself (by moving its pixels and repainting the strip it leaves).
// Not part of run.sh's table; see bench/RESULTS.md for how it is run.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "Floor.h"

namespace {

class Frame : public QWidget {
public:
    Frame(QWidget* parent, const QImage& icon) : QWidget(parent), FIcon(icon) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);  // the window follows the pointer
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        const int right = width() - 1, bottom = height() - 1;
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, 0, right, 0);
        painter.drawLine(0, 0, 0, bottom);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, bottom, right, bottom);
        painter.drawLine(right, 0, right, bottom);
        painter.drawImage(QRect(2, 2, 32, 32), FIcon);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(2, 34 + fontMetrics().ascent(), QStringLiteral("PC6"));
    }

private:
    QImage FIcon;
};

class DragWindow : public QWidget {
public:
    DragWindow(const QImage& map, const QImage& icon) : FMap(map), FChild(new Frame(this, icon)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        FChild->setGeometry(326, 82, 36, 47);
    }
    void Tell() const { TellWhereTheChildIs(*this, *FChild); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.fillRect(rect(), palette().window());
        painter.drawImage(QPoint(0, 80), FMap);
    }
    void mousePressEvent(QMouseEvent* event) override { FGrab = event->position().toPoint() - FChild->pos(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) FChild->move(event->position().toPoint() - FGrab);
    }

private:
    QImage FMap;
    QWidget* FChild;
    QPoint FGrab;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QImage map = QImage(QStringLiteral(BENCH_PICTURE_DIR "/map.jpg")).convertToFormat(QImage::Format_RGB32);
    const QImage icon =
        QImage(QStringLiteral(BENCH_PICTURE_DIR "/AddPc.bmp")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (map.isNull() || icon.isNull()) {
        std::fprintf(stderr, "drawn-drag: cannot read the map or the icon in %s\n", BENCH_PICTURE_DIR);
        return 1;
    }
    DragWindow window(map, icon);
    ShowAsTheMainWindow(window);
    QTimer::singleShot(0, &window, [&window] { window.Tell(); });
    return app.exec();
}
