#include "QtCanvas.h"

#include "QtSupport.h"

TQtCanvas::TQtCanvas(QPainter& painter, const TRect& clip) : FPainter(painter) {
    FState.clip = clip;
    Apply();
}

void TQtCanvas::Apply() {
    FPainter.setClipRect(
        QRect(FState.clip.Left + FState.dx, FState.clip.Top + FState.dy, FState.clip.Width(), FState.clip.Height()));
}

void TQtCanvas::FillRect(const TRect& r, TColor color) {
    TRect visible = r.Intersected(FState.clip);
    if (visible.IsEmpty()) return;
    FPainter.fillRect(ToQRect(visible).translated(FState.dx, FState.dy), ToQColor(color));
}

void TQtCanvas::Draw(const Pixels& picture, const TRect& dest) {
    if (picture.Empty() || !dest.Intersects(FState.clip)) return;
    FPainter.drawImage(ToQRect(dest).translated(FState.dx, FState.dy), WrapPixels(picture));
}

int TQtCanvas::PixelRatio() const {
    const QPaintDevice* device = FPainter.device();
    return device ? std::max(1, static_cast<int>(device->devicePixelRatioF())) : 1;
}

void TQtCanvas::TextOut(int x, int y, const std::string& text, const TFont& font) {
    FPainter.setFont(ToQFont(font));
    FPainter.setPen(ToQColor(font.Color));
    // A single line drawn as it stands: never interpreted as markup.
    QRect box(x + FState.dx, y + FState.dy, 1 << 20, 1 << 12);
    FPainter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ToQString(text));
}

void TQtCanvas::Save() { FStack.push_back(FState); }

void TQtCanvas::Restore() {
    if (FStack.empty()) return;
    FState = FStack.back();
    FStack.pop_back();
    Apply();
}

void TQtCanvas::Translate(int dx, int dy) {
    FState.dx = SaturatingAdd(FState.dx, dx);
    FState.dy = SaturatingAdd(FState.dy, dy);
    FState.clip = {SaturatingAdd(FState.clip.Left, -static_cast<long long>(dx)),
                   SaturatingAdd(FState.clip.Top, -static_cast<long long>(dy)),
                   SaturatingAdd(FState.clip.Right, -static_cast<long long>(dx)),
                   SaturatingAdd(FState.clip.Bottom, -static_cast<long long>(dy))};
}

void TQtCanvas::IntersectClip(const TRect& r) {
    FState.clip = FState.clip.Intersected(r);
    Apply();
}
