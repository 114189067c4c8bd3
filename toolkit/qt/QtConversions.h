// Conversions between the toolkit's values and Qt's; only the backend includes this.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <string>

#include "Backend.h"
#include "Pixels.h"
#include "Types.h"

inline QString ToQString(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQString(const QString& s) { return s.toStdString(); }
inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

inline QColor ToQColor(TColor c) {
    const TColor rgb = Backend::ResolveColor(c);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Wraps the picture's pixels without copying them; valid while the picture lives.
inline QImage WrapPixels(const Pixels& p) {
    return QImage(reinterpret_cast<const uchar*>(p.Argb.data()), p.Width, p.Height, p.Width * 4,
                  p.HasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}
