#include "picture/bitmaprotate.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <cmath>
#include <limits>

using namespace vimago;

namespace {

QRgb at(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}

// Four coloured quarters: red top-left, green top-right, blue bottom-left, white bottom-right.
QImage quarters(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 255, 0));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0, 0, 255));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(255, 255, 255));
    return img;
}

constexpr QRgb kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

}  // namespace

// Quarter turns are exact copies: every source pixel lands on exactly one result pixel.
TEST(RotateBitmap, QuarterTurnsMovePixelsCounterClockwise)
{
    const QImage src = quarters(6, 4);
    const struct {
        double degrees;
        int width, height;
        QRgb topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {0, 6, 4, kRed, kGreen, kBlue, kWhite},
        {90, 4, 6, kGreen, kWhite, kRed, kBlue},
        {180, 6, 4, kWhite, kBlue, kGreen, kRed},
        {270, 4, 6, kBlue, kRed, kWhite, kGreen},
        {-90, 4, 6, kBlue, kRed, kWhite, kGreen},
        {450, 4, 6, kGreen, kWhite, kRed, kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const QImage r = RotateBitmap(src, c.degrees);
        EXPECT_EQ(r.format(), QImage::Format_BGR888);
        ASSERT_EQ(r.width(), c.width);
        ASSERT_EQ(r.height(), c.height);
        EXPECT_EQ(at(r, 0, 0), c.topLeft);
        EXPECT_EQ(at(r, r.width() - 1, 0), c.topRight);
        EXPECT_EQ(at(r, 0, r.height() - 1), c.bottomLeft);
        EXPECT_EQ(at(r, r.width() - 1, r.height() - 1), c.bottomRight);
    }
}

TEST(RotateBitmap, QuarterTurnMapsEveryPixel)
{
    QImage src(5, 3, QImage::Format_BGR888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            src.setPixel(x, y, qRgb(x * 40, y * 80, 7));
    const QImage left = RotateBitmap(src, 90);
    const QImage right = RotateBitmap(src, 270);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(at(left, y, 4 - x), at(src, x, y));
            EXPECT_EQ(at(right, 2 - y, x), at(src, x, y));
        }
}

// Any other angle: the bounding box of the turned picture, corners in the given colour, the
// middle of the picture unchanged.
TEST(RotateBitmap, OtherAnglesFillUncoveredCorners)
{
    const QImage src = quarters(200, 100);
    const QImage r = RotateBitmap(src, 30, 0x00FF00FF);  // magenta as 0x00BBGGRR
    EXPECT_EQ(r.width(), int(std::ceil(200 * std::cos(M_PI / 6) + 100 * 0.5 - 1e-6)));
    EXPECT_EQ(r.height(), int(std::ceil(200 * 0.5 + 100 * std::cos(M_PI / 6) - 1e-6)));
    EXPECT_EQ(at(r, 0, 0), 0xFF00FFu);
    EXPECT_EQ(at(r, r.width() - 1, r.height() - 1), 0xFF00FFu);
    // A point 40 px right of the source centre in the green-white half turned 30 degrees up.
    const double cx = r.width() / 2.0, cy = r.height() / 2.0;
    const int px = int(cx + 40 * std::cos(M_PI / 6));
    const int py = int(cy - 40 * std::sin(M_PI / 6) - 20 * std::cos(M_PI / 6));
    EXPECT_EQ(at(r, px, py), kGreen);
}

// A plain picture turned by any angle: every pixel is either the picture's colour or the
// corner colour, and the covered area is the picture's own.
TEST(RotateBitmap, AnyAngleCoversThePictureAndNothingElse)
{
    QImage src(37, 23, QImage::Format_BGR888);
    src.fill(QColor(10, 200, 30));
    for (double degrees : {0.5, 17.0, 45.0, 89.9, 133.3, 181.0, 269.5, 300.0, -12.0}) {
        SCOPED_TRACE(degrees);
        const QImage r = RotateBitmap(src, degrees, 0x000000FF);  // red corners
        long covered = 0;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) {
                const QRgb c = at(r, x, y);
                ASSERT_TRUE(c == 0x0AC81Eu || c == kRed) << x << "," << y;
                covered += c != kRed;
            }
        EXPECT_NEAR(double(covered), 37.0 * 23.0, 37.0 + 23.0);
    }
}

TEST(RotateBitmap, OtherFormatsAreTakenAs24Bit)
{
    QImage src(3, 2, QImage::Format_ARGB32);
    src.fill(qRgb(10, 20, 30));
    const QImage r = RotateBitmap(src, 90);
    EXPECT_EQ(r.format(), QImage::Format_BGR888);
    EXPECT_EQ(at(r, 1, 2), 0x0A141Eu);
}

TEST(RotateBitmap, RefusesWhatCannotBeTurned)
{
    EXPECT_THROW(RotateBitmap(QImage(), 90), BitmapError);
    EXPECT_THROW(RotateBitmap(quarters(4, 4), std::numeric_limits<double>::quiet_NaN()),
                 BitmapError);
    EXPECT_THROW(RotateBitmap(quarters(4, 4), std::numeric_limits<double>::infinity()),
                 BitmapError);
}
