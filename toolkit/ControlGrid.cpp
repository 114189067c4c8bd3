/*
 * Maps each control to the 64-pixel cells its bounds touch, so that a query reads a few short
 * lists instead of every control. FPlaces remembers the cells each control was filed under, and a
 * change of bounds takes it out of exactly those before filing it under the new ones. Controls
 * over too many cells go to FLarge, which is appended to every answer given. Answers are
 * candidates only: the caller still tests bounds, order and repeats.
 */
#include "ControlGrid.h"

#include <algorithm>

namespace {
// Cells of 64 x 64 pixels: an icon of 32 x 32 or a short line of text lies in at most four.
constexpr int kCellShift = 6;
// A control over more cells than this (a background picture) is kept in one list that every
// query looks at, instead of in each of its cells.
constexpr long long kMaxCells = 64;

// Fills the gap with the last entry, so a list keeps no order.
void Erase(std::vector<TControl*>& list, const TControl* c) {
    auto it = std::find(list.begin(), list.end(), c);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}
}  // namespace

std::uint64_t TControlGrid::Key(int cx, int cy) {
    // Without the inner cast a negative cy would sign-extend over the upper half, and (0, -1)
    // would share its key with (-1, -1).
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
}

TControlGrid::Cells TControlGrid::CellsOf(const TRect& bounds) {
    Cells cells;
    if (bounds.IsEmpty()) return cells;
    // Arithmetic shifts round towards minus infinity, so negative places find their cells.
    cells = {bounds.Left >> kCellShift,
             bounds.Top >> kCellShift,
             (bounds.Right - 1) >> kCellShift,
             (bounds.Bottom - 1) >> kCellShift,
             false,
             false};
    const long long count =
        (static_cast<long long>(cells.right) - cells.left + 1) * (static_cast<long long>(cells.bottom) - cells.top + 1);
    // A 512 x 512 control at (0, 0) covers 8 x 8 = 64 cells and is listed in each; at (1, 1) it
    // touches 81 and goes to FLarge.
    cells.large = count > kMaxCells;
    return cells;
}

void TControlGrid::Add(TControl* c, const Cells& cells) {
    if (cells.none) return;
    if (cells.large) {
        FLarge.push_back(c);
        return;
    }
    for (int cx = cells.left; cx <= cells.right; ++cx)
        for (int cy = cells.top; cy <= cells.bottom; ++cy) FCells[Key(cx, cy)].push_back(c);
}

void TControlGrid::Take(const TControl* c, const Cells& cells) {
    if (cells.none) return;
    if (cells.large) {
        Erase(FLarge, c);
        return;
    }
    for (int cx = cells.left; cx <= cells.right; ++cx)
        for (int cy = cells.top; cy <= cells.bottom; ++cy) {
            auto it = FCells.find(Key(cx, cy));
            if (it == FCells.end()) continue;
            Erase(it->second, c);
            // Dropping emptied cells keeps the map from growing along the path of a dragged
            // control.
            if (it->second.empty()) FCells.erase(it);
        }
}

void TControlGrid::Place(TControl* c, const TRect& bounds) {
    const Cells cells = CellsOf(bounds);
    // Empty bounds are recorded too, so that a later Move still finds the control.
    auto [it, added] = FPlaces.try_emplace(c, cells);
    if (!added) {
        if (it->second == cells) return;
        Take(c, it->second);
        it->second = cells;
    }
    Add(c, cells);
}

void TControlGrid::Move(TControl* c, const TRect& bounds) {
    if (FPlaces.count(c)) Place(c, bounds);
}

void TControlGrid::Remove(const TControl* c) {
    auto it = FPlaces.find(c);
    if (it == FPlaces.end()) return;
    Take(c, it->second);
    FPlaces.erase(it);
}

bool TControlGrid::Collect(const TRect& r, std::vector<TControl*>& out) const {
    const Cells cells = CellsOf(r);
    if (cells.none) return true;
    const long long count =
        (static_cast<long long>(cells.right) - cells.left + 1) * (static_cast<long long>(cells.bottom) - cells.top + 1);
    // FPlaces also counts large and empty-bounded controls; with nothing indexed, any non-empty r
    // gets false.
    if (count > static_cast<long long>(FPlaces.size())) return false;
    for (int cx = cells.left; cx <= cells.right; ++cx)
        for (int cy = cells.top; cy <= cells.bottom; ++cy) {
            auto it = FCells.find(Key(cx, cy));
            if (it != FCells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        }
    out.insert(out.end(), FLarge.begin(), FLarge.end());
    return true;
}

void TControlGrid::CollectAt(TPoint p, std::vector<TControl*>& out) const {
    auto it = FCells.find(Key(p.X >> kCellShift, p.Y >> kCellShift));
    if (it != FCells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    out.insert(out.end(), FLarge.begin(), FLarge.end());
}
