// Remote mode, the probing of accepted values and the shooting parameters of the session.
#include "camera/session/edsdksession.h"

#include "camera/binding/cameralibrary.h"
#include "camera/binding/camerrors.h"
#include "camera/session/probecache.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace vimago {

namespace {

// The probe's progress runs in seventeen steps, rounded to whole percent: step 1 gives 6, step 15
// gives 88, and step 17 gives 100.
constexpr int kProbeSteps = 17;
constexpr int kWriteRetryMs = 100;
constexpr std::chrono::milliseconds kWriteRetryLimit{5000};
constexpr int kQualityReadBackMs = 50;
// The camera's marker for an unused half of the white-balance shift or of a picture-style value.
constexpr uint32_t kNotUsedHalf = 0x7FFFFFFF;
// The marker for an unused monochrome filter or tone.
constexpr uint32_t kNotUsedEffect = 0xFFFFFFFF;

// A value outside the array is dropped without notice. Index 0 is the NotUsed slot.
template <size_t N>
void setFlag(uint8_t (&flags)[N], int value)
{
    if (value >= 0 && value < int(N))
        flags[value] = 1;
}

int probePercent(int step)
{
    return int(std::lround(double(step) / kProbeSteps * 100.0));
}

// For example, -3 stays -3, which reads as 0xFFFFFFFD once stored unsigned.
int32_t signExtend(int8_t v)
{
    return int32_t(v);
}

}  // namespace

// Throws through CheckEdsError when the device info cannot be read. Any nonzero subtype counts as
// the newer kind of body.
bool TEDSDK::newerBody()
{
    EdsDeviceInfo info{};
    CheckEdsError(library().EdsGetDeviceInfo(m_camera, &info), QStringLiteral("EdsGetDeviceInfo"));
    return info.deviceSubType != 0;
}

bool TEDSDK::tryRead(EdsPropertyID id, void* data, uint32_t size)
{
    return library().EdsGetPropertyData(m_camera, id, 0, size, data) == EDS_ERR_OK;
}

// On failure, value is left as the caller had it.
bool TEDSDK::tryRead(EdsPropertyID id, uint32_t& value)
{
    uint32_t v = 0;
    if (!tryRead(id, &v, 4))
        return false;
    value = v;
    return true;
}

bool TEDSDK::tryWrite(EdsPropertyID id, int32_t value)
{
    return library().EdsSetPropertyData(m_camera, id, 0, 4, &value) == EDS_ERR_OK;
}

EdsError TEDSDK::writeRetried(EdsPropertyID id, const void* data, uint32_t size)
{
    const EdsLibrary& l = library();
    // Only a busy camera is asked again: a value the body does not offer stays refused. The
    // limit is the clock's, the body's answers included: a library that waits seconds for each
    // answer is not asked fifty times over. A wait that returns sooner than asked (a wait
    // function that does not sleep) counts as asked.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::chrono::milliseconds waited{0};
    EdsError e = EDS_ERR_OK;
    // If answers are instant and the wait does not sleep, waited reaches 5000 after fifty pauses,
    // so there are at most fifty-one writes. If each answer takes two seconds, the clock stops the
    // loop after the third. The last answer is returned, and it may still be busy.
    while ((e = l.EdsSetPropertyData(m_camera, id, 0, size, data)) == EDS_ERR_DEVICE_BUSY
           && std::max<Clock::duration>(Clock::now() - start, waited) < kWriteRetryLimit) {
        m_wait(kWriteRetryMs);
        waited += std::chrono::milliseconds(kWriteRetryMs);
    }
    return e;
}

EdsError TEDSDK::writeRetried(EdsPropertyID id, int32_t value)
{
    return writeRetried(id, &value, 4);
}

std::vector<int32_t> TEDSDK::describedList(EdsPropertyID id)
{
    EdsPropertyDesc desc{};
    CheckEdsError(library().EdsGetPropertyDesc(m_camera, id, &desc), QStringLiteral("EdsGetPropertyDesc"));
    // A negative count gives an empty list, and a count beyond the array is cut to its size.
    const int n = std::clamp(desc.numElements, 0, int(std::size(desc.propDesc)));
    return std::vector<int32_t>(desc.propDesc, desc.propDesc + n);
}

void TEDSDK::ReportProbeProgress(int percent)
{
    if (OnProbeProgress)
        OnProbeProgress(percent);
}

