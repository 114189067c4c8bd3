// The installed program as a new user meets it: started from where the package put it, with
// an empty home and no XDG_DATA_HOME, it adds a computer through the prompts and shows the
// sample icon the install put in the system's data folder, with the name under it. It runs
// when CLASSROOM_MAP_INSTALLED names the installed program (the package check sets it) and is
// skipped otherwise. The toolbar's Chinese captions must be drawn with the installed font's
// characters: where no font has them, every character comes out as the same empty box.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <vector>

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

// Writing on the grey button face.
bool IsInk(Rgb c) { return c.r + c.g + c.b < 250; }

// The caption of a toolbar button: the lowest band of dark rows inside its bevel (the glyph
// is drawn above it, with rows of plain face between them).
Image CaptionOf(const Image& button) {
    const Image face = button.Crop({3, 3, button.Width() - 6, button.Height() - 6});
    auto rowHasInk = [&](int y) {
        for (int x = 0; x < face.Width(); ++x)
            if (IsInk(face.At(x, y))) return true;
        return false;
    };
    int bottom = face.Height() - 1;
    while (bottom >= 0 && !rowHasInk(bottom)) --bottom;
    if (bottom < 0) return {};
    int top = bottom;
    while (top > 0 && rowHasInk(top - 1)) --top;
    return face.Crop({0, top, face.Width(), bottom - top + 1});
}

// How many pixels of the two captions differ at their best alignment, shifted up to two
// pixels either way (the smaller is compared inside the larger's height).
int DifferenceOfCaptions(const Image& a, const Image& b) {
    const int height = std::min(a.Height(), b.Height());
    int least = a.Width() * height;
    for (int dy = 0; dy <= std::max(a.Height(), b.Height()) - height; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int differ = 0;
            for (int y = 0; y < height; ++y)
                for (int x = std::max(0, -dx); x < a.Width() && x + dx < b.Width(); ++x) {
                    const Rgb pa = a.At(x, a.Height() > height ? y + dy : y);
                    const Rgb pb = b.At(x + dx, b.Height() > height ? y + dy : y);
                    differ += !pa.Near(pb, 60);
                }
            least = std::min(least, differ);
        }
    return least;
}

TEST_F(InstalledProgramTest, DrawsTheToolbarsChineseCaptionsWithTheirOwnCharacters) {
    // 新增, 移除 and 儲存 are two characters each: drawn as boxes they would look alike.
    struct Caption {
        const char* text;
        int button;
    };
    const Caption captions[] = {{"新增", 0}, {"移除", 1}, {"儲存", 3}};
    std::vector<Image> drawn(std::size(captions));
    auto allWritten = [&] {
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            drawn[i] = CaptionOf(CaptureClient(kButtonRects[captions[i].button]));
            if (drawn[i].Count(IsInk) == 0) return false;
        }
        return true;
    };
    ASSERT_TRUE(WaitUntil(allWritten)) << "nothing written under the glyphs";
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_GT(DifferenceOfCaptions(drawn[i], drawn[j]), 20)
                << captions[i].text << " and " << captions[j].text << " are drawn alike";
}

}  // namespace
}  // namespace e2e
