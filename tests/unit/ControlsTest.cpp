// Mouse routing and capture: which control of a form hears a press, how a left press
// makes a drawn control hold the mouse (as a computer icon does while it is carried),
// and how the hold and the window capture end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Capture.h"
#include "Controls.h"
#include "Form.h"
#include "Panel.h"
#include "TestSupport.h"

namespace {

using test_support::PrintTo;

using toolkit_test::MouseLog;
using toolkit_test::MouseRecord;
using toolkit_test::RowName;
using toolkit_test::SolidControl;
using toolkit_test::ToolkitTest;
using toolkit_test::ToolkitTestWithParam;

// A form whose controls all report what they hear to one log.
struct Scene {
    // The form gets a name because tests recognise a receiver by name: a press on empty area is
    // expected from "Form".
    Scene() {
        form.SetName("Form");
        form.SetBounds(0, 0, 400, 300);
        log.Listen(&form);
    }

    // The form owns the control wherever it is shown, so the pointer is good until the form goes
    // or a test deletes it. The bounds are edges in the parent's coordinates: {10, 10, 30, 30} is
    // 20 by 20 pixels.
    SolidControl* Drawn(const std::string& name, TWinControl* parent, const TRect& bounds) {
        auto* c = new SolidControl(&form, parent, name, bounds);
        log.Listen(c);
        return c;
    }
    // Names must differ across the whole scene, even in different panels, because the form owns
    // them all and refuses duplicates. SetBounds wants a size and not edges, so {200, 200, 240,
    // 250} becomes 40 wide and 50 high.
    TPanel* Panel(const std::string& name, TWinControl* parent, const TRect& bounds) {
        auto* p = new TPanel(&form);
        p->SetParent(parent);
        p->SetName(name);
        p->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        log.Listen(p);
        return p;
    }
    // The cast is unchecked and relies on the form owning controls only. An unknown name gives
    // null, and so does "Form", since a form is not among its own components.
    TControl* Find(const std::string& name) { return static_cast<TControl*>(form.FindComponent(name)); }

    // These three give the event straight to the form, in the form's coordinates, so routing can
    // be tested without showing a window.
    void Press(TPoint p, TMouseButton b = TMouseButton::mbLeft) { form.HostMouse(TMouseAction::Down, b, {ssLeft}, p); }
    void Move(TPoint p) { form.HostMouse(TMouseAction::Move, TMouseButton::mbLeft, {ssLeft}, p); }
    void Release(TPoint p, TMouseButton b = TMouseButton::mbLeft) { form.HostMouse(TMouseAction::Up, b, {}, p); }

