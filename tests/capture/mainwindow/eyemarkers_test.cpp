/*
 * Checks how an eye marker maps between the on-screen view and the photo, when markers follow,
 * paint or magnify, which eye controls are enabled, and how LevelEyes turns a photo so both eyes
 * lie level. The EyeLevel tests paint a red mark on one eye and a blue mark on the other with
 * markedPhoto, level the photo, and then find the marks again with markCentre.
 */
#include "capture/mainwindow/eyemarkers.h"
#include "capture/mainwindow/photoarea.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

using namespace vimago;

TEST(EyeMarkers, MarkerAndEyePointMapBothWays)
{
    // The view starts 67 pixels down its parent and keeps the photo's 3:2 shape.
    const QRect view(0, 67, 1000, 666);
    const QSize photo(4272, 2848);
    const QSize marker(80, 80);
    for (const QPoint eye : {QPoint(1000, 1200), QPoint(1400, 1300), QPoint(4000, 100)}) {
        const QPoint place = MarkerPlaceForEyePoint(eye, marker, view, photo);
        const QPoint back = EyePointFromMarker(QRect(place, marker), view, photo);
        // One view pixel is about 4.3 photo pixels here.
        EXPECT_LE(std::abs(back.x() - eye.x()), 5) << eye.x();
        EXPECT_LE(std::abs(back.y() - eye.y()), 5) << eye.y();
        // The round-tripped eye point must put the marker back within the follow tolerance of its
        // first place.
        EXPECT_FALSE(MarkerOffItsPoint(MarkerPlaceForEyePoint(back, marker, view, photo), place));
    }
    // A click centres the marker on the clicked view point.
    EXPECT_EQ(MarkerPlaceForClick(200, 300, marker, view), QPoint(160, 327));
    // The click (200, 300) gives the place (160, 327): the marker's half size, 40, comes off and
    // the view's top, 67, goes on. So the marker's centre (200, 367) maps to the same photo point
    // as that view point.
    EXPECT_EQ(EyePointFromMarker(QRect(QPoint(160, 327), marker), view, photo),
              ViewToPhoto(QPoint(200, 367), view, photo));
}

