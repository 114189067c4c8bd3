// The font a control draws its text in.
#pragma once

#include "Types.h"

// The face is the desktop's (the backend chooses it, with a fallback for every script), so
// a font is told by its height, colour and weight alone.
struct TFont {
    int Height = -11;  // negative: the character height in pixels, without internal leading
    TColor Color = clWindowText;
    bool Bold = false;
    friend bool operator==(const TFont&, const TFont&) = default;
};
