#include "QtText.h"

#include <QFontMetrics>
#include <QStringDecoder>
#include <algorithm>
#include <map>

#include "AsciiText.h"
#include "QtConversions.h"

QFont ToQFont(const TFont& font) {
    static std::map<std::pair<int, bool>, QFont> cache;
    auto key = std::make_pair(font.Height, font.Bold);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    QFont f;
    // The captions are drawn in the Chinese face, which has every Latin glyph too, so that
    // a caption's two scripts match; the Latin face stands in where it is missing.
    f.setFamilies({QLatin1String(kChineseFamily), QLatin1String(kLatinFamily)});
    // A negative height is the character height in pixels; a positive one the cell height.
    f.setPixelSize(std::max(1, font.Height < 0 ? -font.Height : font.Height * 8 / 10));
    f.setBold(font.Bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return cache.emplace(key, f).first->second;
}

namespace Backend {

TSize TextExtent(const TFont& font, const std::string& text) {
    QFontMetrics metrics(ToQFont(font));
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

std::string LowerCase(const std::string& text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!decoder.hasError()) return FromQString(decoded.toLower());
    std::string lowered = text;
    for (char& c : lowered) c = AsciiLower(c);
    return lowered;
}

}  // namespace Backend
