// Random storms of mouse input over a classroom map holding up to 200 computers: presses,
// moves and releases of every button, double clicks, wheel turns, moves far outside the
// window and to the extreme coordinates +-(2^31 - 1), interleaved with adds answered at
// random (valid and invalid names and numbers, Cancel, Esc). After every event no computer
// is lost: each icon lies at rest on the main window with its label right under it, or is
// the one the left button carries in the drag frame; the frame is hidden and empty
// whenever no left drag is in progress. At the end the program still answers: an add
// places a computer and a drag moves it.
//
// STORM_EVENTS sets the number of mouse events (default 20000; the full run is
// STORM_EVENTS=1000000) and STORM_SEED the seed. A failure names the seed, the event
// and the last events before it (StormRig.h).
#include <QApplication>
#include <QWheelEvent>
#include <algorithm>
#include <cctype>
#include <climits>
#include <iostream>
#include <random>
#include <sstream>

#include "Application.h"
#include "StormRig.h"

namespace classroom_test {
namespace {

// The random adds stop one short of 200: a stray click on Add may make one more.
constexpr std::size_t kMaxComputers = 199;

struct Tracked {
    std::string name;
    Computer c;
};

// The first way the window breaks the rules after an event, or "" while it keeps them: no
// computer lost, gained or renamed, and each one whole.
std::string Broken(const std::vector<Tracked>& computers, int baseComponents, Qt::MouseButtons held, QWidget* host) {
    std::ostringstream why;
    // A computer that vanished or a half-made one shows in the count first, before any
    // pointer to a lost computer is followed.
    const int expected = baseComponents + 2 * static_cast<int>(computers.size());
    if (Form1->ComponentCount() != expected) {
        why << "the form owns " << Form1->ComponentCount() << " components, expected " << expected;
        return why.str();
    }
    std::vector<Computer> all;
    for (const Tracked& t : computers) {
        if (t.c.icon->Name() != t.name || t.c.label->Caption() != t.name) return "computer " + t.name + " was renamed";
        all.push_back(t.c);
    }
    return ComputersWhole(all, held, host);
}

// One prompt's answer and, for the coordinates, the value it must give.
struct NumberAnswer {
    Answer answer;
    bool valid;
    int value;
};

NumberAnswer Number(std::mt19937& rng) {
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    switch (uniform(0, 19)) {
    case 0: return {Ok("2147483647"), true, INT_MAX};
    case 1: return {Ok("-2147483647"), true, -INT_MAX};
    case 2: return {Ok("-2147483648"), true, INT_MIN};
    case 3: return {Ok("$7FFFFFFF"), true, INT_MAX};
    case 4: return {Ok("0x10"), true, 16};
    case 5: return {Ok("  +42"), true, 42};
    case 6: return {kCancel, true, 75};  // the default stays
    case 7: return {kEsc, true, 75};
    case 8: return {Ok(""), false, 0};
    case 9: return {Ok("12a"), false, 0};
    case 10: return {Ok("2147483648"), false, 0};
    case 11: return {Ok("4 2"), false, 0};
    case 12: return {Ok("\xEF\xBC\x91\xEF\xBC\x92"), false, 0};  // full-width digits
    default: {
        const int v = uniform(-50, 700);
        return {Ok(std::to_string(v)), true, v};
    }
    }
}

class MouseStorm : public StormRig {
protected:
    void SetUp() override {
        StormRig::SetUp();
        FBaseComponents = Form1->ComponentCount();
        FComponentsSeen = FBaseComponents;
    }

    // After every event: the storm's own stray adds are accounted for, and no computer is
    // lost. Counts the drags started on the way.
    std::string Check() override {
        FDrags += Dragging && !FWasDragging;
        FWasDragging = Dragging;
        const std::string stray = StrayAdd(FComponentsSeen);
        return stray.empty() ? Broken(FComputers, FBaseComponents, Held(), Host()) : stray;
    }

