// The toolbar's buttons under a real pointer: a button shows pressed while held, springs
// back when let go, and only the Add button, released over itself, runs anything.
#include "Harness.h"

namespace e2e {
namespace {

struct Gesture {
    const char* name;
    int button;       // which toolbar button is pressed: 0 Add, 1 Remove, 2 Reset all, 3 Save
    Point releaseAt;  // where the pointer lets go, in client coordinates
};

class ToolBarButtonTest : public ProgramTest, public ::testing::WithParamInterface<Gesture> {};

TEST_P(ToolBarButtonTest, RunsNothing) {
    const Gesture& g = GetParam();
    const Rect button = kButtonRects[g.button];
    const Image before = CaptureClient(button);

    MoveTo(kButtonCentres[g.button]);
    X().Press(1);
    // The press reached the button: it is drawn pressed in.
    EXPECT_TRUE(WaitUntil([&] { return CaptureClient(button).CountDifferences(before, 0) > 0; }))
        << "the button did not show the press";

    MoveAlong(kButtonCentres[g.button], {g.releaseAt});
    X().Release(1);

    EXPECT_TRUE(NoDialogOpens());
    EXPECT_TRUE(WaitUntil([&] { return CaptureClient(button).CountDifferences(before, 0) == 0; }))
        << "the button did not spring back";
    EXPECT_TRUE(App().Running());
}

INSTANTIATE_TEST_SUITE_P(ToolBar, ToolBarButtonTest,
                         ::testing::Values(Gesture{"AddReleasedOverTheMap", 0, {300, 300}},
                                           Gesture{"AddReleasedOverTheRemoveButton", 0, ProgramTest::kButtonCentres[1]},
                                           Gesture{"AddReleasedOutsideTheWindow", 0, {-100, 30}},
                                           Gesture{"RemoveClicked", 1, ProgramTest::kButtonCentres[1]},
                                           Gesture{"ResetAllClicked", 2, ProgramTest::kButtonCentres[2]},
                                           Gesture{"SaveClicked", 3, ProgramTest::kButtonCentres[3]}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same press and release over the Add button itself does ask for a computer, so the
// rows above fail for the gesture and not for a pointer that never arrived.
class ToolBarTest : public ProgramTest {};

TEST_F(ToolBarTest, AddButtonReleasedOverItselfAsksForAName) {
    Click(kButtonCentres[0]);
    EXPECT_TRUE(App().WaitForDialog("新增")) << "the Add prompt did not appear";
}

}  // namespace
}  // namespace e2e
