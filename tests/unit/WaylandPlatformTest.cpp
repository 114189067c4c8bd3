// Whether the window system is Wayland, which the Qt backend decides once from Qt's
// platform name: there the host asks for no pointer grab while a control holds the mouse
// (the compositor keeps the pointer with the window while a button is held, and its plugin
// refuses, with a warning, any grab but a popup's), and the dialogs show inside the main
// window. Qt names one platform for each of the Wayland plugin's ways of drawing.
#include <gtest/gtest.h>

#include <QString>

#include "TestSupport.h"
#include "qt/WindowSystem.h"

namespace {

using test_support::PrintTo;

struct PlatformRow {
    std::string name;
    const char* platform;
    bool wayland;
};

class WaylandPlatform : public testing::TestWithParam<PlatformRow> {};

TEST_P(WaylandPlatform, IsToldByQtsPlatformName) {
    EXPECT_EQ(IsWaylandPlatform(QString::fromLatin1(GetParam().platform)), GetParam().wayland);
}

INSTANTIATE_TEST_SUITE_P(Platforms, WaylandPlatform,
                         testing::Values(PlatformRow{"x11", "xcb", false}, PlatformRow{"wayland", "wayland", true},
                                         PlatformRow{"wayland_with_egl", "wayland-egl", true},
                                         PlatformRow{"wayland_with_software_drawing", "wayland-brcm", true},
                                         PlatformRow{"tests_offscreen_platform", "offscreen", false}),
                         toolkit_test::RowName<PlatformRow>);

}  // namespace
