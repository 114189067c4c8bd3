// The main window scrolled both ways: the square between its two scroll bars shows the
// window's face, not the map or the labels that lie under it.
#include <X11/keysym.h>

#include "Harness.h"

namespace e2e {
namespace {

class ScrollCornerTest : public ProgramTest {};

TEST_F(ScrollCornerTest, ShowsTheWindowsFaceInASmallWindowScrolledBothWays) {
    const Rgb face = ClientPixel({600, 76});  // between the toolbar and the map
    Click(kButtonCentres[0]);
    ASSERT_TRUE(Answer("新增", "PCFAR"));
    ASSERT_TRUE(Answer("X", "3000"));
    ASSERT_TRUE(Answer("Y", "3000"));

    // Small enough that the map lies under the corner before the scroll bars come.
    constexpr int kWidth = 300, kHeight = 200;
    X().Resize(App().MainWindow(), kWidth, kHeight);
    ASSERT_TRUE(WaitUntil([&] {
        std::optional<TopWindow> w = App().MainWindowNow();
        return w && w->bounds.width == kWidth && w->bounds.height == kHeight;
    }));

    // The last few pixels of the window's inside, well within the square at any scroll
    // bar thickness. The new size is painted in the window's own time after it is taken;
    // once the corner shows the face it must stay so when the program has handled all.
    const Rect corner{kWidth - 6, kHeight - 6, 6, 6};
    auto notFace = [&](const Image& i) { return i.Count([&](Rgb c) { return !c.Near(face, 3); }); };
    WaitForPicture(corner, [&](const Image& i) { return notFace(i) == 0; });
    ASSERT_TRUE(X().Settle(App().MainWindow()));
    const Image shown = CaptureClient(corner);
    const std::filesystem::path shot =
        CaptureClient({0, 0, kWidth, kHeight}).Save(std::filesystem::path(E2E_SCREENSHOT_DIR) / "ScrollCorner");
    EXPECT_EQ(notFace(shown), 0) << "corner pixels not the window's face " << face << ", e.g. " << shown.At(0, 0)
                                 << "; " << shot;
    // The scroll bars are drawn into the main window, not shown as windows of their own
    // (which the prompts used above once made them).
    EXPECT_TRUE(X().Children(App().MainWindow()).empty());
}

}  // namespace
}  // namespace e2e
