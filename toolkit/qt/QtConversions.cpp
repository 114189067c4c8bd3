#include "QtConversions.h"

#include <QApplication>
#include <QPalette>

namespace {

// Where each colour of the scheme comes from in Qt's palette; anything else is the
// window's face.
QPalette::ColorRole PaletteRole(TSystemColor which) {
    switch (which) {
    case TSystemColor::ScrollBar: return QPalette::Midlight;
    case TSystemColor::Window: return QPalette::Base;
    case TSystemColor::WindowText: return QPalette::WindowText;
    case TSystemColor::BtnFace: return QPalette::Button;
    case TSystemColor::BtnShadow: return QPalette::Dark;
    case TSystemColor::BtnText: return QPalette::ButtonText;
    case TSystemColor::BtnHighlight: return QPalette::Light;
    case TSystemColor::DarkShadow3D: return QPalette::Shadow;
    case TSystemColor::Light3D: return QPalette::Midlight;
    }
    return QPalette::Window;
}

}  // namespace

namespace Backend {

TColor ResolveColor(TColor color) {
    if (!IsSystemColor(color)) return color;
    const QColor c = QApplication::palette().color(PaletteRole(SystemColorOf(color)));
    return RGBColor(c.red(), c.green(), c.blue());
}

}  // namespace Backend
