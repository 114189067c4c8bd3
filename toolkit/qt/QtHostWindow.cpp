#include "QtHostWindow.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>
#include <unordered_map>

#include "CoreServices.h"
#include "NativeTitle.h"
#include "QtCanvas.h"
#include "QtConversions.h"
#include "WindowSystem.h"

namespace {
// Each top-level control's window, registered by the window itself for its lifetime.
std::unordered_map<const TAccessibleView*, TQtHostWindow*> gHostWindows;
}  // namespace

TQtHostWindow* HostWindowOf(const TAccessibleView& top) {
    auto it = gHostWindows.find(&top);
    return it == gHostWindows.end() ? nullptr : it->second;
}

TQtHostWindow::~TQtHostWindow() { gHostWindows.erase(&FTop); }

TQtHostWindow::TQtHostWindow(TAccessibleView& top, THostEvents& events) : FTop(top), FEvents(events) {
    gHostWindows[&top] = this;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    // The title bar shows the form's caption; the taskbar entry and window lists go by
    // the icon name and class, which carry the program's title.
    setWindowIconText(QApplication::applicationName());
    FHorz.hide();
    FVert.hide();
    auto scrolled = [this](int) { Core().Protect([&] { FEvents.HostScrolled(FHorz.value(), FVert.value()); }); };
    QObject::connect(&FHorz, &QScrollBar::valueChanged, this, scrolled);
    QObject::connect(&FVert, &QScrollBar::valueChanged, this, scrolled);
}

void TQtHostWindow::SetOuterBounds(int left, int top, int width, int height) {
    move(left, top);
    resize(width, height);
}

void TQtHostWindow::SetCaption(const std::string& caption) {
    FCaption = caption;
    setWindowTitle(ToQString(caption));
    ClearNativeTitle();
}

void TQtHostWindow::SetBackground(TColor color) {
    FBackground = color;
    if (const QRect corner = Corner(); !corner.isEmpty()) update(corner);
}

void TQtHostWindow::ClearNativeTitle() {
    if (FCaption.empty()) ::ClearNativeTitle(*this);
}

void TQtHostWindow::SetVisible(bool visible) {
    // Qt titles a window without a caption with the program's name as it shows it on
    // Wayland, where the title cannot be taken off again as on X11: meanwhile the name is a
    // blank, which the compositor shows as no title (an empty name would be replaced with
    // the program's file name).
    const bool blankName = visible && FCaption.empty() && IsWaylandPlatform(QGuiApplication::platformName());
    const QString name = QApplication::applicationName();
    if (blankName) QApplication::setApplicationName(QStringLiteral(" "));
    setVisible(visible);
    if (blankName) QApplication::setApplicationName(name);
    if (visible) ClearNativeTitle();
}

void TQtHostWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    MarkUnpainted(rect());  // a window shown is painted whole
    ClearNativeTitle();
}

TSize TQtHostWindow::ViewportSize() const { return {width(), height()}; }

void TQtHostWindow::SetScrollBars(bool horz, int hRange, int hPage, int hPos, bool vert, int vRange, int vPage,
                                  int vPos) {
    QSignalBlocker bh(&FHorz), bv(&FVert);
    FHorz.setRange(0, horz ? std::max(hRange - hPage, 0) : 0);
    FHorz.setPageStep(std::max(hPage, 1));
    FHorz.setSingleStep(16);
    FHorz.setValue(hPos);
    FVert.setRange(0, vert ? std::max(vRange - vPage, 0) : 0);
    FVert.setPageStep(std::max(vPage, 1));
    FVert.setSingleStep(16);
    FVert.setValue(vPos);
    FHorz.setVisible(horz);
    FVert.setVisible(vert);
    PlaceScrollBars();
}

void TQtHostWindow::PlaceScrollBars() {
    const int t = Backend::ScrollBarThickness();
    const int w = width() - (FVert.isVisible() ? t : 0);
    const int h = height() - (FHorz.isVisible() ? t : 0);
    FHorz.setGeometry(0, height() - t, std::max(w, 0), t);
    FVert.setGeometry(width() - t, 0, t, std::max(h, 0));
    // The corner is painted when it appears or moves; the scroll range is set again at
    // every step of a drag, and repainting the unchanged square each time would be
    // wasted work outside the frame's places.
    const QRect corner = Corner();
    if (corner != FCorner) update(corner);
    FCorner = corner;
}

// The square between the two scroll bars, when both show; neither bar covers it and it is
// outside the form's client area.
QRect TQtHostWindow::Corner() const {
    if (!FHorz.isVisible() || !FVert.isVisible()) return {};
    const int t = Backend::ScrollBarThickness();
    return {width() - t, height() - t, t, t};
}

void TQtHostWindow::Invalidate(const TRect& r) { MarkUnpainted(ToQRect(r)); }

void TQtHostWindow::MarkUnpainted(const QRegion& region) {
    // Only the window's own pixels wait; what a smaller window left outside does not.
    FUnpainted = (FUnpainted + region) & rect();
    update(region);
}