    TForm form{nullptr};
    MouseLog log;
};

// Uses EXPECT and not ASSERT, so one call reports every field that differs, each with the full
// record. The button and shift state are not compared; tests that care check them separately.
void ExpectHeard(const MouseRecord& r, const std::string& who, TMouseAction action, int x, int y) {
    EXPECT_EQ(r.who, who) << r;
    EXPECT_EQ(r.action, action) << r;
    EXPECT_EQ(r.x, x) << r;
    EXPECT_EQ(r.y, y) << r;
}

// --- Routing and stacking --------------------------------------------------------------------

struct RouteRow {
    const char* name;
    std::function<void(Scene&)> build;
    // In the form's coordinates, while local below is the same point in the receiver's: its left
    // and top and those of each parent up to the form are subtracted.
    TPoint press;
    std::string receiver;
    TPoint local;
};

class Routing : public ToolkitTestWithParam<RouteRow> {};

// Each row builds a fresh scene, so no stacking order carries over from the row before.
TEST_P(Routing, ThePressReachesTheExpectedControl) {
    const RouteRow& row = GetParam();
    Scene scene;
    row.build(scene);
    scene.Press(row.press);
    // Exactly one record: building the scene must deliver nothing, and the press must not be
    // passed on from the receiver to its parent or to a control beneath.
    ASSERT_EQ(scene.log.Records.size(), 1u);
    ExpectHeard(scene.log.Last(), row.receiver, TMouseAction::Down, row.local.X, row.local.Y);
    EXPECT_EQ(scene.log.Last().button, TMouseButton::mbLeft);
}

// A covers 10 to 59 and B covers 30 to 79 both ways, so they share 30 to 59. B is added last and
// lies on top there.
void TwoOverlapping(Scene& s) {
    s.Drawn("A", &s.form, {10, 10, 60, 60});
    s.Drawn("B", &s.form, {30, 30, 80, 80});
}

INSTANTIATE_TEST_SUITE_P(
    Stacking, Routing,
    testing::Values(RouteRow{"overlapping_control_added_last_takes_the_press", TwoOverlapping, {40, 40}, "B", {10, 10}},
                    RouteRow{
                        "earlier_control_takes_the_press_outside_the_later_one", TwoOverlapping, {15, 15}, "A", {5, 5}},
                    RouteRow{"hidden_control_is_skipped",
                             [](Scene& s) {
                                 TwoOverlapping(s);
                                 // With B hidden, the press at (40, 40) falls to A beneath it: 40
                                 // - 10 = 30.
                                 s.Find("B")->Hide();
                             },
                             {40, 40},
                             "A",
                             {30, 30}},
                    RouteRow{"disabled_control_is_skipped",
                             [](Scene& s) {
                                 TwoOverlapping(s);
                                 // A disabled drawn control does not swallow the press. It goes on
                                 // to the next one below, just as for a hidden control.
                                 s.Find("B")->SetEnabled(false);
                             },
                             {40, 40},
                             "A",
                             {30, 30}},
                    RouteRow{"press_on_empty_area_goes_to_the_form", TwoOverlapping, {200, 150}, "Form", {200, 150}},
                    RouteRow{"right_edge_is_outside_the_control",
                             [](Scene& s) {
                                 // Right and bottom edges are exclusive: the control covers x from
                                 // 10 to 29, so x = 30 already belongs to the form.
                                 s.Drawn("A", &s.form, {10, 10, 30, 30});
                             },
                             {30, 20},
                             "Form",
                             {30, 20}},
                    RouteRow{"last_pixel_before_the_edges_is_inside",
                             [](Scene& s) {
                                 // The counterpart of the row above: 29 is the last pixel inside,
                                 // and 29 - 10 = 19.
                                 s.Drawn("A", &s.form, {10, 10, 30, 30});
                             },
                             {29, 29},
                             "A",
                             {19, 19}},
                    RouteRow{"windowed_child_lies_above_drawn_controls_of_its_parent",
                             [](Scene& s) {
                                 s.Panel("P", &s.form, {0, 0, 40, 40});
                                 s.Drawn("A", &s.form, {10, 10, 60, 60});  // added after the panel, still below it
                             },
                             {20, 20},
                             "P",
                             {20, 20}},
                    RouteRow{"drawn_control_takes_the_press_beside_the_windowed_child",
                             [](Scene& s) {
                                 // The panel ends before 40, so at (45, 45) only the drawn control
                                 // is left: 45 - 10 = 35.
                                 s.Panel("P", &s.form, {0, 0, 40, 40});
                                 s.Drawn("A", &s.form, {10, 10, 60, 60});
                             },
                             {45, 45},
                             "A",
                             {35, 35}},
                    RouteRow{"later_windowed_child_lies_above_an_earlier_one",
                             [](Scene& s) {
                                 // The panels share 20 to 39 both ways. Among windowed children
                                 // the later one wins as well: 30 - 20 = 10.
                                 s.Panel("P", &s.form, {0, 0, 40, 40});
                                 s.Panel("Q", &s.form, {20, 20, 60, 60});
                             },
                             {30, 30},
                             "Q",
                             {10, 10}},
                    RouteRow{"hidden_windowed_child_lets_the_press_through",
                             [](Scene& s) {
                                 s.Drawn("A", &s.form, {10, 10, 60, 60});
                                 // While shown, this panel would take the point (20, 20), since
                                 // windowed children are searched first. Hidden, it must let the
                                 // search go on to the drawn controls.
                                 s.Panel("P", &s.form, {0, 0, 40, 40})->Hide();
                             },
                             {20, 20},
                             "A",
                             {10, 10}},
                    RouteRow{"reparenting_makes_a_control_the_last_of_its_new_parent",
                             [](Scene& s) {
                                 TwoOverlapping(s);
                                 TPanel* p = s.Panel("P", &s.form, {200, 200, 250, 250});
                                 // Going into the panel and back puts A at the end of the form's
                                 // list, behind B, so A now wins where they overlap.
                                 s.Find("A")->SetParent(p);
                                 s.Find("A")->SetParent(&s.form);
                             },
                             {40, 40},
                             "A",
                             {30, 30}},
                    RouteRow{"giving_a_control_its_own_parent_again_puts_it_on_top",
                             [](Scene& s) {
                                 TwoOverlapping(s);
                                 s.Find("A")->SetParent(&s.form);
                             },
                             {40, 40},
                             "A",
                             {30, 30}},
                    RouteRow{"reparented_control_lies_at_its_bounds_in_the_new_parent",
                             [](Scene& s) {
                                 // A new parent does not change Left and Top; they are just read
                                 // from another origin. In the panel at 100 the control covers 110
                                 // to 129 of the form, so 115 becomes 5.
                                 TPanel* p = s.Panel("P", &s.form, {100, 100, 180, 180});
                                 s.Drawn("A", &s.form, {10, 10, 30, 30})->SetParent(p);
                             },
                             {115, 115},
                             "A",
                             {5, 5}},
                    RouteRow{"press_inside_a_windowed_child_goes_to_the_drawn_control_in_it",
                             [](Scene& s) {
                                 TPanel* p = s.Panel("P", &s.form, {100, 100, 180, 180});
                                 s.Drawn("C", p, {10, 10, 30, 30});
                             },
                             {115, 115},
                             "C",
                             {5, 5}},
                    RouteRow{"press_on_the_bare_face_of_a_windowed_child_goes_to_it",
                             [](Scene& s) {
                                 // The point is (70, 70) in the panel and the drawn control there
                                 // ends before 30, so the panel itself hears the press.
                                 TPanel* p = s.Panel("P", &s.form, {100, 100, 180, 180});
                                 s.Drawn("C", p, {10, 10, 30, 30});
                             },
                             {170, 170},
                             "P",
                             {70, 70}},
                    RouteRow{"disabled_drawn_control_in_a_windowed_child_is_skipped",
                             [](Scene& s) {
                                 // Skipping the disabled control leaves the search inside the
                                 // panel, which takes the press at 115 - 100 = 15. It does not
                                 // fall back to the form.
                                 TPanel* p = s.Panel("P", &s.form, {100, 100, 180, 180});
                                 s.Drawn("C", p, {10, 10, 30, 30})->SetEnabled(false);
                             },
                             {115, 115},
                             "P",
                             {15, 15}},
                    RouteRow{"nested_windowed_children_are_searched_inward",
                             [](Scene& s) {
                                 // Each level takes off its own offset: 66 - 50 = 16 in P, 16 - 10
                                 // = 6 in Q, 6 - 5 = 1 in C.
                                 TPanel* p = s.Panel("P", &s.form, {50, 50, 150, 150});
                                 TPanel* q = s.Panel("Q", p, {10, 10, 60, 60});
                                 s.Drawn("C", q, {5, 5, 15, 15});
                             },
                             {66, 66},
                             "C",
                             {1, 1}},
                    RouteRow{"part_of_a_child_outside_its_windowed_parent_is_not_hit",
                             [](Scene& s) {
                                 // The panel is 50 by 50, but its child reaches to 70. The press
                                 // is at (60, 60) in panel terms, inside the child's bounds but
                                 // outside the panel, so the panel is not entered at all.
                                 TPanel* p = s.Panel("P", &s.form, {100, 100, 150, 150});
                                 s.Drawn("C", p, {40, 40, 70, 70});
                             },
                             {160, 160},
                             "Form",
                             {160, 160}}),
    RowName<RouteRow>);

// --- Picking the receiver: the hold, then the capture window, then the hit test ---------------------

struct PickRow {
    const char* name;
    std::function<void(Scene&)> build;
    std::string held;    // the control holding the mouse, or none
    std::string window;  // the capture window, or none
    TPoint at;
    std::string receiver;
    TPoint local;
};

class PickingTheReceiver : public ToolkitTestWithParam<PickRow> {};

// The hold and the capture window are handed over as arguments and not set up through presses, so
// the order of priority is checked apart from the code that gives and ends them.
TEST_P(PickingTheReceiver, NamesTheControlAndThePointInItsOwnCoordinates) {
    const PickRow& row = GetParam();
    Scene scene;
    row.build(scene);
    TControl* held = row.held.empty() ? nullptr : scene.Find(row.held);
    // Only a windowed control can be a capture window, so the cast is checked: the name of a drawn
    // control gives null and stops the test below.
    auto* window = row.window.empty() ? nullptr : dynamic_cast<TWinControl*>(scene.Find(row.window));
    // Catches a misspelt name in a row. Without these two checks it would turn into "no hold" or
    // "no capture", and the row would test something else.
    ASSERT_EQ(held != nullptr, !row.held.empty());
    ASSERT_EQ(window != nullptr, !row.window.empty());

    const TMouseReceiver r = PickMouseReceiver(scene.form, held, window, row.at);
    ASSERT_NE(r.Control, nullptr);
    EXPECT_EQ(r.Control->Name(), row.receiver);
    EXPECT_EQ(r.Local, row.local);
    EXPECT_TRUE(scene.log.Records.empty()) << "picking delivers nothing";
    EXPECT_EQ(GetCaptureControl(), nullptr) << "picking gives no hold";
}

// A over B's corner, a frame with C in it, and a panel P over the frame's edge.
void Desk(Scene& s) {
    s.Drawn("A", &s.form, {10, 10, 60, 60});
    s.Drawn("B", &s.form, {30, 30, 80, 80});
    // In form coordinates the frame covers x 200 to 259 and y 100 to 159, and C covers 210 to 229
    // by 110 to 129. P overlaps the frame in x 250 to 259 and y 100 to 139.
    TPanel* frame = s.Panel("Frame", &s.form, {200, 100, 260, 160});
    s.Drawn("C", frame, {10, 10, 30, 30});
    s.Panel("P", &s.form, {250, 90, 300, 140});
}

// Points may come out negative when a hold or capture sends them to a control they lie outside of.
// For C held at (0, 0): 0 - 200 - 10 = -210 and 0 - 100 - 10 = -110. The point (255, 95) lies on
// P, but with the frame capturing it becomes (55, -5) there.
INSTANTIATE_TEST_SUITE_P(
    Priority, PickingTheReceiver,
    testing::Values(
        PickRow{"held_control_wins_over_the_control_under_the_point", Desk, "A", "", {40, 40}, "A", {30, 30}},
        PickRow{"held_control_wins_over_the_capture_window", Desk, "A", "Frame", {215, 115}, "A", {205, 105}},
        PickRow{"held_control_hears_points_far_outside_it", Desk, "B", "", {-5, 500}, "B", {-35, 470}},
        PickRow{"held_control_inside_a_window_is_measured_from_its_place_in_the_form",
                Desk,
                "C",
                "",
                {0, 0},
                "C",
                {-210, -110}},
        PickRow{"capture_window_is_hit_tested_inside", Desk, "", "Frame", {215, 115}, "C", {5, 5}},
        PickRow{
            "capture_window_takes_the_point_outside_its_children", Desk, "", "Frame", {40, 40}, "Frame", {-160, -60}},
        PickRow{
            "capture_window_takes_the_point_under_a_panel_above_it", Desk, "", "Frame", {255, 95}, "Frame", {55, -5}},
        PickRow{"topmost_windowed_child_under_the_point", Desk, "", "", {255, 120}, "P", {5, 30}},
        PickRow{"hidden_windowed_child_is_skipped",
                [](Scene& s) {
                    Desk(s);
                    // Without P the point (255, 120) is (55, 20) in the frame. C ends before 30,
                    // so the frame is the receiver.
                    s.Find("P")->Hide();
                },
                "",
                "",
                {255, 120},
                "Frame",
                {55, 20}},
        PickRow{"drawn_control_inside_the_windowed_child", Desk, "", "", {215, 115}, "C", {5, 5}},
        PickRow{"last_drawn_control_under_the_point", Desk, "", "", {40, 40}, "B", {10, 10}},
        PickRow{"hidden_drawn_control_is_skipped",
                [](Scene& s) {
                    Desk(s);
                    s.Find("B")->Hide();
                },
                "",
                "",
                {40, 40},
                "A",
                {30, 30}},
        PickRow{"overlapping_computer_on_top_takes_the_press",
                [](Scene& s) {
                    // Five controls, each 4 pixels right of the last, all cover x = 120. The last
                    // one starts at 100 + 4 * 4 = 116, which gives the local point 120 - 116 = 4.
                    for (int i = 0; i < 5; ++i)
                        s.Drawn("PC" + std::to_string(i), &s.form, {100 + 4 * i, 100, 132 + 4 * i, 132});
                },
                "",
                "",
                {120, 110},
                "PC4",
                {4, 10}},
        PickRow{"nothing_under_the_point_leaves_the_top_level", Desk, "", "", {150, 250}, "Form", {150, 250}}),
    RowName<PickRow>);

// --- What a parent hears of its children -------------------------------------------------------------

// A panel that writes down each change of a child it hears of.
class ListeningPanel : public TPanel {
public:
    using TPanel::TPanel;
    // The pointers are compared and never followed: in the row that destroys the child, it is gone
    // by the time this list is read.
    std::vector<std::pair<const TControl*, TChildChange>> Heard;

protected:
    void ChildChanged(TControl& child, TChildChange what) override { Heard.emplace_back(&child, what); }
};

struct ChangeRow {
    const char* name;
    // The second panel serves the row that moves the child to another parent. The other rows leave
    // it unused.
    std::function<void(SolidControl& child, ListeningPanel& other)> change;
    // The full list in order: a change heard twice, or one too many, fails the row just as a
    // missing one does.
    std::vector<TChildChange> heard;  // by the child's parent, in order
};

class ChildChanges : public ToolkitTestWithParam<ChangeRow> {};

TEST_P(ChildChanges, TheParentHearsEachChangeOnce) {
    const ChangeRow& row = GetParam();
    TForm form(nullptr);
    auto* parent = new ListeningPanel(&form);
    auto* other = new ListeningPanel(&form);
    parent->SetParent(&form);
    other->SetParent(&form);
    auto* child = new SolidControl(&form, parent, "Child", {10, 10, 30, 30});  // given its parent, then placed
    // Building the child already makes two changes. They are checked here, with ASSERT so that the
    // indexing below stays in range, and then cleared so that a row lists only what its own change
    // causes.
    ASSERT_EQ(parent->Heard.size(), 2u);
    EXPECT_EQ(parent->Heard[0], std::make_pair(static_cast<const TControl*>(child), TChildChange::Inserted));
    EXPECT_EQ(parent->Heard[1], std::make_pair(static_cast<const TControl*>(child), TChildChange::Bounds));
    parent->Heard.clear();

    row.change(*child, *other);
    std::vector<TChildChange> heard;
    for (const auto& [who, what] : parent->Heard) {
        EXPECT_EQ(who, child);
        heard.push_back(what);
    }
    EXPECT_EQ(heard, row.heard);
}

using C = TChildChange;
// The unchanged_bounds row repeats what the test set up: the edges {10, 10, 30, 30} are the
// position (10, 10) and the size 20 by 20. Setting equal bounds must not be reported.
INSTANTIATE_TEST_SUITE_P(
    Notification, ChildChanges,
    testing::Values(
        ChangeRow{
            "set_bounds_is_heard_once", [](SolidControl& c, ListeningPanel&) { c.SetBounds(1, 2, 3, 4); }, {C::Bounds}},
        ChangeRow{"set_left_is_heard_once", [](SolidControl& c, ListeningPanel&) { c.SetLeft(50); }, {C::Bounds}},
        ChangeRow{"unchanged_bounds_are_not_heard",
                  [](SolidControl& c, ListeningPanel&) { c.SetBounds(10, 10, 20, 20); },
                  {}},
        ChangeRow{"hiding_is_heard", [](SolidControl& c, ListeningPanel&) { c.Hide(); }, {C::Visible}},
        ChangeRow{"showing_a_shown_control_is_not_heard", [](SolidControl& c, ListeningPanel&) { c.Show(); }, {}},
        ChangeRow{
            "alignment_is_heard", [](SolidControl& c, ListeningPanel&) { c.SetAlign(TAlign::alTop); }, {C::Align}},
        ChangeRow{"taking_the_child_off_is_heard",
                  [](SolidControl& c, ListeningPanel&) { c.SetParent(nullptr); },
                  {C::Removed}},
        ChangeRow{
            "a_destroyed_child_is_heard_as_removed", [](SolidControl& c, ListeningPanel&) { delete &c; }, {C::Removed}},
        ChangeRow{"a_child_moved_to_another_parent_is_removed_from_this_one",
                  [](SolidControl& c, ListeningPanel& other) {
                      // The new parent hears Inserted here and Bounds after the resize, so its
                      // count goes from 1 to 2. The old parent's expected list holds only Removed,
                      // which proves that the resize no longer reaches it.
                      c.SetParent(&other);
                      ASSERT_EQ(other.Heard.size(), 1u);
                      EXPECT_EQ(other.Heard[0].second, C::Inserted);
                      c.SetBounds(0, 0, 5, 5);  // heard by the new parent only
                      EXPECT_EQ(other.Heard.size(), 2u);
                  },
                  {C::Removed}},
        ChangeRow{"given_the_same_parent_again_it_is_removed_and_inserted",
                  [](SolidControl& c, ListeningPanel&) { c.SetParent(c.Parent()); },
                  {C::Removed, C::Inserted}}),
    RowName<ChangeRow>);

// --- The hold: a left press on a drawn control ---------------------------------------------------

class MouseHold : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        scene = std::make_unique<Scene>();
        // A covers 10 to 29 and B covers 100 to 149 both ways. The tests press A at (15, 15) and
        // then probe (120, 120), which lies in B at (20, 20): whoever hears that move shows
        // whether the mouse is still held.
        a = scene->Drawn("A", &scene->form, {10, 10, 30, 30});
        b = scene->Drawn("B", &scene->form, {100, 100, 150, 150});
    }
    void TearDown() override {
        // The base's teardown runs while the form and its controls still exist; the scene goes
        // only afterwards. Several tests end with a hold or a capture in place.
        ToolkitTest::TearDown();
        scene.reset();
    }

    std::unique_ptr<Scene> scene;
    SolidControl* a = nullptr;
    SolidControl* b = nullptr;
};

