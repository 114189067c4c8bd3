// Where the prompts and the error display show: a window of their own over the main
// window where the window manager keeps dialogs in front (X11), or inside the main window
// where a program can neither place its windows nor take the keyboard back (Wayland).
// Either way they are modal to the main window and keep the keyboard.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <QtTest/QTest>

#include "ProgramFixture.h"
#include "qt/ModalDialogs.h"

namespace classroom_test {

using test_support::PrintTo;
namespace {

// What a box looked like, and what the main window did, while the box was open.
struct WhileOpen {
    std::string name;
    bool ownWindow = false;
    bool transientForMain = false;
    bool minimiseOrMaximise = true;
    bool fixedSize = false;
    bool centredInMain = false;
    bool keyboardInBox = false;
    bool mainTookTheClick = true;
};

// Counts the presses that reach a widget itself.
struct PressCounter : QObject {
    explicit PressCounter(QWidget& widget) : FWidget(widget) { widget.installEventFilter(this); }
    ~PressCounter() override { FWidget.removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) ++count;
        return false;
    }
    QWidget& FWidget;
    int count = 0;
};

class DialogPlaceTest : public ProgramTest, public testing::WithParamInterface<TDialogPlace> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        OverrideDialogPlace(GetParam());
        // The user clicks Add in the main window, which is then the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Host()));
        Dialogs->OnOpen = [this](QWidget* box) { Seen.push_back(Inspect(box)); };
    }
    void TearDown() override {
        OverrideDialogPlace(std::nullopt);
        ProgramTest::TearDown();
    }

    WhileOpen Inspect(QWidget* box) {
        QWidget* host = Host();
        WhileOpen seen;
        seen.name = box->objectName().toStdString();
        seen.ownWindow = box->isWindow();
        seen.transientForMain = box->windowHandle() && box->windowHandle()->transientParent() == host->windowHandle();
        seen.minimiseOrMaximise = box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
        seen.fixedSize = box->minimumSize() == box->maximumSize();
        // Inside the main window, the box's frame (its caption and the box) is centred on it.
        if (!box->isWindow() && host->isAncestorOf(box)) {
            QWidget* frame = box->parentWidget();
            const QPoint centre = frame->mapTo(host, frame->rect().center());
            seen.centredInMain = (centre - host->rect().center()).manhattanLength() <= 2;
        }
        auto* edit = box->findChild<QLineEdit*>();
        auto* message = qobject_cast<QMessageBox*>(box);
        QWidget* expected = edit ? static_cast<QWidget*>(edit) : message ? message->button(QMessageBox::Ok) : nullptr;
        // A window of its own has the keyboard once the window system has made it active.
        seen.keyboardInBox = expected && QTest::qWaitFor([&] { return QApplication::focusWidget() == expected; });

        // A click on the Add button, through the window system's routing: the main window
        // must not see it while the box is open.
        PressCounter presses(*host);
        QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, At(Form1->SpeedButton1, 10, 10));
        seen.mainTookTheClick = presses.count > 0;
        seen.keyboardInBox = seen.keyboardInBox && QApplication::focusWidget() == expected;
        return seen;
    }

    std::vector<WhileOpen> Seen;
};

TEST_P(DialogPlaceTest, EachBoxIsModalToTheMainWindowAndKeepsTheKeyboard) {
    const Computer pc1 = AddComputer("pc1", 100, 150);
    ASSERT_TRUE(pc1.icon);
    const DialogLog failed = Add({Ok("pc2"), Ok("abc")});
    ASSERT_EQ(failed.errors.size(), 1u);
    EXPECT_EQ(failed.errors[0].text, "'abc' is not a valid integer value.");
    EXPECT_FALSE(Find("pc2").icon);

    const bool inside = GetParam() == TDialogPlace::InsideOwner;
    const char* expected[] = {"InputBox", "InputBox", "InputBox", "InputBox", "InputBox", "ErrorDisplay"};
    ASSERT_EQ(Seen.size(), std::size(expected));
    for (std::size_t i = 0; i < Seen.size(); ++i) {
        const WhileOpen& seen = Seen[i];
        SCOPED_TRACE("box " + std::to_string(i + 1) + " " + seen.name);
        EXPECT_EQ(seen.name, expected[i]);
        EXPECT_EQ(seen.ownWindow, !inside);
        if (inside) {
            EXPECT_TRUE(seen.centredInMain);
        } else {
            EXPECT_TRUE(seen.transientForMain);
            EXPECT_FALSE(seen.minimiseOrMaximise);
            EXPECT_TRUE(seen.fixedSize);
        }
        EXPECT_TRUE(seen.keyboardInBox);
        EXPECT_FALSE(seen.mainTookTheClick);
    }
    // Afterwards the main window takes clicks again.
    const DialogLog after = Add({Ok("pc3"), Ok("10"), Ok("90")});
    EXPECT_TRUE(after.problems.empty());
    EXPECT_TRUE(Find("pc3").icon);
}

