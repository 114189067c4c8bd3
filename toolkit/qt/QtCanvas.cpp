/*
 * Paints for the controls through a QPainter that is never itself translated: the origin is kept
 * in FState and added to each coordinate on its way out. The clip is kept in current coordinates,
 * so drawing calls can test against it directly, and Apply hands it to the painter. Save and
 * Restore bracket changes to both.
 */
#include "QtCanvas.h"

#include <QStaticText>

#include "QtConversions.h"
#include "QtText.h"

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

// A picture of another size is scaled to dest; the painter's clip cuts off what sticks out.
void TQtCanvas::Draw(const Pixels& picture, const TRect& dest) {
    if (picture.Empty() || !dest.Intersects(FState.clip)) return;
    FPainter.drawImage(ToQRect(dest).translated(FState.dx, FState.dy), WrapPixels(picture));
}

int TQtCanvas::PixelRatio() const {
    const QPaintDevice* device = FPainter.device();
    // A fractional ratio is cut down, never below 1: 1.5 gives 1.
    return device ? std::max(1, static_cast<int>(device->devicePixelRatioF())) : 1;
}

namespace {
// A line laid out by Qt, with the text and font it was laid out for.
class TQtTextLayout : public TTextLine::Layout {
public:
    TQtTextLayout(const std::string& text, const TFont& font) : FText(text), FFont(font) {
        // As it stands: plain text, never markup, on one line: a line break a name may
        // hold shows as a space (a static text would start a new line there).
        QString shown = ToQString(text);
        for (QChar& c : shown)
            if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
        FStatic.setTextFormat(Qt::PlainText);
        FStatic.setText(shown);
    }
    // Compares with the text as it was passed in, before line breaks became spaces.
    bool For(const std::string& text, const TFont& font) const { return text == FText && font == FFont; }
    const QStaticText& Line() const { return FStatic; }

private:
    std::string FText;
    TFont FFont;
    QStaticText FStatic;
};
}  // namespace

void TQtCanvas::TextOut(int x, int y, const std::string& text, const TFont& font, TTextLine& line) {
    // Null when nothing is kept yet or it is of another type; either way a new layout replaces it.
    auto* layout = dynamic_cast<TQtTextLayout*>(line.kept.get());
    if (!layout || !layout->For(text, font)) {
        auto made = std::make_unique<TQtTextLayout>(text, font);
        layout = made.get();
        line.kept = std::move(made);
    }
    FPainter.setFont(ToQFont(font));
    FPainter.setPen(ToQColor(font.Color));
    FPainter.drawStaticText(QPoint(x + FState.dx, y + FState.dy), layout->Line());
}

void TQtCanvas::Save() { FStack.push_back(FState); }

void TQtCanvas::Restore() {
    // A Restore without its Save changes nothing.
    if (FStack.empty()) return;
    FState = FStack.back();
    FStack.pop_back();
    Apply();
}

void TQtCanvas::Translate(int dx, int dy) {
    FState.dx = SaturatingAdd(FState.dx, dx);
    FState.dy = SaturatingAdd(FState.dy, dy);
    // The clip moves against the origin, so it stays put on the painter and needs no Apply: with
    // Left 0, dx 10 gives Left -10, and -10 + 10 is 0 again. Widening before the minus keeps the
    // lowest int from overflowing.
    FState.clip = {SaturatingAdd(FState.clip.Left, -static_cast<long long>(dx)),
                   SaturatingAdd(FState.clip.Top, -static_cast<long long>(dy)),
                   SaturatingAdd(FState.clip.Right, -static_cast<long long>(dx)),
                   SaturatingAdd(FState.clip.Bottom, -static_cast<long long>(dy))};
}

void TQtCanvas::IntersectClip(const TRect& r) {
    // Can only narrow the clip; Restore brings the wider one back.
    FState.clip = FState.clip.Intersected(r);
    Apply();
}