    // Runs one add with random answers and checks its outcome against the answers given:
    // a computer where the answers put it, or one error and the window as it was.
    std::string RandomAdd(std::mt19937& rng, int& serial) {
        auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const bool room = FComputers.size() < kMaxComputers;
        std::string name;
        Answer nameAnswer;
        bool nameOk = false;
        const int kind = uniform(0, 9);
        if (room && kind <= 4) {
            name = (kind % 2 ? "PC" : "Desk_") + std::to_string(++serial);
            nameAnswer = Ok(name);
            nameOk = true;
        } else if (kind <= 6 && !FComputers.empty()) {
            // A name in use, in other case, or the name of a label.
            const Tracked& other =
                FComputers[static_cast<std::size_t>(uniform(0, static_cast<int>(FComputers.size()) - 1))];
            std::string taken = kind == 5 ? other.name + "Label" : other.name;
            for (char& ch : taken) ch = static_cast<char>(uniform(0, 1) ? std::toupper(ch) : std::tolower(ch));
            nameAnswer = Ok(taken);
        } else if (kind == 7 && room) {
            // No name: allowed once, as the label takes the name "Label".
            nameAnswer = uniform(0, 1) ? kCancel : Ok("");
            nameOk = Form1->FindComponent("Label") == nullptr;
        } else {
            static const char* const kBad[] = {"1PC", "P C", "\xE9\x9B\xBB\xE8\x85\xA6", "PC-1", " ", "PC."};
            nameAnswer = Ok(kBad[uniform(0, 5)]);
        }
        const NumberAnswer x = Number(rng), y = Number(rng);
        const bool succeeds = nameOk && x.valid && y.valid;

        const std::vector<const TComponent*> before = ComponentIdentities();
        const DialogLog log = Add({nameAnswer, x.answer, y.answer});
        std::ostringstream why;
        for (const std::string& p : log.problems) why << "prompt trouble: " << p << "; ";
        if (log.prompts.empty()) why << "the add command did not start; ";
        if (!why.str().empty()) return why.str();
        if (!succeeds) {
            if (log.errors.size() != 1)
                why << "a failing add showed " << log.errors.size() << " errors";
            else if (ComponentIdentities() != before)
                why << "a failed add left something behind: " << log.errors[0].text;
            return why.str();
        }
        if (!log.errors.empty()) return "the add of '" + name + "' failed: " + log.errors[0].text;
        const std::vector<Computer> all = Computers();
        const Computer made = all.empty() ? Computer{} : all.back();
        if (!made.icon || !made.label || made.icon->Name() != name) return "the add of '" + name + "' made no computer";
        if (made.icon->Left() != x.value || made.icon->Top() != y.value) {
            why << "computer '" << name << "' is at " << made.icon->Left() << "," << made.icon->Top() << ", not at "
                << x.value << "," << y.value;
            return why.str();
        }
        FComputers.push_back({name, made});
        return {};
    }

    // The storm clicks the toolbar too, so now and then it starts the Add command itself.
    // The driver answers those prompts with Cancel: no name, and X and Y at their default
    // 75. That gives a computer without a name while the name "Label" of its label is free,
    // else one error and the window as it was.
    std::string StrayAdd(int& componentsBefore) {
        const DialogLog log = Dialogs->Take();
        const int componentsNow = Form1->ComponentCount();
        const int before = componentsBefore;
        componentsBefore = componentsNow;
        if (log.prompts.empty() && log.errors.empty() && log.problems.empty()) return {};
        for (const std::string& p : log.problems)
            if (p.rfind("unexpected prompt", 0) != 0) return "prompt trouble: " + p;
        if (log.prompts.size() != 3) return "a stray add asked " + std::to_string(log.prompts.size()) + " questions";
        if (!log.errors.empty()) {
            if (log.errors.size() != 1 || componentsNow != before)
                return "a stray add failed and left the window changed: " + log.errors[0].text;
            return {};
        }
        const std::vector<Computer> all = Computers();
        if (all.empty() || all.back().icon->Name() != "" || !all.back().label)
            return "a stray add made no computer without a name";
        const Computer made = all.back();
        if (made.icon->Left() != 75 || made.icon->Top() != 75) return "a stray add put its computer off 75,75";
        FComputers.push_back({"", made});
        ++FStrayAdds;
        return {};
    }

    void Wheel(QPoint p, int delta, bool shift) {
        QWidget* host = Host();
        QWheelEvent event(QPointF(p), host->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta), Held(),
                          shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(host, &event);
    }

