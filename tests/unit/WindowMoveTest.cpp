// A window moved whole (the drag frame at every step) is shown at its new place by moving
// its pixels, and only what it uncovers is painted again. Whichever way a move is shown,
// the screen must then hold exactly what painting the whole form anew gives.

#include <functional>

#include "Panel.h"
#include "TestSupport.h"

namespace {

using test_support::PrintTo;

using toolkit_test::HostWidget;
using toolkit_test::PaintRecorder;
using toolkit_test::SolidControl;
using toolkit_test::ToolkitTestWithParam;

// A form whose face is stripes of colour, so that pixels put in the wrong place show, with
// a sunken frame holding a patch of its own in front of it.
struct Scene {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TPanel* frame = nullptr;
    SolidControl* patch = nullptr;

    Scene() {
        form->SetBounds(0, 0, 400, 300);
        for (int i = 0; i < 20; ++i)
            new SolidControl(form.get(), form.get(), "", {i * 19, 0, i * 19 + 19, 260},
                             RGBColor(10 * i, 250 - 10 * i, (i % 3) * 100));
        frame = new TPanel(form.get());
        frame->SetParent(form.get());
        frame->SetBevelInner(TBevelCut::bvLowered);
        frame->SetBevelOuter(TBevelCut::bvLowered);
        frame->SetBounds(100, 80, 36, 47);
        patch = new SolidControl(form.get(), frame, "", {4, 4, 28, 30}, RGBColor(0, 0, 255));
    }
    // Another window, made after the frame and so in front of it, over part of its path.
    TPanel* AddWindowInFront() const {
        auto* front = new TPanel(form.get());
        front->SetParent(form.get());
        front->SetBounds(120, 60, 50, 50);
        return front;
    }
    void MoveFrameBy(int dx, int dy) const {
        frame->SetBounds(frame->Left() + dx, frame->Top() + dy, frame->Width(), frame->Height());
    }
};

using toolkit_test::OnScreen;
using toolkit_test::PaintedAnew;

struct MoveRow {
    const char* name;
    // Changes the scene after it has been shown and painted; ends with the move watched.
    std::function<void(Scene&)> act;
    bool byPixels;  // whether the last move is shown by moving pixels
};

class WindowMove : public ToolkitTestWithParam<MoveRow> {};

TEST_P(WindowMove, ShowsWhatAFreshPaintShows) {
    Scene scene;
    toolkit_test::ShowForm(*scene.form);
    Application->ProcessMessages();
    QWidget* host = HostWidget(*scene.form);

    PaintRecorder recorder;
    host->installEventFilter(&recorder);
    GetParam().act(scene);
    const TRect to = scene.frame->BoundsRect();
    Application->ProcessMessages();
    host->removeEventFilter(&recorder);

    EXPECT_EQ(OnScreen(host), PaintedAnew(host));
    const QRect client(0, 0, scene.form->ClientWidth(), scene.form->ClientHeight());
    const QRegion newPlace = QRegion(to.Left, to.Top, to.Width(), to.Height()) & client;
    EXPECT_EQ((newPlace - recorder.painted).isEmpty(), !GetParam().byPixels)
        << "the new place was " << (GetParam().byPixels ? "painted again" : "not painted");
}

INSTANTIATE_TEST_SUITE_P(
    Moves, WindowMove,
    testing::Values(
        MoveRow{"a_few_pixels_right_and_down", [](Scene& s) { s.MoveFrameBy(6, 4); }, true},
        MoveRow{"back_and_forth_with_paints_between",
                [](Scene& s) {
                    for (int i = 0; i < 4; ++i) {
                        s.MoveFrameBy(i % 2 ? -6 : 6, i % 2 ? -4 : 4);
                        Application->ProcessMessages();
                    }
                    s.MoveFrameBy(-3, 7);
                },
                true},
        MoveRow{"several_moves_before_one_paint",
                [](Scene& s) {
                    s.MoveFrameBy(6, 4);
                    s.MoveFrameBy(6, 4);
                    s.MoveFrameBy(-20, 9);
                },
                true},
        MoveRow{"far_away_leaving_no_overlap", [](Scene& s) { s.MoveFrameBy(180, 120); }, true},
        MoveRow{"up_and_left", [](Scene& s) { s.MoveFrameBy(-50, -30); }, true},
        MoveRow{"its_content_changed_and_not_yet_painted",
                [](Scene& s) {
                    s.patch->SetColor(RGBColor(255, 0, 0));
                    s.MoveFrameBy(6, 4);
                },
                false},
        MoveRow{"shown_and_moved_before_its_first_paint",
                [](Scene& s) {
                    s.frame->Hide();
                    Application->ProcessMessages();
                    s.frame->Show();
                    s.MoveFrameBy(6, 4);
                },
                false},
        MoveRow{"partly_out_of_the_client_area", [](Scene& s) { s.MoveFrameBy(280, 0); }, false},
        MoveRow{"partly_under_a_scroll_bar",
                [](Scene& s) {
                    new SolidControl(s.form.get(), s.form.get(), "", {0, 500, 10, 510});  // the form scrolls down
                    Application->ProcessMessages();
                    s.MoveFrameBy(s.form->ClientWidth() - 20 - s.frame->Left(), 0);
                },
                false},
        MoveRow{"under_a_window_in_front",
                [](Scene& s) {
                    s.AddWindowInFront();
                    Application->ProcessMessages();
                    s.MoveFrameBy(6, 4);
                },
                false},
        MoveRow{"behind_a_hidden_window",
                [](Scene& s) {
                    s.AddWindowInFront()->Hide();
                    Application->ProcessMessages();
                    s.MoveFrameBy(6, 4);
                },
                true},
        MoveRow{"resized_as_it_moves",
                [](Scene& s) { s.frame->SetBounds(s.frame->Left() + 6, s.frame->Top() + 4, 40, 47); }, false}),
    toolkit_test::RowName<MoveRow>);

}  // namespace
