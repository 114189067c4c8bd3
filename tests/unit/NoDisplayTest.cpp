// The line said when no display can be reached names the one the program tried, as Qt
// chooses it from the environment; the line said when the display goes names the one in use.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TestSupport.h"
#include "qt/QtApplication.h"

namespace {

using test_support::PrintTo;

struct NoDisplayRow {
    std::string name;
    // Holds just the variables that count as set. A name missing from the map is read as unset,
    // which is not the same as set to an empty string.
    std::map<std::string, std::string> environment;
    std::string line;
};

class NoDisplay : public testing::TestWithParam<NoDisplayRow> {};

TEST_P(NoDisplay, NamesTheDisplayTried) {
    const NoDisplayRow& row = GetParam();
    // The lookup takes the place of getenv, so the test neither reads nor changes the process's
    // own environment. It returns nullptr for an unset name, as getenv does. The returned pointer
    // stays good because the row outlives the call.
    const std::string said = NoDisplayMessage([&](const char* name) -> const char* {
        auto it = row.environment.find(name);
        return it == row.environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(said, row.line);
}

// QT_QPA_PLATFORM decides when it is set. Without it, WAYLAND_DISPLAY or an XDG_SESSION_TYPE of
// wayland puts Wayland first, and a DISPLAY set as well is named as the second one tried:
// 'wayland-0' nor ':1'. A Wayland row without WAYLAND_DISPLAY expects the name 'wayland-0', while
// an X row without DISPLAY has no default to name and says that the variable is not set.
INSTANTIATE_TEST_SUITE_P(
    Environments, NoDisplay,
    testing::Values(
        NoDisplayRow{"nothing_set", {}, "cannot connect to a display: DISPLAY is not set"},
        NoDisplayRow{"x11_display", {{"DISPLAY", ":5"}}, "cannot connect to the display ':5'"},
        NoDisplayRow{"x11_asked_for",
                     {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", "host:0.0"}},
                     "cannot connect to the display 'host:0.0'"},
        NoDisplayRow{"x11_asked_for_without_display",
                     {{"QT_QPA_PLATFORM", "xcb"}},
                     "cannot connect to a display: DISPLAY is not set"},
        NoDisplayRow{"wayland_asked_for",
                     {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-1"}},
                     "cannot connect to the Wayland display 'wayland-1'"},
        NoDisplayRow{"wayland_asked_for_default_socket",
                     {{"QT_QPA_PLATFORM", "wayland"}},
                     "cannot connect to the Wayland display 'wayland-0'"},
        NoDisplayRow{"wayland_session_then_x11",
                     {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}},
                     "cannot connect to the Wayland display 'wayland-0' nor to the X display ':1'"},
        NoDisplayRow{"wayland_session_only",
                     {{"XDG_SESSION_TYPE", "wayland"}},
                     "cannot connect to the Wayland display 'wayland-0'"},
        NoDisplayRow{"other_window_system", {{"QT_QPA_PLATFORM", "eglfs"}}, "cannot start the window system 'eglfs'"}),
    toolkit_test::RowName<NoDisplayRow>);

// The line said when the display the program runs on goes: the one Qt's platform uses.
struct LostDisplayRow {
    std::string name;
    // Passed to LostDisplayMessage directly: by the time a display is lost the platform is known,
    // so it is not worked out from the environment again.
    std::string platform;
    std::map<std::string, std::string> environment;
    std::string line;
};

class LostDisplay : public testing::TestWithParam<LostDisplayRow> {};

TEST_P(LostDisplay, NamesTheDisplayInUse) {
    const LostDisplayRow& row = GetParam();
    // Same lookup as in the test above: nullptr stands for a variable that is not set.
    const std::string said = LostDisplayMessage(row.platform, [&](const char* name) -> const char* {
        auto it = row.environment.find(name);
        return it == row.environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(said, row.line);
}

// The first two rows share one environment with both displays set and differ in the platform
// alone, so the platform must pick which variable is named. The last row has an empty environment
// and a longer platform name, and still expects the default Wayland name.
INSTANTIATE_TEST_SUITE_P(Platforms, LostDisplay,
                         testing::Values(LostDisplayRow{"x11",
                                                        "xcb",
                                                        {{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "wayland-1"}},
                                                        "lost the connection to the display ':5'"},
                                         LostDisplayRow{"wayland",
                                                        "wayland",
                                                        {{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "wayland-1"}},
                                                        "lost the connection to the Wayland display 'wayland-1'"},
                                         LostDisplayRow{"wayland_egl_default_socket",
                                                        "wayland-egl",
                                                        {},
                                                        "lost the connection to the Wayland display 'wayland-0'"}),
                         toolkit_test::RowName<LostDisplayRow>);

}  // namespace
