// The main window scrolls by itself when the classroom map or a computer reaches past
// its edges: the scroll bars, their range, the toolbar along the top, and scrolling
// moving every control.
#include <gtest/gtest.h>

#include <QScrollBar>

#include <functional>
#include <memory>
#include <string>

#include "Form.h"
#include "Image.h"
#include "SpeedButton.h"
#include "TestSupport.h"
#include "ToolBar.h"

namespace {

using test_support::PrintTo;

using toolkit_test::PaintRecorder;
using toolkit_test::RowName;
using toolkit_test::SolidControl;
using toolkit_test::ToolkitTest;
using toolkit_test::ToolkitTestWithParam;

// The form is 400 x 300 outside; its frame leaves a 392 x 273 area for the controls
// and the scroll bars.
constexpr int kViewWidth = 392;
// The frame takes 400 - 392 = 8 from the width and 300 - 273 = 27 from the height. The same 8 give
// the 792 expected later for a form 800 wide.
constexpr int kViewHeight = 273;

// Searches the Qt widget behind the form for a scroll bar of the given direction. The result is
// null if there is none, so callers either pass it to Shows or first make sure that the bar is
// showing.
QScrollBar* ScrollBar(const TForm& form, Qt::Orientation orientation) {
    for (QScrollBar* bar : toolkit_test::HostWidget(form)->findChildren<QScrollBar*>())
        if (bar->orientation() == orientation) return bar;
    return nullptr;
}

// Uses isHidden and not isVisible: a child of a window that is not on screen is not visible, yet
// isHidden still tells whether the bar itself was switched on. Many tests here do not show the
// form. A null bar counts as not showing.
bool Shows(const QScrollBar* bar) { return bar && !bar->isHidden(); }

// The form has no owner, so the returned pointer is what frees it.
std::unique_ptr<TForm> NewForm() {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    return form;
}

// --- Which scroll bars show ----------------------------------------------------------------------

struct BarsRow {
    // build puts controls on a form that already has its size; horz and vert say which bars must
    // show afterwards.
    const char* name;
    std::function<void(TForm&)> build;
    bool horz;
    bool vert;
};

class ScrollBars : public ToolkitTestWithParam<BarsRow> {};

TEST_P(ScrollBars, ShowWhenTheControlsReachPastTheClientArea) {
    const BarsRow& row = GetParam();
    const int t = Backend::ScrollBarThickness();
    // The row about room taken by the vertical bar places a control 4 pixels from the right edge.
    // The bar has to be thicker than that to cover it.
    ASSERT_GT(t, 4);
    auto form = NewForm();
    // The rows are worked out from these two constants, so a different frame size should stop the
    // test here and not show up as wrong bars.
    ASSERT_EQ(toolkit_test::HostWidget(*form)->width(), kViewWidth);
    ASSERT_EQ(toolkit_test::HostWidget(*form)->height(), kViewHeight);
    row.build(*form);
    // The form works out its range after the current event, so the bars are not settled until the
    // messages have been processed.
    Application->ProcessMessages();

    const QScrollBar* horz = ScrollBar(*form, Qt::Horizontal);
    const QScrollBar* vert = ScrollBar(*form, Qt::Vertical);
    EXPECT_EQ(Shows(horz), row.horz);
    EXPECT_EQ(Shows(vert), row.vert);
    // Each bar takes room from the other direction: the vertical one makes the area narrower, the
    // horizontal one makes it lower.
    EXPECT_EQ(form->ClientWidth(), kViewWidth - (row.vert ? t : 0));
    EXPECT_EQ(form->ClientHeight(), kViewHeight - (row.horz ? t : 0));

    // A bar's range reaches the farthest control: its last position shows that edge.
    const TSize range = form->ScrollRange();
    if (row.horz) {
        // One page is the visible width, so maximum plus page is the full range. With a control
        // reaching 450 in a view of 392, the maximum is 58.
        EXPECT_EQ(horz->pageStep(), form->ClientWidth());
        EXPECT_EQ(horz->maximum() + horz->pageStep(), range.cx);
    }
    if (row.vert) {
        EXPECT_EQ(vert->pageStep(), form->ClientHeight());
        EXPECT_EQ(vert->maximum() + vert->pageStep(), range.cy);
    }
}

// The rectangle holds edges (left, top, right, bottom), not a size. The form is both owner and
// parent, so the pointer need not be kept.
void Add(TForm& form, const TRect& r) { new SolidControl(&form, &form, "", r); }

INSTANTIATE_TEST_SUITE_P(Forms, ScrollBars,
                         testing::Values(BarsRow{"controls_that_fit_show_no_scroll_bar",
                                                 [](TForm& f) {
                                                     Add(f, {10, 10, 110, 110});
                                                 },
                                                 false, false},
                                         BarsRow{"control_touching_the_right_and_bottom_edges_still_fits",
                                                 [](TForm& f) {
                                                     // Right and bottom edges lie just outside the
                                                     // control, so one that ends at 392 x 273 fills the
                                                     // view exactly and needs no bar.
                                                     Add(f, {292, 173, kViewWidth, kViewHeight});
                                                 },
                                                 false, false},
                                         BarsRow{"control_past_the_right_edge_gives_a_horizontal_bar",
                                                 [](TForm& f) {
                                                     Add(f, {350, 10, 450, 60});
                                                 },
                                                 true, false},
                                         BarsRow{"control_past_the_bottom_gives_a_vertical_bar",
                                                 [](TForm& f) {
                                                     Add(f, {10, 250, 60, 350});
                                                 },
                                                 false, true},
                                         BarsRow{"control_past_both_edges_gives_both_bars",
                                                 [](TForm& f) {
                                                     Add(f, {500, 400, 510, 410});
                                                 },
                                                 true, true},
                                         BarsRow{"room_taken_by_the_vertical_bar_brings_the_horizontal_one",
                                                 [](TForm& f) {
                                                     // The control ends at 389, inside the 392 of the
                                                     // view, but its bottom at 310 is past 273. The
                                                     // vertical bar this brings leaves 392 - t, which is
                                                     // less than 389, so the horizontal bar is needed
                                                     // too. Working out each direction once on its own
                                                     // would miss this.
                                                     Add(f, {kViewWidth - 4, 10, kViewWidth - 3, 310});
                                                 },
                                                 true, true},
                                         BarsRow{"hidden_control_does_not_count",
                                                 [](TForm& f) {
                                                     Add(f, {500, 400, 510, 410});
                                                     // back() is the control added on the line above, the
                                                     // only one on this form. It is the one that gives
                                                     // both bars in an earlier row.
                                                     f.DrawnControls().back()->Hide();
                                                 },
                                                 false, false},
                                         BarsRow{"without_auto_scroll_no_bar_shows",
                                                 [](TForm& f) {
                                                     f.SetAutoScroll(false);
                                                     Add(f, {500, 400, 510, 410});
                                                 },
                                                 false, false},
                                         BarsRow{"wide_top_aligned_toolbar_does_not_widen_the_range",
                                                 [](TForm& f) {
                                                     auto* bar = new TToolBar(&f);
                                                     bar->SetParent(&f);
                                                     // The form sets the width of this toolbar itself, so
                                                     // the 1000 must not be counted as something to
                                                     // scroll to.
                                                     bar->SetWidth(1000);
                                                 },
                                                 false, false}),
                         RowName<BarsRow>);

// --- The range follows the controls ------------------------------------------------------------------

class FormScroll : public ToolkitTest {
protected:
    void SetUp() override {
        // The base set-up runs before the form is made.
        ToolkitTest::SetUp();
        form = NewForm();
        toolBar = new TToolBar(form.get());
        toolBar->SetParent(form.get());
        toolBar->SetHeight(30);
        // The button is placed in the toolbar and not on the form, so that a test can tell the
        // toolbar's own movement from that of its contents.
        button = new TSpeedButton(toolBar);
        button->SetParent(toolBar);
        // Lets the form settle its layout, so tests start with the toolbar already stretched to
        // the view.
        Application->ProcessMessages();
    }
    void TearDown() override {
        // The form still exists while the base class tears down and is freed after that. toolBar
        // and button must not be used once it is gone.
        ToolkitTest::TearDown();
        form.reset();
    }

