// What a screen reader is told of a form whose controls are not Qt widgets: the host
// window's children are the toolkit's controls, with roles, names and places that follow
// the controls, and a button's press action clicks it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>

#include <memory>

#include "Image.h"
#include "Label.h"
#include "SpeedButton.h"
#include "TestSupport.h"
#include "ToolBar.h"

namespace {

using toolkit_test::HostWidget;

// Builds a small form for each test: the map and the toolbar sit directly on the form, and the
// button sits on the toolbar. That gives the accessible tree two levels below the host window,
// which is as deep as Find looks.
class Accessibility : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        map = new TImage(form.get());
        map->SetParent(form.get());
        map->SetName("Map");
        map->SetBounds(0, 40, 200, 100);
        toolBar = new TToolBar(form.get());
        toolBar->SetParent(form.get());
        toolBar->SetName("Tools");
        button = new TSpeedButton(form.get());
        button->SetParent(toolBar);
        button->SetCaption("新增");
        // The counter lives in the fixture, so a test can still read it after deleting the button.
        button->OnClick = [this](TObject*) { ++clicks; };
    }
    void TearDown() override {
        ToolkitTest::TearDown();
        form.reset();
    }

    QAccessibleInterface* Host() const { return QAccessible::queryAccessibleInterface(HostWidget(*form)); }

    // The host's child with this role and name, searched two levels down.
    QAccessibleInterface* Find(QAccessible::Role role, const QString& name) const {
        // A child is compared before its own children, and the first match wins, so a test needs a
        // role and name that occur once. Null means no match.
        QAccessibleInterface* host = Host();
        for (int i = 0; i < host->childCount(); ++i) {
            QAccessibleInterface* c = host->child(i);
            if (c->role() == role && c->text(QAccessible::Name) == name) return c;
            for (int j = 0; j < c->childCount(); ++j)
                if (c->child(j)->role() == role && c->child(j)->text(QAccessible::Name) == name) return c->child(j);
        }
        return nullptr;
    }

    std::unique_ptr<TForm> form;
    TImage* map = nullptr;
    TToolBar* toolBar = nullptr;
    TSpeedButton* button = nullptr;
    int clicks = 0;
};

TEST_F(Accessibility, TheHostWindowHoldsTheControlsInTheirTree) {
    QAccessibleInterface* host = Host();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->role(), QAccessible::Window);
    EXPECT_FALSE(host->text(QAccessible::Name).isEmpty()) << "named by the program's title";

    QAccessibleInterface* image = Find(QAccessible::Graphic, "Map");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->parent(), host);
    // The map was the first control put on the form, so it comes first among the host's children.
    EXPECT_EQ(host->indexOfChild(image), 0);
    // Only the size is compared, because an accessible rectangle is in screen coordinates and its
    // corner depends on where the window stands.
    EXPECT_EQ(image->rect().size(), QSize(200, 100));

    QAccessibleInterface* push = Find(QAccessible::Button, "新增");
    ASSERT_NE(push, nullptr);
    // The tree follows SetParent, not the constructor argument: the button was constructed with
    // the form but is reported under the toolbar.
    EXPECT_EQ(push->parent(), Find(QAccessible::ToolBar, "Tools"));
    EXPECT_EQ(push->parent()->indexOfChild(push), 0);
}

TEST_F(Accessibility, APlaceAndANameFollowTheControl) {
    auto* computer = new TImage(form.get());
    computer->SetParent(form.get());
    computer->SetName("PC01");
    computer->SetBounds(75, 90, 32, 32);
    QAccessibleInterface* iface = Find(QAccessible::Graphic, "PC01");
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Description), "x 75, y 90");

    computer->SetBounds(120, 160, 32, 32);
    // The interface found before the move is asked again without a new lookup, so a text stored at
    // lookup time would still say "x 75, y 90" and fail.
    EXPECT_EQ(iface->text(QAccessible::Description), "x 120, y 160");
    computer->SetName("PC02");
    EXPECT_EQ(iface->text(QAccessible::Name), "PC02");
    // The same interface stands for the control for its whole life.
    EXPECT_EQ(Find(QAccessible::Graphic, "PC02"), iface);
}

TEST_F(Accessibility, APressActionClicksTheButtonOnceTheRequestIsAnswered) {
    QAccessibleInterface* push = Find(QAccessible::Button, "新增");
    ASSERT_NE(push, nullptr);
    QAccessibleActionInterface* actions = push->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
    // doAction only leaves a request behind; the click runs when ProcessMessages handles it, which
    // is why the count goes from 0 to 1 across that call.
    EXPECT_EQ(clicks, 0) << "not inside the screen reader's request";
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Find(QAccessible::Graphic, "Map")->actionInterface(), nullptr) << "a picture has no press";
}

TEST_F(Accessibility, ADestroyedControlLeavesNoUsableInterface) {
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetCaption("PC01");
    QAccessibleInterface* iface = Find(QAccessible::StaticText, "PC01");
    ASSERT_NE(iface, nullptr);
    // The id is taken while the label lives. After the delete the old interface pointer must not
    // be used, but the id can still be looked up.
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    delete label;
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
    // A fresh walk from the host checks that the label has also left its parent's list of
    // children.
    EXPECT_EQ(Find(QAccessible::StaticText, "PC01"), nullptr);
}

TEST_F(Accessibility, APressWhoseButtonIsGoneDoesNothing) {
    QAccessibleActionInterface* actions = Find(QAccessible::Button, "新增")->actionInterface();
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The button goes away between the request and its delivery, so the pending click has to be
    // dropped and not run on a destroyed control.
    delete button;
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 0);
}

}  // namespace
