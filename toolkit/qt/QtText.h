// Text on Qt: the program's fonts, measuring a text and lowering its case.
#pragma once

#include <QFont>

#include "Font.h"

// The program's two faces: the Chinese one, with every glyph of the captions, and the
// Latin one, for the dialogs' Latin text.
inline constexpr char kChineseFamily[] = "WenQuanYi Micro Hei";
inline constexpr char kLatinFamily[] = "DejaVu Sans";

// The Qt font a toolkit font is drawn with.
QFont ToQFont(const TFont& font);
