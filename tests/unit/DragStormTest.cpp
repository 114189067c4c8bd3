// A storm of random mouse input over a classroom map with a few dozen computers: presses,
// moves and releases of every button, double clicks, near the computers and far outside
// the window. A model of the map predicts where every computer must be; after every event
// each computer is either at rest with its label under its icon, or is the one computer
// carried in the drag frame by the left button.
//
// DRAG_STORM_EVENTS sets the number of events (default 5000) and DRAG_STORM_SEED the seed,
// for long runs; the rig they share with the other storm is StormRig.h.
#include <QWidget>
#include <sstream>

#include "Application.h"
#include "SpeedButton.h"
#include "StormRig.h"

namespace classroom_test {
namespace {

// What the classroom map should look like: each computer's place and the order they lie
// in, and which one the left button carries.
struct MapModel {
    struct Entry {
        Computer c;
        QPoint at;  // the icon's top left while at rest
    };
    std::vector<Entry> entries;  // back to front
    int carried = -1;            // index into entries
    QPoint grab;                 // where in the icon it was picked up
    QPoint seen;                 // where the carried icon shows (inside the frame)
    int putDown = 0;             // computers picked up and put down again
    int moved = 0;               // of them, those put down somewhere else

    // The computer whose icon takes a press at p when nothing is carried: the toolbar lies
    // over the map, a label over its own icon, and a later computer over earlier ones.
    int IconAt(QPoint p) const {
        if (Form1->ToolBar1->Visible() && Form1->ToolBar1->BoundsRect().Contains({p.x(), p.y()})) return -1;
        for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
            const Entry& e = entries[static_cast<std::size_t>(i)];
            const TRect label = RectOf(e.at.x(), e.at.y() + 32, e.c.label->Width(), e.c.label->Height());
            if (label.Contains({p.x(), p.y()})) return -1;
            if (RectOf(e.at.x(), e.at.y(), 32, 32).Contains({p.x(), p.y()})) return i;
        }
        return -1;
    }

    void Pressed(Qt::MouseButton button, QPoint p, bool leftWasHeld) {
        if (button != Qt::LeftButton || leftWasHeld || carried >= 0) return;
        carried = IconAt(p);
        if (carried < 0) return;
        grab = p - entries[static_cast<std::size_t>(carried)].at;
        seen = entries[static_cast<std::size_t>(carried)].at;
    }

    void Moved(QPoint p) {
        if (carried >= 0) seen = p - grab;
    }

    void Released(Qt::MouseButton button) {
        if (button != Qt::LeftButton || carried < 0) return;
        ++putDown;
        if (seen != entries[static_cast<std::size_t>(carried)].at) ++moved;
        Entry e = entries[static_cast<std::size_t>(carried)];
        e.at = seen;
        entries.erase(entries.begin() + carried);
        entries.push_back(e);  // put down in front of the others
        carried = -1;
    }
};

// The first way the program differs from the model, or "" when it agrees: the rules every
// storm holds the map to, then where the model says each computer is.
std::string Mismatch(const MapModel& model, Qt::MouseButtons held, QWidget* host) {
    auto why = [](const auto&... parts) {
        std::ostringstream out;
        ((out << parts), ...);
        return out.str();
    };
    std::vector<Computer> computers;
    for (const MapModel::Entry& e : model.entries) computers.push_back(e.c);
    if (std::string broken = ComputersWhole(computers, held, host); !broken.empty()) return broken;

    const bool carrying = model.carried >= 0;
    if (Dragging != carrying) return why("Dragging is ", Dragging);
    std::vector<TControl*> drawn{Form1->Image1};
    for (int i = 0; i < static_cast<int>(model.entries.size()); ++i) {
        const MapModel::Entry& e = model.entries[static_cast<std::size_t>(i)];
        const std::string& name = e.c.icon->Name();
        if (i == model.carried) {
            if (e.c.icon->Parent() != Form1->DragPanel) return why(name, " is not the computer carried");
            const TRect frame = Form1->DragPanel->BoundsRect();
            if (frame != RectOf(model.seen.x() - 2, model.seen.y() - 2, 36, 47))
                return why("frame at ", frame.Left, ",", frame.Top, ", expected ", ToString(model.seen));
            if (Form1->GrabX != model.grab.x() || Form1->GrabY != model.grab.y())
                return why("grab point ", Form1->GrabX, ",", Form1->GrabY);
            continue;
        }
        if (e.c.icon->BoundsRect() != RectOf(e.at.x(), e.at.y(), 32, 32))
            return why(name, " at ", e.c.icon->Left(), ",", e.c.icon->Top(), ", expected ", ToString(e.at));
        drawn.push_back(e.c.icon);
        drawn.push_back(e.c.label);
    }
    if (Form1->DrawnControls() != drawn) return "the computers on the map are not the expected ones in order";
    return {};
}

class DragStorm : public StormRig {
protected:
    std::string Check() override { return Mismatch(FModel, Held(), Host()); }
    void Pressing(QPoint p, Qt::MouseButton b) override { FModel.Pressed(b, p, Held() & Qt::LeftButton); }
    void Releasing(QPoint, Qt::MouseButton b) override { FModel.Released(b); }
    void Moving(QPoint p) override {
        if (Held() & Qt::LeftButton) FModel.Moved(p);
    }

