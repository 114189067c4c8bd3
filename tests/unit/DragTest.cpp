// Carrying computers across the classroom map with the mouse: the press that picks a
// computer up into the drag frame, the moves that carry it, the release that puts it
// down, and what the other buttons and errors do meanwhile.
#include <QImage>
#include <QScrollBar>
#include <climits>

#include "Application.h"
#include "ProgramFixture.h"

namespace classroom_test {

using test_support::PrintTo;
namespace {

constexpr int kFrameWidth = 32 + 4;
constexpr int kFrameHeight = 32 + 15;

class DragTest : public ProgramTest {
protected:
    void ExpectCarried(const Computer& c, QPoint seen) {
        TPanel* frame = Form1->DragPanel;
        EXPECT_TRUE(Dragging);
        EXPECT_TRUE(frame->Visible());
        EXPECT_EQ(frame->BoundsRect(), RectOf(seen.x() - 2, seen.y() - 2, kFrameWidth, kFrameHeight));
        EXPECT_EQ(frame->ControlCount(), 2);
        EXPECT_EQ(c.icon->Parent(), frame);
        EXPECT_EQ(c.icon->BoundsRect(), RectOf(2, 2, 32, 32));
        EXPECT_EQ(c.label->Parent(), frame);
        EXPECT_EQ(c.label->Left(), 2);
        EXPECT_EQ(c.label->Top(), 34);
        // The icon keeps its hold on the mouse inside the frame, and the frame has the capture.
        EXPECT_EQ(GetCapture(), frame);
        EXPECT_EQ(GetCaptureControl(), c.icon);
        EXPECT_EQ(QWidget::mouseGrabber(), Host());
    }

    void ExpectAtRest(const Computer& c, QPoint at) {
        EXPECT_EQ(c.icon->Parent(), Form1);
        EXPECT_EQ(c.icon->BoundsRect(), RectOf(at.x(), at.y(), 32, 32));
        EXPECT_EQ(c.label->Parent(), Form1);
        EXPECT_EQ(c.label->Left(), at.x());
        EXPECT_EQ(c.label->Top(), SaturatingAdd(at.y(), 32));
    }

