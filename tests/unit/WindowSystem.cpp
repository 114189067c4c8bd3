// Every in-process test runs on one connection to the window system, made once before the
// first test the way the program makes it: by the application's Initialize.
#include <gtest/gtest.h>

#include "Application.h"

namespace {

class WindowSystem : public testing::Environment {
public:
    void SetUp() override { Application->Initialize(); }
};

[[maybe_unused]] testing::Environment* const gWindowSystem = testing::AddGlobalTestEnvironment(new WindowSystem);

}  // namespace
