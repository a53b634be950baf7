// Live-view frames into the main window: the focus frames' geometry by camera orientation, the
// face rectangle, and the direct and safe previews on frames of known content.
#include "camera/liveview/liveframes.h"
#include "picture/jpegcodec.h"
#include "tests/camera/liveview/liveviewtest.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace vimago;
using namespace vimago::test;

namespace {

// A JPEG of one flat grey, so every pixel has equal red, green and blue and any coloured pixel
// afterwards was drawn; `level` lets the safe-preview test tell two frames apart (40 against 200).
QByteArray greyFrame(int w, int h, int level = 128)
{
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(QColor(level, level, level));
    return encodeJpeg(img);
}

// A filled focus frame at x, y of size w x h in camera coordinates; `focused` sets JustFocus,
// which the direct-preview cases expect outlined in green, an unfocused frame in yellow.
FocusFrameType frameAt(int x, int y, int w, int h, bool focused = false)
{
    FocusFrameType f;
    f.Filled = 1;
    f.JustFocus = focused ? 1 : 0;
    f.X = x;
    f.Y = y;
    f.Width = w;
    f.Height = h;
    return f;
}

// A focus source reporting the given frames in a coordinate system `width` wide.
FocusInfoSource focusOf(int32_t width, std::vector<FocusFrameType> frames, int* asked = nullptr)
{
    // Width and frames are copied into the closure, so the source outlives the call that built it;
    // `asked` counts how often the preview queried it.
    return [=](FocusInfoType& info) {
        if (asked)
            ++*asked;
        info.ImageWidth = width;
        info.FrameCount = uint32_t(frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
            info.Frames[i] = frames[i];
    };
}

// A small frame whose header declares w x h: a few hundred bytes that would decode to a
// picture of that size.
QByteArray declaringFrame(int w, int h)
{
    // Encodes a real 16 x 16 picture, then overwrites the dimensions in its baseline SOF0 segment:
    // after the FF C0 marker come a two-byte length and a one-byte precision, so the height sits
    // big-endian at offsets 5 and 6 and the width at 7 and 8.
    QByteArray jpeg = greyFrame(16, 16);
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    // The encoder has to write a baseline SOF0 marker for the patch to land; indexOf gives -1
    // without one.
    EXPECT_GT(sof, 0);
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h & 0xFF);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w & 0xFF);
    return jpeg;
}

// The outline colours: kGreen for a frame in focus, kYellow for the others.
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kYellow = qRgb(255, 255, 0);

}  // namespace

// scaleFocusCoordinate gives c * W / f rounded half to even: 3000 * 320 / 6000 is exactly 160,
// while 1, 3, 5 and 7 times 2 / 4 give 0.5, 1.5, 2.5 and 3.5, which round to 0, 2, 2 and 4.
TEST(LiveFrames, CameraCoordinatesScaleByTheFrameWidthWithHalvesToEven)
{
    struct Case {
        int32_t c, f;
        int W;
        int expected;
    };
    for (const Case k : {Case{0, 960, 960, 0}, Case{100, 960, 960, 100}, Case{3000, 6000, 320, 160},
                         Case{1, 4, 2, 0}, Case{3, 4, 2, 2}, Case{5, 4, 2, 2}, Case{7, 4, 2, 4},
                         Case{6000, 6000, 768, 768}})
        EXPECT_EQ(scaleFocusCoordinate(k.c, k.f, k.W), k.expected) << k.c << "/" << k.f << "*" << k.W;
}

