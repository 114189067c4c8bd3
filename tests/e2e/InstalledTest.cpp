// The installed program as a new user meets it: started from where the package put it, with
// an empty home and no XDG_DATA_HOME, it adds a computer through the prompts and shows the
// sample icon the install put in the system's data folder, with the name under it. It runs
// when CLASSROOM_MAP_INSTALLED names the installed program (the package check sets it) and is
// skipped otherwise.
#include <cstdlib>
#include <filesystem>

#include "Harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class InstalledProgramTest : public ProgramTest {
protected:
    void SetUp() override {
        const char* installed = std::getenv("CLASSROOM_MAP_INSTALLED");
        if (!installed || !*installed) GTEST_SKIP() << "CLASSROOM_MAP_INSTALLED names no installed program";
        FInstalled = installed;
        ProgramTest::SetUp();
    }
    Program::Options Options() const override { return {.installIcon = false, .installed = FInstalled}; }

private:
    fs::path FInstalled;
};

TEST_F(InstalledProgramTest, AddsAComputerWithTheInstalledSampleIcon) {
    const Point at{300, 150};
    const Rect label{at.x, at.y + kIconSize, 20, 10};
    const Image mapUnderLabel = CaptureClient(label);
    ASSERT_TRUE(fs::is_empty(App().Home())) << "the home was not empty at the start";

    // The icon is checked pixel for pixel against the sample the build draws.
    ASSERT_TRUE(AddComputer("PC01", at));
    EXPECT_TRUE(App().Dialogs().empty()) << "an error display or prompt is open";

    // The name label is a control of its own, which may reach the screen after the icon.
    const int area = label.width * label.height;
    auto changed = [&](const Image& i) { return i.CountDifferences(mapUnderLabel, 12); };
    auto ink = [](const Image& i) { return i.Count([](Rgb c) { return c.r + c.g + c.b < 300; }); };
    const Image shown = WaitForPicture(label, [&](const Image& i) { return changed(i) > area / 2 && ink(i) > 0; });
    EXPECT_GT(changed(shown), area / 2) << "no label where the map was";
    EXPECT_GT(ink(shown), 0) << "no writing in the label";
}

}  // namespace
}  // namespace e2e
