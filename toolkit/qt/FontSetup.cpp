#include "FontSetup.h"

#include <QFontMetrics>
#include <QGuiApplication>

bool SomeFontDrawsTheTexts() {
    // Qt's list of families cannot tell (it names the generic families even with no font at
    // all), but the font it resolves for a text can: with every font of the system behind
    // it, it has a glyph for a character only where some font has one, and without any
    // font it is Qt's box-drawing stand-in, which has none.
    const QFontMetrics metrics(QGuiApplication::font());
    // A letter of the messages and the first character of the Add button's caption.
    constexpr char32_t kLatin = U'A', kChinese = U'\u65B0';
    return metrics.inFontUcs4(kLatin) || metrics.inFontUcs4(kChinese);
}
