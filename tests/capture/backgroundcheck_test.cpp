#include "capture/backgroundcheck.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <array>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vimago;

namespace {

constexpr TColor grey(int v) { return TColor(v) * 0x010101u; }

QImage filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(c);
    return img;
}

QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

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

// The working copy that makes every view reversible.
class Layers : public ::testing::Test {
protected:
    QTemporaryDir dir;
    BackgroundLayers layers{dir.filePath("_WorkingBitmap.bmp")};
    QImage picture = filled(60, 50, QColor(252, 252, 252));
    const FrameInPhoto frame{10, 10, 40, 40};
};

TEST_F(Layers, LeavingBringsTheWorkingCopyBack)
{
    picture.setPixelColor(3, 4, QColor(1, 2, 3));
    const QImage original = picture.copy();
    EXPECT_EQ(layers.State(), 0);
    layers.EnterSelection(picture, frame);
    EXPECT_EQ(layers.State(), 2);
    EXPECT_EQ(at(picture, 3, 4), qRgb(191, 191, 191));
    EXPECT_GT(layers.Mark(picture, frame, grey(250), grey(255)), 0);
    EXPECT_EQ(layers.State(), 3);
    layers.Leave(picture);
    EXPECT_EQ(layers.State(), 1);
    EXPECT_EQ(picture, original);
    EXPECT_TRUE(QFileInfo::exists(layers.WorkingCopyFile()));  // it stays
}

TEST_F(Layers, DroppedWorkingCopyIsGone)
{
    layers.EnterSelection(picture, frame);
    const QImage greyed = picture.copy();
    layers.Discard();
    EXPECT_EQ(layers.State(), 1);
    EXPECT_FALSE(QFileInfo::exists(layers.WorkingCopyFile()));
    EXPECT_EQ(picture, greyed);  // the caller puts the next photo in
}

TEST_F(Layers, MarkingAgainStartsFromTheRestoredCopy)
{
    // Colour 250 marks; the mark itself is outside the range, so a second marking on an
    // unrestored view would count fewer pixels.
    layers.EnterSelection(picture, frame);
    const int first = layers.Mark(picture, frame, grey(250), grey(255));
    layers.Leave(picture);
    layers.EnterSelection(picture, frame);
    EXPECT_EQ(layers.Mark(picture, frame, grey(250), grey(255)), first);
    EXPECT_EQ(first, 30 * 30);
}

// The working copy is a 24-bit BMP file as other programs read it, whatever the padding of
// its rows: the bottom row stored first, each pixel in its place.
TEST_F(Layers, WorkingCopyIsABitmapOtherProgramsRead)
{
    if (!test::haveTool("identify"))
        GTEST_SKIP() << "identify is needed";
    for (const int width : {60, 61, 62, 63}) {
        QImage p = filled(width, 7, QColor(252, 252, 252));
        p.setPixelColor(width - 1, 0, QColor(1, 2, 3));
        p.setPixelColor(0, 6, QColor(200, 100, 50));
        p.setPixelColor(width / 2, 3, QColor(9, 180, 255));
        const QImage original = p.copy();
        layers.EnterSelection(p, FrameInPhoto{0, 0, width, 7});  // the frame over all of it
        QByteArray out;
        ASSERT_EQ(test::runTool("identify",
                                {"-format",
                                 QStringLiteral("%m %wx%h %z|%[pixel:p{%1,0}]|%[pixel:p{0,6}]|"
                                                "%[pixel:p{%2,3}]|%[pixel:p{1,1}]")
                                     .arg(width - 1)
                                     .arg(width / 2),
                                 layers.WorkingCopyFile()},
                                &out),
                  0);
        EXPECT_EQ(QString::fromLatin1(out),
                  QStringLiteral("BMP3 %1x7 8|srgb(1,2,3)|srgb(200,100,50)|srgb(9,180,255)|"
                                 "srgb(252,252,252)")
                      .arg(width));
        layers.Leave(p);
        EXPECT_EQ(p, original) << width;
    }
}

TEST_F(Layers, UnwritableWorkingCopyLeavesPictureAndState)
{
    BackgroundLayers broken(dir.filePath("missing/_WorkingBitmap.bmp"));
    const QImage original = picture.copy();
    EXPECT_THROW(broken.EnterSelection(picture, frame), WorkingCopyError);
    EXPECT_EQ(broken.State(), 0);
    EXPECT_EQ(picture, original);
}

TEST_F(Layers, UnreadableWorkingCopyLeavesPictureAndState)
{
    layers.EnterSelection(picture, frame);
    const QImage greyed = picture.copy();
    QFile file(layers.WorkingCopyFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("BM not a bitmap");
    file.close();
    EXPECT_THROW(layers.Leave(picture), WorkingCopyError);
    EXPECT_EQ(layers.State(), 2);
    EXPECT_EQ(picture, greyed);
    QFile::remove(layers.WorkingCopyFile());
    EXPECT_THROW(layers.Leave(picture), WorkingCopyError);
}

}  // namespace
