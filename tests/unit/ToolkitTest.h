// The fixture of the toolkit's own tests that are about the core, whichever backend is
// linked in: the Qt one here, the Win32 one in the Windows build's tests under Wine.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Application.h"
#include "Canvas.h"
#include "Controls.h"
#include "Form.h"
#include "RowName.h"

namespace toolkit_test {

using test_support::RowName;

// Capture is global to the program: every test ends with nobody holding the mouse,
// so one test's hold never routes the next test's events.
class ToolkitTest : public testing::Test {
protected:
    void TearDown() override {
        ReleaseCapture();
        Application->ProcessMessages();
    }
};

template <typename Row>
class ToolkitTestWithParam : public ToolkitTest, public testing::WithParamInterface<Row> {};

// A canvas that keeps its origin and clip as painting descends and draws nothing: for a
// test that walks a form's painting (which controls it reaches) rather than its pixels.
class TPixellessCanvas : public TCanvas {
public:
    explicit TPixellessCanvas(const TRect& clip) : FClip(clip) {}
    void FillRect(const TRect&, TColor) override {}
    void Draw(const Pixels&, const TRect&) override {}
    void TextOut(int, int, const std::string&, const TFont&, TTextLine&) override {}
    void Save() override { FSaved.push_back(FClip); }
    void Restore() override {
        FClip = FSaved.back();
        FSaved.pop_back();
    }
    void Translate(int dx, int dy) override {
        FClip = {FClip.Left - dx, FClip.Top - dy, FClip.Right - dx, FClip.Bottom - dy};
    }
    void IntersectClip(const TRect& r) override { FClip = FClip.Intersected(r); }
    TRect ClipRect() const override { return FClip; }

private:
    TRect FClip;
    std::vector<TRect> FSaved;
};

// Walks the painting of the form's whole tree over its first width x height pixels.
inline void PaintWithoutPixels(TForm& form, int width, int height) {
    TPixellessCanvas canvas({0, 0, width, height});
    form.PaintTree(canvas);
}

}  // namespace toolkit_test
