// The grid of drawn children (TControlGrid) and the scroll range kept as children change, held against
// the plain walks over every child that they replace: after any mix of the changes a
// program makes (moves, resizes, hiding, disabling, reparenting, aligning, destroying,
// scrolling), the same control takes the mouse at every point, the same controls are
// painted in the same order for every dirty rectangle, and the scroll range is the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "Application.h"
#include "Controls.h"
#include "Form.h"
#include "Panel.h"
#include "RowName.h"

namespace {

using test_support::PrintTo;

// A drawn control that writes down when it is painted.
class Marker : public TGraphicControl {
public:
    Marker(TComponent* owner, std::vector<const TControl*>& log) : TGraphicControl(owner), FLog(log) {}
    void Paint(TCanvas& /*Canvas*/) override { FLog.push_back(this); }

private:
    std::vector<const TControl*>& FLog;
};

// Keeps only the clip rectangle through the painting, which is all PaintTree reads.
class ClipCanvas : public TCanvas {
public:
    explicit ClipCanvas(const TRect& clip) : FClip(clip) {}
    void FillRect(const TRect&, TColor) override {}
    void Draw(const Pixels&, const TRect&) override {}
    void TextOut(int, int, const std::string&, const TFont&, TTextLine&) override {}
    void Save() override { FStack.push_back(FClip); }
    void Restore() override {
        FClip = FStack.back();
        FStack.pop_back();
    }
    void Translate(int dx, int dy) override {
        FClip = {SaturatingAdd(FClip.Left, -static_cast<long long>(dx)),
                 SaturatingAdd(FClip.Top, -static_cast<long long>(dy)),
                 SaturatingAdd(FClip.Right, -static_cast<long long>(dx)),
                 SaturatingAdd(FClip.Bottom, -static_cast<long long>(dy))};
    }
    void IntersectClip(const TRect& r) override { FClip = FClip.Intersected(r); }
    TRect ClipRect() const override { return FClip; }

private:
    TRect FClip;
    std::vector<TRect> FStack;
};

// --- The plain walks ------------------------------------------------------------------------

TControl* PlainControlAt(TWinControl& w, TPoint p, TPoint& local) {
    const auto& windowed = w.WindowedControls();
    for (auto it = windowed.rbegin(); it != windowed.rend(); ++it)
        if ((*it)->Visible() && (*it)->BoundsRect().Contains(p))
            return PlainControlAt(**it, {p.X - (*it)->Left(), p.Y - (*it)->Top()}, local);
    const auto& drawn = w.DrawnControls();
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        TControl* c = *it;
        if (c->Visible() && c->Enabled() && c->BoundsRect().Contains(p)) {
            local = {p.X - c->Left(), p.Y - c->Top()};
            return c;
        }
    }
    local = p;
    return &w;
}

void PlainPaint(const TWinControl& w, const TRect& clip, std::vector<const TControl*>& log) {
    for (const TControl* c : w.DrawnControls())
        if (c->Visible() && c->BoundsRect().Intersects(clip)) log.push_back(c);
    for (const TWinControl* child : w.WindowedControls()) {
        if (!child->Visible() || !child->BoundsRect().Intersects(clip)) continue;
        const long long dx = child->Left(), dy = child->Top();
        const TRect inner = TRect{SaturatingAdd(clip.Left, -dx), SaturatingAdd(clip.Top, -dy),
                                  SaturatingAdd(clip.Right, -dx), SaturatingAdd(clip.Bottom, -dy)}
                                .Intersected(child->ClientRect());
        PlainPaint(*child, inner, log);
    }
}

TSize PlainScrollRange(TForm& form) {
    TSize range;
    auto extend = [&](const TControl* c) {
        if (!c->Visible()) return;
        if (c->Align() != TAlign::alTop)
            range.cx = std::max(range.cx, SaturatingAdd(SaturatingAdd(c->Left(), c->Width()), form.HorzScrollPos()));
        range.cy = std::max(range.cy, SaturatingAdd(SaturatingAdd(c->Top(), c->Height()), form.VertScrollPos()));
    };
    for (const TControl* c : form.DrawnControls()) extend(c);
    for (const TWinControl* w : form.WindowedControls()) extend(w);
    return range;
}

// --- Scenes -----------------------------------------------------------------------------------

struct Scene {
    std::string name;
    int controls;
    int spread;     // places are drawn from [-spread / 4, spread)
    int maxSize;    // sizes from [0, maxSize]
    bool extremes;  // sometimes at the ends of the integer range, or very large
};

class ControlIndex : public testing::TestWithParam<Scene> {
protected:
    void TearDown() override {
        ReleaseCapture();
        Application->ProcessMessages();
    }

