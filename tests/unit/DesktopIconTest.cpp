// The application icon the desktop shows (menus, task switcher, Wayland's window list):
// the pictures installed in the icon theme must be the window's own icon at every size,
// and the scalable drawing the same buildings.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>

#include <set>
#include <string>

#include "Application.h"
#include "Backend.h"
#include "TestSupport.h"

namespace {

using test_support::PrintTo;

using toolkit_test::RowName;

const QString kThemeDir = QStringLiteral(CLASSROOM_PICTURE_DIR "/hicolor/");

// The window's icon as Qt sees it: premultiplied, see-through where the bitmap's ground is.
QImage WindowIcon() {
    const Pixels& icon = Application->Icon();
    QImage image(icon.Width, icon.Height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < icon.Height; ++y)
        for (int x = 0; x < icon.Width; ++x) image.setPixel(x, y, icon.At(x, y));
    return image;
}

QImage LoadThemePicture(int size) {
    const QString path = kThemeDir + QStringLiteral("%1x%1/apps/classroom-map.png").arg(size);
    QImage image(path);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct SizeRow {
    std::string name;
    int size;
};

class ThemeIconTest : public toolkit_test::ToolkitTestWithParam<SizeRow> {};

// Each pixel shows a colour the window's icon has under it. Where the size is not a
// whole multiple of 32, edges are moved to the nearest pixel, so one icon pixel's room
// is allowed around each place.
TEST_P(ThemeIconTest, IsTheWindowIconAtThatSize) {
    const int size = GetParam().size;
    const QImage icon = WindowIcon();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    const QImage picture = LoadThemePicture(size);
    ASSERT_EQ(picture.size(), QSize(size, size));
    EXPECT_TRUE(picture.hasAlphaChannel());

    const int slack = size % 32 == 0 ? 0 : 1;
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int x0 = x * 32 / size - slack, x1 = ((x + 1) * 32 - 1) / size + slack;
            const int y0 = y * 32 / size - slack, y1 = ((y + 1) * 32 - 1) / size + slack;
            bool found = false;
            for (int sy = std::max(y0, 0); sy <= std::min(y1, 31) && !found; ++sy)
                for (int sx = std::max(x0, 0); sx <= std::min(x1, 31) && !found; ++sx)
                    found = icon.pixel(sx, sy) == picture.pixel(x, y);
            if (!found && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << picture.pixel(x, y);
        }
    }
    EXPECT_EQ(wrong, 0);
    // The ground around the buildings stays see-through, as in the window's icon.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(0, size - 1)), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ThemeIconTest,
                         testing::Values(SizeRow{"px16", 16}, SizeRow{"px32", 32}, SizeRow{"px48", 48},
                                         SizeRow{"px64", 64}, SizeRow{"px128", 128}, SizeRow{"px256", 256}),
                         RowName<SizeRow>);

class ScalableIconTest : public toolkit_test::ToolkitTest {};

// The scalable drawing holds only rectangles on the 32x32 grid; painted at 32 pixels they
// give the window's icon pixel for pixel.
TEST_F(ScalableIconTest, PaintsTheWindowIconAt32Pixels) {
    QFile file(kThemeDir + QStringLiteral("scalable/apps/classroom-map.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QImage painted(32, 32, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    int rects = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto attr = xml.attributes();
        if (xml.name() == QLatin1String("svg")) {
            EXPECT_EQ(attr.value("viewBox"), QLatin1String("0 0 32 32"));
            continue;
        }
        ASSERT_EQ(xml.name(), QLatin1String("rect")) << "an element the check cannot paint";
        painter.fillRect(attr.value("x").toInt(), attr.value("y").toInt(), attr.value("width").toInt(),
                         attr.value("height").toInt(), QColor(attr.value("fill").toString()));
        ++rects;
    }
    painter.end();
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(rects, 0);
    EXPECT_TRUE(painted == WindowIcon());
}

}  // namespace
