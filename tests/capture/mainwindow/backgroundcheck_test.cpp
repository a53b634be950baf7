#include "capture/mainwindow/backgroundcheck.h"
#include "tests/capture/mainwindow/backgroundtest.h"

#include <gtest/gtest.h>

#include <array>

using namespace vimago;
using namespace vimago::test;

namespace {

TEST(BackgroundFrame, MapsTheFrameIntoPhotoPixels)
{
    // Photo 600 x 800 shown at half size from (10, 20); frame 100 x 120 at (60, 70).
    const FrameInPhoto f = FrameRectInPhoto(QSize(600, 800), QRect(10, 20, 300, 400),
                                            QRect(60, 70, 100, 120));
    EXPECT_EQ(f, (FrameInPhoto{100, 100, 300, 340}));
    // Integer divisions drop the fraction: 7 view pixels of a 3:1 view are 2 photo pixels.
    const FrameInPhoto g = FrameRectInPhoto(QSize(100, 100), QRect(0, 0, 300, 300),
                                            QRect(7, 8, 10, 11));
    EXPECT_EQ(g, (FrameInPhoto{2, 2, 5, 6}));
}

TEST(BackgroundFrame, ProbeCentredATenthInsideTheFrame)
{
    EXPECT_EQ(ProbeTopLeft(QRect(100, 50, 350, 450), QSize(80, 80)), QPoint(95, 55));
}

// Range 250 to 255 in a frame from (10, 10) to (20, 20) of a 40 x 30 picture.
class Marking : public ::testing::Test {
protected:
    QImage picture = filled(40, 30, QColor(100, 100, 100));
    const FrameInPhoto frame{10, 10, 20, 20};
    const TColor from = grey(250), to = grey(255);
};

TEST_F(Marking, PaintsOnlyPixelsInTheRangeInsideTheFrame)
{
    struct Case {
        int x, y;
        QColor colour;
        bool marked;
    };
    const Case cases[] = {
        {12, 12, QColor(251, 252, 255), true},
        {13, 12, QColor(249, 252, 255), false},  // red just below
        {14, 12, QColor(250, 250, 250), true},   // lower bound included
        {15, 12, QColor(255, 255, 255), true},
        {16, 12, QColor(251, 249, 251), false},  // green just below
        {17, 12, QColor(251, 251, 249), false},  // blue just below
        {10, 10, QColor(252, 252, 252), true},   // the frame's corner
        {10, 19, QColor(252, 252, 252), true},
    };
    for (const Case& c : cases)
        picture.setPixelColor(c.x, c.y, c.colour);
    picture.setPixelColor(5, 5, QColor(251, 252, 255));  // outside: greyed, never marked

    GreyOutsideFrame(picture, frame);
    MarkBackgroundPixels(picture, frame, from, to);

    for (const Case& c : cases) {
        const QRgb expected = c.marked ? kBackgroundMark : c.colour.rgb();
        EXPECT_EQ(at(picture, c.x, c.y), expected) << c.x << "," << c.y;
    }
    EXPECT_EQ(at(picture, 5, 5), qRgb(191, 191, 191));
    EXPECT_EQ(at(picture, 39, 29), qRgb(191, 191, 191));
    EXPECT_EQ(at(picture, 11, 11), qRgb(100, 100, 100));  // inside, out of range: as it was
}

TEST_F(Marking, EdgeColumnAndRowAreGreyAndStillTested)
{
    GreyOutsideFrame(picture, frame);
    EXPECT_EQ(at(picture, 20, 15), qRgb(191, 191, 191));
    EXPECT_EQ(at(picture, 15, 20), qRgb(191, 191, 191));
    EXPECT_EQ(at(picture, 19, 19), qRgb(100, 100, 100));
    // A range holding the grey shows that column x1 and row y1 are taken in, and no further.
    const int marked = MarkBackgroundPixels(picture, frame, grey(190), grey(192));
    EXPECT_EQ(marked, 11 + 10);
    EXPECT_EQ(at(picture, 20, 15), kBackgroundMark);
    EXPECT_EQ(at(picture, 15, 20), kBackgroundMark);
    EXPECT_EQ(at(picture, 21, 15), qRgb(191, 191, 191));
}

TEST_F(Marking, FrameReachingPastThePictureIsHeldInsideIt)
{
    picture.fill(QColor(252, 252, 252));
    const FrameInPhoto wide{-5, -3, 40, 30};  // right and bottom edge exactly on the size
    GreyOutsideFrame(picture, wide);
    EXPECT_EQ(MarkBackgroundPixels(picture, wide, from, to), 40 * 30);
    const FrameInPhoto beyond{50, 50, 90, 90};
    GreyOutsideFrame(picture, beyond);
    EXPECT_EQ(MarkBackgroundPixels(picture, beyond, from, to), 0);
    EXPECT_EQ(at(picture, 39, 29), qRgb(191, 191, 191));
}

TEST(BackgroundRange, EachChannelAgainstItsOwnBounds)
{
    const TColor from = 0x00302010, to = 0x00605040;  // red 16..64, green 32..80, blue 48..96
    EXPECT_TRUE(InBackgroundRange(16, 32, 48, from, to));
    EXPECT_TRUE(InBackgroundRange(64, 80, 96, from, to));
    EXPECT_FALSE(InBackgroundRange(65, 80, 96, from, to));
    EXPECT_FALSE(InBackgroundRange(16, 31, 48, from, to));
    EXPECT_FALSE(InBackgroundRange(16, 32, 97, from, to));
}

TEST(PixelColour, ReadoutOfPixelAndMean)
{
    // 100 x 80 photo shown at 50 x 40: a view point maps to twice its coordinates.
    QImage picture = filled(100, 80, QColor(10, 20, 30));
    picture.setPixelColor(40, 30, QColor(200, 150, 100));
    const PixelReadout centre = ReadPixelColor(picture, QSize(50, 40), 20, 15);
    EXPECT_TRUE(centre.inside);
    EXPECT_EQ((std::array{centre.r, centre.g, centre.b}), (std::array{200, 150, 100}));
    EXPECT_EQ(centre.count, 25);
    EXPECT_EQ(centre.meanR, (24 * 10 + 200) / 25);
    EXPECT_EQ(centre.meanG, (24 * 20 + 150) / 25);
    EXPECT_EQ(centre.meanB, (24 * 30 + 100) / 25);

    picture.setPixelColor(0, 0, QColor(100, 100, 100));
    const PixelReadout corner = ReadPixelColor(picture, QSize(50, 40), 0, 0);
    EXPECT_EQ(corner.count, 9);  // only the pixels inside the photo
    EXPECT_EQ(corner.meanR, (8 * 10 + 100) / 9);
    EXPECT_EQ(corner.r, 100);

    const PixelReadout edge = ReadPixelColor(picture, QSize(50, 40), 50, 20);  // x maps to 100
    EXPECT_FALSE(edge.inside);
    EXPECT_EQ((std::array{edge.r, edge.g, edge.b}), (std::array{255, 255, 255}));
    EXPECT_EQ(edge.count, 10);  // columns 98 and 99

    const PixelReadout far = ReadPixelColor(picture, QSize(50, 40), -40, -40);
    EXPECT_FALSE(far.inside);
    EXPECT_EQ(far.count, 0);
    EXPECT_EQ(ChannelText("G", 128), "G: 128");
}

TEST(PixelColour, EmptyViewReadsNothing)
{
    const PixelReadout r = ReadPixelColor(filled(10, 10, Qt::black), QSize(0, 0), 3, 3);
    EXPECT_TRUE(r.inside);  // every point maps to the first pixel
    EXPECT_EQ(r.r, 0);
}

}  // namespace
