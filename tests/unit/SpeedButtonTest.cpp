// The toolbar's speed buttons: only a left click over the button runs its command (the
// Add command hangs on one), and the button looks pressed only while the left button
// is held and the pointer is over it.
#include <gtest/gtest.h>

#include <QCursor>

#include <memory>
#include <string>
#include <vector>

#include "Form.h"
#include "SpeedButton.h"
#include "TestSupport.h"

namespace {

using test_support::PrintTo;

using toolkit_test::RowName;
using toolkit_test::ToolkitTest;
using toolkit_test::ToolkitTestWithParam;

// These points are in the form's coordinates and hold only while both fixtures place the button at
// 10,10 with size 40x40: it covers 10 to 49 each way, since 10 + 40 = 50 is already outside.
constexpr TPoint kOver{20, 20};      // the button lies at 10,10 and is 40x40
constexpr TPoint kCorner{49, 49};    // its last pixel
constexpr TPoint kPastEdge{50, 20};  // the first pixel right of it
constexpr TPoint kAway{200, 150};

// One mouse event for the form. For a move, the button stands for the one held during it, which
// Move always gives as the left.
struct Step {
    TMouseAction action;
    TMouseButton button;
    TPoint at;
};

Step Down(TPoint p, TMouseButton b = TMouseButton::mbLeft) { return {TMouseAction::Down, b, p}; }
Step Move(TPoint p) { return {TMouseAction::Move, TMouseButton::mbLeft, p}; }
Step Up(TPoint p, TMouseButton b = TMouseButton::mbLeft) { return {TMouseAction::Up, b, p}; }

struct ClickRow {
    const char* name;
    std::vector<Step> steps;
    // How many times OnClick must have run once all the steps are sent.
    int clicks;
    bool disabled = false;
};

class ButtonClick : public ToolkitTestWithParam<ClickRow> {};

// Plays the row's steps through the form, not the button, so finding the control under the point
// and following the mouse after a press are tested too. Each call of OnClick records its sender,
// which gives both the count and the proof that the button itself was passed.
TEST_P(ButtonClick, RunsOnClickOnlyForALeftClickOverTheButton) {
    const ClickRow& row = GetParam();
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* button = new TSpeedButton(&form);
    button->SetParent(&form);
    button->SetBounds(10, 10, 40, 40);
    button->SetEnabled(!row.disabled);
    std::vector<TObject*> senders;
    button->OnClick = [&](TObject* sender) { senders.push_back(sender); };

    for (const Step& s : row.steps) {
        TShiftState shift;
        // The shift state tells which buttons are down after the event, so a left release no
        // longer carries ssLeft. A left press, move and release thus go out with ssLeft, ssLeft
        // and nothing.
        if (s.action != TMouseAction::Up && s.button == TMouseButton::mbLeft) shift << ssLeft;
        form.HostMouse(s.action, s.button, shift, s.at);
    }
    EXPECT_EQ(static_cast<int>(senders.size()), row.clicks);
    for (TObject* sender : senders) EXPECT_EQ(sender, button);
    // Holds for every row, also those that end away from the button or never pressed it.
    EXPECT_FALSE(button->ShowsPressed()) << "the button springs back after the release";
}

// A click needs both ends over the button: a press at 20,20 released at 49,49 counts, released at
// 50,20 it does not. In the row that presses elsewhere, the move onto the button carries ssLeft,
// so a held left button alone must not arm it. The last row's extra true disables the button.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ButtonClick,
    testing::Values(
        ClickRow{"left_press_and_release_over_the_button_clicks", {Down(kOver), Up(kOver)}, 1},
        ClickRow{"release_on_the_last_pixel_clicks", {Down(kOver), Move(kCorner), Up(kCorner)}, 1},
        ClickRow{"release_outside_the_button_does_not_click", {Down(kOver), Move(kAway), Up(kAway)}, 0},
        ClickRow{"release_just_past_the_edge_does_not_click", {Down(kOver), Up(kPastEdge)}, 0},
        ClickRow{
            "leaving_and_coming_back_before_the_release_clicks", {Down(kOver), Move(kAway), Move(kOver), Up(kOver)}, 1},
        ClickRow{
            "right_button_does_nothing", {Down(kOver, TMouseButton::mbRight), Up(kOver, TMouseButton::mbRight)}, 0},
        ClickRow{
            "middle_button_does_nothing", {Down(kOver, TMouseButton::mbMiddle), Up(kOver, TMouseButton::mbMiddle)}, 0},
        ClickRow{"only_the_left_release_clicks_when_both_were_pressed",
                 {Down(kOver), Down(kOver, TMouseButton::mbRight), Up(kOver, TMouseButton::mbRight), Up(kOver)},
                 1},
        ClickRow{
            "press_elsewhere_then_release_over_the_button_does_not_click", {Down(kAway), Move(kOver), Up(kOver)}, 0},
        ClickRow{"two_clicks_run_it_twice", {Down(kOver), Up(kOver), Down(kOver), Up(kOver)}, 2},
        ClickRow{"disabled_button_does_not_click", {Down(kOver), Up(kOver)}, 0, true}),
    RowName<ClickRow>);