// While held, points are measured from A at (10, 10), however far off they lie: (-500, 1000)
// becomes (-510, 990), and the release at (-40, -3) becomes (-50, -13).
TEST_F(MouseHold, LeftPressHoldsTheMouseUntilTheLeftRelease) {
    scene->Press({15, 15});
    EXPECT_EQ(GetCaptureControl(), a);

    scene->Move({120, 120});  // over B
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Move, 110, 110);
    scene->Move({-500, 1000});  // far outside the form
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Move, -510, 990);
    scene->Release({-40, -3});
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Up, -50, -13);
    EXPECT_EQ(GetCaptureControl(), nullptr);

    scene->Move({120, 120});
    ExpectHeard(scene->log.Last(), "B", TMouseAction::Move, 20, 20);
    // The single record is the move made after the release. The earlier move over the same spot
    // went to A.
    EXPECT_EQ(std::count_if(scene->log.Records.begin(), scene->log.Records.end(),
                            [](const MouseRecord& r) { return r.who == "B"; }),
              1)
        << "B heard nothing during the hold";
}

TEST_F(MouseHold, XAndYAreMeasuredFromWhereTheHolderLiesNow) {
    scene->Press({15, 15});
    // The origin is looked up at each event and not remembered from the press: (210, 40) minus the
    // new place (200, 50) is (10, -10).
    a->SetBounds(200, 50, 20, 20);
    scene->Move({210, 40});
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Move, 10, -10);
}

