// A widget's drawn settings (bevels, edges, gaps) can change while it is on the screen: each
// change must show at once, with the window then holding what painting it anew gives.

#include <functional>

#include "Panel.h"
#include "RowName.h"
#include "SpeedButton.h"
#include "TestSupport.h"
#include "ToolBar.h"

namespace {

using test_support::PrintTo;

using toolkit_test::HostWidget;
using toolkit_test::ToolkitTestWithParam;

// A form with a panel and a toolbar holding one captioned button, each at its defaults.
struct Scene {
    // Every control below is created with this form as its owner and nothing here deletes them, so
    // the raw pointers are good only while the form lives.
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TPanel* panel = nullptr;
    TToolBar* bar = nullptr;
    TSpeedButton* button = nullptr;

    Scene() {
        form->SetBounds(0, 0, 300, 200);
        bar = new TToolBar(form.get());
        bar->SetParent(form.get());
        bar->SetButtonHeight(40);
        button = new TSpeedButton(form.get());
        // The form owns the button but the toolbar is its parent, so its bounds count from the
        // toolbar's corner.
        button->SetParent(bar);
        button->SetBounds(0, 0, 60, 40);
        button->SetCaption("Add");
        panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(40, 100, 120, 60);
    }
};

using toolkit_test::OnScreen;
using toolkit_test::PaintedAnew;

struct SettingRow {
    std::string name;
    // Runs on a scene that is already on the screen, after its first picture was taken.
    std::function<void(Scene&)> change;
};

class SettingRepaint : public ToolkitTestWithParam<SettingRow> {};

// The first check keeps a row from passing with a setting that draws nothing; the second finds
// parts left stale. The test itself never asks for a repaint, so the setter has to.
TEST_P(SettingRepaint, ShowsAtOnce) {
    Scene scene;
    toolkit_test::ShowForm(*scene.form);
    // Lets the first painting finish, so that a leftover paint is not mistaken for the effect of
    // the change.
    Application->ProcessMessages();
    QWidget* host = HostWidget(*scene.form);
    const QImage before = OnScreen(host);

    GetParam().change(scene);
    Application->ProcessMessages();

    const QImage after = OnScreen(host);
    EXPECT_NE(after, before) << "the change does not show";
    EXPECT_EQ(after, PaintedAnew(host));
}

// Each name becomes part of a test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingRepaint,
    testing::Values(SettingRow{"panel_inner_bevel", [](Scene& s) { s.panel->SetBevelInner(TBevelCut::bvLowered); }},
                    SettingRow{"panel_outer_bevel", [](Scene& s) { s.panel->SetBevelOuter(TBevelCut::bvLowered); }},
                    SettingRow{"panel_bevel_width", [](Scene& s) { s.panel->SetBevelWidth(3); }},
                    SettingRow{"panel_border_width",
                               [](Scene& s) {
                                   s.panel->SetBevelInner(TBevelCut::bvRaised);
                                   // Paints the new bevel first; otherwise its pending repaint
                                   // would also draw the border width and hide a setter that asks
                                   // for none. The earlier picture predates both changes, so here
                                   // the comparison with a fresh painting is what counts.
                                   Application->ProcessMessages();
                                   s.panel->SetBorderWidth(4);
                               }},
                    SettingRow{"toolbar_without_top_edge", [](Scene& s) { s.bar->SetEdgeTop(false); }},
                    SettingRow{"flat_button", [](Scene& s) { s.button->SetFlat(true); }},
                    SettingRow{"button_spacing",
                               [](Scene& s) {
                                   s.button->Glyph()->LoadFromFile(CLASSROOM_PICTURE_DIR "/glyph1.bmp");
                                   // As above, the glyph is painted before the spacing changes.
                                   // The spacing needs both glyph and caption to show.
                                   Application->ProcessMessages();
                                   s.button->SetSpacing(0);
                               }}),
    test_support::RowName<SettingRow>);

}  // namespace
