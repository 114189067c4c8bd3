// The toolkit's canvas on a GDI device context: the window's back buffer, in device pixels,
// with the core's pixels scaled to the monitor's density.
#pragma once

#include <windows.h>

#include <vector>

#include "Canvas.h"

class TWin32Canvas : public TCanvas {
public:
    // `clip` in the core's pixels; `dpi` the density of the monitor the window is on.
    TWin32Canvas(HDC dc, const TRect& clip, int dpi);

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
    // A rectangle of the current coordinates in the device's pixels.
    RECT ToDevice(const TRect& r) const;
    void Apply();

    struct TState {
        int dx = 0, dy = 0;  // the current origin in the core's pixels of the window
        TRect clip;          // in current coordinates
    };
    HDC FDC;
    int FDpi;
    TState FState;
    std::vector<TState> FStack;
};

// A core's pixel at `dpi` in device pixels, rounded to the nearest.
int Scale(int value, int dpi);
