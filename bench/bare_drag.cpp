// The floor for a drag step: a Qt 6 program whose one window, as large as the main
// window's client area, moves a plain 36 x 47 child widget under the pointer on every move
// while the left button is held. Nothing else is drawn, so no Qt program shows a frame
// following the pointer sooner. Like the program it is compared with, it tells the driving
// client where to press and where the child is ("grab", "frame") on standard output.
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "Floor.h"

namespace {
class DragWindow : public QWidget {
public:
    DragWindow() : FChild(new QWidget(this)) {
        FChild->setGeometry(326, 82, 36, 47);
        FChild->setAutoFillBackground(true);
        QPalette palette = FChild->palette();
        palette.setColor(QPalette::Window, Qt::darkGray);
        FChild->setPalette(palette);
        // The window follows the pointer, whatever lies under it.
        FChild->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void Tell() const { TellWhereTheChildIs(*this, *FChild); }

protected:
    void mousePressEvent(QMouseEvent* event) override { FGrab = event->position().toPoint() - FChild->pos(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) FChild->move(event->position().toPoint() - FGrab);
    }

private:
    QWidget* FChild;
    QPoint FGrab;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    DragWindow window;
    ShowAsTheMainWindow(window);
    QTimer::singleShot(0, &window, [&window] { window.Tell(); });
    return app.exec();
}
