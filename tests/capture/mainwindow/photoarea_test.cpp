/*
 * Tests the pure geometry of the photo panel: fitting a photo into the panel, the sizes used for
 * each orientation, the guide lines, mapping points and rectangles between view and photo, and the
 * rule that keeps the face frame on the photo in a printout's proportion. The frame rule works
 * from a TFrameMemory holding the last width, height and centre it produced, compares the frame it
 * is given with them to tell a move from a resize, and updates them to its result. The final test
 * drives random moves and resizes through the rule and checks after every step that the frame
 * stays inside the view and keeps the proportion.
 */
#include "capture/mainwindow/photoarea.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace vimago;

namespace {

// Formats a rectangle as "(left, top, width x height)"; rectangles are compared as these strings
// so a failure prints readable values.
std::string str(const QRect& r)
{
    return "(" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ", "
           + std::to_string(r.width()) + " x " + std::to_string(r.height()) + ")";
}

// The proportions of printouts: 35 x 45 mm, a landscape one, a square one.
constexpr int kPortraitA = 3500, kPortraitB = 4500;
// The landscape proportion swaps the two portrait numbers.
constexpr int kLandscapeA = 4500, kLandscapeB = 3500;

}  // namespace

// The expected rectangles scale by the tighter of the two ratios and centre the rest. E.g. 4272 x
// 2848 in 1000 x 800: width limits, height 2848*1000/4272 = 666, top (800-666)/2 = 67; 2848 x 4272
// gives width 533 and left (1000-533)/2 = 233. A zero or negative picture size gives the whole
// panel.
TEST(PhotoArea, FitsThePictureWithoutDistortion)
{
    const struct {
        int w, h, W, H;
        QRect expected;
    } cases[] = {
        {4272, 2848, 1000, 800, QRect(0, 67, 1000, 666)},
        {2848, 4272, 1000, 800, QRect(233, 0, 533, 800)},
        {1200, 1600, 600, 800, QRect(0, 0, 600, 800)},
        {1000, 1000, 900, 700, QRect(100, 0, 700, 700)},
        {0, 1600, 900, 700, QRect(0, 0, 900, 700)},
        {1600, -1, 900, 700, QRect(0, 0, 900, 700)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " in " << c.W << " x " << c.H);
        EXPECT_EQ(str(FitViewRect(c.w, c.h, c.W, c.H)), str(c.expected));
    }
}

TEST(PhotoArea, OrientationSizes)
{
    // Angles 0, 90 and 270 give the size or its swap; 180 gives an empty size.
    EXPECT_EQ(LiveImageFitSize(0), QSize(1800, 1200));
    EXPECT_EQ(LiveImageFitSize(90), QSize(1200, 1800));
    EXPECT_EQ(LiveImageFitSize(270), QSize(1200, 1800));
    EXPECT_EQ(LiveImageFitSize(180), QSize(0, 0));
    EXPECT_EQ(BlankPhotoSize(0), QSize(1600, 1200));
    EXPECT_EQ(BlankPhotoSize(90), QSize(1200, 1600));
    EXPECT_EQ(BlankPhotoSize(270), QSize(1200, 1600));
}

TEST(PhotoArea, GuideLinesAtTheirPercentages)
{
    // With the default percentages the expected lines sit at half the width (234+266 = 500) and at
    // 400, 720 and 776 of the 800 rows, i.e. 50, 90 and 97 percent; vertical lines are one pixel
    // wide, horizontal ones one pixel high.
    const TGuideLines g = GuideLinesFor(QRect(234, 0, 533, 800), TGuidePercents{});
    EXPECT_EQ(str(g.gr1), str(QRect(234 + 266, 0, 1, 800)));
    EXPECT_EQ(str(g.gr6), str(QRect(234, 400, 533, 1)));
    EXPECT_EQ(str(g.gr7), str(QRect(234, 720, 533, 1)));
    EXPECT_EQ(str(g.gr8), str(QRect(234, 776, 533, 1)));
    // Positions truncate: 666*33/100 = 219.78 gives 219; 0 percent gives the top and 100 gives
    // 67+666 = 733, just below the view.
    const TGuideLines h = GuideLinesFor(QRect(10, 67, 1000, 666), {25, 33, 0, 100});
    EXPECT_EQ(h.gr1.left(), 260);
    EXPECT_EQ(h.gr6.top(), 67 + 219);
    EXPECT_EQ(h.gr7.top(), 67);
    EXPECT_EQ(h.gr8.top(), 67 + 666);
}