    // Nothing carried, and nothing holds the mouse.
    void ExpectIdle() {
        EXPECT_FALSE(Dragging);
        EXPECT_FALSE(Form1->DragPanel->Visible());
        EXPECT_EQ(Form1->DragPanel->ControlCount(), 0);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(GetCaptureControl(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }

    // The computer was the last one put on the map: in front of all others.
    void ExpectInFront(const Computer& c) {
        const auto& drawn = Form1->DrawnControls();
        ASSERT_GE(drawn.size(), 2u);
        EXPECT_EQ(drawn[drawn.size() - 2], c.icon);
        EXPECT_EQ(drawn.back(), c.label);
    }
};

// --- The state table: idle -> carrying -> idle ------------------------------------------------

enum class Start { Idle, Carrying };
enum class Act { Press, Release, Move, MoveWithoutLeftState };

struct StepRow {
    const char* name;
    Start start;
    Act act;
    Qt::MouseButton button;
    QPoint offset;  // where the step happens, from the point the computer was grabbed at
    bool carryingAfter;
    QPoint seen;  // where the computer shows after the step, from where it stood
};

class DragStep : public DragTest, public testing::WithParamInterface<StepRow> {};

TEST_P(DragStep, MovesBetweenIdleAndCarrying) {
    const StepRow& row = GetParam();
    const QPoint home(200, 250);
    const Computer c = AddComputer("PC01", home.x(), home.y());
    const Computer other = AddComputer("PC02", 400, 300);
    ASSERT_NE(c.icon, nullptr);
    ASSERT_NE(other.icon, nullptr);
    const QPoint grab = At(c.icon, 10, 12);
    if (row.start == Start::Carrying) {
        Press(grab, Qt::LeftButton);
        ExpectCarried(c, home);
        EXPECT_EQ(Form1->GrabX, 10);
        EXPECT_EQ(Form1->GrabY, 12);
    }

    const QPoint p = grab + row.offset;
    switch (row.act) {
    case Act::Press: Press(p, row.button); break;
    case Act::Release: Release(p, row.button); break;
    case Act::Move: Move(p); break;
    case Act::MoveWithoutLeftState: MoveWithButtons(p, Qt::NoButton); break;
    }

    const QPoint seen = home + row.seen;
    if (row.carryingAfter) {
        ExpectCarried(c, seen);
        // However it got here, the left release puts it down where it was seen.
        Release(p, Qt::LeftButton);
    }
    ExpectAtRest(c, seen);
    ExpectAtRest(other, {400, 300});
    if (!(Held() & Qt::LeftButton)) ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(
    DragSteps, DragStep,
    testing::Values(
        StepRow{"idle_left_press_picks_up", Start::Idle, Act::Press, Qt::LeftButton, {0, 0}, true, {0, 0}},
        StepRow{"idle_move_with_buttons_up", Start::Idle, Act::Move, Qt::NoButton, {30, 20}, false, {0, 0}},
        StepRow{"idle_left_release_without_press", Start::Idle, Act::Release, Qt::LeftButton, {0, 0}, false, {0, 0}},
        StepRow{"idle_right_press", Start::Idle, Act::Press, Qt::RightButton, {0, 0}, false, {0, 0}},
        StepRow{"idle_right_release", Start::Idle, Act::Release, Qt::RightButton, {0, 0}, false, {0, 0}},
        StepRow{"idle_middle_press", Start::Idle, Act::Press, Qt::MiddleButton, {0, 0}, false, {0, 0}},
        StepRow{"idle_middle_release", Start::Idle, Act::Release, Qt::MiddleButton, {0, 0}, false, {0, 0}},
        StepRow{"carrying_left_move", Start::Carrying, Act::Move, Qt::NoButton, {30, 20}, true, {30, 20}},
        StepRow{"carrying_move_without_left_state",
                Start::Carrying,
                Act::MoveWithoutLeftState,
                Qt::NoButton,
                {30, 20},
                true,
                {0, 0}},
        StepRow{"carrying_right_press", Start::Carrying, Act::Press, Qt::RightButton, {30, 20}, true, {0, 0}},
        StepRow{"carrying_right_release", Start::Carrying, Act::Release, Qt::RightButton, {30, 20}, true, {0, 0}},
        StepRow{"carrying_middle_press", Start::Carrying, Act::Press, Qt::MiddleButton, {30, 20}, true, {0, 0}},
        StepRow{"carrying_middle_release", Start::Carrying, Act::Release, Qt::MiddleButton, {30, 20}, true, {0, 0}},
        StepRow{"carrying_left_release_puts_down_where_seen",
                Start::Carrying,
                Act::Release,
                Qt::LeftButton,
                {30, 20},
                false,
                {0, 0}}),
    RowName<StepRow>);

// --- Clicks and drags -------------------------------------------------------------------------

TEST_F(DragTest, ClickWithoutMovementLeavesTheComputerInPlace) {
    const QPoint home(200, 250);
    const Computer c = AddComputer("PC01", home.x(), home.y());
    ASSERT_NE(c.icon, nullptr);
    const QPoint p = At(c.icon, 5, 30);

    Press(p, Qt::LeftButton);
    ExpectCarried(c, home);
    Release(p, Qt::LeftButton);
    ExpectAtRest(c, home);
    ExpectIdle();
}

// A double click arrives as press, release, double-click press, release.
TEST_F(DragTest, DoubleClickLeavesTheComputerInPlace) {
    const QPoint home(200, 250);
    const Computer c = AddComputer("PC01", home.x(), home.y());
    ASSERT_NE(c.icon, nullptr);
    const QPoint p = At(c.icon, 31, 0);

    Press(p, Qt::LeftButton);
    Release(p, Qt::LeftButton);
    ExpectAtRest(c, home);
    DoubleClickPress(p, Qt::LeftButton);
    ExpectCarried(c, home);
    Release(p, Qt::LeftButton);
    ExpectAtRest(c, home);
    ExpectIdle();
}

struct DragRow {
    const char* name;
    int dx;
    int dy;
    int steps;
};

class DragBy : public DragTest, public testing::WithParamInterface<DragRow> {};

TEST_P(DragBy, LandsWhereItWasCarriedWithItsLabelUnderIt) {
    const DragRow& row = GetParam();
    const QPoint home(200, 250);
    const Computer c = AddComputer("PC01", home.x(), home.y());
    const Computer other = AddComputer("PC02", 260, 270);
    ASSERT_NE(c.icon, nullptr);
    ASSERT_NE(other.icon, nullptr);
    const QPoint start = At(c.icon, 16, 16);
    const QPoint delta(row.dx, row.dy);

    Press(start, Qt::LeftButton);
    for (int i = 1; i <= row.steps; ++i) Move(start + delta * i / row.steps);
    ExpectCarried(c, home + delta);
    Release(start + delta, Qt::LeftButton);

    ExpectAtRest(c, home + delta);
    ExpectAtRest(other, {260, 270});
    ExpectInFront(c);
    ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(DragDistances, DragBy,
                         testing::Values(DragRow{"right_and_down", 50, 30, 1}, DragRow{"left_and_up", -40, -25, 1},
                                         DragRow{"straight_down", 0, 100, 1},
                                         DragRow{"far_in_many_steps", 300, -150, 25}, DragRow{"out_and_back", 0, 0, 1}),
                         RowName<DragRow>);

TEST_F(DragTest, MoveWithTheLeftButtonUpChangesNothing) {
    const Computer c = AddComputer("PC01", 200, 250);
    ASSERT_NE(c.icon, nullptr);
    const QPoint p = At(c.icon, 16, 16);
    Press(p, Qt::LeftButton);
    Release(p, Qt::LeftButton);
    for (QPoint to : {p + QPoint(5, 5), p + QPoint(100, -40), QPoint(-500, 2000)}) {
        Move(to);
        ExpectAtRest(c, {200, 250});
        ExpectIdle();
    }
}

TEST_F(DragTest, OtherButtonsDuringALeftDragLeaveEveryComputerAlone) {
    const Computer carried = AddComputer("PC01", 200, 250);
    const Computer other = AddComputer("PC02", 300, 250);
    ASSERT_NE(carried.icon, nullptr);
    ASSERT_NE(other.icon, nullptr);
    const QPoint start = At(carried.icon, 16, 16);
    const QPoint onOther = At(other.icon, 16, 16);

    Press(start, Qt::LeftButton);
    Move(start + QPoint(10, 40));
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        Press(onOther, button);
        ExpectCarried(carried, {210, 290});
        ExpectAtRest(other, {300, 250});
        Release(onOther, button);
        ExpectCarried(carried, {210, 290});
        ExpectAtRest(other, {300, 250});
    }
    Release(onOther, Qt::LeftButton);
    ExpectAtRest(carried, {210, 290});
    ExpectAtRest(other, {300, 250});
    ExpectIdle();

    // At rest, the other buttons pick nothing up.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        Press(onOther, button);
        Move(onOther + QPoint(50, 50));
        ExpectIdle();
        Release(onOther + QPoint(50, 50), button);
        ExpectAtRest(other, {300, 250});
        ExpectIdle();
    }
}

TEST_F(DragTest, OverlappingComputerPutDownLastTakesThePress) {
    const Computer a = AddComputer("PCA", 100, 200);
    const Computer b = AddComputer("PCB", 110, 210);
    ASSERT_NE(a.icon, nullptr);
    ASSERT_NE(b.icon, nullptr);
    const QPoint shared(120, 220);  // inside both icons
    const QPoint onlyA(102, 202);

    Press(shared, Qt::LeftButton);
    ExpectCarried(b, {110, 210});
    Release(shared, Qt::LeftButton);
    ExpectInFront(b);

    // Picking A up and putting it down where it was brings it to the front.
    Click(onlyA);
    ExpectAtRest(a, {100, 200});
    ExpectInFront(a);
    Press(shared, Qt::LeftButton);
    ExpectCarried(a, {100, 200});
    Release(shared, Qt::LeftButton);
    ExpectAtRest(a, {100, 200});
    ExpectAtRest(b, {110, 210});
    ExpectIdle();
}

// The frame is 36 pixels wide; a longer label is cut at its edges while carried instead of
// showing over the map beside the frame.
TEST_F(DragTest, CarriedLabelIsCutAtTheFrameEdge) {
    const QImage mapAlone = Host()->grab().toImage();
    const Computer c = AddComputer("ComputerWithALongName", 200, 250);
    ASSERT_NE(c.label, nullptr);
    ASSERT_GT(c.label->Width(), kFrameWidth - 2);
    const TRect labelArea = c.label->BoundsRect();

    auto labelShowsOutsideFrame = [&](const QImage& screen, const TRect& frame) {
        for (int y = labelArea.Top; y < labelArea.Bottom; ++y)
            for (int x = labelArea.Left; x < labelArea.Right; ++x)
                if (!frame.Contains({x, y}) && screen.pixel(x, y) != mapAlone.pixel(x, y)) return true;
        return false;
    };
    const TRect restingFrame = RectOf(198, 248, kFrameWidth, kFrameHeight);
    // At rest the label covers the map past where the frame's edge will be.
    EXPECT_TRUE(labelShowsOutsideFrame(Host()->grab().toImage(), restingFrame));

    const QPoint p = At(c.icon, 16, 16);
    Press(p, Qt::LeftButton);
    ExpectCarried(c, {200, 250});
    EXPECT_GT(c.label->Width(), kFrameWidth - 2);  // cut by the frame, not shrunk
    EXPECT_FALSE(labelShowsOutsideFrame(Host()->grab().toImage(), Form1->DragPanel->BoundsRect()));
    Release(p, Qt::LeftButton);
    EXPECT_TRUE(labelShowsOutsideFrame(Host()->grab().toImage(), restingFrame));
}

TEST_F(DragTest, DropPastTheRightEdgeExtendsTheScrollRange) {
    const Computer c = AddComputer("PC01", 500, 300);
    ASSERT_NE(c.icon, nullptr);
    Application->ProcessMessages();
    const int rangeBefore = Form1->ScrollRange().cx;
    ASSERT_LE(rangeBefore, Form1->ClientWidth());

    const QPoint start = At(c.icon, 16, 16);
    Press(start, Qt::LeftButton);
    Move(start + QPoint(400, 0));
    Release(start + QPoint(400, 0), Qt::LeftButton);
    Application->ProcessMessages();

    ExpectAtRest(c, {900, 300});
    const int right = std::max(c.icon->Left() + c.icon->Width(), c.label->Left() + c.label->Width());
    EXPECT_EQ(Form1->ScrollRange().cx, right);
    QScrollBar* horizontal = nullptr;
    for (QScrollBar* bar : Host()->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Horizontal) horizontal = bar;
    ASSERT_NE(horizontal, nullptr);
    EXPECT_TRUE(horizontal->isVisible());
    EXPECT_EQ(horizontal->maximum(), right - Form1->ClientWidth());
}

// --- Errors inside a step -----------------------------------------------------------------------

enum class FailingStep { Press, Move, Release };

struct ErrorRow {
    const char* name;
    FailingStep step;
    QPoint seen;  // where the computer ends up, from where it stood
};

class DragError : public DragTest, public testing::WithParamInterface<ErrorRow> {};

// The error boundary ends the capture: the held icon gets a left release, which puts the
// computer down; then the error display shows and the program goes on.
TEST_P(DragError, EndsTheCaptureAndPutsTheComputerDown) {
    const ErrorRow& row = GetParam();
    const QPoint home(200, 250);
    const Computer c = AddComputer("PC01", home.x(), home.y());
    ASSERT_NE(c.icon, nullptr);

    // The step's handler fails once, after it has done its work.
    auto failed = std::make_shared<bool>(false);
    auto failOnce = [failed] {
        if (*failed) return;
        *failed = true;
        throw Exception("The step went wrong");
    };
    switch (row.step) {
    case FailingStep::Press:
        c.icon->OnMouseDown = [h = c.icon->OnMouseDown, failOnce](TObject* s, TMouseButton b, TShiftState sh, int x,
                                                                  int y) {
            h(s, b, sh, x, y);
            failOnce();
        };
        break;
    case FailingStep::Move:
        c.icon->OnMouseMove = [h = c.icon->OnMouseMove, failOnce](TObject* s, TShiftState sh, int x, int y) {
            h(s, sh, x, y);
            failOnce();
        };
        break;
    case FailingStep::Release:
        c.icon->OnMouseUp = [h = c.icon->OnMouseUp, failOnce](TObject* s, TMouseButton b, TShiftState sh, int x,
                                                              int y) {
            h(s, b, sh, x, y);
            failOnce();
        };
        break;
    }

    const QPoint start = At(c.icon, 16, 16);
    const QPoint end = start + QPoint(30, 20);
    Press(start, Qt::LeftButton);
    if (row.step != FailingStep::Press) Move(end);
    if (row.step == FailingStep::Release) Release(end, Qt::LeftButton);

    const DialogLog log = Dialogs->Take();
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].text, "The step went wrong.");
    EXPECT_TRUE(log.problems.empty());
    EXPECT_TRUE(*failed);
    ExpectAtRest(c, home + row.seen);
    ExpectIdle();