void TEDSDK::OpenRemoteMode(ReleaseModeType releaseMode, RemoteCapabilitiesType& caps,
                            const QString& cacheFolder, bool probeValues)
{
    // Every flag starts at 0, so only what is set below is offered.
    std::memset(&caps, 0, sizeof caps);
    const EdsLibrary& l = library();
    // Any release mode other than the two named keeps shots on the camera.
    const uint32_t saveTo = releaseMode == ReleaseModeOnlyToPC          ? kEdsSaveTo_Host
                            : releaseMode == ReleaseModeBothPCAndCamera ? kEdsSaveTo_Both
                                                                        : kEdsSaveTo_Camera;
    CheckEdsError(l.EdsSetPropertyData(m_camera, kEdsPropID_SaveTo, 0, 4, &saveTo),
                  QStringLiteral("EdsSetPropertyData, kEdsPropID_SaveTo"));
    caps.DoSupportShootingPara = 1;
    caps.DoSupportZoom = caps.DoSupportViewfinder = caps.ReqViewfinderOffWhenShooting =
        caps.DoSupportAfLockUnlock = 0;
    const bool newer = newerBody();
    if (newer) {
        uint32_t output = 0;
        // Live view counts as supported when the output device can be read at all.
        caps.DoSupportViewfinder = tryRead(kEdsPropID_Evf_OutputDevice, output) ? 1 : 0;
        const EdsCapacity capacity{0x7FFFFFFF, 4096, 1};
        CheckEdsError(l.EdsSetCapacity(m_camera, capacity), QStringLiteral("EdsSetCapacity"));
    }
    // Kept so that SetRemoteParameters can also set the live view's white balance.
    m_liveViewSupported = caps.DoSupportViewfinder != 0;
    l.EdsSendStatusCommand(m_camera, kEdsCameraStatusCommand_UIUnLock, 0);
    if (!probeValues)
        return;

    // The cache is keyed by folder, model name and the AE mode's low byte. On a hit, caps come
    // from the file, and the camera's settings are neither probed nor changed.
    QString cachePath;
    if (!cacheFolder.isEmpty()) {
        RemoteFormatShootingModeType mode = RemoteFormatShootingModeNotUsed;
        uint32_t ae = 0;
        if (tryRead(kEdsPropID_AEMode, ae))
            mode = AEModeFromCode(ae & 0xFF);
        cachePath = ProbeCachePath(cacheFolder, m_info.CameraModelName, mode);
        if (LoadProbeCache(cachePath, caps))
            return;
    }

    // Probing leaves trial values on the camera, so the current parameters are read first and
    // written back after. Fields that probe() resets to 0 stay as the camera has them, because
    // SetRemoteParameters skips 0.
    RemoteParametersType saved;
    GetRemoteParameters(saved);
    probe(newer, caps, saved);
    SetRemoteParameters(saved);
    // The cache only spares the next probing: a folder that cannot be written costs no more
    // than probing again next time.
    if (!cachePath.isEmpty())
        SaveProbeCache(cachePath, caps);
}

