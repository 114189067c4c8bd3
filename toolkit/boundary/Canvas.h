// What controls paint on, and the laid-out line of text a control keeps between paints.
#pragma once

#include <memory>
#include <string>

#include "Font.h"
#include "Pixels.h"
#include "Types.h"

// A line of text a control draws at every paint, kept laid out between paints: laying
// out text (choosing fonts, shaping) costs far more than drawing it, and a line may be
// drawn again at every step of a drag. The control owns it; the canvas fills it at the
// first draw and lays the line out again only when the text or the font has changed since.
class TTextLine {
public:
    // What a backend keeps of the line it laid out.
    class Layout {
    public:
        virtual ~Layout() = default;
    };
    std::unique_ptr<Layout> kept;
};

// What a control paints on. The backend implements it; the core only calls it.
// Coordinates are in the current control's own pixels (the origin moves as painting
// descends into children) and everything is clipped to the current clip rectangle.
class TCanvas {
public:
    virtual ~TCanvas() = default;

    virtual void FillRect(const TRect& r, TColor color) = 0;
    // Draws the picture into dest, scaled when dest differs from the picture's size.
    virtual void Draw(const Pixels& picture, const TRect& dest) = 0;
    // One line of text, its top left at (x, y), as it stands: never interpreted as markup,
    // line breaks shown as spaces. `line` is the control's kept layout of it.
    virtual void TextOut(int x, int y, const std::string& text, const TFont& font, TTextLine& line) = 0;

    virtual void Save() = 0;
    virtual void Restore() = 0;
    virtual void Translate(int dx, int dy) = 0;
    virtual void IntersectClip(const TRect& r) = 0;
    // The clip rectangle in current coordinates.
    virtual TRect ClipRect() const = 0;
    // Device pixels to one of the canvas's pixels as a whole number: from 2 on, pictures drawn
    // at twice the size are shown in place of the small ones. Rounded down where the
    // backend scales pictures up smoothly (2 on a screen at 200 %), up where it scales them
    // down smoothly (2 from 125 %).
    virtual int PixelRatio() const { return 1; }
};
