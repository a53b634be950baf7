// Feeds arbitrary bytes to the live-view frames' way into the main window: a header of 40 bytes
// (the camera orientation, the focus mode, the autofocus frames the camera reports), then the
// frame's JPEG stream. The frame goes through the direct preview (decoded, turned, the focus
// frames and the face drawn) and through the safe preview into the shared bitmap; both show the
// same picture, turned by the orientation.
#include "camera/liveview/liveframes.h"
#include "picture/jpegcodec.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QtEndian>

#include <cstdlib>

namespace {

using namespace vimago;

constexpr qsizetype kHeader = 40;
constexpr int kFramesGiven = 4;

class Window : public TLiveViewHost {
public:
    int orientation = 0;
    int focusMode = 0;
    QImage shown;
    int CameraOrientation() const override { return orientation; }
    int FocusMode() const override { return focusMode; }
    void SetCameraFaceRect(const CameraFaceRectType&) override {}
    void ShowLiveFrame(const QImage& frame) override { shown = frame; }
    QRect LiveImageGeometry() const override { return QRect(8, 8, 640, 427); }
    void SetLiveStatusText(const QString&) override {}
    void EnableShootButton() override {}
};

// The camera's focus report from the header: bytes 2 and 3 the frame count and the frames in
// focus (a bit each), 4..7 the focus image width, then four frames of X, Y, width and height
// (16 bits each, little endian).
FocusInfoType focusInfoOf(const uchar* h)
{
    FocusInfoType info;
    info.FrameCount = h[2] % (kFramesGiven + 1);
    info.ImageWidth = qFromLittleEndian<int32_t>(h + 4);
    info.ImageHeight = int32_t(int64_t(info.ImageWidth) * 2 / 3);
    for (int i = 0; i < kFramesGiven; ++i) {
        const uchar* f = h + 8 + 8 * i;
        FocusFrameType& frame = info.Frames[i];
        frame.Filled = 1;
        frame.JustFocus = (h[3] >> i) & 1;
        frame.X = qFromLittleEndian<int16_t>(f);
        frame.Y = qFromLittleEndian<int16_t>(f + 2);
        frame.Width = qFromLittleEndian<int16_t>(f + 4);
        frame.Height = qFromLittleEndian<int16_t>(f + 6);
    }
    return info;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < size_t(kHeader))
        return 0;
    fuzz::QuietMessages quiet;
    Window window;
    static constexpr int kTurns[] = {0, 90, 270, 180};  // 180 counts as 0
    window.orientation = kTurns[data[0] % 4];
    window.focusMode = data[1] % 2;
    const FocusInfoType info = focusInfoOf(data);
    const QByteArray jpeg = fuzz::bytesOf(data + kHeader, size - kHeader);

    QImage workBitmap;
    bool decoded = true;
    try {
        directPreview(jpeg, workBitmap, window, [&](FocusInfoType& out) { out = info; });
    } catch (const JpegError&) {
        decoded = false;
    }
    QImage bitmap;
    bool ready = false;
    try {
        safePreview(jpeg, bitmap, ready);
    } catch (const JpegError&) {
        if (decoded)
            std::abort();  // the same frame decodes on both ways or on neither
        return 0;
    }
    if (!decoded || !ready || window.shown.isNull())
        std::abort();
    const bool turned = window.orientation == 90 || window.orientation == 270;
    if (window.shown.size() != (turned ? bitmap.size().transposed() : bitmap.size()))
        std::abort();
    // A frame that waits is dropped.
    if (safePreview(jpeg, bitmap, ready))
        std::abort();
    return 0;
}