TEST_F(MouseHold, FarCoordinatesSaturateInsteadOfWrapping) {
    scene->Press({15, 15});
    // Taking A's 10 from INT_MIN would overflow, so the result stays at INT_MIN. INT_MAX - 10 fits
    // and is exact.
    scene->Move({INT_MIN, INT_MAX});
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Move, INT_MIN, INT_MAX - 10);
}

TEST_F(MouseHold, ARightOrMiddlePressGivesNoHold) {
    // Without a hold each event is routed by its own point: the press reaches A, but the move and
    // the release at (120, 120) reach B.
    for (TMouseButton button : {TMouseButton::mbRight, TMouseButton::mbMiddle}) {
        scene->log.Clear();
        scene->Press({15, 15}, button);
        ExpectHeard(scene->log.Last(), "A", TMouseAction::Down, 5, 5);
        EXPECT_EQ(scene->log.Last().button, button);
        EXPECT_EQ(GetCaptureControl(), nullptr);
        scene->Move({120, 120});
        ExpectHeard(scene->log.Last(), "B", TMouseAction::Move, 20, 20);
        scene->Release({120, 120}, button);
        ExpectHeard(scene->log.Last(), "B", TMouseAction::Up, 20, 20);
    }
}

TEST_F(MouseHold, AnotherButtonsReleaseDoesNotEndTheHold) {
    scene->Press({15, 15});
    // The right button goes down and up while the left one holds. A hears that release too, at 300
    // - 10 = 290, but only a left release ends the hold.
    scene->Press({15, 15}, TMouseButton::mbRight);
    scene->Release({300, 300}, TMouseButton::mbRight);
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Up, 290, 290);
    EXPECT_EQ(GetCaptureControl(), a);
}