    int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(FRandom); }
    bool OneIn(int n) { return Random(1, n) == 1; }

    TRect RandomBounds() {
        const Scene& s = GetParam();
        if (s.extremes && OneIn(8)) {
            switch (Random(0, 4)) {
            case 0: return {INT_MAX - Random(0, 100), Random(0, 300), INT_MAX, Random(301, 600)};
            case 1: return {INT_MIN, INT_MIN, INT_MIN + Random(0, 100), INT_MIN + Random(0, 100)};
            // Pinned at the left end of the range and as wide as an int goes: scrolling
            // cannot move it, yet its unscrolled right edge moves with the scroll position.
            case 4: return {INT_MIN, Random(0, 300), -1, Random(301, 600)};
            case 2: return RectOf(Random(-100, 100), Random(-100, 100), 100000, 100000);
            default: return RectOf(Random(-s.spread, s.spread), Random(-s.spread, s.spread), 0, Random(0, 50));
            }
        }
        return RectOf(Random(-s.spread / 4, s.spread), Random(-s.spread / 4, s.spread), Random(0, s.maxSize),
                      Random(0, s.maxSize));
    }

    TPoint RandomPoint() {
        const Scene& s = GetParam();
        return {Random(-s.spread / 4, s.spread + s.maxSize), Random(-s.spread / 4, s.spread + s.maxSize)};
    }

    Marker* NewMarker(TForm& form, TWinControl* parent) {
        auto* m = new Marker(&form, FPaintLog);
        const TRect r = RandomBounds();
        m->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        m->SetParent(parent);
        FMarkers.push_back(m);
        return m;
    }

    // One change of the kinds a program makes to a drawn child.
    void Change(TForm& form, TPanel& panel) {
        Marker* m = FMarkers[static_cast<std::size_t>(Random(0, static_cast<int>(FMarkers.size()) - 1))];
        switch (Random(0, 9)) {
        case 0:
        case 1: {
            const TRect r = RandomBounds();
            m->SetBounds(r.Left, r.Top, r.Width(), r.Height());
            break;
        }
        case 2: m->SetLeft(SaturatingAdd(m->Left(), Random(-70, 70))); break;
        case 3: m->SetVisible(!m->Visible()); break;
        case 4: m->SetEnabled(!m->Enabled()); break;
        case 5: m->SetParent(m->Parent() == &form ? static_cast<TWinControl*>(&panel) : &form); break;
        case 6: m->SetParent(m->Parent()); break;  // given the same parent again: now the last
        case 7: m->SetAlign(m->Align() == TAlign::alTop ? TAlign::alNone : TAlign::alTop); break;
        case 8:
            FMarkers.erase(std::find(FMarkers.begin(), FMarkers.end(), m));
            delete m;
            NewMarker(form, OneIn(4) ? static_cast<TWinControl*>(&panel) : &form);
            break;
        default: {
            const TRect r = RandomBounds();
            panel.SetBounds(r.Left, r.Top, std::max(r.Width(), 50), std::max(r.Height(), 50));
            break;
        }
        }
    }

    void ExpectSameAsThePlainWalks(TForm& form, const std::string& when) {
        for (int i = 0; i < 300; ++i) {
            const TPoint p = RandomPoint();
            TPoint local, plainLocal;
            TControl* hit = form.ControlAtPos(p, local);
            TControl* plain = PlainControlAt(form, p, plainLocal);
            ASSERT_EQ(hit, plain) << when << ": the control at " << p.X << "," << p.Y;
            ASSERT_EQ(local, plainLocal) << when << ": the point in the control at " << p.X << "," << p.Y;
        }
        for (int i = 0; i < 40; ++i) {
            TRect clip = RandomBounds();
            if (i == 0) clip = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
            std::vector<const TControl*> plain;
            PlainPaint(form, clip, plain);
            FPaintLog.clear();
            ClipCanvas canvas(clip);
            form.PaintTree(canvas);
            ASSERT_EQ(FPaintLog, plain) << when << ": painting " << clip.Left << "," << clip.Top << " - " << clip.Right
                                        << "," << clip.Bottom;
        }
        const TSize range = form.ScrollRange(), plainRange = PlainScrollRange(form);
        ASSERT_EQ(range.cx, plainRange.cx) << when << ": the scroll range's width";
        ASSERT_EQ(range.cy, plainRange.cy) << when << ": the scroll range's height";
    }

    std::mt19937 FRandom{12345};
    std::vector<Marker*> FMarkers;
    std::vector<const TControl*> FPaintLog;
};

TEST_P(ControlIndex, FindsAndPaintsWhatTheWalksOverAllChildrenFind) {
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(40, 40, 200, 150);
    for (int i = 0; i < GetParam().controls; ++i) NewMarker(form, OneIn(5) ? static_cast<TWinControl*>(panel) : &form);
    ExpectSameAsThePlainWalks(form, "as built");
    for (int round = 1; round <= 12; ++round) {
        for (int i = 0; i < 40; ++i) Change(form, *panel);
        if (round % 4 == 0) form.ScrollTo(Random(0, 300), Random(0, 300));
        ExpectSameAsThePlainWalks(form, "after round " + std::to_string(round));
    }
}

// Scrolling moves every control but one pinned at the end of the integer range; the
// unscrolled right edge of that one still moves with the scroll position.
TEST(KeptScrollRange, FollowsAControlThatScrollingCannotMove) {
    TForm form(nullptr);
    std::vector<const TControl*> log;
    auto* pinned = new Marker(&form, log);
    pinned->SetParent(&form);
    pinned->SetBounds(INT_MIN, 0, INT_MAX, 10);
    form.ScrollTo(200, 0);
    EXPECT_EQ(pinned->Left(), INT_MIN);
    EXPECT_EQ(form.ScrollRange().cx, PlainScrollRange(form).cx);
    EXPECT_EQ(form.ScrollRange().cx, 199);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ControlIndex,
                         testing::Values(Scene{"scattered_computers", 300, 1500, 40, false},
                                         Scene{"stacked_on_one_spot", 200, 40, 40, false},
                                         Scene{"mixed_sizes", 150, 800, 400, false},
                                         Scene{"far_and_huge_bounds", 150, 600, 120, true}),
                         test_support::RowName<Scene>);

}  // namespace