// Rectangles are left, top, right, bottom, right and bottom exclusive, on a 960 x 640 image in
// 960-wide coordinates. At 90 a frame (x, y, w, h) becomes y, 960 - x - w, y + h, 960 - x, so
// (480, 240, 96, 48) gives 240, 384, 288, 480; at 270 it becomes 640 - y - h, x, 640 - y, x + w,
// giving 352, 480, 400, 576.
TEST(LiveFrames, FocusFrameFollowsTheTurnOfTheFrame)
{
    struct Case {
        int orientation;
        FocusFrameType frame;
        LiveRect expected;
    };
    const Case cases[] = {
        {0, frameAt(0, 0, 100, 50), {0, 0, 100, 50}},
        {90, frameAt(0, 0, 100, 50), {0, 860, 50, 960}},
        {270, frameAt(0, 0, 100, 50), {590, 0, 640, 100}},
        {90, frameAt(480, 240, 96, 48), {240, 384, 288, 480}},
        {270, frameAt(480, 240, 96, 48), {352, 480, 400, 576}},
        {180, frameAt(10, 20, 30, 40), {10, 20, 40, 60}},  // not a camera orientation: as 0
    };
    // The second argument is the coordinate width and the next two the image's; the case after the
    // loop, 1920 against 960, halves y as well as x, since the scale comes from the width alone.
    for (const Case& c : cases)
        EXPECT_EQ(focusFrameOnImage(c.frame, 960, 960, 640, c.orientation), c.expected) << c.orientation;
    // Both axes by the frame's width, in a coordinate system twice as wide.
    EXPECT_EQ(focusFrameOnImage(frameAt(200, 100, 100, 100), 1920, 960, 640, 0), (LiveRect{100, 50, 150, 100}));
}

// Each edge becomes a thousandth of the image's width or height, truncated: 100 * 1000 / 640 =
// 156.25 gives 156 and 300 * 1000 / 640 = 468.75 gives 468, not 469. A zero width gives an
// all-zero rectangle.
TEST(LiveFrames, FaceRectangleIsInThousandthsWithTheFractionDropped)
{
    EXPECT_EQ(faceRectPerMille({100, 50, 300, 250}, 640, 480), (CameraFaceRectType{156, 104, 468, 520}));
    EXPECT_EQ(faceRectPerMille({1, 1, 640, 480}, 640, 480), (CameraFaceRectType{1, 2, 1000, 1000}));
    EXPECT_EQ(faceRectPerMille({1, 1, 2, 2}, 0, 480), CameraFaceRectType{});
}

TEST(LiveFrames, OutlineIsOnePixelAndClippedToThePicture)
{
    QImage img(20, 10, QImage::Format_BGR888);
    img.fill(Qt::black);
    // Rect {2, 3, 5, 6} covers columns 2 to 4 and rows 3 to 5; only its border is set, so the
    // middle pixel (3, 4) and everything outside stay black.
    drawRectOutline(img, {2, 3, 5, 6}, kGreen);  // right and bottom exclusive: 3 x 3 pixels
    for (const QPoint p : {QPoint(2, 3), QPoint(4, 3), QPoint(2, 5), QPoint(4, 5), QPoint(3, 3), QPoint(2, 4)})
        EXPECT_EQ(img.pixel(p), kGreen) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(3, 4), QPoint(5, 3), QPoint(2, 6), QPoint(5, 6), QPoint(1, 3), QPoint(2, 7)})
        EXPECT_EQ(img.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    img.fill(Qt::black);
    drawRectOutline(img, {7, 2, 7, 8}, kGreen);  // no width: nothing
    EXPECT_EQ(img.pixel(7, 2), qRgb(0, 0, 0));

    img.fill(Qt::black);
    // Only row 8 of this rectangle falls inside the 20 x 10 picture: it is drawn clipped to
    // columns 0 to 19, the edges at -5, 29 and 39 are skipped, and row 9, inside the rectangle,
    // stays black.
    drawRectOutline(img, {-5, 8, 30, 40}, kYellow);  // only the top edge is inside
    EXPECT_EQ(img.pixel(0, 8), kYellow);
    EXPECT_EQ(img.pixel(19, 8), kYellow);
    EXPECT_EQ(img.pixel(10, 9), qRgb(0, 0, 0));
}

TEST(LiveFrames, StatusTextNamesTheLiveImageGeometry)
{
    // The text is the prefix followed by the live image's left, top and size as W x H.
    EXPECT_EQ(liveStatusText(QStringLiteral("Podgląd"), QRect(8, 16, 640, 480)),
              QStringLiteral("Podgląd 8 16 640x480"));
    EXPECT_EQ(livePreviewPrefix(), QStringLiteral("Podgląd"));
}