void TEDSDK::probeImageQuality(bool newer, RemoteCapabilitiesType& caps,
                               RemoteParametersType& saved, int& step)
{
    // Both branches advance step by three, so later steps land on the same percentages either way.
    bool found = false;
    if (newer) {
        // A newer body lists packed codes; each is unpacked in the newer layout, and each of its
        // four parts is offered.
        for (int32_t code : describedList(kEdsPropID_ImageQuality)) {
            const ImageQualityFields q = UnpackImageQuality(uint32_t(code), true);
            setFlag(caps.CompQuality, q.CompQuality);
            setFlag(caps.ImageSize, q.ImageSize);
            setFlag(caps.CompQualityPic2RAW, q.CompQualityPic2RAW);
            setFlag(caps.ImageSizePic2RAW, q.ImageSizePic2RAW);
            found = true;
        }
        step += 3;
    } else {
        // An older body lists nothing: each combination is written and read back.
        const auto accepted = [&](const ImageQualityFields& q) {
            const uint32_t code = PackImageQuality(q, false);
            if (!tryWrite(kEdsPropID_ImageQuality, int32_t(code)))
                return false;
            m_wait(kQualityReadBackMs);
            uint32_t back = 0;
            return tryRead(kEdsPropID_ImageQuality, back) && back == code;
        };
        for (int q = RemoteFormatQualityEconomy; q <= RemoteFormatQualityRAW; ++q) {
            for (int z = RemoteFormatSizeLarge; z <= RemoteFormatSizeMedium3; ++z) {
                if (accepted({RemoteFormatQualityType(q), RemoteFormatQualityNotUsed,
                              RemoteFormatSizeType(z), RemoteFormatSizeNotUsed})) {
                    setFlag(caps.CompQuality, q);
                    // A RAW-only code offers no image size.
                    if (q != RemoteFormatQualityRAW)
                        setFlag(caps.ImageSize, z);
                    found = true;
                }
            }
        }
        step += 2;
        ReportProbeProgress(probePercent(step));
        bool second = false;
        for (int q2 = RemoteFormatQualityEconomy; q2 <= RemoteFormatQualitySuperfine; ++q2) {
            for (int z = RemoteFormatSizeLarge; z <= RemoteFormatSizeMedium3; ++z) {
                // Each second-picture quality and size is tried alongside RAW at the large size.
                if (accepted({RemoteFormatQualityRAW, RemoteFormatQualityType(q2),
                              RemoteFormatSizeLarge, RemoteFormatSizeType(z)})) {
                    setFlag(caps.CompQualityPic2RAW, q2);
                    setFlag(caps.ImageSizePic2RAW, z);
                    second = true;
                }
            }
        }
        // When no RAW-plus-second-picture combination is kept, only the NotUsed slot is offered,
        // and those saved fields are cleared so that they are not written back.
        if (!second) {
            caps.CompQualityPic2RAW[0] = caps.ImageSizePic2RAW[0] = 1;
            saved.CompQualityPic2RAW = RemoteFormatQualityNotUsed;
            saved.ImageSizePic2RAW = RemoteFormatSizeNotUsed;
        }
        step += 1;
    }
    // Without any accepted code, quality and size offer only NotUsed and are not written back.
    if (!found) {
        caps.CompQuality[0] = caps.ImageSize[0] = 1;
        saved.CompQuality = RemoteFormatQualityNotUsed;
        saved.ImageSize = RemoteFormatSizeNotUsed;
    }
    ReportProbeProgress(probePercent(step));
}