// Moves the pixels in the window's backing store, as Qt moves a child widget, and shows
// them at their new place at once; the strip left behind is painted as usual. Where the
// window system cannot move them (a fractional screen scale, for one), nothing is done.
bool TQtHostWindow::MovePixels(const TRect& fromRect, const TRect& toRect) {
    const QRect from = ToQRect(fromRect), to = ToQRect(toRect);
    QBackingStore* store = backingStore();
    if (!store || !isVisible() || FUnpainted.intersects(from)) return false;
    const QPoint inWindow = mapTo(window(), QPoint());
    if (!store->scroll(QRegion(from.translated(inWindow)), to.x() - from.x(), to.y() - from.y())) return false;
    store->flush(QRegion(to.translated(inWindow)), window()->windowHandle());
    MarkUnpainted(QRegion(from) - to);  // what the window uncovered
    return true;
}

void TQtHostWindow::GrabMouse(bool grab) {
    // On Wayland the compositor keeps the pointer with the window while a button is held,
    // and the plugin refuses (with a warning) a grab for anything but a popup.
    if (IsWaylandPlatform(QGuiApplication::platformName())) return;
    // A grab asked for before the window is on the screen does nothing; the form asks
    // again once the window shows. Whether it holds one is Qt's to say.
    if (grab && isVisible())
        grabMouse();
    else if (!grab && QWidget::mouseGrabber() == this)
        releaseMouse();
}

void TQtHostWindow::SetCursorShape(TCursor cursor) {
    if (cursor == TCursor::crHandPoint)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TQtHostWindow::Close() { close(); }

void TQtHostWindow::paintEvent(QPaintEvent* event) {
    FUnpainted -= event->region();
    QPainter painter(this);
    // Two small changes far apart (a label passing through the window's corner on its way
    // to its place) must not repaint everything between them: when the pieces of the dirty
    // region cover less than half of the rectangle around them, each is painted on its
    // own, visiting only the controls that meet it. Otherwise (a frame moved by a few
    // pixels) one pass over the surrounding rectangle is cheaper.
    constexpr int kMostPiecesPaintedApart = 8;
    const QRegion& region = event->region();
    const QRect bounds = region.boundingRect();
    long long area = 0;
    for (const QRect& r : region) area += static_cast<long long>(r.width()) * r.height();
    const bool apart = region.rectCount() <= kMostPiecesPaintedApart &&
                       2 * area < static_cast<long long>(bounds.width()) * bounds.height();
    auto paint = [&](const QRect& r) {
        TQtCanvas canvas(painter, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        FEvents.HostPaint(canvas);
    };
    Core().Protect([&] {
        if (!apart) {
            paint(bounds);
            return;
        }
        for (const QRect& r : region) paint(r);
    });
    if (const QRect corner = Corner(); corner.intersects(bounds)) painter.fillRect(corner, ToQColor(FBackground));
}

void TQtHostWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    MarkUnpainted(rect());  // and so is a window resized
    PlaceScrollBars();
    Core().Protect([&] { FEvents.HostResized(); });
}

static bool ToButton(Qt::MouseButton b, TMouseButton& out) {
    switch (b) {
    case Qt::LeftButton: out = TMouseButton::mbLeft; return true;
    case Qt::RightButton: out = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: out = TMouseButton::mbMiddle; return true;
    default: return false;
    }
}

static TShiftState ToShift(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, bool doubleClick) {
    TShiftState s;
    if (mods & Qt::ShiftModifier) s << ssShift;
    if (mods & Qt::AltModifier) s << ssAlt;
    if (mods & Qt::ControlModifier) s << ssCtrl;
    if (buttons & Qt::LeftButton) s << ssLeft;
    if (buttons & Qt::RightButton) s << ssRight;
    if (buttons & Qt::MiddleButton) s << ssMiddle;
    if (doubleClick) s << ssDouble;
    return s;
}

void TQtHostWindow::Mouse(TMouseAction kind, QMouseEvent* event, bool doubleClick) {
    TMouseButton button = TMouseButton::mbLeft;
    if (kind != TMouseAction::Move && !ToButton(event->button(), button)) return;
    const QPoint p = event->position().toPoint();
    const TShiftState shift = ToShift(event->buttons(), event->modifiers(), doubleClick);
    Core().Protect([&] { FEvents.HostMouse(kind, button, shift, {p.x(), p.y()}); });
}

void TQtHostWindow::mousePressEvent(QMouseEvent* e) { Mouse(TMouseAction::Down, e, false); }
void TQtHostWindow::mouseDoubleClickEvent(QMouseEvent* e) { Mouse(TMouseAction::Down, e, true); }
void TQtHostWindow::mouseMoveEvent(QMouseEvent* e) { Mouse(TMouseAction::Move, e, false); }
void TQtHostWindow::mouseReleaseEvent(QMouseEvent* e) { Mouse(TMouseAction::Up, e, false); }

void TQtHostWindow::wheelEvent(QWheelEvent* event) {
    QScrollBar& bar = (event->modifiers() & Qt::ShiftModifier) || !FVert.isVisible() ? FHorz : FVert;
    if (!bar.isVisible()) return;
    const int steps = event->angleDelta().y() / 120;
    bar.setValue(bar.value() - steps * 3 * bar.singleStep());
}

void TQtHostWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    Core().Protect([&] { FEvents.HostClose(); });
}

namespace Backend {

std::unique_ptr<THostWindow> CreateHostWindow(TAccessibleView& top, THostEvents& events) {
    return std::make_unique<TQtHostWindow>(top, events);
}

}  // namespace Backend
