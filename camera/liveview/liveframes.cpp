/*
 * Turns one live-view JPEG frame into what the main window shows. Every frame's header is checked
 * against size limits before decoding. The direct preview decodes the frame, turns it by the
 * host's camera orientation, and outlines the autofocus frames when the focus mode is 1. It then
 * hands the picture, status text and shoot button to the host, and rethrows any focus error last.
 * The safe preview only decodes into a shared bitmap, guarded by a flag that the taker clears.
 */
#include "camera/liveview/liveframes.h"

#include "common/langfile.h"
#include "picture/bitmaprotate.h"
#include "picture/bitmaps.h"
#include "picture/jpegcodec.h"

#include <algorithm>
#include <exception>
#include <string>

namespace vimago {
namespace {

// Live frames favour speed over the last bit of quality, and come in the pixels the window
// paints as they are.
const JpegDecodeOptions kLiveDecode{true, 1, true};
// A frame to be turned: the 24-bit pictures RotateBitmap works on.
const JpegDecodeOptions kTurnedLiveDecode{true, 1, false};

// Raises before any pixel is decoded. The area is multiplied in qint64: 3840 x 3840 passes both
// side limits but gives 14,745,600 pixels, above 9,830,400, so it is refused.
void checkFrame(const QByteArray& jpeg)
{
    if (jpeg.isEmpty())
        throw JpegError("Empty live-view frame");
    // The header alone: a few hundred bytes may declare a picture of gigabytes.
    const JpegInfo info = readJpegInfo(jpeg);
    if (info.width > kMaxLiveFrameWidth || info.height > kMaxLiveFrameHeight
        || qint64(info.width) * info.height > kMaxLiveFramePixels)
        throw LiveFrameTooLarge(info.width, info.height);
}

}  // namespace

LiveFrameTooLarge::LiveFrameTooLarge(int width, int height)
    : JpegError("Live-view frame of " + std::to_string(width) + "x" + std::to_string(height)
                + " pixels refused: larger than a camera sends"),
      m_width(width),
      m_height(height)
{
}

// Divides in long double before multiplying, so small coordinates are not lost. For example, 300 /
// 6000 * 960 gives 48, and an exact 2.5 rounds to 2.
int scaleFocusCoordinate(int32_t c, int32_t coordinateWidth, int frameWidth)
{
    return int(RoundHalfEven(static_cast<long double>(c) / coordinateWidth * frameWidth));
}

// Right and bottom edges are summed in int64. At 90 degrees the camera's y becomes the image's x,
// and the image's y is W minus the camera's x edges, swapped so top stays above bottom. With f
// equal to W, x 0..100 and y 10..20 map to {10, W-100, 20, W}.
LiveRect focusFrameOnImage(const FocusFrameType& frame, int32_t f, int W, int H, int orientation)
{
    const auto s = [&](int64_t c) { return scaleFocusCoordinate(int32_t(c), f, W); };
    const int64_t x = frame.X, y = frame.Y;
    const int64_t xr = x + frame.Width, yb = y + frame.Height;
    switch (orientation) {
    case 90: return {s(y), W - s(xr), s(yb), W - s(x)};
    case 270: return {H - s(yb), s(x), H - s(y), s(xr)};
    default: return {s(x), s(y), s(xr), s(yb)};
    }
}

// The product is taken in int64 before dividing, so a large coordinate does not overflow. A left
// edge of 240 on a 960-pixel bitmap gives 250.
CameraFaceRectType faceRectPerMille(const LiveRect& r, int bitmapWidth, int bitmapHeight)
{
    if (bitmapWidth <= 0 || bitmapHeight <= 0)
        return {};
    const auto per = [](int v, int size) { return int(int64_t(v) * 1000 / size); };
    return {per(r.left, bitmapWidth), per(r.top, bitmapHeight), per(r.right, bitmapWidth),
            per(r.bottom, bitmapHeight)};
}

void drawRectOutline(QImage& picture, const LiveRect& r, QRgb colour)
{
    const int w = picture.width(), h = picture.height();
    if (w == 0 || h == 0)
        return;
    // Right and bottom are exclusive: the outline is the frame's own outermost pixels.
    const int left = std::min(r.left, r.right), right = std::max(r.left, r.right) - 1;
    const int top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom) - 1;
    if (right < left || bottom < top)
        return;
    const auto put = [&](int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < h)
            picture.setPixel(x, y, colour);
    };
    // Other formats are converted first so that setPixel writes the colour as given.
    if (picture.format() != QImage::Format_BGR888 && picture.format() != QImage::Format_RGB32 &&
        picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_BGR888);
    const int x0 = std::max(left, 0), x1 = std::min(right, w - 1);
    // The loop range is clipped to the picture, but put still checks, because the top or bottom
    // row may lie outside it.
    for (int x = x0; x <= x1; ++x) {
        put(x, top);
        put(x, bottom);
    }
    const int y0 = std::max(top, 0), y1 = std::min(bottom, h - 1);
    for (int y = y0; y <= y1; ++y) {
        put(left, y);
        put(right, y);
    }
}

