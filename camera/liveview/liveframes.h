#pragma once
// Live-view frames on their way into the main window: the direct preview (decode, turn by the
// camera orientation, paint, autofocus frames and the camera's face) and the safe preview
// (decode into a shared bitmap that the main window's copy timer takes).
#include "camera/binding/focusinfo.h"
#include "camera/liveview/liveviewhost.h"
#include "picture/jpegcodec.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

namespace vimago {

// A rectangle on the live image: left, top, right and bottom pixels.
using LiveRect = EdgeRect;

// A camera coordinate scaled to the frame: c / coordinateWidth * frameWidth, rounded to the
// nearest integer with halves to the even neighbour. Both must be non-zero.
int scaleFocusCoordinate(int32_t c, int32_t coordinateWidth, int frameWidth);

// An autofocus frame on the live image of a W x H frame turned by `orientation` (0, 90 or 270
// counter-clockwise; other values count as 0). Both axes are scaled by the frame's width.
LiveRect focusFrameOnImage(const FocusFrameType& frame, int32_t coordinateWidth, int W, int H,
                           int orientation);

// The face rectangle in thousandths of the live bitmap's size (fractions dropped).
CameraFaceRectType faceRectPerMille(const LiveRect& r, int bitmapWidth, int bitmapHeight);

// A one-pixel outline, clipped to the picture.
void drawRectOutline(QImage& picture, const LiveRect& r, QRgb colour);
inline constexpr QRgb kFocusedFrameColour = 0xFF00FF00;    // green: in focus
inline constexpr QRgb kUnfocusedFrameColour = 0xFFFFFF00;  // yellow

// "<prefix> left top widthxheight" of the live image control.
QString liveStatusText(const QString& prefix, const QRect& geometry);

// The preview text prefix from the language file ("sPhotoVewonline", default "Podgląd").
QString livePreviewPrefix();

// The preview mode by the live-view list's item: 0 the safe preview, anything else (and no
// selection) the direct one.
inline bool isSafePreview(int viewfinderThreadItem) { return viewfinderThreadItem == 0; }

// The largest live view a body sends is about 1920 x 1280; a frame declaring more than twice
// that in either direction is no camera's, and decoding it would hold the window for seconds.
inline constexpr int kMaxLiveFrameWidth = 3840;
inline constexpr int kMaxLiveFrameHeight = 3840;
inline constexpr qint64 kMaxLiveFramePixels = qint64(3840) * 2560;

// A frame refused for the size its header declares, before anything of it is decoded.
class LiveFrameTooLarge : public JpegError {
public:
    LiveFrameTooLarge(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width;
    int m_height;
};

using FocusInfoSource = std::function<void(FocusInfoType&)>;

// The direct preview of one JPEG frame. `workBitmap` is the window's ViewfinderBitmap, used as
// the working copy of a frame that is turned. Raises on a frame that cannot be decoded or is too
// large (LiveFrameTooLarge; nothing is painted then) and on a failing focus query (the frame is
// painted first).
void directPreview(const QByteArray& jpeg, QImage& workBitmap, TLiveViewHost& host,
                   const FocusInfoSource& focusInfo);

// The safe preview: drops the frame while the last one waits (false), otherwise decodes it into
// `bitmap` and sets `newFrameReady` (true). A frame that cannot be decoded or is too large
// raises and leaves the flag clear.
bool safePreview(const QByteArray& jpeg, QImage& bitmap, bool& newFrameReady);

}  // namespace vimago