// Looks at the button between single events, where the click table checks it only after the last
// one.
class ButtonLook : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        button = new TSpeedButton(form.get());
        button->SetParent(form.get());
        button->SetBounds(10, 10, 40, 40);
    }
    void TearDown() override {
        ToolkitTest::TearDown();
        form.reset();
    }
    // Sends ssLeft with every event, releases and other buttons' presses included, so the tests
    // below show that the look does not follow the shift state alone.
    void Send(const Step& s) { form->HostMouse(s.action, s.button, {ssLeft}, s.at); }

    std::unique_ptr<TForm> form;
    TSpeedButton* button = nullptr;
};

TEST_F(ButtonLook, PressedOnlyWhileTheLeftButtonIsHeldOverIt) {
    EXPECT_FALSE(button->ShowsPressed());
    Send(Down(kOver));
    EXPECT_TRUE(button->ShowsPressed());
    // One pixel decides: x = 50 is outside and lets the button up, x = 49 in the next move is
    // inside and presses it again, with no new press needed.
    Send(Move(kPastEdge));
    EXPECT_FALSE(button->ShowsPressed());
    Send(Move(kCorner));
    EXPECT_TRUE(button->ShowsPressed());
    Send(Move(kAway));
    EXPECT_FALSE(button->ShowsPressed());
    Send(Up(kAway));
    EXPECT_FALSE(button->ShowsPressed());
    // The event still says the left button is down, but the press ended with the release before
    // it, so the button must stay up.
    Send(Move(kOver));
    EXPECT_FALSE(button->ShowsPressed()) << "passing over it without a press";
}

// The shift state claims the left button here as well; only the button named in the press differs.
// The release ends each round before the next button is tried.
TEST_F(ButtonLook, OtherButtonsNeverPressIt) {
    for (TMouseButton b : {TMouseButton::mbRight, TMouseButton::mbMiddle}) {
        Send(Down(kOver, b));
        EXPECT_FALSE(button->ShowsPressed());
        Send(Move(kCorner));
        EXPECT_FALSE(button->ShowsPressed());
        Send(Up(kOver, b));
    }
}

TEST_F(ButtonLook, EndingTheCaptureLetsTheButtonSpringBackWithoutAClickEvenWithThePointerOverIt) {
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    form->SetBounds(0, 0, 300, 200);
    toolkit_test::ShowForm(*form);
    // Puts the real pointer over the button, so that code asking for its position would find it
    // there. The form must be on the screen first, because the point is turned into screen
    // coordinates through its host widget.
    QCursor::setPos(toolkit_test::HostWidget(*form)->mapToGlobal(QPoint(kOver.X, kOver.Y)));
    Send(Down(kOver));
    // Without a press to end, the checks after CancelMode would pass for nothing.
    ASSERT_TRUE(button->ShowsPressed());
    CancelMode();  // as the error boundary does before it shows an error
    EXPECT_FALSE(button->ShowsPressed());
    EXPECT_EQ(clicks, 0);
    Send(Up(kOver));
    EXPECT_EQ(clicks, 0) << "a release after the capture ended is not a click";
}

}  // namespace