    // The map reaches 640 across and 80 + 430 = 510 down, past the view of 392 x 273 both ways.
    // Callers process messages before they look at the bars.
    TImage* AddMap() {
        auto* map = new TImage(form.get());
        map->SetParent(form.get());
        map->SetBounds(0, 80, 640, 430);
        return map;
    }

    std::unique_ptr<TForm> form;
    TToolBar* toolBar = nullptr;
    TSpeedButton* button = nullptr;
};

TEST_F(FormScroll, TheRangeIsWorkedOutAfterTheCurrentEvent) {
    ASSERT_FALSE(Shows(ScrollBar(*form, Qt::Horizontal)));
    // Starts inside the view and is then moved out, so it is the move that has to bring the bar.
    // It is 10 wide, hence the range of 700 + 10 = 710.
    SolidControl* far = new SolidControl(form.get(), form.get(), "Far", {10, 10, 20, 20});
    far->SetLeft(700);
    Application->ProcessMessages();
    EXPECT_TRUE(Shows(ScrollBar(*form, Qt::Horizontal)));
    EXPECT_EQ(form->ScrollRange().cx, 710);

    far->SetLeft(10);
    // No messages are processed between this call and the check, so the bar has to be gone when
    // the call returns.
    form->UpdateScrollBars();  // at once, without waiting for the event loop
    EXPECT_FALSE(Shows(ScrollBar(*form, Qt::Horizontal)));
}

TEST_F(FormScroll, ScrollingMovesEveryControlByTheDistance) {
    TImage* map = AddMap();
    Application->ProcessMessages();
    ASSERT_TRUE(Shows(ScrollBar(*form, Qt::Horizontal)));
    ASSERT_TRUE(Shows(ScrollBar(*form, Qt::Vertical)));
    // Kept from before the scrolling, to compare with the range afterwards.
    const TSize range = form->ScrollRange();

    form->ScrollTo(100, 50);
    EXPECT_EQ(form->HorzScrollPos(), 100);
    EXPECT_EQ(form->VertScrollPos(), 50);
    // The map moves from (0, 80) by -100 and -50 to (-100, 30), and its size stays as it was.
    EXPECT_EQ(map->BoundsRect(), RectOf(-100, 30, 640, 430));
    EXPECT_EQ(toolBar->Left(), -100) << "the toolbar scrolls with the rest";
    EXPECT_EQ(toolBar->Top(), -50);
    EXPECT_EQ(button->Left(), 0) << "controls inside the toolbar keep their place in it";
    // After scrolling, the map's right edge is at 540. The scroll position of 100 has to be added
    // back to reach 640; otherwise the range would shrink with each scroll.
    EXPECT_EQ(form->ScrollRange().cx, range.cx) << "the range is measured from the unscrolled origin";
    EXPECT_EQ(form->ScrollRange().cy, range.cy);

    form->ScrollTo(0, 0);
    EXPECT_EQ(map->BoundsRect(), RectOf(0, 80, 640, 430));
    EXPECT_EQ(toolBar->Left(), 0);
    EXPECT_EQ(toolBar->Top(), 0);
}

TEST_F(FormScroll, MovingAScrollBarScrollsTheForm) {
    TImage* map = AddMap();
    Application->ProcessMessages();
    // The form follows the bar's change at once, without messages being processed in between.
    ScrollBar(*form, Qt::Horizontal)->setValue(120);
    EXPECT_EQ(map->Left(), -120);
    ScrollBar(*form, Qt::Vertical)->setValue(7);
    // 80 - 7 = 73: the second bar moves the controls by its own distance only.
    EXPECT_EQ(map->Top(), 73);
    EXPECT_EQ(toolBar->Top(), -7);
}

TEST_F(FormScroll, ShrinkingTheRangeScrollsBack) {
    TImage* map = AddMap();
    Application->ProcessMessages();
    form->ScrollTo(100, 50);
    // Left and Top are passed back as they stand while scrolled, -100 and 30. Measured from the
    // unscrolled origin the map now ends at 200 x 180, which fits the view, so both positions must
    // return to 0 and the map to (0, 80).
    map->SetBounds(map->Left(), map->Top(), 200, 100);
    Application->ProcessMessages();
    EXPECT_FALSE(Shows(ScrollBar(*form, Qt::Horizontal)));
    EXPECT_FALSE(Shows(ScrollBar(*form, Qt::Vertical)));
    EXPECT_EQ(form->HorzScrollPos(), 0);
    EXPECT_EQ(form->VertScrollPos(), 0);
    EXPECT_EQ(map->BoundsRect(), RectOf(0, 80, 200, 100));
}

TEST_F(FormScroll, TheToolbarSpansTheClientWidthOrTheRangeWhenWider) {
    EXPECT_EQ(toolBar->BoundsRect(), RectOf(0, 0, kViewWidth, 30));

    // Reaches 400 down but only 20 across, so just the vertical bar shows and the toolbar narrows
    // by its thickness.
    SolidControl* tall = new SolidControl(form.get(), form.get(), "Tall", {10, 10, 20, 400});
    Application->ProcessMessages();
    ASSERT_TRUE(Shows(ScrollBar(*form, Qt::Vertical)));
    EXPECT_EQ(toolBar->Width(), form->ClientWidth());
    EXPECT_EQ(toolBar->Width(), kViewWidth - Backend::ScrollBarThickness());

    // Deleted directly and not through the form, which has to drop it from its range, so that the
    // map alone sets the widths that follow.
    delete tall;
    TImage* map = AddMap();
    Application->ProcessMessages();
    EXPECT_EQ(toolBar->Width(), 640) << "as wide as the map it scrolls over";

    // The view is now 800 - 8 = 792 by 600 - 27 = 573. The map of 640 x 510 fits, so no bar takes
    // room and the toolbar spans the full 792.
    form->SetBounds(0, 0, 800, 600);
    Application->ProcessMessages();
    EXPECT_EQ(toolBar->Width(), 792);
    map->SetWidth(1000);
    Application->ProcessMessages();
    EXPECT_EQ(toolBar->Width(), 1000);
}

}  // namespace