TEST(EyeMarkers, FollowTolerance)
{
    // A place counts as off only when it is 3 or more pixels from the wanted point in either axis;
    // 2 pixels each way still counts as on it.
    const struct {
        QPoint place, wanted;
        bool off;
    } cases[] = {
        {{100, 100}, {100, 100}, false}, {{102, 98}, {100, 100}, false},
        {{103, 100}, {100, 100}, true},  {{100, 97}, {100, 100}, true},
        {{150, 160}, {100, 100}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkerOffItsPoint(c.place, c.wanted), c.off) << c.place.x() << "," << c.place.y();
}

TEST(EyeMarkers, PaintingByPhotoSize)
{
    // The left marker is painted once the width passes 400, and the right one only once it passes
    // 500.
    const struct {
        int width;
        bool left, right;
    } cases[] = {{400, false, false}, {401, true, false}, {450, true, false},
                 {500, true, false},  {501, true, true},  {4272, true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(MarkerPaintedOn(true, c.width), c.left) << c.width;
        EXPECT_EQ(MarkerPaintedOn(false, c.width), c.right) << c.width;
    }
    // Shown at full size or larger, the left marker has nothing to magnify.
    EXPECT_TRUE(MagnifierShown(true, 666, 2848));
    EXPECT_FALSE(MagnifierShown(true, 800, 800));
    EXPECT_FALSE(MagnifierShown(true, 1200, 800));
    // The right marker keeps its magnifier at the same sizes that hide the left marker's.
    EXPECT_TRUE(MagnifierShown(false, 1200, 800));
}

TEST(EyeMarkers, MagnifierRectangles)
{
    // Around the eye (1000, 1200) the source square starts 39 pixels up and left, at (961, 1161),
    // and is 78 pixels wide. It is drawn into a 77-pixel target offset by one pixel.
    const TMagnifier m = MagnifierFor(QPoint(1000, 1200), QSize(80, 80));
    EXPECT_EQ(m.Source, QRect(961, 1161, 78, 78));
    EXPECT_EQ(m.Target, QRect(1, 1, 77, 77));
}

TEST(EyeMarkers, EyeControls)
{
    // Rotate needs every flag, both eyes set and no levelling done yet. Eye mode needs the same
    // flags but neither eye. Colour correction needs only a photo and a printout.
    const QPoint set(10, 10), unset(0, 55);
    const struct {
        bool enable, photo, printout, levelled;
        QPoint left, right;
        bool colour, rotate, mode;
    } cases[] = {
        {true, true, true, false, set, set, true, true, true},
        {true, true, true, false, set, unset, true, false, true},
        {true, true, true, false, unset, set, true, false, true},
        {true, true, true, true, set, set, true, false, false},
        {false, true, true, false, set, set, true, false, false},
        {true, false, true, false, set, set, false, false, false},
        {true, true, false, false, set, set, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enable << c.photo << c.printout << c.levelled
                                        << c.left.x() << c.right.x());
        const TEyeControls e =
            EyeControlsFor(c.enable, c.photo, c.printout, c.levelled, c.left, c.right);
        EXPECT_EQ(e.ColourCorrection, c.colour);
        EXPECT_EQ(e.Rotate, c.rotate);
        EXPECT_EQ(e.EyeMode, c.mode);
    }
}

TEST(EyeLevel, TargetsOnOneLineAsFarApartAsTheEyes)
{
    // The eyes' middle is (1200, 1250) and their distance is hypot(400, 100) ≈ 412.31. Each target
    // therefore sits 206.155 from the middle on the line y = 1250, so T1.X = 993.845.
    const TLevelTargets t = LevelTargetsFor({1000, 1200}, {1400, 1300});
    EXPECT_NEAR(t.T1.X, 993.845, 0.01);
    EXPECT_NEAR(t.T2.X, 1406.155, 0.01);
    EXPECT_DOUBLE_EQ(t.T1.Y, 1250);
    EXPECT_DOUBLE_EQ(t.T2.Y, 1250);
    EXPECT_NEAR(t.T2.X - t.T1.X, std::hypot(400, 100), 1e-9);
    // A left eye right of the right eye keeps the left target on the left.
    const TLevelTargets r = LevelTargetsFor({1400, 1300}, {1000, 1200});
    EXPECT_LT(r.T1.X, r.T2.X);
}

namespace {

// A grey photo with a red mark at the left eye and a blue one at the right eye.
QImage markedPhoto(QPoint left, QPoint right)
{
    // A 3-byte pixel format; the last test covers conversion from another format.
    QImage img(900, 700, QImage::Format_BGR888);
    img.fill(QColor(128, 128, 128));
    QPainter p(&img);
    p.fillRect(QRect(left - QPoint(3, 3), QSize(7, 7)), Qt::red);
    p.fillRect(QRect(right - QPoint(3, 3), QSize(7, 7)), Qt::blue);
    return img;
}

// Centre of the pixels of one mark colour.
QPointF markCentre(const QImage& img, bool red)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // Only strongly coloured pixels count, so the grey background and partly blended edge
            // pixels are left out of the centre.
            const bool isMark = red ? (qRed(c) > 200 && qBlue(c) < 60)
                                    : (qBlue(c) > 200 && qRed(c) < 60);
            if (isMark) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    // (-1, -1) stands for a mark that is no longer on the photo, and the test's ASSERT_GE checks
    // catch it.
    return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

}  // namespace

TEST(EyeLevel, EyesEndLevelWithinOnePixel)
{
    const struct {
        QPoint left, right;
    } cases[] = {
        {{300, 250}, {500, 300}},
        {{350, 400}, {560, 330}},
        {{200, 300}, {700, 310}},
        {{600, 260}, {340, 330}},  // the left eye right of the right eye: half a turn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left.x() << "," << c.left.y() << " " << c.right.x()
                                        << "," << c.right.y());
        QImage photo = markedPhoto(c.left, c.right);
        ASSERT_TRUE(LevelEyes(photo, c.left, c.right));
        EXPECT_EQ(photo.size(), QSize(900, 700));
        const QPointF l = markCentre(photo, true), r = markCentre(photo, false);
        ASSERT_GE(l.x(), 0);
        ASSERT_GE(r.x(), 0);
        // After levelling, the marks must share a row, keep their order and distance, and keep
        // their middle's height, each within one pixel.
        EXPECT_LE(std::abs(l.y() - r.y()), 1.0);
        EXPECT_LT(l.x(), r.x());
        EXPECT_NEAR(std::hypot(r.x() - l.x(), r.y() - l.y()),
                    std::hypot(c.right.x() - c.left.x(), c.right.y() - c.left.y()), 1.0);
        // The eyes' middle stays where it was.
        EXPECT_NEAR((l.y() + r.y()) / 2, (c.left.y() + c.right.y()) / 2.0, 1.0);
    }
}

TEST(EyeLevel, UncoveredCornersAreBlack)
{
    QImage photo = markedPhoto({300, 250}, {500, 330});
    ASSERT_TRUE(LevelEyes(photo, {300, 250}, {500, 330}));
    // The alpha byte is masked off so that only the colour is compared.
    EXPECT_EQ(photo.pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(photo.pixel(899, 699) & 0xFFFFFF, 0u);
}

TEST(EyeLevel, EqualPointsLeaveThePhoto)
{
    QImage photo = markedPhoto({300, 250}, {500, 330});
    const QImage before = photo.copy();
    // With both eyes on one point there is no line to level, so the call fails and the photo stays
    // exactly as it was.
    EXPECT_FALSE(LevelEyes(photo, {300, 250}, {300, 250}));
    EXPECT_EQ(photo, before);
}

TEST(EyeLevel, OtherPictureFormatsAreTaken)
{
    // Converting to RGB32 shows that LevelEyes also takes a 32-bit photo.
    QImage photo = markedPhoto({300, 250}, {500, 330}).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(LevelEyes(photo, {300, 250}, {500, 330}));
    const QPointF l = markCentre(photo, true), r = markCentre(photo, false);
    EXPECT_LE(std::abs(l.y() - r.y()), 1.0);
}
