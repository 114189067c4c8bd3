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

TEST(DialogPlace, FollowsTheWindowSystem) {
    const struct {
        const char* platform;
        TDialogPlace place;
    } rows[] = {
        {"xcb", TDialogPlace::OwnWindow},
        {"offscreen", TDialogPlace::OwnWindow},
        {"wayland", TDialogPlace::InsideOwner},
        {"wayland-egl", TDialogPlace::InsideOwner},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DialogPlaceFor(QString::fromLatin1(row.platform)), row.place) << row.platform;
}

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

INSTANTIATE_TEST_SUITE_P(Places, DialogPlaceTest, testing::Values(TDialogPlace::OwnWindow, TDialogPlace::InsideOwner),
                         [](const testing::TestParamInfo<TDialogPlace>& info) {
                             return info.param == TDialogPlace::OwnWindow ? "OwnWindow" : "InsideMainWindow";
                         });

}  // namespace
}  // namespace classroom_test
