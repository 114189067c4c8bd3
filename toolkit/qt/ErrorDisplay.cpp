#include "ErrorDisplay.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <cmath>

#include "ModalDialogs.h"
#include "NativeTitle.h"
#include "QtConversions.h"

namespace {

// The message's width before it breaks: about half the screen, as the message box itself
// chooses, so the box is neither a thin column nor wider than the screen.
constexpr int kWidestText = 500;

QString ForLayout(QString text) {
    // The layout breaks lines only at its own line separator.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// A box with an empty caption shows none: Qt would name it after the program.
class TEmptyTitle : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) ClearNativeTitle(*static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

TWrappedText::TWrappedText(const QString& text, int widest, QWidget* parent)
    : QLabel(text, parent), FWidest(std::max(widest, 1)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

int TWrappedText::LayOut(QTextLayout& layout, int width) const {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setFont(font());
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(y));
}

QSize TWrappedText::sizeHint() const {
    // The text on one line, unless that is wider than the widest allowed.
    QTextLayout layout(ForLayout(text()));
    LayOut(layout, QWIDGETSIZE_MAX);
    const int natural = static_cast<int>(std::ceil(layout.maximumWidth()));
    const int width = std::min(natural, FWidest);
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

QSize TWrappedText::minimumSizeHint() const { return sizeHint(); }

int TWrappedText::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    QTextLayout layout(ForLayout(text()));
    return LayOut(layout, width - m.left() - m.right()) + m.top() + m.bottom();
}

void TWrappedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    QTextLayout layout(ForLayout(text()));
    LayOut(layout, area.width());
    painter.setPen(palette().color(QPalette::WindowText));
    layout.draw(&painter, area.topLeft());
}

void ShowErrorDisplay(const QString& caption, const QString& text) {
    QWidget* owner = DialogOwner();
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("ErrorDisplay"));
    box.setDefaultButton(QMessageBox::Ok);
    // The message box's own label cuts a word longer than its widest line; the message is
    // drawn by a label that breaks such a word instead. The box keeps its text, which is
    // what it tells a screen reader.
    if (auto* own = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); own && box.layout()) {
        int widest = kWidestText;
        if (QScreen* screen = owner ? owner->screen() : box.screen())
            widest = std::min(widest, screen->availableGeometry().width() / 2);
        auto* shown = new TWrappedText(text, widest, &box);
        shown->setObjectName(QStringLiteral("ErrorDisplayText"));
        shown->setContentsMargins(own->contentsMargins());
        delete box.layout()->replaceWidget(own, shown);
        own->hide();
    }
    TEmptyTitle emptyTitle;
    if (caption.isEmpty()) box.installEventFilter(&emptyTitle);
    RunDialog(box, TDialogPosition::CentredOnOwner);
}

namespace Backend {

void ShowErrorBox(const std::string& caption, const std::string& text) {
    ShowErrorDisplay(ToQString(caption), ToQString(text));
}

}  // namespace Backend
