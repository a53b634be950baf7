// The live-view half of the session: mode and output device, lens drive, autofocus, zoom,
// depth-of-field preview and the camera's focus frames.
#include "camera/session/edsdksession.h"

#include "camera/binding/cameralibrary.h"
#include "camera/binding/camerrors.h"

#include <algorithm>
#include <cstring>

namespace vimago {

namespace {

// With the one-second pause below, a body that stays busy costs about five seconds of waiting
// before the reporting write.
constexpr int kOutputDeviceAttempts = 5;
constexpr int kOutputDeviceRetryMs = 1000;

// Shared by both writes of the output device so that their errors read alike.
const QString kSetOutputDevice = QStringLiteral("EdsSetPropertyData, kEdsPropID_Evf_OutputDevice");

// memcpy reads the 4 bytes at any offset, aligned or not, in host byte order.
int32_t wordAt(const uint8_t* data, size_t offset)
{
    int32_t v = 0;
    std::memcpy(&v, data + offset, 4);
    return v;
}

}  // namespace

void TEDSDK::StartViewfinder()
{
    const EdsLibrary& l = library();
    int32_t mode = 1;
    CheckEdsError(l.EdsSetPropertyData(m_camera, kEdsPropID_Evf_Mode, 0, 4, &mode),
                  QStringLiteral("EdsSetPropertyData, kEdsPropID_Evf_Mode"));
    // A body switching its mirror answers "not ready" or busy for a moment: five tries a second
    // apart, then the last one reports. A body without live view says so at once.
    int32_t device = kEdsEvfOutputDevice_PC;
    bool output = false;
    // Every failed attempt waits, the fifth included. A not-supported answer leaves the loop at
    // once without waiting. The extra write below then goes through CheckEdsError, so its error,
    // not the loop's, is the one reported.
    for (int i = 0; i < kOutputDeviceAttempts && !output; ++i) {
        const EdsError e = l.EdsSetPropertyData(m_camera, kEdsPropID_Evf_OutputDevice, 0, 4, &device);
        output = e == EDS_ERR_OK;
        if (e == EDS_ERR_NOT_SUPPORTED)
            break;
        if (!output)
            m_wait(kOutputDeviceRetryMs);
    }
    if (!output)
        CheckEdsError(l.EdsSetPropertyData(m_camera, kEdsPropID_Evf_OutputDevice, 0, 4, &device),
                      kSetOutputDevice);
    // The UI unlock is sent only after the output device is in place, and its result is not
    // checked.
    l.EdsSendStatusCommand(m_camera, kEdsCameraStatusCommand_UIUnLock, 0);
}

void TEDSDK::StopViewfinder()
{
    // Both failures are ignored. The output device is cleared before the mode, the reverse of
    // StartViewfinder.
    tryWrite(kEdsPropID_Evf_OutputDevice, 0);
    tryWrite(kEdsPropID_Evf_Mode, 0);
}

void TEDSDK::SetViewfinderOnLCD(uint8_t n)
{
    const EdsLibrary& l = library();
    uint32_t device = 0;
    // For n 0 the LCD is added to the devices already set; the bit is added only when absent, so
    // the sum acts as an OR. n 2 replaces every device with the PC, and any other n changes
    // nothing.
    if (n == 0) {
        CheckEdsError(l.EdsGetPropertyData(m_camera, kEdsPropID_Evf_OutputDevice, 0, 4, &device),
                      QStringLiteral("EdsGetPropertyData, kEdsPropID_Evf_OutputDevice"));
        if (device & kEdsEvfOutputDevice_TFT)
            return;
        device += kEdsEvfOutputDevice_TFT;
    } else if (n == 2) {
        device = kEdsEvfOutputDevice_PC;
    } else {
        return;
    }
    CheckEdsError(l.EdsSetPropertyData(m_camera, kEdsPropID_Evf_OutputDevice, 0, 4, &device),
                  kSetOutputDevice);
}

void TEDSDK::DriveLensEvf(int step)
{
    CheckEdsError(library().EdsSendCommand(m_camera, kEdsCameraCommand_DriveLensEvf,
                                           int32_t(DriveLensCode(step))),
                  QStringLiteral("EdsSendCommand"));
}

void TEDSDK::DoClickWBEvf(int32_t x, int32_t y)
{
    // x in the high 16 bits, y in the low ones; formed unsigned so that no value overflows.
    const uint32_t point = uint32_t(x) * 65536u + uint32_t(y);
    // For example, x 3 and y 4 give 0x00030004.
    CheckEdsError(library().EdsSendCommand(m_camera, kEdsCameraCommand_DoClickWBEvf, int32_t(point)),
                  QStringLiteral("EdsSendCommand"));
}

void TEDSDK::SetEvfAFMode(int listIndex)
{
    uint32_t code = EvfAFModeToCode(listIndex);
    CheckEdsError(library().EdsSetPropertyData(m_camera, kEdsPropID_Evf_AFMode, 0, 4, &code),
                  QStringLiteral("EdsSetPropertyData, kEdsPropID_Evf_AFMode"));
}

int TEDSDK::GetEvfAFMode()
{
    uint32_t code = 0;
    // An unreadable mode reads as 0.
    if (!tryRead(kEdsPropID_Evf_AFMode, code))
        return 0;
    // Only the code's low byte picks the list entry.
    return EvfAFModeFromCode(code & 0xFF);
}

void TEDSDK::GetFocusInfo(FocusInfoType& info)
{
    EdsFocusInfo raw;
    static_assert(sizeof raw == 19224);
    // The record is zeroed, and the result below is cleared before the read, so a failed read
    // leaves an empty result with no frame marked filled.
    std::memset(&raw, 0, sizeof raw);
    const bool read = tryRead(kEdsPropID_FocusInfo, &raw, sizeof raw);
    info.ImageWidth = info.ImageHeight = 0;
    info.FrameCount = 0;
    for (FocusFrameType& f : info.Frames)
        f.Filled = 0;
    if (!read)
        return;
    const auto* data = reinterpret_cast<const uint8_t*>(&raw);
    // The header holds the width at byte 8, the height at 12 and the frame count at 16. Frames
    // start at byte 20, 32 bytes each.
    info.ImageWidth = wordAt(data, 8);
    info.ImageHeight = wordAt(data, 12);
    // A camera that reports more frames than the record holds gets the record's worth.
    info.FrameCount = std::min(uint32_t(wordAt(data, 16)), uint32_t(kFocusFrameCapacity));
    for (uint32_t i = 0; i < info.FrameCount; ++i) {
        // Frame 2, for example, starts at byte 84. Its selected word is at 88, its flags at 92 and
        // its rectangle from 96 to 111.
        const size_t point = 20 + 32 * size_t(i);
        FocusFrameType& f = info.Frames[i];
        const uint32_t flags = uint32_t(wordAt(data, point + 8));
        f.Filled = 1;
        f.Selected = wordAt(data, point + 4) != 0 ? 1 : 0;
        // Focus counts as reached when flag bit 0 or bit 2 is set.
        f.JustFocus = (flags & 0x5) != 0 ? 1 : 0;
        f.X = wordAt(data, point + 12);
        f.Y = wordAt(data, point + 16);
        f.Width = wordAt(data, point + 20);
        f.Height = wordAt(data, point + 24);
        f.FocusFlags = flags;
    }
}

void TEDSDK::SetEvfZoom(int listIndex)
{
    uint32_t code = EvfZoomCode(listIndex);
    CheckEdsError(library().EdsSetPropertyData(m_camera, kEdsPropID_Evf_Zoom, 0, 4, &code),
                  QStringLiteral("EdsSetPropertyData, kEdsPropID_Evf_Zoom"));
}

void TEDSDK::SetEvfZoomPosition(int32_t x, int32_t y)
{
    const int32_t point[2] = {x, y};
    // Two 32-bit coordinates, 8 bytes in all.
    CheckEdsError(library().EdsSetPropertyData(m_camera, kEdsPropID_Evf_ZoomPosition, 0, 8, point),
                  QStringLiteral("EdsSetPropertyData, kEdsPropID_Evf_ZoomPosition"));
}

void TEDSDK::SetDepthOfFieldPreview(bool on)
{
    uint32_t value = on ? 1 : 0;
    CheckEdsError(
        library().EdsSetPropertyData(m_camera, kEdsPropID_Evf_DepthOfFieldPreview, 0, 4, &value),
        QStringLiteral("EdsSetPropertyData, kEdsPropID_Evf_DepthOfFieldPreview"));
}

bool TEDSDK::GetDepthOfFieldPreview()
{
    uint32_t value = 0;
    CheckEdsError(
        library().EdsGetPropertyData(m_camera, kEdsPropID_Evf_DepthOfFieldPreview, 0, 4, &value),
        QStringLiteral("EdsGetPropertyData, kEdsPropID_Evf_DepthOfFieldPreview"));
    // Only an exact 1 counts as on.
    return value == 1;
}

void TEDSDK::DoEvfAf(bool on)
{
    CheckEdsError(library().EdsSendCommand(m_camera, kEdsCameraCommand_DoEvfAf, on ? 1 : 0),
                  QStringLiteral("EdsSendCommand"));
}

}  // namespace vimago
