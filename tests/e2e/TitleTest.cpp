// The program's title comes from its file name and is the error display's caption: a
// name that starts with "." gives a box without a caption, and every character after the
// first is lowered, accented capitals too.
#include <X11/keysym.h>

#include "Harness.h"

namespace e2e {
namespace {

struct TitleCase {
    const char* name;
    std::string fileName;
    std::string caption;
};

class TitleTest : public ProgramTest, public ::testing::WithParamInterface<TitleCase> {
protected:
    std::string FileName() const override { return GetParam().fileName; }
};

TEST_P(TitleTest, IsTheErrorDisplaysCaption) {
    Click(kButtonCentres[0]);
    ASSERT_TRUE(Answer("新增", "PC1"));
    ASSERT_TRUE(Answer("X", "abc"));

    std::optional<TopWindow> box = App().WaitForDialog(GetParam().caption);
    ASSERT_TRUE(box) << "no error display captioned \"" << GetParam().caption << "\"";
    ASSERT_TRUE(X().Settle(box->id));
    EXPECT_EQ(X().TextProperty(box->id, "_NET_WM_NAME").value_or(""), GetParam().caption);
    // The Latin-1 name says the same, or nothing when there is no caption.
    EXPECT_EQ(X().TextProperty(box->id, "WM_NAME").has_value(), !GetParam().caption.empty());
    X().PressKey(XK_Return);
    EXPECT_TRUE(App().WaitUntilGone(box->id));
}

INSTANTIATE_TEST_SUITE_P(FileNames, TitleTest,
                         ::testing::Values(TitleCase{"StartingWithADot", ".classroom-map", ""},
                                           TitleCase{"Capitals", "CLASSROOM-MAP.BIN", "Classroom-map"},
                                           TitleCase{"AccentedCapitals", "A\xC3\x89X", "A\xC3\xA9x"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
