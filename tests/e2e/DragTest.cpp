// Carrying a computer across the classroom map with the real pointer.
#include "Harness.h"

namespace e2e {
namespace {

constexpr Point kStart{300, 150};
constexpr Point kGrab{16, 16};  // where in the icon the pointer takes it

class DragFixture : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        FBefore = CaptureClient({0, 0, 640, 535});
        ASSERT_TRUE(AddComputer("PC01", kStart));
    }

    // The window shows the same as before the computer was added there.
    int ChangedSinceStart(Rect r) const { return CaptureClient(r).CountDifferences(FBefore.Crop(r), 2); }

    // Takes the computer at kStart with the left button and carries it along the path;
    // the button is let go at the path's last point.
    void Carry(const std::vector<Point>& path) {
        MoveTo(kStart + kGrab);
        X().Press(1);
        MoveAlong(kStart + kGrab, path);
    }

    Image FBefore;
};

struct CarryPath {
    const char* name;
    std::vector<Point> path;  // client coordinates; may leave the window
};

class DragTest : public DragFixture, public ::testing::WithParamInterface<CarryPath> {};

TEST_P(DragTest, ComputerIsPutDownWhereThePointerLetsGo) {
    const std::vector<Point>& path = GetParam().path;
    const Point landing = path.back() - kGrab;

    Carry(path);
    EXPECT_TRUE(WaitForIconAt(landing)) << "the carried computer does not follow the pointer";
    X().Release(1);
    ASSERT_TRUE(X().Settle(App().MainWindow()));

    // Its old place, name label included, shows the map again; the sunken frame it was
    // carried in is gone from around it; the name label came along, right under the icon.
    // Letting go is painted when the window system asks for it: wait for the whole of it.
    const Rect oldPlace{kStart.x - 4, kStart.y - 4, kIconSize + 28, kIconSize + 24};
    const Rect frameTop{landing.x - 2, landing.y - 2, kIconSize + 4, 2};
    const Rect frameLeft{landing.x - 2, landing.y, 2, kIconSize};
    const Rect frameRight{landing.x + kIconSize, landing.y, 2, kIconSize};
    const Rect label{landing.x, landing.y + kIconSize, 16, 8};
    EXPECT_TRUE(WaitUntil([&] {
        return IconShownAt(landing) && ChangedSinceStart(oldPlace) == 0 && ChangedSinceStart(frameTop) == 0 &&
               ChangedSinceStart(frameLeft) == 0 && ChangedSinceStart(frameRight) == 0 && ChangedSinceStart(label) > 0;
    })) << "the computer was not put down as it should be, details below";
    EXPECT_TRUE(IconShownAt(landing)) << "not put down at " << landing;
    EXPECT_EQ(ChangedSinceStart(oldPlace), 0);
    EXPECT_EQ(ChangedSinceStart(frameTop), 0) << "frame top";
    EXPECT_EQ(ChangedSinceStart(frameLeft), 0) << "frame left";
    EXPECT_EQ(ChangedSinceStart(frameRight), 0) << "frame right";
    EXPECT_GT(ChangedSinceStart(label), 0) << "no label under the icon";
}

// Screen x 1100 is well right of the main window (client x 892); screen y 21 is above it.
INSTANTIATE_TEST_SUITE_P(Drag, DragTest,
                         ::testing::Values(CarryPath{"WithinTheMap", {{416, 266}}},
                                           CarryPath{"OutOfTheWindowAndBack", {{892, 166}, {892, 400}, {216, 366}}},
                                           CarryPath{"AboveTheWindowAndBack", {{316, -50}, {116, -50}, {116, 400}}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OtherButton {
    const char* name;
    int button;
};

class OtherButtonTest : public DragFixture, public ::testing::WithParamInterface<OtherButton> {};

TEST_P(OtherButtonTest, ClickOnAComputerChangesNothingAndAFollowingDragWorks) {
    const Rect around{kStart.x - 20, kStart.y - 20, kIconSize + 60, kIconSize + 60};
    const Image before = CaptureClient(around);

    X().Click(App().Screen(kStart + kGrab), GetParam().button);
    ASSERT_TRUE(X().Settle(App().MainWindow()));
    EXPECT_EQ(CaptureClient(around).CountDifferences(before, 0), 0) << "the click changed the window";
    EXPECT_TRUE(App().Dialogs().empty());

    Carry({{416, 266}});
    X().Release(1);
    EXPECT_TRUE(WaitForIconAt(Point{416, 266} - kGrab)) << "the following drag did not move the computer";
}

INSTANTIATE_TEST_SUITE_P(Drag, OtherButtonTest, ::testing::Values(OtherButton{"Right", 3}, OtherButton{"Middle", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