void TEDSDK::probe(bool newer, RemoteCapabilitiesType& caps, RemoteParametersType& saved)
{
    // Image quality takes step from 1 to 4. Each listed or tried property adds one, and the style,
    // contrast and photo effect steps close at 17.
    int step = 1;
    ReportProbeProgress(probePercent(step));
    probeImageQuality(newer, caps, saved, step);

    const auto next = [&](bool report = true) {
        ++step;
        if (report)
            ReportProbeProgress(probePercent(step));
    };
    // A described list: each listed code's value is offered; an empty list offers nothing.
    const auto listed = [&](EdsPropertyID id, auto& flags, auto fromCode, auto& savedField,
                            bool report = true) {
        const std::vector<int32_t> codes = describedList(id);
        for (int32_t code : codes)
            setFlag(flags, fromCode(uint32_t(code)));
        // An empty description offers only NotUsed and zeroes the saved field, so the camera's
        // value is not written back.
        if (codes.empty()) {
            flags[0] = 1;
            savedField = std::remove_reference_t<decltype(savedField)>(0);
        }
        next(report);
    };
    // Trial writes: a value whose write succeeds is offered; nothing is read back.
    const auto tried = [&](EdsPropertyID id, auto& flags, int first, int last, auto toCode,
                           int64_t noCode, auto& savedField, const std::function<void()>& after) {
        using Value = std::remove_reference_t<decltype(savedField)>;
        bool any = false;
        // A value without a code is skipped, and so is the after call. A successful trial leaves
        // that value on the camera until the saved parameters are written back.
        for (int v = first; v <= last; ++v) {
            const int64_t code = int64_t(toCode(Value(v)));
            if (code == noCode)
                continue;
            if (tryWrite(id, int32_t(code))) {
                setFlag(flags, v);
                any = true;
            }
            if (after)
                after();
        }
        if (!any) {
            flags[0] = 1;
            savedField = Value(0);
        }
        return any;
    };
    // No int32 code can equal INT64_MIN, so no AF or drive value is skipped.
    constexpr int64_t kNone = INT64_MIN;

    listed(kEdsPropID_AEMode, caps.ImageMode, AEModeFromCode, saved.ImageMode);
    listed(kEdsPropID_Av, caps.Av, AvFromCode, saved.Av);
    listed(kEdsPropID_Tv, caps.Tv, TvFromCode, saved.Tv);
    listed(kEdsPropID_ExposureCompensation, caps.ExposureCompensation, ExposureCompFromCode,
           saved.ExposureCompensation);

    tried(kEdsPropID_WhiteBalance, caps.WhiteBalanceSetting, 1, 16, WhiteBalanceToCode,
          kWhiteBalanceNoCode, saved.WhiteBalanceSetting, {});
    next();

    uint32_t shift[2] = {0, 0};
    // Offered only when both halves can be read and neither holds the unused marker.
    caps.WBShiftSupported =
        tryRead(kEdsPropID_WhiteBalanceShift, shift, 8) && shift[0] != kNotUsedHalf
            && shift[1] != kNotUsedHalf;
    next();

    tried(kEdsPropID_AFMode, caps.AFMode, 1, 3, AFModeToCode, kNone, saved.AFMode, {});
    // Manual focus is offered whatever the trial writes answered.
    caps.AFMode[RemoteFormatAFModeManual] = 1;
    next();

    const int32_t singleFrame = int32_t(DriveModeToCode(RemoteFormatDriveModeSingleFrame));
    // After each trial value the drive mode is put back to single frame, and the result of that
    // write is ignored.
    tried(kEdsPropID_DriveMode, caps.DriveMode, 1, 14, DriveModeToCode, kNone, saved.DriveMode,
          [&] { tryWrite(kEdsPropID_DriveMode, singleFrame); });
    next();

    listed(kEdsPropID_MeteringMode, caps.MLWeiMode, MeteringFromCode, saved.MLWeiMode);

    tried(kEdsPropID_ColorSpace, caps.ColorSpace, 1, 2, ColorSpaceToCode, kColorSpaceNoCode,
          saved.ColorSpace, {});
    next();

    // The ISO step is reported together with the picture style step below.
    listed(kEdsPropID_ISOSpeed, caps.ISO, ISOFromCode, saved.ISO, false);

    caps.PictureStyleSupported = 0;
    ReportProbeProgress(probePercent(step));
    EdsPictureStyleDesc style{};
    // Picture style counts as supported when its description can be read.
    caps.PictureStyleSupported = tryRead(kEdsPropID_PictureStyleDesc, &style, sizeof style);
    ++step;

    // Contrast, colour gain and sharpness are not probed: only NotUsed is offered, and they are
    // never written back.
    caps.ContrastLevel[0] = caps.ColorGain[0] = caps.SharpnessLevel[0] = 1;
    saved.ContrastLevel = saved.ColorGain = saved.SharpnessLevel = RemoteFormatLevelNotUsed;
    ReportProbeProgress(probePercent(step));

    tried(kEdsPropID_PhotoEffect, caps.PhotoEffect, 1, 6, PhotoEffectToCode,
          int64_t(kPhotoEffectNoCode), saved.PhotoEffect, {});
    next();

    // The same holds for AF distance, focusing point, assist light, flash, flash compensation and
    // beep.
    caps.AFDistance[0] = caps.AFFocusingPOint[0] = caps.AFAssistLight[0] = 1;
    caps.StrobeSetting[0] = caps.StrobeCompSetting[0] = caps.Beep[0] = 1;
    saved.AFDistance = RemoteFormatAFDistNotUsed;
    saved.AFFocusingPOint = RemoteFormatAFFocusingPointNotUsed;
    saved.AFAssistLight = RemoteFormatAFLightNotUsed;
    saved.StrobeSetting = RemoteFormatFlashNotUsed;
    saved.StrobeCompSetting = RemoteFormatFlashCompNotUsed;
    saved.Beep = RemoteFormatBeepNotUsed;
}

