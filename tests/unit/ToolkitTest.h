// The fixture of the toolkit's own tests that are about the core, whichever backend is
// linked in: the Qt one here, the Win32 one in the Windows build's tests under Wine.
#pragma once

#include <gtest/gtest.h>

#include "Application.h"
#include "Controls.h"
#include "RowName.h"

namespace toolkit_test {

using test_support::RowName;

// Capture is global to the program: every test ends with nobody holding the mouse,
// so one test's hold never routes the next test's events.
class ToolkitTest : public testing::Test {
protected:
    void TearDown() override {
        ReleaseCapture();
        Application->ProcessMessages();
    }
};

template <typename Row>
class ToolkitTestWithParam : public ToolkitTest, public testing::WithParamInterface<Row> {};

}  // namespace toolkit_test