// The drag: in its own press the icon gives the window capture to the frame and moves
// into it. The icon keeps the mouse, and X, Y are measured from its place in the frame.
TEST_F(MouseHold, TheHoldSurvivesTheHolderMovingIntoAPanelDuringItsOwnPress) {
    TPanel* frame = scene->Panel("Frame", &scene->form, {200, 200, 240, 250});
    frame->Hide();
    // The handler writes the record itself. Its x and y must be the (5, 5) measured before the
    // handler moves the control, although its parent and place differ by the time the press
    // returns.
    a->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        scene->log.Records.push_back({"A", TMouseAction::Down, TMouseButton::mbLeft, {}, x, y});
        frame->Show();
        SetCapture(frame);
        a->SetParent(frame);
        a->SetBounds(2, 2, 20, 20);
    };

    scene->Press({15, 15});
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Down, 5, 5);
    EXPECT_EQ(a->Parent(), frame);
    EXPECT_EQ(GetCaptureControl(), a);
    EXPECT_EQ(GetCapture(), frame);

    scene->Move({300, 300});
    // Now measured through the frame: 300 - 200 - 2 = 98 both ways.
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Move, 98, 98);
    // Only the parent moves here, and the held control's coordinates must follow: 300 - 250 - 2 =
    // 48 across, still 98 down. The point (15, 15) then gives 15 - 252 = -237 and 15 - 202 = -187.
    frame->SetLeft(250);  // the frame follows the pointer
    scene->Move({300, 300});
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Move, 48, 98);
    scene->Move({15, 15});
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Move, -237, -187);

    scene->Release({15, 15});
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Up, -237, -187);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_EQ(GetCapture(), frame) << "the release ends the hold, not the window capture";

    // The frame keeps the capture: a move away from it goes to the frame itself.
    scene->Move({120, 120});
    // The point (120, 120) lies over B, but the capture sends it to the frame: 120 - 250 = -130
    // and 120 - 200 = -80.
    ExpectHeard(scene->log.Last(), "Frame", TMouseAction::Move, -130, -80);
    ReleaseCapture();
    scene->Move({120, 120});
    ExpectHeard(scene->log.Last(), "B", TMouseAction::Move, 20, 20);
}

