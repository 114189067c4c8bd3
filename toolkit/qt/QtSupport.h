// Conversions between the toolkit's values and Qt's; only the backend includes this.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <string>

#include "Backend.h"
#include "Font.h"

inline QString ToQString(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQString(const QString& s) { return s.toStdString(); }
inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

inline QColor ToQColor(TColor c) {
    const TColor rgb = Backend::ResolveColor(c);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QFont ToQFont(const TFont& font);

// The line said when the window system cannot be reached, naming the display tried, from
// the environment Qt chooses its platform by (`environment` reads a variable, or nullptr).
std::string NoDisplayMessage(const std::function<const char*(const char*)>& environment);

class QDialog;
class QWidget;
bool OnWayland();
// The window the program's dialogs belong to: the active window, else (a prompt has just
// closed) the main window; nullptr when neither shows.
QWidget* DialogOwner();
// Takes the name Qt gave a top-level window with an empty title off its native window, so
// that the title bar shows none.
void ClearNativeTitle(QWidget& window);
// Runs the dialog modal to the whole program; the window that was active before gets its
// focus back. Returns the dialog's result.
int RunModal(QDialog& dialog);

// Wraps the picture's pixels without copying them; valid while the picture lives.
inline QImage WrapPixels(const Pixels& p) {
    return QImage(reinterpret_cast<const uchar*>(p.Argb.data()), p.Width, p.Height, p.Width * 4,
                  p.HasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}