// View to photo and back loses at most one step of the coarser grid.
TEST(PhotoArea, ViewAndPhotoMappingRoundTrips)
{
    const struct {
        QRect view;
        QSize photo;
    } cases[] = {
        {QRect(0, 67, 1000, 666), QSize(4272, 2848)},
        {QRect(234, 0, 533, 800), QSize(2848, 4272)},
        {QRect(5, 5, 1600, 1200), QSize(800, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(str(c.view));
        // View points stepped by 37 and 41 pixels across the view; going to the photo and back
        // must land within one pixel.
        for (int vx = c.view.left(); vx < c.view.right(); vx += 37)
            for (int vy = c.view.top(); vy < c.view.bottom(); vy += 41) {
                const QPoint back = PhotoToView(ViewToPhoto({vx, vy}, c.view, c.photo), c.view,
                                                c.photo);
                ASSERT_LE(std::abs(back.x() - vx), 1) << vx << "," << vy;
                ASSERT_LE(std::abs(back.y() - vy), 1) << vx << "," << vy;
            }
        // From the photo and back the error can reach one view pixel's worth of photo pixels, e.g.
        // 4272/1000 + 1 = 5; for a photo smaller than the view, 800/1600 + 1 = 1.
        const int stepX = c.photo.width() / c.view.width() + 1;
        const int stepY = c.photo.height() / c.view.height() + 1;
        for (int px = 1; px < c.photo.width(); px += 113)
            for (int py = 1; py < c.photo.height(); py += 97) {
                const QPoint back = ViewToPhoto(PhotoToView({px, py}, c.view, c.photo), c.view,
                                                c.photo);
                ASSERT_LE(std::abs(back.x() - px), stepX) << px << "," << py;
                ASSERT_LE(std::abs(back.y() - py), stepY) << px << "," << py;
            }
    }
    // An empty view maps to (0, 0) and an empty photo to the view's top-left corner, so neither
    // divides by zero.
    EXPECT_EQ(ViewToPhoto({50, 50}, QRect(0, 0, 0, 0), QSize(100, 100)), QPoint(0, 0));
    EXPECT_EQ(PhotoToView({50, 50}, QRect(3, 4, 10, 10), QSize(0, 0)), QPoint(3, 4));
}

TEST(PhotoArea, FrameInPhotoPixels)
{
    const QRect view(0, 67, 1000, 666);
    const QSize photo(4272, 2848);
    // Each edge scales by photo over view: 100*4272/1000 = 427, (167-67)*2848/666 = 427, 350*4.272
    // = 1495 and 450*2848/666 = 1924, all truncated.
    EXPECT_EQ(str(FrameToPhotoRect(QRect(100, 167, 350, 450), view, photo)),
              str(QRect(427, 427, 1495, 1924)));
    EXPECT_EQ(str(FrameToPhotoRect(view, view, photo)), str(QRect(0, 0, 4272, 2848)));
}

namespace {

// A frame that the rule last left at `frame` and that then moved or was resized to `now`.
struct FrameCase {
    const char* what;
    QRect before;  // as the rule last left it
    QRect now;     // after the pointer
    // The printout's proportion, width to height: a new frame width is height*a/b.
    int a, b;
    QRect expected;
};

// View of a 4272 x 2848 photo in a 1000 x 800 panel.
const QRect kView(0, 67, 1000, 666);
const QSize kPhoto(4272, 2848);

}  // namespace

TEST(FaceFrame, RuleTable)
{
    // Worked: the height drag to 500 gives width 500*3500/4500 = 388 around the old centre 300+175
    // = 475, so left 281; the right-side drag to 400 gives height 514; the width drag gives height
    // 395*4500/3500 = 507, whose bottom 787 would pass 733, so top becomes 733-507 = 226; the
    // small frames end with their longer side at 99 and the other side from the proportion.
    const FrameCase cases[] = {
        {"a move keeps the size", QRect(300, 100, 350, 450), QRect(320, 140, 350, 450),
         kPortraitA, kPortraitB, QRect(320, 140, 350, 450)},
        {"a height drag keeps the centre and takes the width from the proportion",
         QRect(300, 100, 350, 450), QRect(300, 100, 350, 500), kPortraitA, kPortraitB,
         QRect(475 - 194, 100, 388, 500)},
        {"a right-side drag keeps the left and takes the height from the proportion",
         QRect(300, 100, 350, 450), QRect(300, 100, 400, 450), kPortraitA, kPortraitB,
         QRect(300, 100, 400, 514)},
        {"moved past the right and bottom edges", QRect(300, 100, 350, 450),
         QRect(900, 600, 350, 450), kPortraitA, kPortraitB, QRect(650, 283, 350, 450)},
        {"moved past the left and top edges", QRect(300, 100, 350, 450),
         QRect(-40, 10, 350, 450), kPortraitA, kPortraitB, QRect(0, 67, 350, 450)},
        {"a tiny frame on a landscape photo grows by its height", QRect(300, 100, 350, 450),
         QRect(300, 100, 350, 50), kPortraitA, kPortraitB, QRect(475 - 19, 100, 77, 99)},
        {"a tiny frame of a landscape proportion grows by its width", QRect(300, 100, 450, 350),
         QRect(300, 100, 40, 350), kLandscapeA, kLandscapeB, QRect(300, 100, 99, 77)},
        {"a square proportion takes the height branch", QRect(300, 100, 300, 300),
         QRect(300, 100, 300, 60), 1000, 1000, QRect(450 - 30, 100, 99, 99)},
        {"a huge frame is held to the view's height, its left by the old centre", QRect(300, 100, 350, 450),
         QRect(300, 100, 350, 2000), kPortraitA, kPortraitB, QRect(0, 67, 518, 666)},
        {"a landscape proportion too wide for the view is held to its width",
         QRect(100, 100, 450, 350), QRect(100, 100, 450, 900), 9000, 3000,
         QRect(0, 67, 1000, 333)},
        {"a width drag whose new height would leave the view is moved back onto it",
         QRect(600, 280, 350, 450), QRect(600, 280, 395, 450), kPortraitA, kPortraitB,
         QRect(600, 226, 395, 507)},
        {"a printout change: the next height step takes the new proportion",
         QRect(300, 100, 350, 450), QRect(300, 100, 350, 460), 2500, 3500,
         QRect(475 - 164, 100, 328, 460)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The memory is built from "before", its centre being left plus half the width, so the
        // rule sees which size changed.
        TFrameMemory memory{c.before.width(), c.before.height(),
                            c.before.left() + c.before.width() / 2};
        const QRect r = ApplyFaceFrameRule(c.now, kView, kPhoto, c.a, c.b, memory);
        EXPECT_EQ(str(r), str(c.expected));
        // The rule leaves its own result in the memory for the next step.
        EXPECT_EQ(memory.LastFrameWidth, r.width());
        EXPECT_EQ(memory.LastFrameHeight, r.height());
        EXPECT_EQ(memory.FrameCentreX, r.left() + r.width() / 2);
    }
}

// The re-layout leaves the panel's size in the memory, so the frame is re-centred on the
// remembered centre with the width by the proportion.
TEST(FaceFrame, RelayoutRecentresOnTheRememberedCentre)
{
    // A memory holding the panel size matches neither side of the frame, so the rule re-centres:
    // width 450*3500/4500 = 350 around 500, left 325.
    TFrameMemory memory{1000, 800, 500};
    const QRect r = ApplyFaceFrameRule(QRect(10, 100, 350, 450), kView, kPhoto, kPortraitA,
                                       kPortraitB, memory);
    EXPECT_EQ(str(r), str(QRect(500 - 175, 100, 350, 450)));
}

TEST(FaceFrame, NoProportionOrNoViewIsNoCrash)
{
    TFrameMemory memory{350, 450, 475};
    // With a zero proportion the result equals the portrait height-drag case, 388 x 500 around
    // centre 475.
    EXPECT_EQ(str(ApplyFaceFrameRule(QRect(300, 100, 350, 500), kView, kPhoto, 0, 0, memory)),
              str(QRect(475 - 194, 100, 388, 500)));
    TFrameMemory untouched{350, 450, 475};
    // An empty view returns the frame unchanged and leaves the memory untouched.
    EXPECT_EQ(str(ApplyFaceFrameRule(QRect(1, 2, 3, 4), QRect(0, 0, 0, 0), kPhoto, kPortraitA,
                                     kPortraitB, untouched)),
              str(QRect(1, 2, 3, 4)));
    EXPECT_EQ(untouched.LastFrameHeight, 450);
}

// Whatever the operator does, the frame ends on the photo and in the printout's proportion
// (up to the dropped fraction).
TEST(FaceFrame, EveryStepEndsOnThePhotoInProportion)
{
    // A fixed seed makes every run, and so every failure, repeat the same steps.
    std::mt19937 rng(20261214);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        const QSize photo(any(300, 6000), any(300, 6000));
        const QRect view = FitViewRect(photo.width(), photo.height(), any(200, 1600),
                                       any(200, 1200));
        const int a = any(1000, 9000), b = any(1000, 9000);
        // The memory starts at the view's size, as after a re-layout.
        TFrameMemory memory{view.width(), view.height(), view.center().x()};
        QRect frame(view.left() + 10, view.top() + 10, 350, 450);
        for (int step = 0; step < 20; ++step) {
            frame = ApplyFaceFrameRule(frame, view, photo, a, b, memory);
            SCOPED_TRACE(testing::Message() << "round " << round << " step " << step << " view "
                                            << str(view) << " frame " << str(frame) << " a:b "
                                            << a << ":" << b);
            ASSERT_TRUE(view.contains(frame)) << "outside the view";
            // Off by less than max(a, b) means off by under one pixel of the dropped fraction; the
            // products are taken in 64 bits.
            ASSERT_LT(std::abs(qint64(a) * frame.height() - qint64(b) * frame.width()),
                      qint64(std::max(a, b)))
                << "out of proportion";
            // Move, set height, set width or leave as is; the last checks that the rule keeps its
            // own result.
            switch (any(0, 3)) {
            case 0:
                frame.translate(any(-300, 300), any(-300, 300));
                break;
            case 1:
                frame.setHeight(any(1, 1500));
                break;
            case 2:
                frame.setWidth(any(1, 1500));
                break;
            default:
                break;
            }
        }
    }
}