// --- The corner between the two scroll bars -------------------------------------------------------

class ScrollCorner : public ToolkitTest {};

// Moving a control sets the scroll range again; with both bars showing, only the
// control's old and new places are repainted, not also the unchanged corner.
TEST_F(ScrollCorner, IsNotRepaintedWhenAControlMoves) {
    auto form = NewForm();
    // Larger than the view in both directions, which keeps both bars, and so the corner between
    // them, in place throughout.
    new SolidControl(form.get(), form.get(), "Big", {0, 0, 1000, 1000}, RGBColor(200, 0, 0));
    auto* moved = new SolidControl(form.get(), form.get(), "Moved", {50, 50, 86, 97}, RGBColor(0, 0, 200));
    toolkit_test::ShowForm(*form);
    // Gets the first painting of the whole window done before the recorder is installed; otherwise
    // it would count as a repaint of the corner.
    Application->ProcessMessages();
    QWidget* host = toolkit_test::HostWidget(*form);
    ASSERT_TRUE(Shows(ScrollBar(*form, Qt::Horizontal)) && Shows(ScrollBar(*form, Qt::Vertical)));

    PaintRecorder recorder;
    host->installEventFilter(&recorder);
    for (int step = 1; step <= 3; ++step) {
        moved->SetBounds(50 + 6 * step, 50 + 4 * step, 86, 97);
        // Processed after each step, so that each move sets the range and repaints separately.
        Application->ProcessMessages();
    }
    host->removeEventFilter(&recorder);
    // The last step puts the control at (68, 62), which is 18 right and 12 below its start. A
    // rectangle enlarged by those amounts covers every place it had on the way.
    const QRegion places = QRegion(50, 50, 86 + 18, 97 + 12);
    // Without this, a recorder that saw no painting at all would pass the next check.
    EXPECT_FALSE(recorder.painted.isEmpty());
    EXPECT_EQ(recorder.painted - places, QRegion()) << "repainted outside the control's places";
}