TEST_F(MouseHold, ReleaseCaptureEndsTheHold) {
    scene->Press({15, 15});
    // No window capture was set in this test, yet the call must still end the hold that the press
    // gave. The later release then goes by its point to B and not to A.
    ReleaseCapture();
    EXPECT_EQ(GetCaptureControl(), nullptr);
    scene->Move({120, 120});
    ExpectHeard(scene->log.Last(), "B", TMouseAction::Move, 20, 20);
    scene->Release({120, 120});
    ExpectHeard(scene->log.Last(), "B", TMouseAction::Up, 20, 20);
}

TEST_F(MouseHold, TheWindowCaptureRoutesEverythingThroughItsWindow) {
    // Without a holder the capture window is searched like a form of its own. A point outside its
    // children goes to the window, 120 - 200 = -80, while (210, 210) finds C at 210 - 200 - 5 = 5.
    TPanel* frame = scene->Panel("Frame", &scene->form, {200, 200, 240, 250});
    SolidControl* inFrame = scene->Drawn("C", frame, {5, 5, 15, 15});
    SetCapture(frame);
    scene->Move({120, 120});  // over B, outside the frame
    ExpectHeard(scene->log.Last(), "Frame", TMouseAction::Move, -80, -80);
    scene->Press({210, 210});  // on the control inside the frame
    ExpectHeard(scene->log.Last(), "C", TMouseAction::Down, 5, 5);
    // The press gives C the hold while the frame keeps the capture. The two are separate states
    // and may exist at the same time.
    EXPECT_EQ(GetCaptureControl(), inFrame);
    EXPECT_EQ(GetCapture(), frame);
}

TEST_F(MouseHold, CancelModeSendsTheHolderALeftReleaseAndEndsEverything) {
    TPanel* frame = scene->Panel("Frame", &scene->form, {200, 200, 240, 250});
    scene->Press({15, 15});
    SetCapture(frame);
    // Drops the record of the press, so that the count below covers only what CancelMode sends:
    // one left release to the holder, and none to the frame that has the capture.
    scene->log.Clear();

    CancelMode();
    ASSERT_EQ(scene->log.Records.size(), 1u);
    EXPECT_EQ(scene->log.Last().who, "A");
    EXPECT_EQ(scene->log.Last().action, TMouseAction::Up);
    EXPECT_EQ(scene->log.Last().button, TMouseButton::mbLeft);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);

    scene->Move({120, 120});
    ExpectHeard(scene->log.Last(), "B", TMouseAction::Move, 20, 20);
}

TEST_F(MouseHold, CancelModesReleaseComesFromOutsideTheHolderWhereverThePointerIs) {
    toolkit_test::ShowForm(scene->form);
    // Puts the real pointer over A. The release must still carry (-1, -1), a point outside the
    // control, whose own coordinates start at 0, so the holder can't take it for a release over
    // itself.
    QCursor::setPos(toolkit_test::HostWidget(scene->form)->mapToGlobal(QPoint(15, 15)));
    scene->Press({15, 15});
    CancelMode();
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Up, -1, -1);
}