// A click on Add that the window system hands over just as a box is answered, after the
// box has hidden itself and before the code that opened it has its answer, reaches a main
// window that still waits: it is dropped, and no second add starts inside the first.
TEST_P(DialogPlaceTest, AClickOnAddAsABoxIsAnsweredIsDropped) {
    QWidget* host = Host();
    // Six boxes are expected; a click from each, and none from boxes beyond them, which
    // only a second add would open.
    constexpr int kBoxes = 6;
    int boxes = 0;
    Dialogs->OnOpen = [&](QWidget* box) {
        if (++boxes > kBoxes) return;
        QObject::connect(static_cast<QDialog*>(box), &QDialog::finished, box, [host] {
            QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, At(Form1->SpeedButton1, 10, 10));
        });
    };
    PressCounter presses(*host);
    // Every kind of box: the three prompts, and the error display a bad X brings.
    const DialogLog failed = Add({Ok("pc1"), Ok("abc")});
    EXPECT_EQ(failed.prompts.size(), 2u);
    EXPECT_EQ(failed.errors.size(), 1u);
    EXPECT_TRUE(failed.problems.empty()) << testing::PrintToString(failed.problems);
    const DialogLog added = Add({Ok("pc2"), Ok("10"), Ok("90")});
    EXPECT_EQ(added.prompts.size(), 3u);
    EXPECT_TRUE(added.problems.empty()) << testing::PrintToString(added.problems);
    EXPECT_TRUE(Find("pc2").icon);
    EXPECT_EQ(boxes, kBoxes);
    // The two clicks that started the adds, and none of the six sent with the answers.
    EXPECT_EQ(presses.count, 2);
}

// The main window's parts (its scroll bars) are drawn into the main window's own native
// window. A dialog's native window made the wrong way makes them native windows of their
// own, each a separate X window under the main window.
TEST_P(DialogPlaceTest, TheMainWindowsPartsStayWithoutNativeWindowsOfTheirOwn) {
    // Beyond the right edge, so that the horizontal scroll bar shows; the error display too.
    ASSERT_TRUE(AddComputer("far", 3000, 150).icon);
    ASSERT_EQ(Add({Ok("pc2"), Ok("abc")}).errors.size(), 1u);
    QWidget* host = Host();
    ASSERT_TRUE(host->internalWinId());
    std::vector<std::string> native;
    bool scrollBarShown = false;
    for (QWidget* part : host->findChildren<QWidget*>()) {
        if (part->isWindow()) continue;
        scrollBarShown = scrollBarShown || (part->inherits("QScrollBar") && part->isVisible());
        if (part->testAttribute(Qt::WA_NativeWindow) || part->internalWinId())
            native.push_back(part->metaObject()->className());
    }
    EXPECT_TRUE(scrollBarShown);
    EXPECT_TRUE(native.empty()) << "native: " << testing::PrintToString(native);
}

INSTANTIATE_TEST_SUITE_P(Places, DialogPlaceTest, testing::Values(TDialogPlace::OwnWindow, TDialogPlace::InsideOwner),
                         [](const testing::TestParamInfo<TDialogPlace>& info) {
                             return info.param == TDialogPlace::OwnWindow ? "OwnWindow" : "InsideMainWindow";
                         });

// Inside the main window (Wayland), the compositor's close of the main window (its close
// button, `swaymsg kill`) waits for the open box, as the window manager's modal handling
// makes it wait on X11: the main window and the box stay, and nothing placed is lost. Qt's
// Wayland plugin hands the compositor's close on as QWindow::close(), as done here.
class CloseWhileBoxOpenTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        OverrideDialogPlace(TDialogPlace::InsideOwner);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Host()));
    }
    void TearDown() override {
        OverrideDialogPlace(std::nullopt);
        ProgramTest::TearDown();
    }
};

TEST_F(CloseWhileBoxOpenTest, TheMainWindowAndTheBoxStay) {
    const Computer pc1 = AddComputer("pc1", 100, 150);
    ASSERT_TRUE(pc1.icon);
    struct AfterClose {
        std::string box;
        bool mainShown = false;
        bool boxShown = false;
    };
    std::vector<AfterClose> seen;
    Dialogs->OnOpen = [&](QWidget* box) {
        Host()->windowHandle()->close();
        QApplication::processEvents();
        seen.push_back({box->objectName().toStdString(), Host()->isVisible(), box->isVisible()});
        // Where the close went through, the rest of the add would wait inside a window
        // nobody sees: it shows again, so that the test reports the fault and goes on.
        if (!Host()->isVisible()) Host()->show();
    };
    const DialogLog failed = Add({Ok("pc2"), Ok("abc")});
    ASSERT_EQ(failed.errors.size(), 1u);
    EXPECT_EQ(failed.errors[0].text, "'abc' is not a valid integer value.");

    const char* expected[] = {"InputBox", "InputBox", "ErrorDisplay"};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("box " + std::to_string(i + 1) + " " + seen[i].box);
        EXPECT_EQ(seen[i].box, expected[i]);
        EXPECT_TRUE(seen[i].mainShown);
        EXPECT_TRUE(seen[i].boxShown);
    }
    EXPECT_TRUE(Host()->isVisible());
    EXPECT_EQ(Find("pc1").icon, pc1.icon);
}

}  // namespace
}  // namespace classroom_test
