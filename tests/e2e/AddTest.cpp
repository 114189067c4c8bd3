// The Add command as a user runs it: the Add button, three prompts answered from the
// keyboard, and the computer that appears on the classroom map, or the error display.
#include <X11/keysym.h>

#include "Harness.h"

#include <cstdint>
#include <filesystem>

namespace e2e {
namespace {

class AddTest : public ProgramTest {
protected:
    // The form's own face, between the toolbar and the map, where nothing else is drawn.
    Rgb FormFace() const { return ClientPixel({600, 76}); }
};

TEST_F(AddTest, ComputerAppearsWhereAskedWithItsNameUnderIt) {
    const Point at{300, 150};
    const Rect label{at.x, at.y + kIconSize, 20, 10};
    const Image mapUnderLabel = CaptureClient(label);

    ASSERT_TRUE(AddComputer("PC01", at));
    EXPECT_TRUE(App().Dialogs().empty());

    // The name label: the form's face with dark writing on it, where the map was. It is a
    // control of its own, which may reach the screen after the icon.
    const Rgb face = FormFace();
    const int area = label.width * label.height;
    auto changed = [&](const Image& i) { return i.CountDifferences(mapUnderLabel, 12); };
    auto map = [](const Image& i) { return i.Count([](Rgb c) { return c.Near(kFloor, 12) || c.Near(kWood, 12); }); };
    auto ground = [&](const Image& i) { return i.Count([&](Rgb c) { return c.Near(face, 3); }); };
    auto ink = [](const Image& i) { return i.Count([](Rgb c) { return c.r + c.g + c.b < 300; }); };
    const Image shown = WaitForPicture(label, [&](const Image& i) {
        return changed(i) > area / 2 && map(i) == 0 && ground(i) > area / 4 && ink(i) > 0;
    });
    EXPECT_GT(changed(shown), area / 2) << "the map still shows under the icon";
    EXPECT_EQ(map(shown), 0);
    EXPECT_GT(ground(shown), area / 4) << "label ground " << face;
    EXPECT_GT(ink(shown), 0) << "no writing in the label";
}

TEST_F(AddTest, BadXShowsTheErrorDisplayAndTheWindowTakesInputAgain) {
    Click(kButtonCentres[0]);
    ASSERT_TRUE(Answer("新增", "PC02"));
    ASSERT_TRUE(Answer("X", "abc"));

    std::optional<TopWindow> box = App().WaitForDialog(kProgramTitle);
    ASSERT_TRUE(box) << "no error display";
    EXPECT_EQ(X().TextProperty(box->id, "WM_NAME").value_or("(none)"), kProgramTitle);
    ASSERT_TRUE(DismissErrorDisplay());
    EXPECT_TRUE(App().Dialogs().empty());

    EXPECT_TRUE(AddComputer("PC03", {400, 300}));
}

// A click on Add that comes with the Return answering a prompt (one batch of input, as a
// fast hand gives it) reaches a main window that still waits for the add: it starts
// nothing, and the add goes on to its next prompt.
TEST_F(AddTest, AClickOnAddSentWithTheAnswerStartsNoSecondAdd) {
    // The first dialog other than `answered` to take the keyboard.
    auto next = [&](XWindowId answered) {
        std::optional<TopWindow> shown;
        WaitUntil([&] {
            for (const TopWindow& w : App().Dialogs())
                if (w.id != answered && X().HasFocus(w.id)) shown = w;
            return shown.has_value();
        });
        return shown;
    };
    auto answerWithAClickOnAdd = [&](const TopWindow& prompt, const std::string& text) {
        X().Type(text);
        X().Together([&] {
            X().PressKey(XK_Return);
            X().Click(App().Screen(kButtonCentres[0]));
        });
        return next(prompt.id);
    };
    // Enough rounds for the batch to be read together many times over: before the mend,
    // the second round or so already opened a second name prompt.
    constexpr int kRounds = 10;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Click(kButtonCentres[0]);
        std::optional<TopWindow> prompt = App().WaitForDialog("新增");
        ASSERT_TRUE(prompt);
        // The name and X answered each with the click; the prompt after each is the add's own.
        for (auto [text, nextTitle] :
             {std::pair<std::string, std::string>{"pc" + std::to_string(round), "X"}, {"300", "Y"}}) {
            prompt = answerWithAClickOnAdd(*prompt, text);
            ASSERT_TRUE(prompt) << "no prompt took the keyboard after the answer " << text;
            ASSERT_EQ(prompt->title, nextTitle) << "after the answer " << text;
            EXPECT_EQ(App().Dialogs().size(), 1u) << "another window stayed beside the prompt";
        }
        ASSERT_TRUE(Answer("Y", "200"));
        ASSERT_TRUE(WaitForIconAt({300, 200}));
        ASSERT_TRUE(NoDialogOpens());
    }
}

// The computer icon is read from the user's drive D: at every add; without it the add
// stops at the error display and the map stays as it was.
class AddWithoutIconTest : public ProgramTest {
protected:
    Program::Options Options() const override { return {.installIcon = false}; }
};

TEST_F(AddWithoutIconTest, ShowsTheErrorDisplayAndAddsNothing) {
    const Point at{300, 150};
    const Rect place{at.x, at.y, kIconSize, kIconSize + 16};
    const Image before = CaptureClient(place);

    Click(kButtonCentres[0]);
    ASSERT_TRUE(Answer("新增", "PC01"));
    ASSERT_TRUE(Answer("X", std::to_string(at.x)));
    ASSERT_TRUE(Answer("Y", std::to_string(at.y)));
    ASSERT_TRUE(DismissErrorDisplay());

    // What the boxes covered is painted again in the window's own time; once it is, the
    // place shows what it showed before, and still does when the program has handled all.
    auto changed = [&](const Image& i) { return i.CountDifferences(before, 2); };
    EXPECT_EQ(changed(WaitForPicture(place, [&](const Image& i) { return changed(i) == 0; })), 0)
        << "something was drawn at the place asked";
    ASSERT_TRUE(X().Settle(App().MainWindow()));
    EXPECT_EQ(changed(CaptureClient(place)), 0) << "something was drawn at the place asked";
    Click(kButtonCentres[0]);
    EXPECT_TRUE(App().WaitForDialog("新增")) << "the Add button does not work after the failure";
}

// An icon file far larger than the machine's memory (a hole of a tebibyte, which takes no
// disk) is read only as far as its picture can use: after the sample it changes nothing, and
// alone it is no bitmap. Either way the add ends at once and the window takes input again.
class HugeIconFileTest : public ProgramTest {
protected:
    void MakeHuge(bool keepTheSample) {
        const std::filesystem::path icon = App().Home() / "data/classroom-map/drives/d/Project/icon/AddPc.bmp";
        if (!keepTheSample) std::filesystem::resize_file(icon, 0);
        std::filesystem::resize_file(icon, std::uintmax_t{1} << 40);
    }
};

TEST_F(HugeIconFileTest, ThatBeginsWithTheSampleShowsTheSample) {
    MakeHuge(true);
    ASSERT_TRUE(AddComputer("PC01", {300, 150}));
    EXPECT_TRUE(AddComputer("PC02", {400, 300}));
}

TEST_F(HugeIconFileTest, OfNothingShowsTheErrorDisplayAndTheWindowTakesInputAgain) {
    MakeHuge(false);
    Click(kButtonCentres[0]);
    ASSERT_TRUE(Answer("新增", "PC01"));
    ASSERT_TRUE(Answer("X", "300"));
    ASSERT_TRUE(Answer("Y", "150"));
    ASSERT_TRUE(DismissErrorDisplay());
    Click(kButtonCentres[0]);
    EXPECT_TRUE(App().WaitForDialog("新增")) << "the Add button does not work after the failure";
}

// A failed add must leave nothing behind: the half-made icon of the failed computer would
// otherwise lie over the top-left of the window and take presses meant for a computer there.
struct FailedAdd {
    const char* name;
    std::vector<std::pair<std::string, std::string>> answers;  // prompt title, typed text
};

class FailedAddTest : public ProgramTest, public ::testing::WithParamInterface<FailedAdd> {};

TEST_P(FailedAddTest, LeavesNothingThatSwallowsAPress) {
    const Point first{10, 80};
    ASSERT_TRUE(AddComputer("PCA", first));

    Click(kButtonCentres[0]);
    for (const auto& [title, text] : GetParam().answers) ASSERT_TRUE(Answer(title, text));
    ASSERT_TRUE(DismissErrorDisplay());

    const Point grab{16, 16};
    MoveTo(first + grab);
    X().Press(1);
    MoveAlong(first + grab, {{226, 246}});
    X().Release(1);
    EXPECT_TRUE(WaitForIconAt(Point{226, 246} - grab)) << "the first computer did not move";
}

INSTANTIATE_TEST_SUITE_P(Add, FailedAddTest,
                         ::testing::Values(FailedAdd{"BadX", {{"新增", "PCB"}, {"X", "abc"}}},
                                           FailedAdd{"BadY", {{"新增", "PCB"}, {"X", "5"}, {"Y", "abc"}}},
                                           FailedAdd{"NameInUse", {{"新增", "PCA"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