QString liveStatusText(const QString& prefix, const QRect& g)
{
    return prefix + QLatin1Char(' ') + QString::number(g.left()) + QLatin1Char(' ') +
           QString::number(g.top()) + QLatin1Char(' ') + QString::number(g.width()) +
           QLatin1Char('x') + QString::number(g.height());
}

QString livePreviewPrefix()
{
    return LangText(QStringLiteral("Podgląd"), QStringLiteral("sPhotoVewonline"));
}

void directPreview(const QByteArray& jpeg, QImage& workBitmap, TLiveViewHost& host,
                   const FocusInfoSource& focusInfo)
{
    checkFrame(jpeg);
    const int orientation = host.CameraOrientation();
    // A frame that will be turned needs the 24-bit layout RotateBitmap expects.
    QImage frame = decodeJpeg(jpeg, orientation != 0 ? kTurnedLiveDecode : kLiveDecode);
    const int W = frame.width(), H = frame.height();
    QImage live;
    if (orientation != 0) {
        // The window's bitmap keeps the unturned frame; the turned copy is the one shown.
        workBitmap = frame;
        live = RotateBitmap(workBitmap, orientation, 0);
    } else {
        live = std::move(frame);
    }

    // The frames are drawn before the picture is shown, so it is painted once; a failing focus
    // query still leaves the picture painted, and its error goes on afterwards.
    std::exception_ptr focusError;
    if (host.FocusMode() == 1 && focusInfo) {
        try {
            FocusInfoType info;
            focusInfo(info);
            const int32_t f = info.ImageWidth;
            // Capping the count keeps the loop within the Frames array.
            const uint32_t count = std::min<uint32_t>(info.FrameCount, kFocusFrameCapacity);
            // Either width being zero would make the scaling divide by zero.
            if (f != 0 && W != 0) {
                for (uint32_t i = 0; i < count; ++i) {
                    const FocusFrameType& frameInfo = info.Frames[i];
                    const LiveRect r = focusFrameOnImage(frameInfo, f, W, H, orientation);
                    drawRectOutline(live, r,
                                    frameInfo.JustFocus ? kFocusedFrameColour : kUnfocusedFrameColour);
                    // A face is reported only when the camera gives exactly one frame and that
                    // frame does not start at the left edge.
                    if (count == 1 && r.left > 0)
                        host.SetCameraFaceRect(faceRectPerMille(r, live.width(), live.height()));
                }
            }
        } catch (...) {
            focusError = std::current_exception();
        }
    }
    host.ShowLiveFrame(live);
    host.SetLiveStatusText(liveStatusText(livePreviewPrefix(), host.LiveImageGeometry()));
    host.EnableShootButton();
    if (focusError)
        std::rethrow_exception(focusError);
}

bool safePreview(const QByteArray& jpeg, QImage& bitmap, bool& newFrameReady)
{
    // The flag is set only after a successful decode, so a frame that raises leaves it clear.
    if (newFrameReady)
        return false;
    checkFrame(jpeg);
    decodeJpegInto(reinterpret_cast<const unsigned char*>(jpeg.constData()), size_t(jpeg.size()),
                   bitmap, kLiveDecode);
    newFrameReady = true;
    return true;
}

}  // namespace vimago
