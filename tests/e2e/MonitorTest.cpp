// On two monitors the error display opens on the monitor of the window that was active,
// as a dialog of that window, even when the pointer is on the other monitor; the prompts,
// dialogs of the main window too, stay centred on the screen.
#include <X11/keysym.h>

#include <cstdlib>

#include "Harness.h"

namespace e2e {
namespace {

// The X server's 1280-pixel-wide screen shown as two monitors side by side.
class TwoMonitorTest : public ProgramTest {
protected:
    static constexpr int kSplit = 640;

    void SetUp() override {
        const std::string xrandr = "xrandr -d " + X().DisplayName();
        ASSERT_EQ(std::system((xrandr + " --setmonitor Left 640/170x1024/270+0+0 none && " + xrandr +
                               " --setmonitor Right 640/170x1024/270+640+0 none && " + xrandr +
                               " --delmonitor screen >/dev/null 2>&1; true")
                                  .c_str()),
                  0);
        FSplit = true;
        ProgramTest::SetUp();
    }
    void TearDown() override {
        ProgramTest::TearDown();
        if (FSplit) {
            const std::string xrandr = "xrandr -d " + X().DisplayName();
            [[maybe_unused]] int ignored =
                std::system((xrandr + " --delmonitor Left; " + xrandr + " --delmonitor Right; true").c_str());
        }
    }

private:
    bool FSplit = false;
};

TEST_F(TwoMonitorTest, ErrorDisplayOpensOverTheMainWindowsMonitor) {
    Click(kButtonCentres[0]);
    ASSERT_TRUE(Answer("新增", "PC1"));
    std::optional<TopWindow> prompt = App().WaitForDialog("X");
    ASSERT_TRUE(prompt);
    // The user has put the main window on the right monitor; the prompt sits on the left one,
    // and the pointer is there when the answer is given.
    X().Move(App().MainWindow(), {kSplit + 100, 100});
    ASSERT_TRUE(WaitUntil([&] {
        std::optional<TopWindow> w = App().MainWindowNow();
        return w && w->bounds.x == kSplit + 100;
    }));
    X().MoveTo({100, 900});
    X().Type("abc");
    X().PressKey(XK_Return);

    std::optional<TopWindow> box = App().WaitForDialog(kProgramTitle);
    ASSERT_TRUE(box) << "no error display";
    const int centre = box->bounds.x + box->bounds.width / 2;
    EXPECT_GE(box->bounds.x, kSplit) << "the box's centre is at x " << centre;
    EXPECT_EQ(X().TransientFor(box->id), App().MainWindow()) << "the box is not a dialog of the main window";
    ASSERT_TRUE(DismissErrorDisplay());
}

TEST_F(TwoMonitorTest, PromptsStayCentredOnTheScreen) {
    Click(kButtonCentres[0]);
    std::optional<TopWindow> prompt = App().WaitForDialog("新增");
    ASSERT_TRUE(prompt);
    std::optional<TopWindow> main = App().MainWindowNow();
    ASSERT_TRUE(main);
    // Centred on the first monitor, the one Qt counts as primary, not over the main window.
    const int centre = prompt->bounds.x + prompt->bounds.width / 2;
    EXPECT_NEAR(centre, kSplit / 2, 2);
    EXPECT_EQ(X().TransientFor(prompt->id), App().MainWindow()) << "a prompt that is no dialog of the main window";
}

}  // namespace
}  // namespace e2e
