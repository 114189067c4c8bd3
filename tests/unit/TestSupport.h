// Small helpers shared by the toolkit's own tests on the Qt backend: the fixture that leaves
// no capture behind (ToolkitTest.h, for either backend), a log of the mouse events controls
// hear, a drawn control that paints a solid patch and counts its paints; modal boxes are
// answered by the shared ModalDriver, and repaints are watched by the shared PaintRecorder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "Backend.h"
#include "Controls.h"
#include "Form.h"
#include "ModalDriver.h"
#include "PaintRecorder.h"
#include "RowName.h"
#include "ToolkitTest.h"
#include "qt/QtCanvas.h"

namespace toolkit_test {

// The Qt window behind a form.
inline QWidget* HostWidget(const TForm& form) { return dynamic_cast<QWidget*>(form.Host()); }

// Shows the form and waits until the window system has put it on the screen.
inline void ShowForm(TForm& form) {
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(HostWidget(form)));
}

// What the window system shows of a form's window: its backing store, as it was flushed,
// not a fresh paint.
inline QImage OnScreen(QWidget* host) {
    return host->screen()->grabWindow(host->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
// The same window painted afresh: what OnScreen must show once every change is painted.
inline QImage PaintedAnew(QWidget* host) { return host->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A toolkit colour (system colours resolved) as the pixel it paints.
inline QRgb Rgb(TColor color) {
    const TColor c = Backend::ResolveColor(color);
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Paints the form's whole tree into a fresh image (filled with `background` first),
// clipped to `clip` in the form's client coordinates.
inline QImage PaintForm(TForm& form, int width, int height, const TRect& clip, QRgb background = qRgb(1, 2, 3)) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    TQtCanvas canvas(painter, clip);
    form.PaintTree(canvas);
    return image;
}

inline QImage PaintForm(TForm& form, int width, int height) {
    return PaintForm(form, width, height, {0, 0, width, height});
}

// One mouse event as a control heard it.
struct MouseRecord {
    std::string who;
    TMouseAction action;
    TMouseButton button;
    TShiftState shift;
    int x;
    int y;
};

inline const char* ActionName(TMouseAction a) {
    switch (a) {
    case TMouseAction::Down: return "down";
    case TMouseAction::Move: return "move";
    case TMouseAction::Up: return "up";
    }
    return "?";
}

inline std::ostream& operator<<(std::ostream& os, const MouseRecord& r) {
    return os << r.who << " " << ActionName(r.action) << " at " << r.x << "," << r.y;
}

// Hooks a control's mouse handlers and writes down every event it hears, by the
// control's name.
class MouseLog {
public:
    void Listen(TControl* control) {
        control->OnMouseDown = [this, control](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            Records.push_back({control->Name(), TMouseAction::Down, b, s, x, y});
        };
        control->OnMouseMove = [this, control](TObject*, TShiftState s, int x, int y) {
            Records.push_back({control->Name(), TMouseAction::Move, TMouseButton::mbLeft, s, x, y});
        };
        control->OnMouseUp = [this, control](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            Records.push_back({control->Name(), TMouseAction::Up, b, s, x, y});
        };
    }

    const MouseRecord& Last() const {
        static const MouseRecord none{"(nobody)", TMouseAction::Move, TMouseButton::mbLeft, {}, 0, 0};
        return Records.empty() ? none : Records.back();
    }
    void Clear() { Records.clear(); }

    std::vector<MouseRecord> Records;
};

// A drawn control that fills itself with its colour and counts how often it is painted.
class SolidControl : public TGraphicControl {
public:
    SolidControl(TComponent* owner, TWinControl* parent, const std::string& name, const TRect& bounds,
                 TColor color = clBlack)
        : TGraphicControl(owner) {
        SetParent(parent);
        SetName(name);
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        SetColor(color);
    }

    void Paint(TCanvas& canvas) override {
        ++Paints;
        canvas.FillRect(ClientRect(), Color());
    }

    int Paints = 0;
};

using test_support::DialogLog;
using test_support::ErrorSeen;
using test_support::ModalDriver;
using test_support::PaintRecorder;

}  // namespace toolkit_test
