// The floor for the first frame: a Qt 6 program that shows one plain window, as large as
// the main window's client area, and paints it once. No Qt program reaches its first
// frame sooner.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "Floor.h"

namespace {
class PlainWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PlainWindow window;
    window.setAttribute(Qt::WA_OpaquePaintEvent);
    ShowAsTheMainWindow(window);
    return app.exec();
}
