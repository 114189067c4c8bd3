// A storm of random mouse input over a classroom map with a few dozen computers: presses,
// moves and releases of every button, double clicks, near the computers and far outside
// the window. A model of the map predicts where every computer must be; after every event
// each computer is either at rest with its label under its icon, or is the one computer
// carried in the drag frame by the left button.
//
// DRAG_STORM_EVENTS sets the number of events (default 5000) and DRAG_STORM_SEED the seed,
// for long runs.
#include <QWidget>
#include <cstdlib>
#include <deque>
#include <random>
#include <sstream>

#include "Application.h"
#include "ProgramFixture.h"
#include "SpeedButton.h"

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

// The first way the program differs from the model, or "" when it agrees.
std::string Mismatch(const MapModel& model, Qt::MouseButtons held, QWidget* host) {
    auto why = [](const auto&... parts) {
        std::ostringstream out;
        ((out << parts), ...);
        return out.str();
    };
    TPanel* frame = Form1->DragPanel;
    const bool carrying = model.carried >= 0;
    if (Dragging != carrying) return why("Dragging is ", Dragging);
    if (frame->Visible() != carrying) return why("frame visible is ", frame->Visible());
    if (frame->ControlCount() != (carrying ? 2 : 0))
        return why("frame holds ", frame->ControlCount(), " controls");

    std::vector<TControl*> drawn{Form1->Image1};
    for (int i = 0; i < static_cast<int>(model.entries.size()); ++i) {
        const MapModel::Entry& e = model.entries[static_cast<std::size_t>(i)];
        const std::string& name = e.c.icon->Name();
        if (i == model.carried) {
            if (e.c.icon->Parent() != frame || e.c.label->Parent() != frame)
                return why(name, " is carried but not in the frame");
            if (e.c.icon->BoundsRect() != RectOf(2, 2, 32, 32) || e.c.label->Left() != 2 || e.c.label->Top() != 34)
                return why(name, " is out of place in the frame");
            if (frame->BoundsRect() != RectOf(model.seen.x() - 2, model.seen.y() - 2, 36, 47))
                return why("frame at ", frame->Left(), ",", frame->Top(), ", expected ", ToString(model.seen));
            if (Form1->GrabX != model.grab.x() || Form1->GrabY != model.grab.y())
                return why("grab point ", Form1->GrabX, ",", Form1->GrabY);
            if (GetCapture() != frame || GetCaptureControl() != e.c.icon)
                return why(name, " is carried without the capture");
            continue;
        }
        if (e.c.icon->Parent() != Form1 || e.c.label->Parent() != Form1)
            return why(name, " is at rest but not on the form");
        if (e.c.icon->BoundsRect() != RectOf(e.at.x(), e.at.y(), 32, 32))
            return why(name, " at ", e.c.icon->Left(), ",", e.c.icon->Top(), ", expected ", ToString(e.at));
        if (e.c.label->Left() != e.c.icon->Left() || e.c.label->Top() != e.c.icon->Top() + e.c.icon->Height())
            return why(name, "'s label is not under its icon");
        drawn.push_back(e.c.icon);
        drawn.push_back(e.c.label);
    }
    if (Form1->DrawnControls() != drawn) return "the computers on the map are not the expected ones in order";

    const bool holding = GetCapture() || GetCaptureControl();
    if (!held && holding) return "the mouse is held with every button up";
    if ((QWidget::mouseGrabber() == host) != holding)
        return why("host grabs the pointer: ", (QWidget::mouseGrabber() == host));
    return {};
}

class DragStorm : public ProgramTest {};