TEST_F(ScrollCorner, ShowsTheFormsFaceWhateverLiesUnderIt) {
    auto form = NewForm();
    new SolidControl(form.get(), form.get(), "Big", {0, 0, 1000, 1000}, RGBColor(200, 0, 0));
    toolkit_test::ShowForm(*form);
    Application->ProcessMessages();
    QWidget* host = toolkit_test::HostWidget(*form);
    ASSERT_TRUE(Shows(ScrollBar(*form, Qt::Horizontal)) && Shows(ScrollBar(*form, Qt::Vertical)));

    const int t = Backend::ScrollBarThickness();
    // The square where the two bars would meet: as wide as the vertical bar and as high as the
    // horizontal one, at the lower right of the view.
    const QRect corner(kViewWidth - t, kViewHeight - t, t, t);
    // The large control reaches under the corner at both positions: scrolled by (300, 200) it
    // still ends at 700 x 800.
    for (const TPoint scrolled : {TPoint{0, 0}, TPoint{300, 200}}) {
        form->ScrollTo(scrolled.X, scrolled.Y);
        Application->ProcessMessages();
        // Converted to one fixed format so that the pixels can be compared directly with plain RGB
        // values.
        const QImage shown = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int notFace = 0;
        // bottom() and right() of a QRect are its last row and column, hence <= in both loops.
        // Wrong pixels are counted, so a failure gives one number and not a message for each
        // pixel.
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x)
                notFace += shown.pixel(x, y) != toolkit_test::Rgb(clBtnFace);
        EXPECT_EQ(notFace, 0) << "scrolled to " << scrolled.X << "," << scrolled.Y;
        // Beside the corner, the control still shows: the square is the corner only.
        EXPECT_EQ(shown.pixel(corner.left() - 1, corner.top() - 1), qRgb(200, 0, 0));
    }
}