// Outside focus mode 1 the preview draws no frames and never asks the focus source. A 90 or 270
// turn swaps the shown size to 64 x 96 and leaves the unturned 96 x 64 decode in `work`; at 0
// `work` stays empty.
TEST(LiveFrames, DirectPreviewPaintsTheTurnedFrame)
{
    for (const int orientation : {0, 90, 270}) {
        SCOPED_TRACE(orientation);
        FakeLiveView<> host;
        host.orientation = orientation;
        QImage work;
        int asked = 0;
        directPreview(greyFrame(96, 64), work, host, focusOf(96, {frameAt(10, 10, 5, 5)}, &asked));
        ASSERT_EQ(host.frames.size(), 1u);
        EXPECT_EQ(host.frames[0].size(), orientation ? QSize(64, 96) : QSize(96, 64));
        EXPECT_EQ(work.size(), orientation ? QSize(96, 64) : QSize(0, 0)) << "the working copy of a turned frame";
        EXPECT_EQ(host.statusTexts, QStringList{QStringLiteral("Podgląd 8 16 640x480")});
        // Painting a frame enables shooting on the host; DirectPreviewErrors shows it stays 0 when
        // nothing was painted.
        EXPECT_EQ(host.shootEnabled, 1);
        EXPECT_EQ(asked, 0) << "no focus frames outside the face-detection focus mode";
        EXPECT_TRUE(host.faces.empty());
    }
}

TEST(LiveFrames, DirectPreviewDrawsFocusFramesAndStoresASingleFace)
{
    struct Case {
        const char* name;
        int orientation;
        int32_t coordinateWidth;
        std::vector<FocusFrameType> frames;
        std::vector<QPoint> green, yellow;
        bool face;
        CameraFaceRectType faceRect;
    };
    // Worked face: the focused frame (96, 64, 192, 128) ends at 288 and 192, so (96, 64) and (287,
    // 191) are green and its thousandths are 100, 100, 300, 300 (e.g. 288 * 1000 / 960). In these
    // cases a face is stored only for one focused frame on an unturned image; a coordinate width
    // of 0 draws nothing.
    const Case cases[] = {
        {"one frame", 0, 960, {frameAt(96, 64, 192, 128, true)}, {{96, 64}, {287, 191}}, {}, true,
         {100, 100, 300, 300}},
        {"one frame turned", 90, 960, {frameAt(0, 0, 100, 50, true)}, {{0, 860}, {49, 959}}, {}, false, {}},
        {"at the left edge", 0, 960, {frameAt(0, 64, 96, 64)}, {}, {{0, 64}, {95, 127}}, false, {}},
        {"two frames", 0, 960, {frameAt(96, 64, 96, 64, true), frameAt(480, 320, 96, 64)},
         {{96, 64}}, {{480, 320}}, false, {}},
        {"no coordinate width", 0, 0, {frameAt(96, 64, 96, 64, true)}, {}, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLiveView<> host;
        // Focus mode 1 is the face-detection mode, in which the preview asks the focus source for
        // frames.
        host.focusMode = 1;
        host.orientation = c.orientation;
        QImage work;
        directPreview(greyFrame(960, 640), work, host, focusOf(c.coordinateWidth, c.frames));
        ASSERT_EQ(host.frames.size(), 1u);
        const QImage& shown = host.frames[0];
        for (const QPoint& p : c.green)
            EXPECT_EQ(shown.pixel(p), kGreen) << p.x() << "," << p.y();
        for (const QPoint& p : c.yellow)
            EXPECT_EQ(shown.pixel(p), kYellow) << p.x() << "," << p.y();
        if (c.green.empty() && c.yellow.empty()) {
            // On the grey frame red equals green everywhere, so green drawn at the frame's corner
            // would break the equality.
            EXPECT_EQ(qGreen(shown.pixel(96, 64)), qRed(shown.pixel(96, 64))) << "nothing drawn";
        }
        // ASSERT, so faces[0] below is read only when a face was stored.
        ASSERT_EQ(host.faces.size(), c.face ? 1u : 0u);
        if (c.face) {
            EXPECT_EQ(host.faces[0], c.faceRect);
        }
    }
}

// An undecodable or empty frame throws and leaves the host with no frame shown and shooting
// disabled.
TEST(LiveFrames, DirectPreviewErrors)
{
    // A frame that cannot be decoded paints nothing.
    FakeLiveView<> host;
    QImage work;
    EXPECT_THROW(directPreview(QByteArray("not a frame"), work, host, {}), std::exception);
    EXPECT_THROW(directPreview(QByteArray(), work, host, {}), std::exception);
    EXPECT_TRUE(host.frames.empty());
    EXPECT_EQ(host.shootEnabled, 0);

    // A focus query that fails still leaves the frame painted, then raises.
    host.focusMode = 1;
    // A focus source that throws: the frame is still painted and shooting enabled, and the
    // runtime_error reaches the caller.
    const FocusInfoSource failing = [](FocusInfoType&) { throw std::runtime_error("no focus info"); };
    EXPECT_THROW(directPreview(greyFrame(64, 48), work, host, failing), std::runtime_error);
    EXPECT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.shootEnabled, 1);
}

