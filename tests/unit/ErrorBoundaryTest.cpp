// The error boundary: whatever escapes a handler is shown in the error display (a silent
// abort shows nothing), after any mouse capture has been ended so that a computer being
// carried is put down before the box takes the program's input.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Application.h"
#include "Exceptions.h"
#include "Form.h"
#include "Panel.h"
#include "TestSupport.h"

namespace {

using test_support::PrintTo;

using toolkit_test::ModalDriver;
using toolkit_test::RowName;
using toolkit_test::SolidControl;
using toolkit_test::ToolkitTest;
using toolkit_test::ToolkitTestWithParam;

class ErrorBoundary : public ToolkitTest {};

TEST_F(ErrorBoundary, ASilentAbortShowsNothing) {
    ModalDriver boxes;
    // Without this flag the test would also pass if Protect never ran the function, as nothing
    // would be shown then either.
    bool ran = false;
    Application->Protect([&] {
        ran = true;
        // The message is not empty, so the silence comes from the exception's type. An ordinary
        // Exception with an empty text does open a box, as a row of ErrorDisplay shows.
        throw EAbort("Operation aborted");
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(boxes.Log().NothingShown());
}

TEST_F(ErrorBoundary, NothingIsShownWhenNothingIsThrown) {
    ModalDriver boxes;
    int runs = 0;
    // Counting, rather than setting a flag, also catches a function that is run twice.
    Application->Protect([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(boxes.Log().NothingShown());
}

// --- What the error display shows ------------------------------------------------------------------

struct DisplayRow {
    const char* name;
    // This is run as the body of Protect and has to throw, since the test expects exactly one box.
    std::function<void()> fail;
    std::string text;
};

class ErrorDisplay : public ToolkitTestWithParam<DisplayRow> {};

TEST_P(ErrorDisplay, ShowsTheMessageAsPlainTextUnderTheApplicationTitle) {
    const DisplayRow& row = GetParam();
    ModalDriver boxes;
    Application->Protect(row.fail);

    // This is an ASSERT because the lines below take the front of the list, which must not be
    // empty.
    ASSERT_EQ(boxes.Log().errors.size(), 1u);
    // The streamed text is evaluated only when the check fails, so front is never called on an
    // empty list.
    EXPECT_TRUE(boxes.Log().problems.empty()) << boxes.Log().problems.front();
    const toolkit_test::ErrorSeen& box = boxes.Log().errors.front();
    EXPECT_EQ(box.text, row.text);
    EXPECT_EQ(box.format, Qt::PlainText) << "a message is never read as markup";
    EXPECT_EQ(box.caption, Application->Title());
    EXPECT_TRUE(box.critical);
    EXPECT_EQ(box.buttons, 1) << "one OK button";
}

// A full stop is added unless the text is empty or already ends in '.' or ')'. So "<b>x</b>"
// becomes "<b>x</b>." and "Cannot open file (D:)" stays as it is. The long name has 255
// characters, the 1 and 254 letters, and must come through unbroken. bad_alloc gets a fixed text
// instead of its own, and a thrown int still opens a box, with nothing in it.
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorDisplay,
    testing::Values(
        DisplayRow{"message_gets_a_full_stop", [] { throw EConvertError("'7a' is not a valid integer value"); },
                   "'7a' is not a valid integer value."},
        DisplayRow{"message_ending_in_a_full_stop_keeps_one", [] { throw Exception("Bitmap image is not valid."); },
                   "Bitmap image is not valid."},
        DisplayRow{"message_ending_in_a_closing_bracket_gets_none", [] { throw Exception("Cannot open file (D:)"); },
                   "Cannot open file (D:)"},
        DisplayRow{"message_ending_in_a_chinese_character_gets_one", [] { throw Exception("電腦"); }, "電腦."},
        DisplayRow{"empty_message_stays_empty", [] { throw Exception(""); }, ""},
        DisplayRow{"a_word_longer_than_any_line_stays_whole",
                   [] { throw EComponentError("''1" + std::string(254, 'a') + "'' is not a valid component name"); },
                   "''1" + std::string(254, 'a') + "'' is not a valid component name."},
        DisplayRow{"markup_is_shown_literally", [] { throw Exception("<b>x</b>"); }, "<b>x</b>."},
        DisplayRow{"standard_exception_shows_its_text", [] { throw std::runtime_error("disk full"); }, "disk full."},
        DisplayRow{"out_of_memory", [] { throw std::bad_alloc(); }, "Out of memory."},
        DisplayRow{"anything_else_shows_an_empty_text", [] { throw 42; }, ""}),
    RowName<DisplayRow>);

TEST_F(ErrorBoundary, TheCaptionFollowsTheApplicationTitle) {
    // The title belongs to the shared Application object, so it is kept here and put back before
    // the first ASSERT, which could leave the test early.
    const std::string before = Application->Title();
    Application->SetTitle("Classroom");
    ModalDriver boxes;
    Application->Protect([] { throw Exception("x"); });
    Application->SetTitle(before);
    ASSERT_EQ(boxes.Log().errors.size(), 1u);
    EXPECT_EQ(boxes.Log().errors.front().caption, "Classroom");
}

TEST_F(ErrorBoundary, HandleExceptionShowsAnErrorHandedToItDirectly) {
    ModalDriver boxes;
    // No Protect is involved: the exception is wrapped without being thrown by the test, and its
    // message still gets the full stop.
    Application->HandleException(std::make_exception_ptr(EComponentError("A component named PC1 already exists")));
    ASSERT_EQ(boxes.Log().errors.size(), 1u);
    EXPECT_EQ(boxes.Log().errors.front().text, "A component named PC1 already exists.");
}

// --- The capture ends first ---------------------------------------------------------------------------

class ErrorWhileHolding : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The frame and the held control are both created with the form as owner, and this fixture
        // never deletes them itself. The frame covers 100 to 140 across and 100 to 150 down, well
        // away from the press at (15, 15), which lands on the held control.
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        frame = new TPanel(form.get());
        frame->SetParent(form.get());
        frame->SetBounds(100, 100, 40, 50);
        held = new SolidControl(form.get(), form.get(), "Held", {10, 10, 40, 40});
    }
    void TearDown() override {
        // The base class finishes while the form still exists; only then is the form destroyed.
        ToolkitTest::TearDown();
        form.reset();
    }

    // The press that starts a drag: the control holds the mouse and the frame has the capture.
    void StartHolding() {
        // Two things are tracked separately: the press makes held the capture control, and
        // SetCapture then gives the capture to the frame without taking that hold away. The tests
        // check that both have ended.
        form->HostMouse(TMouseAction::Down, TMouseButton::mbLeft, {ssLeft}, {15, 15});
        SetCapture(frame);
        ASSERT_EQ(GetCaptureControl(), held);
    }

    std::unique_ptr<TForm> form;
    TPanel* frame = nullptr;
    SolidControl* held = nullptr;
};

TEST_F(ErrorWhileHolding, TheHolderHearsALeftReleaseBeforeTheBoxOpens) {
    toolkit_test::ShowForm(*form);
    StartHolding();
    // Both callbacks append to one list, so the order of release and box can be compared directly.
    std::vector<std::string> events;
    held->OnMouseUp = [&](TObject*, TMouseButton button, TShiftState, int, int) {
        events.push_back(button == TMouseButton::mbLeft ? "left release" : "other release");
        // A release delivered while a box is up would add an extra entry and so break the
        // comparison at the end.
        if (QApplication::activeModalWidget()) events.push_back("while a box was open");
    };
    ModalDriver boxes;
    // The checks run at the moment the box opens. Made after Protect returns, they could not tell
    // whether the capture ended before the box or after it.
    boxes.OnOpen = [&](QWidget*) {
        events.push_back("box");
        EXPECT_EQ(GetCaptureControl(), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the pointer grab is given up before the box opens";
    };

    Application->Protect([] { throw Exception("Stream read error"); });
    // The exact list also rules out a second release and a second box.
    EXPECT_EQ(events, (std::vector<std::string>{"left release", "box"}));
    ASSERT_EQ(boxes.Log().errors.size(), 1u);
    EXPECT_EQ(boxes.Log().errors.front().text, "Stream read error.");
}

TEST_F(ErrorWhileHolding, ASilentAbortStillEndsTheCapture) {
    StartHolding();
    int releases = 0;
    held->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++releases; };
    ModalDriver boxes;
    Application->Protect([] { throw EAbort(""); });
    // An abort skips only the display: the holder still hears one release, so it can finish what
    // the press began.
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(boxes.Log().NothingShown());
}

TEST_F(ErrorWhileHolding, AnErrorFromThatReleaseIsShownAfterTheFirst) {
    StartHolding();
    // This handler is called while the first error is still being dealt with. Its own error must
    // neither replace the first nor escape from Protect.
    held->OnMouseUp = [](TObject*, TMouseButton, TShiftState, int, int) { throw Exception("Second"); };
    ModalDriver boxes;
    Application->Protect([] { throw Exception("First"); });
    ASSERT_EQ(boxes.Log().errors.size(), 2u);
    EXPECT_EQ(boxes.Log().errors[0].text, "First.");
    EXPECT_EQ(boxes.Log().errors[1].text, "Second.");
    // The capture is gone even though the handler that was told about it threw.
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

// Every entry from the window system runs inside the boundary: an error in a handler of
// a mouse event sent through the host window comes back as the error display, not as an
// exception thrown into Qt.
TEST_F(ErrorWhileHolding, AnErrorInAMouseHandlerIsShownByTheHostWindow) {
    toolkit_test::ShowForm(*form);
    held->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw EConvertError("'' is not a valid integer value");
    };
    ModalDriver boxes;
    // The press goes to the Qt widget instead of through HostMouse, so it takes the path of a real
    // event. There is no Protect in the test: the boundary must be the host window's own.
    QTest::mousePress(toolkit_test::HostWidget(*form), Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
    ASSERT_EQ(boxes.Log().errors.size(), 1u);
    EXPECT_EQ(boxes.Log().errors.front().text, "'' is not a valid integer value.");
    EXPECT_EQ(GetCaptureControl(), nullptr) << "the press's hold ended with the error";
    // The release pairs with the press, so that Qt is not left with a button held down when the
    // test ends.
    QTest::mouseRelease(toolkit_test::HostWidget(*form), Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
}

}  // namespace
