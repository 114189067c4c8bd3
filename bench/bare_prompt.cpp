// The floor for the Add command's first prompt: a Qt 6 program whose one window opens a
// QInputDialog when it is clicked (on the release, as a button acts). It tells the driving
// client where to click ("click") on standard output.
#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "Floor.h"

namespace {
class PromptWindow : public QWidget {
protected:
    void mouseReleaseEvent(QMouseEvent*) override {
        QInputDialog::getText(this, QStringLiteral("新增"), QStringLiteral("輸入電腦名稱    "));
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PromptWindow window;
    ShowAsTheMainWindow(window);
    QTimer::singleShot(0, &window, [&window] {
        const QPoint click = window.mapToGlobal(QPoint(36, 33));
        std::printf("click %d %d\n", click.x(), click.y());
        std::fflush(stdout);
    });
    return app.exec();
}