TEST(LiveFrames, SafePreviewKeepsOneFrameUntilItIsTaken)
{
    // safePreview holds at most one frame: `ready` set means the bitmap waits to be taken, and
    // while it is set a new frame is dropped and false returned.
    QImage bitmap;
    bool ready = false;
    EXPECT_TRUE(safePreview(greyFrame(64, 48, 40), bitmap, ready));
    EXPECT_TRUE(ready);
    ASSERT_EQ(bitmap.size(), QSize(64, 48));
    const int first = qRed(bitmap.pixel(10, 10));
    // JPEG is lossy, so the decoded grey is checked to within 3 of the level it was encoded with.
    EXPECT_NEAR(first, 40, 3);

    EXPECT_FALSE(safePreview(greyFrame(32, 32, 200), bitmap, ready)) << "dropped while the last waits";
    EXPECT_EQ(bitmap.size(), QSize(64, 48));
    EXPECT_EQ(qRed(bitmap.pixel(10, 10)), first);

    // Clearing `ready` is what taking the frame does here; a broken frame then throws and leaves
    // `ready` false, and the next good frame is stored.
    ready = false;  // the copy timer took it
    EXPECT_THROW(safePreview(QByteArray("broken"), bitmap, ready), std::exception);
    EXPECT_FALSE(ready);
    EXPECT_TRUE(safePreview(greyFrame(32, 32, 200), bitmap, ready));
    EXPECT_EQ(bitmap.size(), QSize(32, 32));
    EXPECT_NEAR(qRed(bitmap.pixel(10, 10)), 200, 3);
}

// Frames up to twice the largest live view a body sends are shown; larger ones are refused by
// the size their header declares, on both ways, before anything of them is decoded.
TEST(LiveFrames, FramesLargerThanACameraSendsAreRefusedByTheirHeader)
{
    struct Case {
        int width, height;
        bool shown;
    };
    // These cases pin the limit at 3840 on the long side and 2560 on the short, in either
    // orientation: 2560 x 3840 is shown, but 3840 x 2576 and 3841 x 16 are not.
    const Case cases[] = {
        {1920, 1280, true}, {3840, 2560, true}, {2560, 3840, true},
        {3841, 16, false},  {16, 3841, false},  {3840, 2576, false},
        {2805, 12032, false}, {8000, 6000, false}, {65500, 65500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Refused sizes use declaringFrame, so even 65500 x 65500 costs a few hundred bytes; its
        // data would decode to 16 x 16, so a refusal can only come from the declared size.
        const QByteArray jpeg = c.shown ? greyFrame(c.width, c.height) : declaringFrame(c.width, c.height);
        FakeLiveView<> host;
        QImage work, bitmap;
        bool ready = false;
        if (c.shown) {
            directPreview(jpeg, work, host, {});
            ASSERT_EQ(host.frames.size(), 1u);
            EXPECT_EQ(host.frames[0].size(), QSize(c.width, c.height));
            EXPECT_TRUE(safePreview(jpeg, bitmap, ready));
            EXPECT_EQ(bitmap.size(), QSize(c.width, c.height));
            continue;
        }
        // Both the unturned and the turned path must refuse, and the exception carries the
        // declared width and height.
        for (int turn : {0, 90}) {
            host.orientation = turn;
            try {
                directPreview(jpeg, work, host, {});
                ADD_FAILURE() << "shown";
            } catch (const LiveFrameTooLarge& e) {
                EXPECT_EQ(e.width(), c.width);
                EXPECT_EQ(e.height(), c.height);
            }
        }
        // The safe path refuses too, and no attempt leaves a frame shown, shooting enabled,
        // `ready` set or the bitmap filled.
        EXPECT_THROW(safePreview(jpeg, bitmap, ready), LiveFrameTooLarge);
        EXPECT_TRUE(host.frames.empty());
        EXPECT_EQ(host.shootEnabled, 0);
        EXPECT_FALSE(ready);
        EXPECT_TRUE(bitmap.isNull());
    }
}