// The made-up release belongs to a holder. With a capture window alone nobody hears anything, but
// the capture must still end.
TEST_F(MouseHold, CancelModeWithOnlyAWindowCaptureSendsNothing) {
    TPanel* frame = scene->Panel("Frame", &scene->form, {200, 200, 240, 250});
    SetCapture(frame);
    CancelMode();
    EXPECT_TRUE(scene->log.Records.empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

// --- Letting go: every teardown of a control ends its hold and capture, a new parent does not --

// A form with A and B as in MouseHold, a drag frame holding C, and a second form (with a
// control and a panel owned elsewhere) that a row may destroy.
struct TeardownScene : Scene {
    TeardownScene() {
        a = Drawn("A", &form, {10, 10, 30, 30});
        b = Drawn("B", &form, {100, 100, 150, 150});
        frame = Panel("Frame", &form, {200, 200, 240, 250});
        c = Drawn("C", frame, {5, 5, 15, 15});
        // This form is a second top level with its own HostMouse, so its points are measured from
        // its own corner.
        other->SetBounds(0, 0, 200, 200);
        // The survivor and the stray panel have no owner. The other form only shows them, so
        // destroying it must detach them and leave them alive for the tests to look at.
        survivor->SetParent(other.get());
        strayPanel->SetParent(other.get());
        strayPanel->SetBounds(100, 100, 50, 50);  // beside the survivor
    }
    // Controls a row has destroyed are set to nullptr; the rest go with their owners.
    SolidControl* a = nullptr;
    SolidControl* b = nullptr;
    TPanel* frame = nullptr;
    SolidControl* c = nullptr;
    // Members are destroyed in reverse order: the stray panel and the survivor go first and leave
    // this form while it still exists.
    std::unique_ptr<TForm> other = std::make_unique<TForm>(nullptr);
    // Not made through Drawn, so the log does not listen to it. Rows that press it check the hold
    // directly.
    std::unique_ptr<SolidControl> survivor =
        std::make_unique<SolidControl>(nullptr, nullptr, "Survivor", TRect{0, 0, 20, 20});
    std::unique_ptr<TPanel> strayPanel = std::make_unique<TPanel>(nullptr);
};

struct TeardownRow {
    const char* name;
    // Gives the hold (a press) and the window capture.
    std::function<void(TeardownScene&)> give;
    // What happens to the controls while they have the mouse.
    std::function<void(TeardownScene&)> act;
    // Both flags mean "the same as before act". Where a row gives only a hold, captureKept is true
    // because no capture stays no capture, and the same goes for holdKept in rows that give only a
    // capture.
    bool holdKept;
    bool captureKept;
    // Who hears a move at (120, 120) afterwards: B, unless the hold was kept.
    std::string heardBy;
};

class LettingGo : public ToolkitTestWithParam<TeardownRow> {};

TEST_P(LettingGo, OnlyTheControlsThatCanNoLongerTakeTheMouseAreLetGo) {
    const TeardownRow& row = GetParam();
    TeardownScene scene;
    row.give(scene);
    // Taken before act, which may destroy these controls. Afterwards the pointers serve only for
    // comparison and must not be followed.
    TControl* held = GetCaptureControl();
    TWinControl* window = GetCapture();
    ASSERT_TRUE(held || window) << "the row gives the mouse to somebody";

    row.act(scene);
    EXPECT_EQ(GetCaptureControl(), row.holdKept ? held : nullptr);
    EXPECT_EQ(GetCapture(), row.captureKept ? window : nullptr);

    // Nothing points at a control that has gone: the next move is routed as usual.
    scene.log.Clear();
    // The real proof for the rows that destroy something: routing this move would go through a
    // hold or capture pointer that had been left behind.
    scene.Move({120, 120});
    EXPECT_EQ(scene.log.Last().who, row.heardBy) << scene.log.Last();
}

void PressA(TeardownScene& s) { s.Press({15, 15}); }
void CaptureFrame(TeardownScene& s) { SetCapture(s.frame); }
// The steps of a drag without a handler: the press gives A the hold, the frame gets the capture,
// then A moves into the frame. The hold and the capture thus lie in one branch, which a row can
// hide or destroy at once.
void CarryA(TeardownScene& s) {
    s.Press({15, 15});
    SetCapture(s.frame);
    s.a->SetParent(s.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Teardown, LettingGo,
    testing::Values(
        TeardownRow{"destroyed_holder", PressA,
                    [](TeardownScene& s) {
                        delete s.a;
                        s.a = nullptr;
                    },
                    false, true, "B"},
        TeardownRow{"hidden_holder", PressA, [](TeardownScene& s) { s.a->Hide(); }, false, true, "B"},
        TeardownRow{"holder_taken_off_its_parent", PressA, [](TeardownScene& s) { s.a->SetParent(nullptr); }, false,
                    true, "B"},
        TeardownRow{"holder_inside_a_hidden_panel",
                    [](TeardownScene& s) {
                        // Presses C, which lies at 205 to 214 inside the frame. Hiding the frame
                        // then has to end the hold of a control that is not hidden itself.
                        s.Press({210, 210});
                    },
                    [](TeardownScene& s) { s.frame->Hide(); }, false, true, "B"},
        TeardownRow{"destroyed_capture_window", CaptureFrame,
                    [](TeardownScene& s) {
                        delete s.frame;
                        s.frame = nullptr;
                        s.c = nullptr;
                    },
                    true, false, "B"},
        TeardownRow{"hidden_capture_window", CaptureFrame, [](TeardownScene& s) { s.frame->Hide(); }, true, false, "B"},
        TeardownRow{"capture_window_taken_off_its_parent", CaptureFrame,
                    [](TeardownScene& s) { s.frame->SetParent(nullptr); }, true, false, "B"},
        TeardownRow{"destroyed_parent_of_the_carried_holder", CarryA,
                    [](TeardownScene& s) {
                        // Ends both at once: the capture because its window is destroyed, the hold
                        // because A is left without a parent and can no longer be reached from a
                        // form.
                        delete s.frame;
                        s.frame = nullptr;
                        s.c = nullptr;
                        EXPECT_EQ(s.a->Parent(), nullptr) << "A is owned by the form, and only detached";
                    },
                    false, false, "B"},
        TeardownRow{"destroyed_form_of_the_holder",
                    [](TeardownScene& s) {
                        // The point (5, 5) is on the survivor, which covers 0 to 19 of the other
                        // form. The check after it makes sure the row really starts with a hold
                        // there.
                        s.other->HostMouse(TMouseAction::Down, TMouseButton::mbLeft, {ssLeft}, {5, 5});
                        ASSERT_EQ(GetCaptureControl(), s.survivor.get());
                    },
                    [](TeardownScene& s) {
                        // The holder itself lives on here. It loses the hold because the form it
                        // was shown in has gone.
                        s.other.reset();
                        EXPECT_EQ(s.survivor->Parent(), nullptr);
                    },
                    false, true, "B"},
        TeardownRow{"hidden_form_of_the_holder",
                    [](TeardownScene& s) {
                        // Shown first, so that the Hide in the next step really changes something.
                        s.other->Show();
                        s.other->HostMouse(TMouseAction::Down, TMouseButton::mbLeft, {ssLeft}, {5, 5});
                        ASSERT_EQ(GetCaptureControl(), s.survivor.get());
                    },
                    [](TeardownScene& s) { s.other->Hide(); }, false, true, "B"},
        TeardownRow{"destroyed_form_of_the_capture_window", [](TeardownScene& s) { SetCapture(s.strayPanel.get()); },
                    [](TeardownScene& s) { s.other.reset(); }, true, false, "B"},
        // The drag: the frame takes the carried icon in while the icon holds the mouse.
        TeardownRow{"holder_given_a_new_parent_keeps_the_mouse", CarryA, [](TeardownScene&) {}, true, true, "A"},
        TeardownRow{"capture_window_given_a_new_parent_keeps_the_capture", CaptureFrame,
                    [](TeardownScene& s) { s.frame->SetParent(s.other.get()); }, true, true, "Frame"},
        TeardownRow{"destroying_another_control_keeps_the_hold", PressA,
                    [](TeardownScene& s) {
                        // B lay under the point probed afterwards. Since the hold is kept, the
                        // move still goes to A.
                        delete s.b;
                        s.b = nullptr;
                    },
                    true, true, "A"},
        TeardownRow{"hiding_another_control_keeps_the_hold", PressA, [](TeardownScene& s) { s.b->Hide(); }, true, true,
                    "A"},
        TeardownRow{"hiding_a_panel_beside_the_holder_keeps_the_hold", PressA,
                    [](TeardownScene& s) { s.frame->Hide(); }, true, true, "A"}),
    RowName<TeardownRow>);

// --- The host window -------------------------------------------------------------------------------

class HostGrab : public MouseHold {};

TEST_F(HostGrab, TheHostGrabsThePointerWhileAControlHoldsTheMouse) {
    toolkit_test::ShowForm(scene->form);
    QWidget* host = toolkit_test::HostWidget(scene->form);
    // Showing the form must not grab the pointer by itself; the grab begins with the press.
    // mouseGrabber gives the one grabbing widget of the whole application, or null.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    scene->Press({15, 15});
    EXPECT_EQ(QWidget::mouseGrabber(), host);
    scene->Release({15, 15});
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(HostGrab, TheHostGrabsThePointerWhileOneOfItsWindowsHasTheCapture) {
    toolkit_test::ShowForm(scene->form);
    QWidget* host = toolkit_test::HostWidget(scene->form);
    TPanel* frame = scene->Panel("Frame", &scene->form, {200, 200, 240, 250});
    SetCapture(frame);
    EXPECT_EQ(QWidget::mouseGrabber(), host);
    ReleaseCapture();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Captures a second time to show that CancelMode lets go of the host's grab just as
    // ReleaseCapture did above.
    SetCapture(frame);
    CancelMode();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(HostGrab, AGrabAskedForBeforeTheFormShowsIsTakenWhenItShows) {
    TPanel* frame = scene->Panel("Frame", &scene->form, {200, 200, 240, 250});
    // The form has no visible window yet, and Qt lets only visible widgets grab the mouse. The
    // request has to be kept and carried out when the form shows.
    SetCapture(frame);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    toolkit_test::ShowForm(scene->form);
    EXPECT_EQ(QWidget::mouseGrabber(), toolkit_test::HostWidget(scene->form));
}

TEST_F(HostGrab, TheGrabMovesWithTheCaptureToAnotherForm) {
    // A scene with a form of its own, so a second panel may be called "Frame": names need to
    // differ only under one owner.
    Scene second;
    toolkit_test::ShowForm(scene->form);
    toolkit_test::ShowForm(second.form);
    SetCapture(scene->Panel("Frame", &scene->form, {0, 0, 10, 10}));
    EXPECT_EQ(QWidget::mouseGrabber(), toolkit_test::HostWidget(scene->form));
    // There is no ReleaseCapture in between. Setting the new capture alone has to take the grab
    // from the first form's host and give it to the second.
    SetCapture(second.Panel("Frame", &second.form, {0, 0, 10, 10}));
    EXPECT_EQ(QWidget::mouseGrabber(), toolkit_test::HostWidget(second.form));
    ReleaseCapture();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(HostGrab, TheGrabEndsWithTheControlThatHadTheMouse) {
    toolkit_test::ShowForm(scene->form);
    scene->Press({15, 15});
    ASSERT_EQ(QWidget::mouseGrabber(), toolkit_test::HostWidget(scene->form));
    // No release comes here. Hiding the holder ends the hold, and the host must give up the grab
    // with it, or its window would go on receiving all mouse input.
    a->Hide();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // On the heap, so that the form and its host can be destroyed in the middle of the test while
    // they have the grab.
    auto second = std::make_unique<Scene>();
    toolkit_test::ShowForm(second->form);
    SetCapture(second->Panel("Frame", &second->form, {0, 0, 10, 10}));
    ASSERT_EQ(QWidget::mouseGrabber(), toolkit_test::HostWidget(second->form));
    // Destroys the form together with the panel that has the capture. Both the Qt grab and the
    // toolkit's capture pointer must be cleared.
    second.reset();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

// Events from Qt reach the controls with the button state the window system reports.
TEST_F(HostGrab, MouseEventsOfTheHostWindowAreRoutedWithTheHeldButtons) {
    toolkit_test::ShowForm(scene->form);
    QWidget* host = toolkit_test::HostWidget(scene->form);
    // Goes through the Qt widget and not through HostMouse, so it also covers the translation of
    // Qt's events: 15 - 10 = 5.
    QTest::mousePress(host, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Down, 5, 5);
    EXPECT_TRUE(scene->log.Last().shift.Contains(ssLeft));
    // The hold applies to Qt's moves too. B lies under the point, but A hears it at 120 - 10 = 110
    // and 130 - 10 = 120, with the left button still reported as down.
    QTest::mouseMove(host, QPoint(120, 130));
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Move, 110, 120);
    EXPECT_TRUE(scene->log.Last().shift.Contains(ssLeft));
    QTest::mouseRelease(host, Qt::LeftButton, Qt::NoModifier, QPoint(120, 130));
    ExpectHeard(scene->log.Last(), "A", TMouseAction::Up, 110, 120);
    // Qt leaves the button that caused a release out of the held buttons, so the shift state no
    // longer contains the left one when A hears its release.
    EXPECT_FALSE(scene->log.Last().shift.Contains(ssLeft));
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

}  // namespace
