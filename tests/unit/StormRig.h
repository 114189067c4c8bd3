// What the random mouse storms share: a seeded source of randomness whose seed and length
// come from the environment, mouse input through the real host window, and an account of
// the last events so that a failure names the seed, the event and what led to it. After
// every input the storm's own Check says whether the program still keeps its rules, the
// rules every storm holds the map to among them (ComputersWhole).
#pragma once

#include <QPoint>
#include <algorithm>
#include <climits>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "ProgramFixture.h"

class QWidget;

namespace classroom_test {

// The first way the map breaks the rules that hold whatever the mouse did, or "" while it
// keeps them: each computer is whole, either at rest on the window with its label under
// its icon, or the one computer the left button carries in the drag frame, holding the
// mouse; the frame shows, holding that computer, only during a drag; the mouse is held only
// while a button is, and the window grabs the pointer exactly while it is held.
std::string ComputersWhole(const std::vector<Computer>& computers, Qt::MouseButtons held, QWidget* host);

class StormRig : public ProgramTest {
protected:
    // The first rule the program breaks after an input, or "" while it keeps them all.
    virtual std::string Check() = 0;
    // Told of each input just before it is sent, so that a model can predict its effect.
    virtual void Pressing(QPoint, Qt::MouseButton) {}
    virtual void Releasing(QPoint, Qt::MouseButton) {}
    virtual void Moving(QPoint) {}

    // Reads the number of events and the seed from the environment (for long runs and for
    // replaying a failure), else takes the defaults.
    void Begin(const char* eventsVariable, long events, const char* seedVariable, long seed) {
        FEvents = EnvNumber(eventsVariable, events);
        FSeed = EnvNumber(seedVariable, seed);
        FRandom.seed(static_cast<std::mt19937::result_type>(FSeed));
    }
    bool Going() const { return FBroken.empty() && FSent < FEvents; }
    long Sent() const { return FSent; }
    long Seed() const { return FSeed; }
    std::mt19937& Random() { return FRandom; }

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(FRandom); }
    bool Chance(int percent) { return Uniform(1, 100) <= percent; }
    // Left most often, as a user's hand goes.
    Qt::MouseButton AnyButton() {
        const int r = Uniform(1, 10);
        return r <= 6 ? Qt::LeftButton : r <= 8 ? Qt::RightButton : Qt::MiddleButton;
    }
    // A point on or about the window, now and then far outside it, or at the very ends of
    // the coordinates a mouse event carries, +-(2^31 - 1), on either axis or both.
    QPoint Somewhere(int farPercent, int extremePercent) {
        const int r = Uniform(1, 100);
        if (r <= farPercent) return {Uniform(-100000, 100000), Uniform(-100000, 100000)};
        if (r <= farPercent + extremePercent) {
            const int extremes[] = {INT_MAX, -INT_MAX, Uniform(-50, 700)};
            return {extremes[Uniform(0, 2)], extremes[Uniform(0, 1)]};
        }
        return {Uniform(-50, 700), Uniform(-50, 600)};
    }
    // The pointer moved by (dx, dy), held inside the coordinates a mouse event can carry.
    QPoint Nudged(int dx, int dy) const {
        auto clamp = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -INT_MAX, INT_MAX)); };
        return {clamp(static_cast<long long>(FPointer.x()) + dx), clamp(static_cast<long long>(FPointer.y()) + dy)};
    }
    QPoint Pointer() const { return FPointer; }

    // Each input is sent, written down and checked; false once a rule is broken.
    bool StormMove(QPoint p) {
        Moving(p);
        Move(p);
        return Sent(p, "move to " + ToString(p));
    }
    bool StormPress(QPoint p, Qt::MouseButton b, bool doubleClick = false) {
        Pressing(p, b);
        doubleClick ? DoubleClickPress(p, b) : Press(p, b);
        return Sent(p, std::string(doubleClick ? "double-click " : "press ") + ButtonName(b) + " at " + ToString(p));
    }
    bool StormRelease(QPoint p, Qt::MouseButton b) {
        Releasing(p, b);
        Release(p, b);
        return Sent(p, std::string("release ") + ButtonName(b) + " at " + ToString(p));
    }
    // A click and a double click at one place, as the window system sends them.
    bool StormDoubleClick(QPoint p, Qt::MouseButton b) {
        return StormPress(p, b) && StormRelease(p, b) && StormPress(p, b, true) && StormRelease(p, b);
    }
    // Lets go of every button held, where the pointer is.
    bool ReleaseAll() {
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if ((Held() & b) && !StormRelease(FPointer, b)) return false;
        return true;
    }
    // Something other than mouse input happened (`what`); checks the rules after it. A
    // `trouble` found by the storm itself is a broken rule as well.
    bool Step(const std::string& what, const std::string& trouble = {}) {
        Note(what);
        FBroken = trouble.empty() ? Check() : trouble;
        return FBroken.empty();
    }
    // Counts a mouse input the storm sent some other way (a wheel turn) and checks after it.
    bool SentOther(const std::string& what) {
        ++FSent;
        return Step(what);
    }

    // Why the storm failed, with its seed and the events that led there; "" when it did not.
    std::string Failure() const {
        if (FBroken.empty()) return {};
        std::string history;
        for (const std::string& r : FRecent) history += "\n  " + r;
        return "seed " + std::to_string(FSeed) + ", after event " + std::to_string(FSent) + ": " + FBroken +
               "\nlast events:" + history;
    }

private:
    bool Sent(QPoint p, const std::string& what) {
        FPointer = p;
        ++FSent;
        return Step(what);
    }
    void Note(const std::string& what) {
        FRecent.push_back(what);
        if (FRecent.size() > 12) FRecent.pop_front();
    }

    long FEvents = 0;
    long FSeed = 0;
    std::mt19937 FRandom;
    long FSent = 0;
    QPoint FPointer{320, 300};
    std::deque<std::string> FRecent;
    std::string FBroken;
};

}  // namespace classroom_test
