/*
 * Converts between the program's shooting-parameter enumerations and the camera's numeric codes,
 * and packs the image-quality fields into one property word. Most pairs go through small
 * exact-code tables searched linearly both ways, where value 0 and unknown codes meet as NotUsed.
 * Aperture, shutter and ISO codes are computed by third instead, and the aperture and shutter
 * readers pick the nearest step at or below the code. Exposure compensation and ISO are read back
 * by running their writer over each value that has a code. PackImageQuality and UnpackImageQuality
 * share one nibble layout.
 */
#include "camera/binding/camdefines.h"

#include <array>
#include <utility>

namespace vimago {

namespace {

// Aperture, shutter and ISO codes advance in thirds of a stop: 8 codes a stop, in the steps
// +3, +2, +3.
constexpr uint32_t third(uint32_t base, int k)
{
    // k counts thirds of a stop from base: k = 0, 1 and 2 give base, base + 3 and base + 5, and
    // each full stop adds 8. Worked: third(8, 4) = 8 + 8 * 1 + 3 = 19.
    constexpr uint32_t step[3] = {0, 3, 5};
    return base + 8u * uint32_t(k / 3) + step[k % 3];
}

// Exact-code tables: code -> value pairs, used both ways.
template <typename V, typename C, size_t N>
V fromTable(const std::array<std::pair<C, V>, N>& table, C code)
{
    // A linear search in which the first pair with the code wins. An unknown code gives V(0), the
    // NotUsed value.
    for (const auto& [c, v] : table)
        if (c == code)
            return v;
    return V(0);
}

template <typename V, typename C, size_t N>
C toTable(const std::array<std::pair<C, V>, N>& table, V value, C noCode)
{
    // Value 0 (NotUsed or none) always gets noCode, so it never sends a code to the camera.
    if (value == V(0))
        return noCode;
    for (const auto& [c, v] : table)
        if (v == value)
            return c;
    return noCode;
}

// Codes are compared with signedLowByte of the camera word, so a low byte of 0xFF reads as -1 and
// matches no entry.
constexpr std::array<std::pair<int32_t, RemoteFormatShootingModeType>, 14> kAEModes{{
    {0, RemoteFormatShootingModeProgram}, {1, RemoteFormatShootingModeTV},
    {2, RemoteFormatShootingModeAV}, {3, RemoteFormatShootingModeManual},
    {4, RemoteFormatShootingModeBulb}, {5, RemoteFormatShootingModeADep},
    {6, RemoteFormatShootingModeMDep}, {9, RemoteFormatShootingModeAuto},
    {10, RemoteFormatShootingModeNightScene}, {11, RemoteFormatShootingModeFastShutter},
    {12, RemoteFormatShootingModePortrait}, {13, RemoteFormatShootingModeFarScene},
    {14, RemoteFormatShootingModeMacro}, {15, RemoteFormatShootingModeFlashOff},
}};

constexpr std::array<std::pair<int32_t, RemoteFormatWBType>, 12> kWhiteBalances{{
    {0, RemoteFormatWBAuto}, {1, RemoteFormatWBDaylight}, {2, RemoteFormatWBCloudy},
    {3, RemoteFormatWBTungsten}, {4, RemoteFormatWBFluorscent}, {5, RemoteFormatWBFlash},
    {6, RemoteFormatWBFluorescentLight}, {8, RemoteFormatWBShade}, {9, RemoteFormatWBKelvin},
    {10, RemoteFormatWBPCSet1}, {11, RemoteFormatWBPCSet2}, {12, RemoteFormatWBPCSet3},
}};

constexpr std::array<std::pair<int32_t, RemoteFormatAFModeType>, 4> kAFModes{{
    {0, RemoteFormatAFModeOneShot}, {1, RemoteFormatAFModeAIServo},
    {2, RemoteFormatAFModeAIFocus}, {3, RemoteFormatAFModeManual},
}};

constexpr std::array<std::pair<int32_t, RemoteFormatColorSpaceType>, 2> kColorSpaces{{
    {1, RemoteFormatColorSpaceSRGB}, {2, RemoteFormatColorSpaceAdobeRGB},
}};

// Keyed by unsigned codes. DriveModeToCode passes 0 as the no-code value, which is also single
// frame's code.
constexpr std::array<std::pair<uint32_t, RemoteFormatDriveModeType>, 7> kDriveModes{{
    {0, RemoteFormatDriveModeSingleFrame}, {1, RemoteFormatDriveModeContinous},
    {2, RemoteFormatDriveModeVideo}, {4, RemoteFormatDriveModeHighSpeedContinous},
    {5, RemoteFormatDriveModeLowSpeedContinous}, {0x10, RemoteFormatDriveMode10SecSelfTimer},
    {0x11, RemoteFormatDriveMode2SecSelfTimer},
}};

constexpr std::array<std::pair<int32_t, RemoteFormatMLWeiType>, 4> kMeterings{{
    {1, RemoteFormatMLWeiSpot}, {3, RemoteFormatMLWeiEvaluative}, {4, RemoteFormatMLWeiPartial},
    {5, RemoteFormatMLWeiCenterwWeightedAveraging},
}};

constexpr std::array<std::pair<uint32_t, RemoteFormatPhotoEffectType>, 2> kPhotoEffects{{
    {0, RemoteFormatPhotoEffectOff}, {5, RemoteFormatPhotoEffectBW},
}};

constexpr std::array<std::pair<int32_t, RemoteFormatQualityType>, 4> kQualities{{
    {2, RemoteFormatQualityNormal}, {3, RemoteFormatQualityFine}, {4, RemoteFormatQualityRAW},
    {5, RemoteFormatQualitySuperfine},
}};

constexpr std::array<std::pair<int32_t, RemoteFormatSizeType>, 5> kSizes{{
    {0, RemoteFormatSizeLarge}, {1, RemoteFormatSizeMedium}, {2, RemoteFormatSizeSmall},
    {5, RemoteFormatSizeMedium1}, {6, RemoteFormatSizeMedium2},
}};

// Picture-style index -> code; index 13 (fine detail) shares Standard's code.
constexpr std::array<uint32_t, 14> kPictureStyles{
    0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x21, 0x22, 0x23, 0x41, 0x42, 0x43, 0x87, 0x81};

// Keeps only the low byte and reads it as signed: 0x0A gives 10, 0xFF gives -1 and 0x1234 gives
// 0x34.
int32_t signedLowByte(uint32_t code)
{
    return int32_t(int8_t(uint8_t(code & 0xFF)));
}

// A no-code value placed into a 4-bit field becomes 0xF.
uint32_t nibble(int32_t code)
{
    // Keeps the low 4 bits: a no-code -1 becomes 0xF, and a code 3 stays 3.
    return uint32_t(code) & 0xFu;
}

RemoteFormatQualityType qualityOfField(uint32_t field, bool newerBody)
{
    // On a newer body a zero field is read as code 5, which kQualities maps to Superfine.
    if (newerBody && field == 0)
        field = 5;
    return QualityFromCode(field);
}

}  // namespace

RemoteFormatShootingModeType AEModeFromCode(uint32_t code)
{
    // Only the low byte counts, so 0x0102 reads as code 2, RemoteFormatShootingModeAV.
    return fromTable(kAEModes, signedLowByte(code));
}

int32_t AEModeToCode(RemoteFormatShootingModeType v)
{
    return toTable(kAEModes, v, kAEModeNoCode);
}

RemoteFormatAVType AvFromCode(uint32_t code)
{
    // The largest value whose code is not above c wins. Worked: c = 16 passes for v = 1 to 4
    // (codes 8, 11, 13, 16) and fails at v = 5 (code 19), so the result is 4, RemoteFormatAV1_4. A
    // code below 8 gives 0.
    const uint32_t c = code & 0xFFFF;
    int best = 0;
    for (int v = 1; v < kAVCount; ++v)
        if (third(8, v - 1) <= c)
            best = v;
    return RemoteFormatAVType(best);
}

uint32_t AvToCode(RemoteFormatAVType v)
{
    // NotUsed and anything past the last enumerator get the no-code word. The highest value, 40,
    // gives third(8, 39) = 8 + 8 * 13 = 112.
    if (v < 1 || v >= kAVCount)
        return kAvNoCode;
    return third(8, v - 1);
}

RemoteFormatTVType TvFromCode(uint32_t code)
{
    const uint32_t c = code & 0xFFFF;
    // Codes 4 to 15 leave best at Bulb; 16 is the code of the first timed value, v = 2.
    if (c < 4)
        return RemoteFormatTVNotUsed;
    int best = RemoteFormatTVBulb;
    for (int v = 2; v < kTVCount; ++v)
        if (third(16, v - 2) <= c)
            best = v;
    return RemoteFormatTVType(best);
}

uint32_t TvToCode(RemoteFormatTVType v)
{
    // Bulb is the only shutter value outside the run of thirds, so it is matched before the range
    // check.
    if (v == RemoteFormatTVBulb)
        return 4;
    if (v < 2 || v >= kTVCount)
        return kTvNoCode;
    return third(16, v - 2);
}

uint32_t ExposureCompToCode(RemoteFormatExposureCompType v)
{
    static constexpr uint32_t kPlus[17] = {0,  40, 37, 35, 32, 29, 27, 24, 21,
                                           19, 16, 13, 11, 8,  5,  3,  0};
    // The plus side and zero read kPlus directly: v = 16 (zero) gives 0, and v = 1 gives 40.
    if (v >= 1 && v <= 16)
        return kPlus[v];
    // The minus side mirrors the plus side as a byte: v = 17 uses kPlus[15] = 3 and gives 0x100 -
    // 3 = 0xFD, and v = 31 uses kPlus[1] = 40 and gives 0xD8.
    if (v >= 17 && v < kExposureCompCount)
        return (0x100u - kPlus[32 - v]) & 0xFFu;
    return kExposureCompNoCode;
}

RemoteFormatExposureCompType ExposureCompFromCode(uint32_t code)
{
    // Only the values that have a code: the no-code word never reads as a value.
    for (int v = 1; v < kExposureCompCount; ++v) {
        // The whole code is compared with no mask, so 0x1FD matches nothing and reads as NotUsed.
        const uint32_t c = ExposureCompToCode(RemoteFormatExposureCompType(v));
        if (c != kExposureCompNoCode && c == code)
            return RemoteFormatExposureCompType(v);
    }
    return RemoteFormatExposureCompNotUsed;
}

RemoteFormatWBType WhiteBalanceFromCode(uint32_t code)
{
    return fromTable(kWhiteBalances, signedLowByte(code));
}

int32_t WhiteBalanceToCode(RemoteFormatWBType v)
{
    return toTable(kWhiteBalances, v, kWhiteBalanceNoCode);
}

RemoteFormatAFModeType AFModeFromCode(uint32_t code)
{
    return fromTable(kAFModes, int32_t(code));
}

int32_t AFModeToCode(RemoteFormatAFModeType v)
{
    return toTable(kAFModes, v, kAFModeNoCode);
}

RemoteFormatColorSpaceType ColorSpaceFromCode(uint32_t code)
{
    return fromTable(kColorSpaces, int32_t(code));
}

int32_t ColorSpaceToCode(RemoteFormatColorSpaceType v)
{
    return toTable(kColorSpaces, v, kColorSpaceNoCode);
}

RemoteFormatDriveModeType DriveModeFromCode(uint32_t code)
{
    return fromTable(kDriveModes, code);
}

uint32_t DriveModeToCode(RemoteFormatDriveModeType v)
{
    return toTable(kDriveModes, v, 0u);
}

RemoteFormatMLWeiType MeteringFromCode(uint32_t code)
{
    return fromTable(kMeterings, int32_t(code));
}

int32_t MeteringToCode(RemoteFormatMLWeiType v)
{
    return toTable(kMeterings, v, kMeteringNoCode);
}

RemoteFormatISOType ISOFromCode(uint32_t code)
{
    // Auto and ISO 50 to 3200 have codes; the higher values share the no-code word, which
    // must not read as the first of them.
    const uint32_t c = code & 0xFF;
    // Each value's code comes from ISOToCode: Auto gives 0, ISO50 gives 0x40, ISO100 gives
    // third(0x40, 3) = 72 and ISO3200 gives third(0x40, 18) = 112.
    for (int v = RemoteFormatISOAuto; v <= RemoteFormatISO3200; ++v)
        if (ISOToCode(RemoteFormatISOType(v)) == c)
            return RemoteFormatISOType(v);
    return RemoteFormatISONotUsed;
}

uint32_t ISOToCode(RemoteFormatISOType v)
{
    if (v == RemoteFormatISOAuto)
        return 0;
    if (v >= RemoteFormatISO50 && v <= RemoteFormatISO3200)
        return third(0x40, v - 2);
    return kISONoCode;
}

RemoteFormatPhotoEffectType PhotoEffectFromCode(uint32_t code)
{
    // Masked to the low byte before the lookup, so 0x105 reads as BW.
    return fromTable(kPhotoEffects, code & 0xFF);
}

uint32_t PhotoEffectToCode(RemoteFormatPhotoEffectType v)
{
    return toTable(kPhotoEffects, v, kPhotoEffectNoCode);
}

uint8_t PictureStyleFromCode(uint32_t code)
{
    const uint32_t c = code & 0xFF;
    // 0x81 and unknown codes both read as index 0; the first 13 entries are unique.
    for (size_t i = 0; i < 13; ++i)
        if (kPictureStyles[i] == c)
            return uint8_t(i);
    return 0;
}

uint32_t PictureStyleToCode(uint8_t index)
{
    // Index 14 and above write 0x81.
    return index < kPictureStyles.size() ? kPictureStyles[index] : 0x81;
}

RemoteFormatQualityType QualityFromCode(uint32_t field)
{
    return fromTable(kQualities, int32_t(field));
}

int32_t QualityToCode(RemoteFormatQualityType v)
{
    return toTable(kQualities, v, kQualityNoCode);
}

RemoteFormatSizeType ImageSizeFromCode(uint32_t field)
{
    return fromTable(kSizes, int32_t(field));
}

int32_t ImageSizeToCode(RemoteFormatSizeType v)
{
    return toTable(kSizes, v, kImageSizeNoCode);
}

// Bits 24-27 main size, 20-23 main type (1 JPEG, 2 older RAW, 6 newer RAW), 16-19 main
// compression; bits 8-11, 4-7 and 0-3 the same for the second picture (type 0: none).
uint32_t PackImageQuality(const ImageQualityFields& q, bool newerBody)
{
    // A JPEG main picture. Worked: Large, Fine on an older body gives 0 << 24 | 1 << 20 | 3 << 16
    // = 0x00130000. A newer body adds 0xFF0F, whose bits 4 to 7 are 0, so UnpackImageQuality sees
    // no second picture.
    if (q.CompQuality != RemoteFormatQualityRAW) {
        return nibble(ImageSizeToCode(q.ImageSize)) << 24 | 1u << 20
            | nibble(QualityToCode(q.CompQuality)) << 16 | (newerBody ? 0xFF0Fu : 0u);
    }
    // RAW sets type 6 on a newer body and 2 on an older one, with compression 4. The main size
    // bits 24 to 27 stay 0.
    uint32_t code = (newerBody ? 6u : 2u) << 20 | nibble(QualityToCode(RemoteFormatQualityRAW)) << 16;
    // The second picture is written if either of its fields is set; the unset one becomes 0xF
    // through nibble.
    if (q.CompQualityPic2RAW != RemoteFormatQualityNotUsed
        || q.ImageSizePic2RAW != RemoteFormatSizeNotUsed) {
        // Type 1 in bits 4 to 7 marks the second picture as present. Large, Fine gives 0x013 in
        // the low 12 bits.
        code |= nibble(ImageSizeToCode(q.ImageSizePic2RAW)) << 8 | 1u << 4
            | nibble(QualityToCode(q.CompQualityPic2RAW));
    } else if (newerBody) {
        // A newer body with no second picture gets 0x0F0F, and type bits 4 to 7 stay 0.
        code |= 0x0F0Fu;
    }
    return code;
}

ImageQualityFields UnpackImageQuality(uint32_t code, bool newerBody)
{
    ImageQualityFields q;
    // The size comes from bits 24 to 27 whatever the type.
    q.ImageSize = ImageSizeFromCode((code >> 24) & 0xF);
    const uint32_t type = (code >> 20) & 0xF;
    // Types 2 and 6 are RAW whatever bits 16 to 19 hold.
    if (type == 2 || type == 6)
        q.CompQuality = RemoteFormatQualityRAW;
    else
        q.CompQuality = qualityOfField((code >> 16) & 0xF, newerBody);
    // A nonzero second type reads both second fields; otherwise they stay NotUsed.
    if (((code >> 4) & 0xF) != 0) {
        q.ImageSizePic2RAW = ImageSizeFromCode((code >> 8) & 0xF);
        q.CompQualityPic2RAW = qualityOfField(code & 0xF, newerBody);
    }
    return q;
}

uint32_t EvfAFModeToCode(int listIndex)
{
    switch (listIndex) {
    case 2: return 1;  // live mode
    case 3: return 2;  // face live mode
    default: return 0; // quick mode and the rest
    }
}

int EvfAFModeFromCode(uint32_t code)
{
    // Codes 1 and 2 give list indexes 2 and 3, and anything else gives 1. So list index 0, written
    // as code 0, reads back as 1.
    switch (code & 0xFF) {
    case 1: return 2;
    case 2: return 3;
    default: return 1;
    }
}

uint32_t EvfZoomCode(int listIndex)
{
    switch (listIndex) {
    case 1: return 5;
    case 2: return 10;
    default: return 1;
    }
}

uint32_t DriveLensCode(int step)
{
    // Steps 4 to 6 are the codes of steps 1 to 3 with 0x8000 set. Any other step gives 1, the same
    // as step 1.
    switch (step) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 0x8001;
    case 5: return 0x8002;
    case 6: return 0x8003;
    default: return 1;
    }
}

uint32_t ShutterButtonCode(int state)
{
    // States 3 and 4 are the codes of states 1 and 2 with 0x10000 set. Any other state gives 0.
    switch (state) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 0x10001;
    case 4: return 0x10003;
    default: return 0;
    }
}

}  // namespace vimago
