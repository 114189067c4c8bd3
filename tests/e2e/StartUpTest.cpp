// What the user sees when Classroom Map starts, and how it ends.
#include "Harness.h"

namespace e2e {
namespace {

class StartUpTest : public ProgramTest {};

TEST_F(StartUpTest, MainWindowStandsWhereTheFormSaysWithItsClientSize) {
    std::optional<TopWindow> main = App().MainWindowNow();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->bounds.x, 208);
    EXPECT_EQ(main->bounds.y, 71);
    EXPECT_EQ(main->bounds.width, 640);
    EXPECT_EQ(main->bounds.height, 535);
    EXPECT_TRUE(App().Dialogs().empty());
}

TEST_F(StartUpTest, MainWindowHasNoTitle) {
    for (const char* property : {"_NET_WM_NAME", "WM_NAME"})
        EXPECT_EQ(X().TextProperty(App().MainWindow(), property).value_or(""), "") << property;
}

struct MapPoint {
    const char* name;
    Point client;
    Rgb colour;
};

class MapColourTest : public ProgramTest, public ::testing::WithParamInterface<MapPoint> {};

TEST_P(MapColourTest, ShowsTheMapsColourThere) {
    const MapPoint& p = GetParam();
    // The start waited for one point of the floor; the rest of the first frame may follow.
    Rgb shown;
    EXPECT_TRUE(WaitUntil([&] { return (shown = ClientPixel(p.client)).Near(p.colour, 12); }))
        << "at client " << p.client << ": " << shown << ", expected about " << p.colour;
}

INSTANTIATE_TEST_SUITE_P(StartUp, MapColourTest,
                         ::testing::Values(MapPoint{"FloorTopLeft", {20, 100}, {9, 142, 37}},
                                           MapPoint{"FloorRightOfTheDesks", {600, 300}, {9, 142, 37}},
                                           MapPoint{"FloorBetweenTheRows", {300, 80 + 120}, {9, 142, 37}},
                                           MapPoint{"FloorBottomLeft", {20, 500}, {9, 142, 37}},
                                           MapPoint{"FirstDeskRow", {100, 80 + 90}, {226, 194, 146}},
                                           MapPoint{"LastDeskRow", {450, 80 + 378}, {226, 194, 146}},
                                           MapPoint{"TeachersDesk", {260, 80 + 32}, {226, 194, 146}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUpTest, ToolBarCoversTheTopAndIsNotPartOfTheMap) {
    const Image bar = CaptureClient(kToolBar);
    EXPECT_EQ(bar.Count([](Rgb c) { return c.Near(kFloor, 40); }), 0) << "green pixels in the toolbar";
}

// The Add button's glyph is drawn with its black ground left out: the off-white computer
// shows on the button face, and not one pixel of the black square does.
TEST_F(StartUpTest, AddButtonGlyphLeavesItsBlackGroundOut) {
    const Image glyph = ReadBitmap24(PictureFile("glyph1.bmp"));
    const Rgb ground{0, 0, 0};
    const Rect button = kButtonRects[0];
    const Image face = CaptureClient(button);

    // Where the glyph is on the button: the place where every non-ground pixel shows.
    std::optional<Point> at;
    for (int y = 0; y + glyph.Height() <= face.Height() && !at; ++y)
        for (int x = 0; x + glyph.Width() <= face.Width() && !at; ++x) {
            bool all = true;
            for (int gy = 0; gy < glyph.Height() && all; ++gy)
                for (int gx = 0; gx < glyph.Width() && all; ++gx)
                    if (glyph.At(gx, gy) != ground) all = face.At(x + gx, y + gy).Near(glyph.At(gx, gy), 3);
            if (all) at = Point{x, y};
        }
    ASSERT_TRUE(at) << "the off-white computer of the Add glyph is not on the button";

    // The button face beside the glyph, inside the bevel.
    const Rgb buttonFace = face.At(4, at->y + glyph.Height() / 2);
    ASSERT_FALSE(buttonFace.Near(ground, 20)) << buttonFace;
    int groundShown = 0, faceMissing = 0;
    for (int gy = 0; gy < glyph.Height(); ++gy)
        for (int gx = 0; gx < glyph.Width(); ++gx) {
            const Rgb shown = face.At(at->x + gx, at->y + gy);
            groundShown += shown == ground;
            if (glyph.At(gx, gy) == ground) faceMissing += !shown.Near(buttonFace, 3);
        }
    EXPECT_EQ(groundShown, 0) << "black pixels inside the glyph";
    EXPECT_EQ(faceMissing, 0) << "ground pixels not showing the button face " << buttonFace;
}

TEST_F(StartUpTest, ClosingTheMainWindowEndsTheProgramWithZero) {
    App().Close();
    const std::optional<int> code = App().WaitForExit();
    ASSERT_TRUE(code.has_value()) << "still running after the close request";
    EXPECT_EQ(*code, 0) << "above 128: ended by signal code-128\n" << App().Log();
}

}  // namespace
}  // namespace e2e
