// The toolkit's canvas on a QPainter.
#pragma once

#include <QPainter>
#include <vector>

#include "Canvas.h"

class TQtCanvas : public TCanvas {
public:
    // `clip` is the area to paint, in the painter's coordinates.
    TQtCanvas(QPainter& painter, const TRect& clip);

    void FillRect(const TRect& r, TColor color) override;
    void Draw(const Pixels& picture, const TRect& dest) override;
    void TextOut(int x, int y, const std::string& text, const TFont& font, TTextLine& line) override;
    void Save() override;
    void Restore() override;
    void Translate(int dx, int dy) override;
    void IntersectClip(const TRect& r) override;
    TRect ClipRect() const override { return FState.clip; }
    int PixelRatio() const override;

private:
    struct State {
        int dx = 0, dy = 0;  // origin of the current coordinates in the painter's
        TRect clip;          // in current coordinates
    };
    void Apply();

    QPainter& FPainter;
    State FState;
    std::vector<State> FStack;
};