void TEDSDK::GetRemoteParameters(RemoteParametersType& p)
{
    // Every property that cannot be read stays 0, which is NotUsed.
    std::memset(&p, 0, sizeof p);
    const bool newer = newerBody();
    uint32_t v = 0;
    if (tryRead(kEdsPropID_ImageQuality, v)) {
        const ImageQualityFields q = UnpackImageQuality(v, newer);
        p.CompQuality = q.CompQuality;
        p.CompQualityPic2RAW = q.CompQualityPic2RAW;
        p.ImageSize = q.ImageSize;
        p.ImageSizePic2RAW = q.ImageSizePic2RAW;
    }
    if (tryRead(kEdsPropID_AEMode, v))
        p.ImageMode = AEModeFromCode(v);
    if (tryRead(kEdsPropID_Av, v))
        p.Av = AvFromCode(v);
    if (tryRead(kEdsPropID_Tv, v))
        p.Tv = TvFromCode(v);
    if (tryRead(kEdsPropID_ExposureCompensation, v))
        p.ExposureCompensation = ExposureCompFromCode(v);
    if (tryRead(kEdsPropID_WhiteBalance, v))
        p.WhiteBalanceSetting = WhiteBalanceFromCode(v);
    // The colour temperature is read only for the Kelvin setting.
    if (p.WhiteBalanceSetting == RemoteFormatWBKelvin && tryRead(kEdsPropID_ColorTemperature, v))
        p.WhiteBalanceKelvin = int32_t(v);
    uint32_t shift[2] = {0, 0};
    if (tryRead(kEdsPropID_WhiteBalanceShift, shift, 8) && shift[0] != kNotUsedHalf
        && shift[1] != kNotUsedHalf) {
        p.WBShiftEnabled = 1;
        // The low byte of each half is read as signed; for example, 0xFFFFFFFE gives -2.
        p.WBShiftAmberBlue = int8_t(shift[0] & 0xFF);
        p.WBShiftGreenMagenta = int8_t(shift[1] & 0xFF);
    }
    if (tryRead(kEdsPropID_AFMode, v))
        p.AFMode = AFModeFromCode(v);
    if (tryRead(kEdsPropID_DriveMode, v))
        p.DriveMode = DriveModeFromCode(v);
    if (tryRead(kEdsPropID_MeteringMode, v))
        p.MLWeiMode = MeteringFromCode(v);
    if (tryRead(kEdsPropID_ColorSpace, v))
        p.ColorSpace = ColorSpaceFromCode(v);
    if (tryRead(kEdsPropID_ISOSpeed, v))
        p.ISO = ISOFromCode(v);
    // Either a readable style or a readable description turns the style on.
    if (tryRead(kEdsPropID_PictureStyle, v)) {
        p.PictureStyleEnabled = 1;
        p.PictureStyle = PictureStyleFromCode(v);
    }
    uint32_t style[8] = {};
    if (tryRead(kEdsPropID_PictureStyleDesc, style, sizeof style)) {
        p.PictureStyleEnabled = 1;
        p.Contrast = int8_t(style[0] & 0xFF);
        p.Sharpness = uint8_t(style[1] & 0xFF);
        // The unused markers keep the matching Used flag at 0.
        if (style[2] != kNotUsedHalf) {
            p.Saturation = int8_t(style[2] & 0xFF);
            p.SaturationUsed = 1;
        }
        if (style[3] != kNotUsedHalf) {
            p.ColorTone = int8_t(style[3] & 0xFF);
            p.ColorToneUsed = 1;
        }
        if (style[4] != kNotUsedEffect) {
            p.MonochromeFilter = uint8_t(style[4] & 0xFF);
            p.MonochromeFilterUsed = 1;
        }
        if (style[5] != kNotUsedEffect) {
            p.MonochromeTone = uint8_t(style[5] & 0xFF);
            p.MonochromeToneUsed = 1;
        }
    }
    if (tryRead(kEdsPropID_PhotoEffect, v))
        p.PhotoEffect = PhotoEffectFromCode(v);
}