    MapModel FModel;
};

TEST_F(DragStorm, EveryComputerStaysWholeUnderRandomMouseInput) {
    Begin("DRAG_STORM_EVENTS", 5000, "DRAG_STORM_SEED", 20240611);
    for (int i = 0; i < 30; ++i) {
        // Some long names, so that labels reach past their icons and over their neighbours.
        const std::string name = (i % 7 == 3 ? "TeacherDesk" : "PC") + std::to_string(i);
        const QPoint at(Uniform(0, 600), Uniform(80, 470));
        const Computer c = AddComputer(name, at.x(), at.y());
        ASSERT_NE(c.icon, nullptr);
        ASSERT_NE(c.label, nullptr);
        FModel.entries.push_back({c, at});
    }
    ASSERT_EQ(Check(), "");

    const std::vector<TControl*> buttons{Form1->SpeedButton1, Form1->SpeedButton2, Form1->SpeedButton3,
                                         Form1->SpeedButton4};
    // A press on a toolbar button would start a command; the storm is about the map.
    auto offTheButtons = [&](QPoint p) {
        for (TControl* b : buttons)
            if (RectOf(b->OriginInForm().X, b->OriginInForm().Y, b->Width(), b->Height()).Contains({p.x(), p.y()}))
                return p + QPoint(0, 100);
        return p;
    };
    // Far outside one time in twenty.
    auto somewhere = [&] { return Somewhere(5, 0); };
    auto onAComputer = [&]() -> QPoint {
        const auto& e =
            FModel.entries[static_cast<std::size_t>(Uniform(0, static_cast<int>(FModel.entries.size()) - 1))];
        return e.at + QPoint(Uniform(0, 31), Uniform(0, 31));
    };

    while (Going()) {
        const int kind = Uniform(1, 100);
        if (kind <= 40) {
            StormMove(Chance(85) ? Nudged(Uniform(-40, 40), Uniform(-40, 40)) : somewhere());
        } else if (kind <= 65) {
            const Qt::MouseButton b = AnyButton();
            if (Held() & b)
                StormRelease(Chance(70) ? Pointer() : somewhere(), b);
            else
                StormPress(offTheButtons(Chance(50) ? onAComputer() : somewhere()), b);
        } else if (kind <= 90) {
            // Let go of the first button held, mostly where the pointer is.
            for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
                if (!(Held() & b)) continue;
                StormRelease(Chance(80) ? Pointer() : somewhere(), b);
                break;
            }
        } else if (kind <= 97) {
            const Qt::MouseButton b = AnyButton();
            if (Held() & b) continue;
            StormDoubleClick(offTheButtons(Chance(70) ? onAComputer() : somewhere()), b);
        } else {
            // Posted work runs: the scroll range follows the computers, and the map repaints.
            Application->ProcessMessages();
            Step("pending work done");
        }
    }
    ASSERT_EQ(Failure(), "");

    // Letting go of everything leaves every computer at rest.
    ASSERT_TRUE(ReleaseAll()) << Failure();
    EXPECT_EQ(FModel.carried, -1);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Computers().size(), FModel.entries.size());
    // The storm must have carried computers about, or it proved nothing.
    EXPECT_GT(FModel.moved, 0);
    RecordProperty("events", static_cast<int>(Sent()));
    RecordProperty("put_down", FModel.putDown);
    RecordProperty("put_down_elsewhere", FModel.moved);
}

}  // namespace
}  // namespace classroom_test
