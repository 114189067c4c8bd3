// The host window of a top-level form on Qt: a QWidget that paints the form through the
// toolkit's canvas and hands it every mouse event, with Qt scroll bars at its edges.
#pragma once

#include <QScrollBar>
#include <QWidget>

#include "Backend.h"

class TQtHostWindow : public QWidget, public THostWindow {
public:
    TQtHostWindow(TAccessibleView& top, THostEvents& events);
    ~TQtHostWindow() override;
    // The top-level control the window shows.
    TAccessibleView& Top() const { return FTop; }

    void SetOuterBounds(int left, int top, int width, int height) override;
    void SetCaption(const std::string& caption) override;
    void SetVisible(bool visible) override;
    void SetBackground(TColor color) override;
    TSize ViewportSize() const override;
    void SetScrollBars(bool horz, int hRange, int hPage, int hPos, bool vert, int vRange, int vPage, int vPos) override;
    void Invalidate(const TRect& clientRect) override;
    bool MovePixels(const TRect& from, const TRect& to) override;
    void GrabMouse(bool grab) override;
    void SetCursorShape(TCursor cursor) override;
    void Close() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Mouse(TMouseAction action, QMouseEvent* event, bool doubleClick);
    // Asks Qt to paint the region, and remembers it as unpainted until it is: the one place
    // that adds to FUnpainted (a paint takes away what it painted).
    void MarkUnpainted(const QRegion& region);
    void PlaceScrollBars();
    QRect Corner() const;
    void ClearNativeTitle();

    TAccessibleView& FTop;
    THostEvents& FEvents;
    QScrollBar FHorz{Qt::Horizontal, this};
    QScrollBar FVert{Qt::Vertical, this};
    QRect FCorner;  // where the corner was last placed (empty when one bar is hidden)
    // What is waiting to be painted: its pixels are not yet what they should be, so they
    // must not be moved.
    QRegion FUnpainted;
    std::string FCaption;
    TColor FBackground = clBtnFace;
};

// The window of a top-level control; nullptr for a control that is not one.
TQtHostWindow* HostWindowOf(const TAccessibleView& top);