TEST_F(DragStorm, EveryComputerStaysWholeUnderRandomMouseInput) {
    const long events = EnvNumber("DRAG_STORM_EVENTS", 5000);
    const long seed = EnvNumber("DRAG_STORM_SEED", 20240611);
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](int percent) { return uniform(1, 100) <= percent; };

    MapModel model;
    for (int i = 0; i < 30; ++i) {
        // Some long names, so that labels reach past their icons and over their neighbours.
        const std::string name = (i % 7 == 3 ? "TeacherDesk" : "PC") + std::to_string(i);
        const QPoint at(uniform(0, 600), uniform(80, 470));
        const Computer c = AddComputer(name, at.x(), at.y());
        ASSERT_NE(c.icon, nullptr);
        ASSERT_NE(c.label, nullptr);
        model.entries.push_back({c, at});
    }
    ASSERT_EQ(Mismatch(model, Held(), Host()), "");

    const std::vector<TControl*> buttons{Form1->SpeedButton1, Form1->SpeedButton2, Form1->SpeedButton3,
                                         Form1->SpeedButton4};
    // A press on a toolbar button would start a command; the storm is about the map.
    auto offTheButtons = [&](QPoint p) {
        for (TControl* b : buttons)
            if (RectOf(b->OriginInForm().X, b->OriginInForm().Y, b->Width(), b->Height()).Contains({p.x(), p.y()}))
                return p + QPoint(0, 100);
        return p;
    };
    auto somewhere = [&]() -> QPoint {
        if (chance(5)) return {uniform(-100000, 100000), uniform(-100000, 100000)};  // far outside
        return {uniform(-50, 700), uniform(-50, 600)};
    };
    auto onAComputer = [&]() -> QPoint {
        const auto& e = model.entries[static_cast<std::size_t>(uniform(0, static_cast<int>(model.entries.size()) - 1))];
        return e.at + QPoint(uniform(0, 31), uniform(0, 31));
    };
    auto anyButton = [&] {
        const int r = uniform(1, 10);
        return r <= 6 ? Qt::LeftButton : r <= 8 ? Qt::RightButton : Qt::MiddleButton;
    };

    QPoint pointer(320, 300);
    std::deque<std::string> recent;  // the last events, to tell what led to a failure
    long sent = 0;
    auto check = [&](const std::string& what) {
        recent.push_back(what);
        if (recent.size() > 12) recent.pop_front();
        ++sent;
        const std::string mismatch = Mismatch(model, Held(), Host());
        if (mismatch.empty()) return true;
        std::string history;
        for (const std::string& r : recent) history += "\n  " + r;
        ADD_FAILURE() << "seed " << seed << ", after event " << sent << ": " << mismatch << "\nlast events:"
                      << history;
        return false;
    };
    auto press = [&](QPoint p, Qt::MouseButton b, bool doubleClick) {
        const bool leftWasHeld = Held() & Qt::LeftButton;
        model.Pressed(b, p, leftWasHeld);
        if (doubleClick)
            DoubleClickPress(p, b);
        else
            Press(p, b);
        pointer = p;
        return check(std::string(doubleClick ? "double-click " : "press ") + ButtonName(b) + " at " + ToString(p));
    };
    auto release = [&](QPoint p, Qt::MouseButton b) {
        model.Released(b);
        Release(p, b);
        pointer = p;
        return check(std::string("release ") + ButtonName(b) + " at " + ToString(p));
    };

    bool ok = true;
    while (ok && sent < events) {
        const int kind = uniform(1, 100);
        if (kind <= 40) {
            const QPoint p = chance(85) ? pointer + QPoint(uniform(-40, 40), uniform(-40, 40)) : somewhere();
            if (Held() & Qt::LeftButton) model.Moved(p);
            Move(p);
            pointer = p;
            ok = check("move to " + ToString(p));
        } else if (kind <= 65) {
            const Qt::MouseButton b = anyButton();
            if (Held() & b)
                ok = release(chance(70) ? pointer : somewhere(), b);
            else
                ok = press(offTheButtons(chance(50) ? onAComputer() : somewhere()), b, false);
        } else if (kind <= 90) {
            // Let go of the first button held, mostly where the pointer is.
            for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
                if (!(Held() & b)) continue;
                ok = release(chance(80) ? pointer : somewhere(), b);
                break;
            }
        } else if (kind <= 97) {
            const Qt::MouseButton b = anyButton();
            if (Held() & b) continue;
            const QPoint p = offTheButtons(chance(70) ? onAComputer() : somewhere());
            ok = press(p, b, false) && release(p, b) && press(p, b, true) && release(p, b);
        } else {
            // Posted work runs: the scroll range follows the computers, and the map repaints.
            Application->ProcessMessages();
            ok = check("pending work done");
        }
    }
    if (!ok) return;

    // Letting go of everything leaves every computer at rest.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (Held() & b) release(pointer, b);
    EXPECT_EQ(model.carried, -1);
    EXPECT_EQ(Mismatch(model, Held(), Host()), "");
    EXPECT_EQ(Computers().size(), model.entries.size());
    // The storm must have carried computers about, or it proved nothing.
    EXPECT_GT(model.moved, 0);
    RecordProperty("events", static_cast<int>(sent));
    RecordProperty("put_down", model.putDown);
    RecordProperty("put_down_elsewhere", model.moved);
}

}  // namespace
}  // namespace classroom_test