    // The rest of the gesture changes nothing, and the program goes on: the next drag works.
    Move(end + QPoint(7, 9));
    if (Held() & Qt::LeftButton) Release(end + QPoint(7, 9), Qt::LeftButton);
    ExpectAtRest(c, home + row.seen);
    ExpectIdle();
    const QPoint again = At(c.icon, 16, 16);
    Press(again, Qt::LeftButton);
    Move(again + QPoint(-10, 5));
    Release(again + QPoint(-10, 5), Qt::LeftButton);
    ExpectAtRest(c, home + row.seen + QPoint(-10, 5));
    EXPECT_TRUE(Dialogs->Take().errors.empty());
}

INSTANTIATE_TEST_SUITE_P(DragErrors, DragError,
                         testing::Values(ErrorRow{"in_the_press", FailingStep::Press, {0, 0}},
                                         ErrorRow{"in_a_move", FailingStep::Move, {30, 20}},
                                         ErrorRow{"in_the_release", FailingStep::Release, {30, 20}}),
                         RowName<ErrorRow>);

// --- The ends of the coordinate range -----------------------------------------------------------

// At the smallest coordinate the frame cannot stand out 2 pixels to the left of the icon;
// the computer comes back where the frame showed it.
TEST_F(DragTest, FrameAtTheSmallestCoordinateSaturates) {
    const DialogLog log = Add({Ok("PC01"), Ok("-2147483648"), Ok("300")});
    ASSERT_TRUE(log.errors.empty());
    const Computer c = Find("PC01");
    ASSERT_NE(c.icon, nullptr);
    const QPoint p = At(c.icon, 16, 16);

    Press(p, Qt::LeftButton);
    EXPECT_TRUE(Dragging);
    EXPECT_EQ(Form1->DragPanel->Left(), INT_MIN);
    EXPECT_EQ(Form1->DragPanel->Top(), 298);
    Release(p, Qt::LeftButton);
    ExpectAtRest(c, {INT_MIN + 2, 300});
    ExpectIdle();
}

// Dropped at the bottom of the range, the label stops at the largest coordinate.
TEST_F(DragTest, LabelUnderAComputerAtTheBottomOfTheRangeSaturates) {
    const int top = INT_MAX - 40;
    const DialogLog log = Add({Ok("PC01"), Ok("100"), Ok(std::to_string(top))});
    ASSERT_TRUE(log.errors.empty());
    const Computer c = Find("PC01");
    ASSERT_NE(c.icon, nullptr);
    const QPoint p = At(c.icon, 16, 16);

    Press(p, Qt::LeftButton);
    Move({p.x(), INT_MAX});
    ExpectCarried(c, {100, top + 24});
    Release({p.x(), INT_MAX}, Qt::LeftButton);
    EXPECT_EQ(c.icon->Top(), top + 24);
    EXPECT_EQ(c.label->Left(), 100);
    EXPECT_EQ(c.label->Top(), INT_MAX);
    ExpectIdle();
}

}  // namespace
}  // namespace classroom_test