RemoteParametersType TEDSDK::SetRemoteParameters(const RemoteParametersType& p)
{
    // Only refused fields are filled in the result. Everything else stays 0.
    RemoteParametersType refused{};
    // Only an invalid-value answer counts as refused. A camera still busy after the retries, or
    // any other error, leaves the field out of the result.
    const auto wasRefused = [](EdsError e) { return e == EDS_ERR_INVALID_DEVICEPROP_VALUE; };
    // A field that is 0 (NotUsed) is left as the camera has it; so is a value without a code.
    const auto write = [&](EdsPropertyID id, auto field, int64_t code, int64_t noCode) {
        if (p.*field != 0 && code != noCode && wasRefused(writeRetried(id, int32_t(code))))
            refused.*field = p.*field;
    };
    constexpr int64_t kNone = INT64_MIN;

    // Quality is written only when both compression and size are chosen, or when RAW is chosen
    // alone.
    if ((p.CompQuality && p.ImageSize) || p.CompQuality == RemoteFormatQualityRAW) {
        const bool newer = newerBody();
        const uint32_t code = PackImageQuality(
            {p.CompQuality, p.CompQualityPic2RAW, p.ImageSize, p.ImageSizePic2RAW}, newer);
        if (wasRefused(writeRetried(kEdsPropID_ImageQuality, int32_t(code)))) {
            refused.CompQuality = p.CompQuality;
            refused.CompQualityPic2RAW = p.CompQualityPic2RAW;
            refused.ImageSize = p.ImageSize;
            refused.ImageSizePic2RAW = p.ImageSizePic2RAW;
        }
    }
    using R = RemoteParametersType;
    write(kEdsPropID_AEMode, &R::ImageMode, AEModeToCode(p.ImageMode), kAEModeNoCode);
    write(kEdsPropID_Av, &R::Av, AvToCode(p.Av), kAvNoCode);
    write(kEdsPropID_Tv, &R::Tv, TvToCode(p.Tv), kTvNoCode);
    write(kEdsPropID_ExposureCompensation, &R::ExposureCompensation,
          ExposureCompToCode(p.ExposureCompensation), kExposureCompNoCode);
    const int32_t wb = WhiteBalanceToCode(p.WhiteBalanceSetting);
    write(kEdsPropID_WhiteBalance, &R::WhiteBalanceSetting, wb, kWhiteBalanceNoCode);
    // The live view's white balance follows; what it answers is not the body's setting.
    if (m_liveViewSupported && p.WhiteBalanceSetting != 0 && wb != kWhiteBalanceNoCode)
        writeRetried(kEdsPropID_Evf_WhiteBalance, wb);
    if (p.WhiteBalanceSetting == RemoteFormatWBKelvin && p.WhiteBalanceKelvin != 0)
        writeRetried(kEdsPropID_ColorTemperature, p.WhiteBalanceKelvin / 100 * 100);
    if (p.WBShiftEnabled) {
        // Each int8 shift is widened with its sign, so -2 is written as the 32-bit -2.
        const int32_t shift[2] = {signExtend(p.WBShiftAmberBlue), signExtend(p.WBShiftGreenMagenta)};
        writeRetried(kEdsPropID_WhiteBalanceShift, shift, sizeof shift);
    }
    write(kEdsPropID_AFMode, &R::AFMode, AFModeToCode(p.AFMode), kNone);
    write(kEdsPropID_DriveMode, &R::DriveMode, DriveModeToCode(p.DriveMode), kNone);
    write(kEdsPropID_MeteringMode, &R::MLWeiMode, MeteringToCode(p.MLWeiMode), kMeteringNoCode);
    write(kEdsPropID_ColorSpace, &R::ColorSpace, ColorSpaceToCode(p.ColorSpace), kColorSpaceNoCode);
    write(kEdsPropID_ISOSpeed, &R::ISO, ISOToCode(p.ISO), kISONoCode);
    if (p.PictureStyleEnabled) {
        writeRetried(kEdsPropID_PictureStyle, int32_t(PictureStyleToCode(p.PictureStyle)));
        // The description is always written in full, with unused values marked and the last two
        // words 0. A failure here is not reported in the result.
        const uint32_t style[8] = {
            uint32_t(signExtend(p.Contrast)),
            p.Sharpness,
            p.SaturationUsed ? uint32_t(signExtend(p.Saturation)) : kNotUsedHalf,
            p.ColorToneUsed ? uint32_t(signExtend(p.ColorTone)) : kNotUsedHalf,
            p.MonochromeFilterUsed ? uint32_t(p.MonochromeFilter) : kNotUsedEffect,
            p.MonochromeToneUsed ? uint32_t(p.MonochromeTone) : kNotUsedEffect,
            0,
            0};
        writeRetried(kEdsPropID_PictureStyleDesc, style, sizeof style);
    }
    write(kEdsPropID_PhotoEffect, &R::PhotoEffect, PhotoEffectToCode(p.PhotoEffect),
          kPhotoEffectNoCode);
    return refused;
}

}  // namespace vimago