    std::vector<Tracked> FComputers;
    int FBaseComponents = 0;
    int FComponentsSeen = 0;
    int FStrayAdds = 0;
    long FDrags = 0;
    bool FWasDragging = false;
};

TEST_F(MouseStorm, NoComputerIsLostWhateverTheMouseDoes) {
    Begin("STORM_EVENTS", 20000, "STORM_SEED", 20240612);
    int serial = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "Start" + std::to_string(i);
        const Computer c = AddComputer(name, Uniform(0, 600), Uniform(80, 470));
        ASSERT_NE(c.icon, nullptr);
        FComputers.push_back({name, c});
    }
    FComponentsSeen = Form1->ComponentCount();

    // Far outside one time in ten, at the ends of the coordinates one time in ten.
    auto somewhere = [&] { return Somewhere(10, 10); };
    auto onAComputer = [&]() -> QPoint {
        const Tracked& t = FComputers[static_cast<std::size_t>(Uniform(0, static_cast<int>(FComputers.size()) - 1))];
        return At(t.c.icon, Uniform(0, 31), Uniform(0, 31));
    };

    long adds = 0;
    while (Going()) {
        const int kind = Uniform(1, 100);
        if (kind <= 40) {
            StormMove(Chance(80) ? Nudged(Uniform(-40, 40), Uniform(-40, 40)) : somewhere());
        } else if (kind <= 60) {
            const Qt::MouseButton b = AnyButton();
            if (Held() & b)
                StormRelease(Chance(70) ? Pointer() : somewhere(), b);
            else
                StormPress(Chance(60) ? onAComputer() : somewhere(), b);
        } else if (kind <= 82) {
            // Let go of a button held, wherever the pointer is; now and then of one that is
            // not held, as after a grab the window system ended.
            const Qt::MouseButton b = AnyButton();
            if ((Held() & b) || Chance(10)) StormRelease(Chance(80) ? Pointer() : somewhere(), b);
        } else if (kind <= 92) {
            const Qt::MouseButton b = AnyButton();
            if (Held() & b) continue;
            StormDoubleClick(Chance(70) ? onAComputer() : somewhere(), b);
        } else if (kind <= 95) {
            const int delta = Uniform(-3, 3) * 120;
            const bool shift = Chance(30);
            Wheel(Pointer(), delta, shift);
            SentOther("wheel " + std::to_string(delta) + (shift ? " with shift" : "") + " at " + ToString(Pointer()));
        } else if (kind <= 98) {
            // Posted work runs: the scroll range follows the computers, and the map repaints.
            Application->ProcessMessages();
            Step("pending work done");
        } else if (!Held()) {
            ++adds;
            const std::string trouble = RandomAdd(Random(), serial);
            FComponentsSeen = Form1->ComponentCount();
            Step("add number " + std::to_string(adds), trouble);
        }
    }
    ASSERT_EQ(Failure(), "");
    std::cout << "[ storm    ] " << Sent() << " mouse events, " << FDrags << " drags, " << adds << " adds and "
              << FStrayAdds << " by clicks of the storm, " << FComputers.size() << " computers, seed " << Seed()
              << "\n";

    // Letting go of every button leaves every computer at rest.
    ASSERT_TRUE(ReleaseAll()) << Failure();
    EXPECT_FALSE(Dragging);

    // The program still answers: an add places a computer, and a drag carries it.
    const Computer last = AddComputer("AfterTheStorm", 100, 300);
    ASSERT_NE(last.icon, nullptr);
    FComputers.push_back({"AfterTheStorm", last});
    const QPoint grab = At(last.icon, 16, 16);
    Press(grab, Qt::LeftButton);
    Move(grab + QPoint(25, 40));
    Release(grab + QPoint(25, 40), Qt::LeftButton);
    EXPECT_EQ(last.icon->Parent(), Form1);
    EXPECT_EQ(last.icon->Left(), 125);
    EXPECT_EQ(last.icon->Top(), 340);
    EXPECT_EQ(Broken(FComputers, FBaseComponents, Held(), Host()), "");
}

}  // namespace
}  // namespace classroom_test
