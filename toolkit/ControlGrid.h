// TControlGrid: where a windowed control's drawn children lie, kept in a uniform grid of
// cells so that painting a dirty rectangle or finding the control under the mouse looks
// only at the children near it. With thousands of children, a step of a drag must not
// walk all of them.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Types.h"

class TControl;

class TControlGrid {
public:
    // Indexes c under its bounds (in its parent's coordinates), or moves it there.
    void Place(TControl* c, const TRect& bounds);
    // Moves c if it is indexed; a control that is not (a windowed one) is left out.
    void Move(TControl* c, const TRect& bounds);
    void Remove(const TControl* c);

    // Appends every indexed control whose bounds may meet r; a control spanning several
    // cells may come more than once. Returns false, appending nothing, when r spans more
    // cells than there are controls: walking all the controls is then cheaper.
    bool Collect(const TRect& r, std::vector<TControl*>& out) const;
    // Appends every indexed control whose bounds may contain p.
    void CollectAt(TPoint p, std::vector<TControl*>& out) const;

private:
    // An inclusive range of cells; `large` when it is too long to list the control in
    // every cell, `none` for empty bounds, which meet nothing.
    struct Cells {
        int left = 0, top = 0, right = -1, bottom = -1;
        bool large = false;
        bool none = true;
        friend bool operator==(const Cells&, const Cells&) = default;
    };
    static Cells CellsOf(const TRect& bounds);
    static std::uint64_t Key(int cx, int cy);
    void Add(TControl* c, const Cells& cells);
    void Take(const TControl* c, const Cells& cells);

    std::unordered_map<std::uint64_t, std::vector<TControl*>> FCells;
    std::vector<TControl*> FLarge;  // looked at by every query
    std::unordered_map<const TControl*, Cells> FPlaces;
};
