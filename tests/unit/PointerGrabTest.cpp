// While a control holds the mouse, the host asks for a pointer grab only where the
// window system needs one: on Wayland the compositor keeps the pointer with the window
// while a button is held, and its plugin refuses (with a warning) any grab but a popup's.
#include <gtest/gtest.h>

#include <QString>

#include "TestSupport.h"
#include "qt/QtHostWindow.h"

namespace {

using test_support::PrintTo;

struct GrabRow {
    std::string name;
    const char* platform;
    bool asks;
};

class PointerGrab : public testing::TestWithParam<GrabRow> {};

TEST_P(PointerGrab, IsAskedForOnlyWhereThePlatformNeedsIt) {
    EXPECT_EQ(AsksForPointerGrab(QString::fromLatin1(GetParam().platform)), GetParam().asks);
}

INSTANTIATE_TEST_SUITE_P(Platforms, PointerGrab,
                         testing::Values(GrabRow{"x11", "xcb", true}, GrabRow{"wayland", "wayland", false},
                                         GrabRow{"wayland_with_egl", "wayland-egl", false},
                                         GrabRow{"wayland_with_software_drawing", "wayland-brcm", false},
                                         GrabRow{"tests_offscreen_platform", "offscreen", true}),
                         toolkit_test::RowName<GrabRow>);

}  // namespace
