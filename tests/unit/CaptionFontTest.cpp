// The captions' font the program carries: a cut of WenQuanYi Micro Hei with only the
// glyphs of the toolbar's captions. It must hold every caption the window shows (or the
// first frame opens the full font after all), and text drawn with it must come out pixel
// for pixel as drawn from the full font, whether the text lies wholly inside the cut or
// falls back to the full fonts for some of its letters.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <string>
#include <vector>

#include "Graphics.h"
#include "ProgramFixture.h"
#include "qt/QtCanvas.h"

namespace {

using classroom_test::ProgramTest;

const QString kCarriedFamily = QStringLiteral("Classroom Map Captions");

std::vector<const TSpeedButton*> ToolbarButtons() {
    return {Form1->SpeedButton1, Form1->SpeedButton2, Form1->SpeedButton3, Form1->SpeedButton4};
}

class CaptionFont : public ProgramTest {};

TEST_F(CaptionFont, HoldsEveryCharacterOfTheToolbarsCaptions) {
    QFont carried(kCarriedFamily);
    carried.setStyleStrategy(QFont::NoFontMerging);
    carried.setPixelSize(11);
    ASSERT_EQ(QFontInfo(carried).family(), kCarriedFamily) << "the program carries no captions' font";
    // Qt shares a font's engine among scripts only when the font covers Latin; without it
    // the first caption loads the font twice (its letters, then its line height).
    EXPECT_TRUE(QFontDatabase::writingSystems(kCarriedFamily).contains(QFontDatabase::Latin));
    const QFontMetrics metrics(carried);
    for (const TSpeedButton* button : ToolbarButtons()) {
        ASSERT_NE(button, nullptr);
        const QString caption = QString::fromStdString(button->Caption());
        ASSERT_FALSE(caption.isEmpty());
        for (const char32_t c : caption.toUcs4()) {
            EXPECT_TRUE(metrics.inFontUcs4(c)) << button->Caption() << ": U+" << std::hex << std::uint32_t(c);
        }
        // And the toolkit draws the caption from it, not from the full font.
        TFont font = button->Font();
        QImage probe(4, 4, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&probe);
        TQtCanvas canvas(painter, {0, 0, 4, 4});
        canvas.TextOut(0, 0, button->Caption(), font);
        EXPECT_EQ(QFontInfo(painter.font()).family(), kCarriedFamily) << button->Caption();
    }
}

struct TextRow {
    const char* name;
    const char* text;
    int pixelSize;
    bool bold;
};

class CaptionFontLooks : public ProgramTest, public testing::WithParamInterface<TextRow> {};

// The text as the toolkit draws it, and as the full fonts alone draw it.
QImage DrawnByToolkit(const TextRow& row) {
    QImage image(240, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TQtCanvas canvas(painter, {0, 0, image.width(), image.height()});
    TFont font;
    font.Height = -row.pixelSize;
    font.Bold = row.bold;
    font.Color = clBlack;
    canvas.TextOut(4, 4, row.text, font);
    return image;
}

QImage DrawnByFullFont(const TextRow& row) {
    QImage image(240, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(row.pixelSize);
    font.setBold(row.bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(4, 4, 1 << 20, 1 << 12), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromUtf8(row.text));
    return image;
}

TEST_P(CaptionFontLooks, TheSameAsTheFullFont) {
    const TextRow& row = GetParam();
    const QImage toolkit = DrawnByToolkit(row);
    const QImage full = DrawnByFullFont(row);
    int inked = 0, differing = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            if (full.pixel(x, y) != qRgb(255, 255, 255)) ++inked;
            if (toolkit.pixel(x, y) != full.pixel(x, y)) ++differing;
        }
    }
    ASSERT_GT(inked, 20) << "nothing drawn";
    EXPECT_EQ(differing, 0) << row.text << " at " << row.pixelSize << " px differs in " << differing << " pixels";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CaptionFontLooks,
    testing::Values(TextRow{"add_caption", "新增", 11, false}, TextRow{"reset_caption", "全部重置", 11, false},
                    TextRow{"save_caption_large", "儲存", 24, false}, TextRow{"remove_caption_bold", "移除", 16, true},
                    // Names: wholly outside the cut, and mixing its characters with others.
                    TextRow{"latin_name", "PC-01 Lab", 11, false}, TextRow{"latin1_name", "Salle Café 2", 11, false},
                    TextRow{"chinese_name", "電腦教室", 11, false},
                    TextRow{"mixed_name", "新電腦 A12 儲存", 11, false},
                    TextRow{"mixed_name_bold", "重置 PC-7", 13, true}),
    classroom_test::RowName<TextRow>);

}  // namespace
