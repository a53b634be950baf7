// The live-view operations of the camera component and the frame timer's tick.
#include "camera/component/camremote.h"

#include "camera/binding/cameralibrary.h"
#include "camera/binding/camerrors.h"

#include <QBuffer>

#include <cstring>
#include <utility>

namespace vimago {

namespace {

// One metadata field of a frame: zeros when the image reference cannot give it.
template <typename T>
void readFrameProperty(EdsEvfImageRef image, EdsPropertyID id, T& field)
{
    if (eds().EdsGetPropertyData(image, id, 0, sizeof(T), &field) != EDS_ERR_OK)
        field = T{};
}

// Releases the frame's image reference and stream: checked when the tick went well, quietly
// while an error is already on its way out.
class FrameReferences {
public:
    EdsStreamRef stream = nullptr;
    EdsEvfImageRef image = nullptr;

    ~FrameReferences()
    {
        if (image)
            eds().EdsRelease(image);
        if (stream)
            eds().EdsRelease(stream);
    }
    void release()
    {
        EdsEvfImageRef i = std::exchange(image, nullptr);
        EdsStreamRef s = std::exchange(stream, nullptr);
        if (i) {
            const EdsError e = eds().EdsRelease(i);
            if (e != EDS_ERR_OK) {
                if (s)
                    eds().EdsRelease(s);
                CheckEdsError(e, QStringLiteral("EdsRelease(evfImage)"));
            }
        }
        if (s)
            CheckEdsError(eds().EdsRelease(s), QStringLiteral("EdsRelease(stream)"));
    }
};

}  // namespace

void TCamRemote::StartViewfinder(uint8_t)
{
    BeginViewfinder();
    ViewfinderStarted();
}

void TCamRemote::BeginViewfinder()
{
    requireRemote();
    requireCamera();
    if (eos())
        m_session->StartViewfinder();
}

void TCamRemote::ViewfinderStarted()
{
    if (!eos())
        return;
    m_viewfinderFaultReported = false;
    if (EOSViewfinderRefreshInterval > 0) {
        m_viewfinderTimer->SetInterval(EOSViewfinderRefreshInterval);
        m_viewfinderTimer->SetEnabled(true);
    }
}

void TCamRemote::StopViewfinder()
{
    ViewfinderStopping();
    EndViewfinder();
}

void TCamRemote::ViewfinderStopping()
{
    if (eos())
        m_viewfinderTimer->SetEnabled(false);
}

void TCamRemote::EndViewfinder()
{
    if (eos())
        m_session->StopViewfinder();
}

void TCamRemote::SetViewfinderOnLCD(uint8_t n)
{
    requireCamera();
    if (eos())
        m_session->SetViewfinderOnLCD(n);
}

void TCamRemote::DriveLensEvf(int step)
{
    requireCamera();
    requireNotPowerShot();
    m_session->DriveLensEvf(step);
}

void TCamRemote::DoClickWBEvf(int32_t x, int32_t y)
{
    requireCamera();
    requireNotPowerShot();
    m_session->DoClickWBEvf(x, y);
}

void TCamRemote::SetEvfAFMode(int listIndex)
{
    requireCamera();
    requireNotPowerShot();
    m_session->SetEvfAFMode(listIndex);
}

int TCamRemote::GetEvfAFMode()
{
    requireCamera();
    requireNotPowerShot();
    return m_session->GetEvfAFMode();
}

void TCamRemote::GetFocusInfo(FocusInfoType& info)
{
    info.ImageWidth = info.ImageHeight = 0;
    info.FrameCount = 0;
    requireCamera();
    requireNotPowerShot();
    m_session->GetFocusInfo(info);
}

void TCamRemote::SetEvfZoom(int listIndex)
{
    requireCamera();
    requireNotPowerShot();
    m_session->SetEvfZoom(listIndex);
}

void TCamRemote::SetEvfZoomPosition(int32_t x, int32_t y)
{
    requireCamera();
    requireNotPowerShot();
    m_session->SetEvfZoomPosition(x, y);
}

void TCamRemote::SetDepthOfFieldPreview(bool on)
{
    requireCamera();
    requireNotPowerShot();
    m_session->SetDepthOfFieldPreview(on);
}

bool TCamRemote::GetDepthOfFieldPreview()
{
    requireCamera();
    requireNotPowerShot();
    return m_session->GetDepthOfFieldPreview();
}

void TCamRemote::DoEvfAf(bool on)
{
    requireCamera();
    if (eos())
        m_session->DoEvfAf(on);
}

void TCamRemote::TimerEOSViewfinderTimer()
{
    if (EOSViewfinderRefreshInterval == 0)
        m_viewfinderTimer->SetEnabled(false);  // this tick still delivers
    if (!OnViewfinderEvent || CameraMode() == CamModNone)
        return;
    // A picture downloading holds the camera: no frame until it is in (the window turns meanwhile).
    if (m_session->DownloadState() != 0)
        return;

    const EdsLibrary& l = eds();
    FrameReferences refs;
    CheckEdsError(l.EdsCreateMemoryStream(0, &refs.stream), QStringLiteral("EdsCreateMemoryStream"));
    CheckEdsError(l.EdsCreateEvfImageRef(refs.stream, &refs.image),
                  QStringLiteral("EdsCreateEvfImageRef"));

    const EdsError code = l.EdsDownloadEvfImage(m_session->Camera(), refs.image);
    switch (code) {
    case EDS_ERR_OK: {
        ViewfinderPositionType& pos = m_viewfinderPosition;
        pos.Valid = 1;
        readFrameProperty(refs.image, kEdsPropID_Evf_ZoomPosition, pos.ZoomPosition);
        readFrameProperty(refs.image, kEdsPropID_Evf_ZoomRect, pos.ZoomRect);
        readFrameProperty(refs.image, kEdsPropID_Evf_ImagePosition, pos.ImagePosition);
        readFrameProperty(refs.image, kEdsPropID_Evf_CoordinateSystem, pos.CoordinateSystem);
        // Read aside: a histogram the frame lacks keeps the last one.
        uint8_t histogram[sizeof pos.Histogram];
        if (l.EdsGetPropertyData(refs.image, kEdsPropID_Evf_Histogram, 0, sizeof histogram,
                                 histogram)
            == EDS_ERR_OK)
            std::memcpy(pos.Histogram, histogram, sizeof histogram);

        void* pointer = nullptr;
        uint64_t length = 0;
        CheckEdsError(l.EdsGetPointer(refs.stream, &pointer), QStringLiteral("EdsGetPointer"));
        CheckEdsError(l.EdsGetLength(refs.stream, &length), QStringLiteral("EdsGetLength"));
        if (OnViewfinderEvent) {
            QBuffer frame;
            if (pointer && length > 0)
                frame.setData(static_cast<const char*>(pointer), qsizetype(length));
            frame.open(QIODevice::ReadOnly);
            OnViewfinderEvent(frame, m_viewfinderPosition);
        }
        m_viewfinderFaultReported = false;  // a frame got through: the run of errors is over
        break;
    }
    case EDS_ERR_OBJECT_NOTREADY:
    case EDS_ERR_INVALID_HANDLE:
    case EDS_ERR_DEVICE_BUSY:
        break;  // no frame this tick
    case EDS_ERR_COMM_DISCONNECTED:
        m_viewfinderTimer->SetEnabled(false);  // the camera is gone
        m_lost.store(true, std::memory_order_release);
        break;
    default:
        throw ECamException(formatCameraError(QStringLiteral("EdsDownloadEvfImage"), code,
                                              PtpErrorText(code)));
    }
    refs.release();
}

void TCamRemote::onViewfinderTick()
{
    try {
        TimerEOSViewfinderTimer();
    } catch (...) {
        if (!OnViewfinderException)
            throw;
        // A lasting fault fails every tick: its receiver (a modal box) hears of it once, so
        // the operator can reach the live-view stop between the ticks.
        if (m_viewfinderFaultReported)
            return;
        m_viewfinderFaultReported = true;
        OnViewfinderException(std::current_exception());
    }
}

}  // namespace vimago
