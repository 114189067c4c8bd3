// The error display as a user sees it with the longest messages the program can give: the
// whole text is drawn, in several lines, and the box stays on the screen.
#include <X11/keysym.h>

#include "Harness.h"

namespace e2e {
namespace {

struct LongMessage {
    const char* name;
    // Run before the Add command whose answers fail (a computer to collide with).
    std::optional<std::pair<std::string, Point>> before;
    std::vector<std::pair<std::string, std::string>> answers;  // prompt title, typed text
};

const std::string kLongName = "Pc" + std::string(253, 'q');

class LongMessageTest : public ProgramTest, public ::testing::WithParamInterface<LongMessage> {
protected:
    // Rows of the box that carry dark writing, grouped into bands of touching rows: one
    // band for each line of text.
    static int TextLines(const Image& box) {
        int lines = 0;
        bool inLine = false;
        for (int y = 0; y < box.Height(); ++y) {
            bool ink = false;
            for (int x = 0; x < box.Width() && !ink; ++x) {
                const Rgb c = box.At(x, y);
                ink = c.r + c.g + c.b < 150 && std::abs(c.r - c.g) < 30;  // dark grey to black, not the icon's red
            }
            if (ink && !inLine) ++lines;
            inLine = ink;
        }
        return lines;
    }
};

TEST_P(LongMessageTest, IsDrawnWholeInSeveralLinesInsideTheScreen) {
    const LongMessage& c = GetParam();
    if (c.before) {
        ASSERT_TRUE(AddComputer(c.before->first, c.before->second));
    }
    Click(kButtonCentres[0]);
    for (const auto& [title, text] : c.answers) ASSERT_TRUE(Answer(title, text));

    std::optional<TopWindow> box = App().WaitForDialog(kProgramTitle);
    ASSERT_TRUE(box) << "no error display";
    // The box is on the screen before its first paint has reached it: read it until its
    // text shows, where it is then.
    Image shown;
    WaitUntil([&] {
        if (std::optional<TopWindow> now = X().Window(box->id)) box = now;
        shown = X().Capture(box->bounds);
        return TextLines(shown) >= 5;
    });
    const std::filesystem::path shot =
        shown.Save(std::filesystem::path(E2E_SCREENSHOT_DIR) / (std::string("ErrorDisplay_") + c.name));
    const Image screen = X().CaptureScreen();

    EXPECT_GE(box->bounds.x, 0) << shot;
    EXPECT_GE(box->bounds.y, 0) << shot;
    EXPECT_LE(box->bounds.x + box->bounds.width, screen.Width()) << shot;
    EXPECT_LE(box->bounds.y + box->bounds.height, screen.Height()) << shot;
    // About 300 characters at about 7 pixels each do not fit on one line of a box that
    // fits the screen; at least four lines of text above the OK button, none cut off at the box's edge.
    EXPECT_GE(TextLines(shown), 5) << shot;
    EXPECT_LT(box->bounds.width, 800) << shot;
    ASSERT_TRUE(DismissErrorDisplay());
}

INSTANTIATE_TEST_SUITE_P(
    ErrorDisplay, LongMessageTest,
    ::testing::Values(LongMessage{"InvalidName", std::nullopt, {{"新增", "1" + std::string(254, 'a')}}},
                      LongMessage{"LongXAnswer", std::nullopt, {{"新增", "PC1"}, {"X", std::string(254, '7') + "x"}}},
                      LongMessage{"NameInUse", std::make_pair(kLongName, Point{300, 150}), {{"新增", kLongName}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
