/*
 * Declares the shooting-parameter enumerations, the packed parameter and capability records, the
 * event and live-view records, and the conversions between enumeration values and camera codes. An
 * enumerator's position is used three ways: it is the byte stored in RemoteParametersType, the
 * index of its flag in the matching RemoteCapabilitiesType array, and the argument of the ToCode
 * functions. Inserting or reordering enumerators therefore changes stored files and capability
 * lookups. The count constants size those arrays, and the static_asserts pin each size and offset,
 * so a changed count or field fails to compile instead of shifting the stored layouts.
 */
#pragma once
// The vocabulary of camera control: shooting-parameter values, the records exchanged with the
// windows and stored in files, and the tables between values and the camera's own codes.
#include <QString>
#include <cstddef>
#include <cstdint>

namespace vimago {

// In every RemoteFormat type the value 0 means "leave unchanged" (or "none").
enum ReleaseModeType : uint8_t {
    // The NotUsed rule above does not reach this type or the next: neither has a NotUsed value, so
    // 0 is their first real choice.
    ReleaseModeOnlyToPC, ReleaseModeBothPCAndCamera, ReleaseModeOnlyToCamera
};

enum ReleaseDataKindType : uint8_t {
    ReleaseDataKindTakeOnlyThumbnail, ReleaseDataKindTakeOnlyPicture,
    ReleaseDataKingTakeBothThumbAndPic
};

// Codes exist for Normal (2), Fine (3), RAW (4) and Superfine (5). Economy has none, so
// QualityToCode gives -1 and PackImageQuality stores it as 0xF.
enum RemoteFormatQualityType : uint8_t {
    RemoteFormatQualityNotUsed, RemoteFormatQualityEconomy, RemoteFormatQualityNormal,
    RemoteFormatQualityFine, RemoteFormatQualitySuperfine, RemoteFormatQualityRAW
};

// Large, Medium, Small, Medium1 and Medium2 have codes 0, 1, 2, 5 and 6; Medium3 has none.
enum RemoteFormatSizeType : uint8_t {
    RemoteFormatSizeNotUsed, RemoteFormatSizeLarge, RemoteFormatSizeMedium, RemoteFormatSizeSmall,
    RemoteFormatSizeMedium1, RemoteFormatSizeMedium2, RemoteFormatSizeMedium3
};

// 45 values, matching kShootingModeCount. 14 of them have AE codes in kAEModes; the rest write
// kAEModeNoCode.
enum RemoteFormatShootingModeType : uint8_t {
    RemoteFormatShootingModeNotUsed, RemoteFormatShootingModeAuto,
    RemoteFormatShootingModeManual, RemoteFormatShootingModeFarScene,
    RemoteFormatShootingModeFastShutter, RemoteFormatShootingModeSlowShutter,
    RemoteFormatShootingModeNightScene, RemoteFormatShootingModeGrayScene,
    RemoteFormatShootingModeSepia, RemoteFormatShootingModePortrait,
    RemoteFormatShootingModeSport, RemoteFormatShootingModeMacro, RemoteFormatShootingModeBW,
    RemoteFormatShootingModePanFocus, RemoteFormatShootingModeVivid,
    RemoteFormatShootingModeNeutral, RemoteFormatShootingModeProgram,
    RemoteFormatShootingModeTV, RemoteFormatShootingModeAV, RemoteFormatShootingModeADep,
    RemoteFormatShootingModeMDep, RemoteFormatShootingModeBulb,
    RemoteFormatShootingModeManual2, RemoteFormatShootingModeFlashOff,
    RemoteFormatShootingModeLongShutter, RemoteFormatShootingModeSuperMacro,
    RemoteFormatShootingModeFoliage, RemoteFormatShootingModeIndoor,
    RemoteFormatShootingModeFireworks, RemoteFormatShootingModeBeach,
    RemoteFormatShootingModeUnderwater, RemoteFormatShootingModeSnow,
    RemoteFormatShootingModeKidsAndPets, RemoteFormatShootingModeNightSnapshot,
    RemoteFormatShootingModeDigitalMacro, RemoteFormatShootingModeMyColors,
    RemoteFormatShootingModePhotoInMovie, RemoteFormatShootingModeCreativeAuto,
    RemoteFormatShootingModeSceneIntelligentAuto, RemoteFormatShootingModeNightPortrait,
    RemoteFormatShootingModeBacklitScenes, RemoteFormatShootingModeSCN,
    RemoteFormatShootingModeChildren, RemoteFormatShootingModeFood,
    RemoteFormatShootingModeCandlelightPortraits
};

// Seven values have codes. The others write 0, the code of single frame.
enum RemoteFormatDriveModeType : uint8_t {
    RemoteFormatDriveModeNotUsed, RemoteFormatDriveModeSingleFrame,
    RemoteFormatDriveModeContinous, RemoteFormatDriveModeVideo,
    RemoteFormatDriveModeHighSpeedContinous, RemoteFormatDriveModeLowSpeedContinous,
    RemoteFormatDriveMode10SecSelfTimer, RemoteFormatDriveMode2SecSelfTimer,
    RemoteFormatDriveModeSingleSilentShooting,
    RemoteFormatDriveMode10SecSelfTimerPlusContinousShots, RemoteFormatDriveMode14fpsHighSpeed,
    RemoteFormatDriveModeSilentSingleShooting, RemoteFormatDriveModeSilentCountinShooting,
    RemoteFormatDriveModeSilentHSContinuous, RemoteFormatDriveModeSilentLSContinuous
};

// Zero sits at 16, with the plus side at 1 to 15 counting down and the minus side at 17 to 31
// counting up. ExposureCompToCode mirrors one side onto the other by position, so the order must
// stay symmetric.
enum RemoteFormatExposureCompType : uint8_t {
    RemoteFormatExposureCompNotUsed,
    RemoteFormatExposureComp500Plus, RemoteFormatExposureComp466Plus,
    RemoteFormatExposureComp433Plus, RemoteFormatExposureComp400Plus,
    RemoteFormatExposureComp366Plus, RemoteFormatExposureComp333Plus,
    RemoteFormatExposureComp300Plus, RemoteFormatExposureComp266Plus,
    RemoteFormatExposureComp233Plus, RemoteFormatExposureComp200Plus,
    RemoteFormatExposureComp166Plus, RemoteFormatExposureComp133Plus,
    RemoteFormatExposureComp100Plus, RemoteFormatExposureComp066Plus,
    RemoteFormatExposureComp033Plus, RemoteFormatExposureComp0,
    RemoteFormatExposureComp033Minus, RemoteFormatExposureComp066Minus,
    RemoteFormatExposureComp100Minus, RemoteFormatExposureComp133Minus,
    RemoteFormatExposureComp166Minus, RemoteFormatExposureComp200Minus,
    RemoteFormatExposureComp233Minus, RemoteFormatExposureComp266Minus,
    RemoteFormatExposureComp300Minus, RemoteFormatExposureComp333Minus,
    RemoteFormatExposureComp366Minus, RemoteFormatExposureComp400Minus,
    RemoteFormatExposureComp433Minus, RemoteFormatExposureComp466Minus,
    RemoteFormatExposureComp500Minus
};

// Custom, Custom1, Custom2 and BW have no code and write kWhiteBalanceNoCode.
enum RemoteFormatWBType : uint8_t {
    RemoteFormatWBNotUsed, RemoteFormatWBAuto, RemoteFormatWBDaylight, RemoteFormatWBCloudy,
    RemoteFormatWBTungsten, RemoteFormatWBFluorscent, RemoteFormatWBFlash,
    RemoteFormatWBFluorescentLight, RemoteFormatWBCustom, RemoteFormatWBCustom1,
    RemoteFormatWBCustom2, RemoteFormatWBBW, RemoteFormatWBShade, RemoteFormatWBKelvin,
    RemoteFormatWBPCSet1, RemoteFormatWBPCSet2, RemoteFormatWBPCSet3
};

enum RemoteFormatAFModeType : uint8_t {
    RemoteFormatAFModeNotUsed, RemoteFormatAFModeOneShot, RemoteFormatAFModeAIServo,
    RemoteFormatAFModeAIFocus, RemoteFormatAFModeManual
};

enum RemoteFormatAFDistType : uint8_t {
    RemoteFormatAFDistNotUsed, RemoteFormatAFDistManual, RemoteFormatAFDistAuto,
    RemoteFormatAFDistUnknown, RemoteFormatAFDistZFCloseUp, RemoteFormatAFDistZFShortestDistance,
    RemoteFormatAFDistZFShortDistance, RemoteFormatAFDistZFMediumDistance,
    RemoteFormatAFDistZFFarDistance, RemoteFormatAFDistPanFocus, RemoteFormatAFDistSuperMacro,
    RemoteFormatAFDistInfinity, RemoteFormatAFDistSuperMacroOCM
};

enum RemoteFormatAFFocusingPointType : uint8_t {
    RemoteFormatAFFocusingPointNotUsed, RemoteFormatAFFocusingPointOnCenterOnlyManual,
    RemoteFormatAFFocusingPointOnCenterOnlyAuto, RemoteFormatAFFocusingPointMultipleManual,
    RemoteFormatAFFocusingPointMultipleAuto, RemoteFormatAFFocusingPointMultipleRight,
    RemoteFormatAFFocusingPointMultipleCenter, RemoteFormatAFFocusingPointMultipleLeft
};

enum RemoteFormatAFLightType : uint8_t {
    RemoteFormatAFLightNotUsed, RemoteFormatAFLightOn, RemoteFormatAFLightOff
};

enum RemoteFormatFlashType : uint8_t {
    RemoteFormatFlashNotUsed, RemoteFormatFlashOff, RemoteFormatFlashAuto, RemoteFormatFlashOn,
    RemoteFormatFlashRedEye, RemoteFormatFlashSlowSync, RemoteFormatFlashAutoRedEye,
    RemoteFormatFlashOnRedEye
};

enum RemoteFormatFlashCompType : uint8_t {
    RemoteFormatFlashCompNotUsed, RemoteFormatFlashComp200Plus, RemoteFormatFlashComp166Plus,
    RemoteFormatFlashComp133Plus, RemoteFormatFlashComp100Plus, RemoteFormatFlashComp066Plus,
    RemoteFormatFlashComp033Plus, RemoteFormatFlashComp0, RemoteFormatFlashComp033Minus,
    RemoteFormatFlashComp066Minus, RemoteFormatFlashComp100Minus, RemoteFormatFlashComp133Minus,
    RemoteFormatFlashComp166Minus, RemoteFormatFlashComp200Minus
};

// CenterWeighted and Averaging have no code; the other four do.
enum RemoteFormatMLWeiType : uint8_t {
    RemoteFormatMLWeiNotUsed, RemoteFormatMLWeiCenterWeighted, RemoteFormatMLWeiSpot,
    RemoteFormatMLWeiAveraging, RemoteFormatMLWeiEvaluative, RemoteFormatMLWeiPartial,
    RemoteFormatMLWeiCenterwWeightedAveraging
};

enum RemoteFormatLevelType : uint8_t {
    RemoteFormatLevelNotUsed, RemoteFormatLevelLow, RemoteFormatLevelDefault,
    RemoteFormatLevelHigh
};

enum RemoteFormatColorSpaceType : uint8_t {
    RemoteFormatColorSpaceNotUsed, RemoteFormatColorSpaceSRGB, RemoteFormatColorSpaceAdobeRGB
};

// ISO50 to ISO3200 are the consecutive values 2 to 20, whose codes ISOToCode computes as thirds of
// a stop from 0x40. ISO6400 and higher share kISONoCode.
enum RemoteFormatISOType : uint8_t {
    RemoteFormatISONotUsed, RemoteFormatISOAuto, RemoteFormatISO50, RemoteFormatISO64,
    RemoteFormatISO80, RemoteFormatISO100, RemoteFormatISO125, RemoteFormatISO160,
    RemoteFormatISO200, RemoteFormatISO250, RemoteFormatISO320, RemoteFormatISO400,
    RemoteFormatISO500, RemoteFormatISO640, RemoteFormatISO800, RemoteFormatISO1000,
    RemoteFormatISO1250, RemoteFormatISO1600, RemoteFormatISO2000, RemoteFormatISO2500,
    RemoteFormatISO3200, RemoteFormatISO6400, RemoteFormatISO12800, RemoteFormatISO25600,
    RemoteFormatISO51200, RemoteFormatISO102400, RemoteFormatISO204800, RemoteFormatISO409600
};

// Values 2 to 59 follow in thirds of a stop: TV30sec gives code 16, TV25sec 19, TV20sec 21 and
// TV15sec 24. TvFromCode and TvToCode rely on this order.
enum RemoteFormatTVType : uint8_t {
    RemoteFormatTVNotUsed, RemoteFormatTVBulb, RemoteFormatTV30sec, RemoteFormatTV25sec,
    RemoteFormatTV20sec, RemoteFormatTV15sec, RemoteFormatTV13sec, RemoteFormatTV10sec,
    RemoteFormatTV8sec, RemoteFormatTV6sec, RemoteFormatTV5sec, RemoteFormatTV4sec,
    RemoteFormatTV3sec2, RemoteFormatTV2sec5, RemoteFormatTV2sec, RemoteFormatTV1sec6,
    RemoteFormatTV1sec3, RemoteFormatTV1sec, RemoteFormatTV0sec8, RemoteFormatTV0sec6,
    RemoteFormatTV0sec5, RemoteFormatTV0sec4, RemoteFormatTV0sec3, RemoteFormatTV1_4,
    RemoteFormatTV1_5, RemoteFormatTV1_6, RemoteFormatTV1_8, RemoteFormatTV1_10,
    RemoteFormatTV1_13, RemoteFormatTV1_15, RemoteFormatTV1_20, RemoteFormatTV1_25,
    RemoteFormatTV1_30, RemoteFormatTV1_40, RemoteFormatTV1_50, RemoteFormatTV1_60,
    RemoteFormatTV1_80, RemoteFormatTV1_100, RemoteFormatTV1_125, RemoteFormatTV1_160,
    RemoteFormatTV1_200, RemoteFormatTV1_250, RemoteFormatTV1_320, RemoteFormatTV1_400,
    RemoteFormatTV1_500, RemoteFormatTV1_640, RemoteFormatTV1_800, RemoteFormatTV1_1000,
    RemoteFormatTV1_1250, RemoteFormatTV1_1600, RemoteFormatTV1_2000, RemoteFormatTV1_2500,
    RemoteFormatTV1_3200, RemoteFormatTV1_4000, RemoteFormatTV1_5000, RemoteFormatTV1_6400,
    RemoteFormatTV1_8000, RemoteFormatTV1_10000, RemoteFormatTV1_12800, RemoteFormatTV1_16000
};

// Values 1 to 40 follow in thirds of a stop: AV1_0 gives code 8, AV1_1 11, AV1_2 13 and AV1_4 16.
// AvFromCode and AvToCode rely on this order.
enum RemoteFormatAVType : uint8_t {
    RemoteFormatAVNotUsed, RemoteFormatAV1_0, RemoteFormatAV1_1, RemoteFormatAV1_2,
    RemoteFormatAV1_4, RemoteFormatAV1_6, RemoteFormatAV1_8, RemoteFormatAV2_0,
    RemoteFormatAV2_2, RemoteFormatAV2_5, RemoteFormatAV2_8, RemoteFormatAV3_2,
    RemoteFormatAV3_5, RemoteFormatAV4_0, RemoteFormatAV4_5, RemoteFormatAV5_0,
    RemoteFormatAV5_6, RemoteFormatAV6_3, RemoteFormatAV7_1, RemoteFormatAV8_0,
    RemoteFormatAV9_0, RemoteFormatAV10_0, RemoteFormatAV11_0, RemoteFormatAV13_0,
    RemoteFormatAV14_0, RemoteFormatAV16_0, RemoteFormatAV18_0, RemoteFormatAV20_0,
    RemoteFormatAV22_0, RemoteFormatAV25_0, RemoteFormatAV29_0, RemoteFormatAV32_0,
    RemoteFormatAV36_0, RemoteFormatAV40_0, RemoteFormatAV45_0, RemoteFormatAV51_0,
    RemoteFormatAV57_0, RemoteFormatAV64_0, RemoteFormatAV72_0, RemoteFormatAV81_0,
    RemoteFormatAV91_0
};

// Only Off (code 0) and BW (code 5) have codes.
enum RemoteFormatPhotoEffectType : uint8_t {
    RemoteFormatPhotoEffectNotUsed, RemoteFormatPhotoEffectOff, RemoteFormatPhotoEffectVivid,
    RemoteFormatPhotoEffectNeutral, RemoteFormatPhotoEffectLowSharpening,
    RemoteFormatPhotoEffectSepia, RemoteFormatPhotoEffectBW
};

enum RemoteFormatBeepType : uint8_t {
    RemoteFormatBeepNotUsed, RemoteFormatBeepOn, RemoteFormatBeepOff
};

// 11 values, matching kRemoteEventCount.
enum RemoteEventCallbackType : uint8_t {
    RemoteEventCallbackNotUsed, RemoteEventCallbackReleaseStart,
    RemoteEventCallbackReleaseComplete, RemoteEventCallbackResetHWError,
    RemoteEventCallbackChangedByUI, RemoteEventCallbackCamReleaseOn,
    RemoteEventCallbackViewfinderOn, RemoteEventCallbackViewfinderOff,
    RemoteEventCallbackReleaseImageReady, RemoteEventCallbackReleaseMovieReady,
    RemoteEventCallbackReleaseImageFromCFCardReady
};

// Number of values of each enumeration, NotUsed included.
inline constexpr int kQualityCount = 6, kSizeCount = 7, kShootingModeCount = 45,
                     kDriveModeCount = 15, kExposureCompCount = 32, kWBCount = 17,
                     kAFModeCount = 5, kAFDistCount = 13, kAFFocusingPointCount = 8,
                     kAFLightCount = 3, kFlashCount = 8, kFlashCompCount = 14, kMLWeiCount = 7,
                     kLevelCount = 4, kColorSpaceCount = 3, kISOCount = 28, kTVCount = 60,
                     kAVCount = 41, kPhotoEffectCount = 7, kBeepCount = 3,
                     kRemoteEventCount = 11;

#pragma pack(push, 1)

// The shooting parameters. Stored byte for byte in the parameter file: the layout is fixed.
struct RemoteParametersType {
    // Offsets 0 to 13 hold one-byte enumerations in this order. Each enumeration's uint8_t base is
    // what keeps it to one byte.
    RemoteFormatQualityType CompQuality;
    RemoteFormatQualityType CompQualityPic2RAW;
    RemoteFormatSizeType ImageSize;
    RemoteFormatSizeType ImageSizePic2RAW;
    RemoteFormatFlashType StrobeSetting;
    RemoteFormatFlashCompType StrobeCompSetting;
    // Offset 6, pinned by a static_assert below.
    RemoteFormatShootingModeType ImageMode;
    RemoteFormatDriveModeType DriveMode;
    RemoteFormatMLWeiType MLWeiMode;
    RemoteFormatAFModeType AFMode;
    RemoteFormatAFDistType AFDistance;
    RemoteFormatAFFocusingPointType AFFocusingPOint;
    RemoteFormatAFLightType AFAssistLight;
    RemoteFormatWBType WhiteBalanceSetting;
    // Pads bytes 14 and 15 so WhiteBalanceKelvin stays at offset 16. Without them, every later
    // asserted offset would move down by 2.
    uint8_t Reserved1[2];
    // Four bytes at 16 to 19, kept in the machine's own byte order because the record is stored
    // byte for byte.
    int32_t WhiteBalanceKelvin;
    uint8_t WBShiftEnabled;
    int8_t WBShiftAmberBlue;
    int8_t WBShiftGreenMagenta;
    uint8_t PictureStyleEnabled;
    uint8_t PictureStyle;
    int8_t Contrast;
    uint8_t Sharpness;
    int8_t Saturation;
    // Each ...Used byte follows the value it belongs to, from offset 28 to 34.
    uint8_t SaturationUsed;
    int8_t ColorTone;
    uint8_t ColorToneUsed;
    uint8_t MonochromeFilter;
    uint8_t MonochromeFilterUsed;
    uint8_t MonochromeTone;
    uint8_t MonochromeToneUsed;
    // Offsets 35 to 44 hold the levels, colour space, ISO, Av, Tv, compensation, effect and beep,
    // one byte each.
    RemoteFormatLevelType ContrastLevel;
    RemoteFormatLevelType ColorGain;
    RemoteFormatLevelType SharpnessLevel;
    RemoteFormatColorSpaceType ColorSpace;
    RemoteFormatISOType ISO;
    RemoteFormatAVType Av;
    RemoteFormatTVType Tv;
    RemoteFormatExposureCompType ExposureCompensation;
    RemoteFormatPhotoEffectType PhotoEffect;
    RemoteFormatBeepType Beep;
    // Pads the record to 48 bytes.
    uint8_t Reserved2[3];
};

// What the connected camera supports: after five booleans, one flag byte per value of each
// enumeration, NotUsed first. Bytes 5 to 359 are stored in the probe cache file.
struct RemoteCapabilitiesType {
    // The five booleans take bytes 0 to 4; the stored part starts after them at byte 5.
    uint8_t DoSupportZoom;
    uint8_t DoSupportShootingPara;
    uint8_t DoSupportViewfinder;
    uint8_t ReqViewfinderOffWhenShooting;
    uint8_t DoSupportAfLockUnlock;
    // Indexed by enumeration value: CompQuality[RemoteFormatQualityFine] is byte 5 + 3 = 8.
    uint8_t CompQuality[kQualityCount];
    uint8_t CompQualityPic2RAW[kQualityCount];
    uint8_t ImageSize[kSizeCount];
    uint8_t ImageSizePic2RAW[kSizeCount];
    uint8_t StrobeSetting[kFlashCount];
    uint8_t StrobeCompSetting[kFlashCompCount];
    uint8_t DriveMode[kDriveModeCount];
    uint8_t ImageMode[kShootingModeCount];
    uint8_t MLWeiMode[kMLWeiCount];
    uint8_t AFMode[kAFModeCount];
    // Six bytes that keep AFDistance at 131 (120 + 5 + 6).
    uint8_t Reserved1[6];
    uint8_t AFDistance[kAFDistCount];
    uint8_t AFFocusingPOint[kAFFocusingPointCount];
    uint8_t AFAssistLight[kAFLightCount];
    uint8_t WhiteBalanceSetting[kWBCount];
    uint8_t WBShiftSupported;
    uint8_t PictureStyleSupported;
    uint8_t ContrastLevel[kLevelCount];
    uint8_t ColorGain[kLevelCount];
    uint8_t SharpnessLevel[kLevelCount];
    uint8_t ColorSpace[kColorSpaceCount];
    // Bytes 189 to 216, one per ISO value: ISO[RemoteFormatISO100] is byte 194.
    uint8_t ISO[kISOCount];
    uint8_t Av[kAVCount];
    // Bytes 258 to 317: Tv[RemoteFormatTV30sec] is byte 260.
    uint8_t Tv[kTVCount];
    uint8_t ExposureCompensation[kExposureCompCount];
    uint8_t PhotoEffect[kPhotoEffectCount];
    // Beep ends the record: 357 + 3 = 360.
    uint8_t Beep[kBeepCount];
};

#pragma pack(pop)

// The parameter file's record size. Files stored with another size would no longer line up with
// this record.
static_assert(sizeof(RemoteParametersType) == 48);
static_assert(offsetof(RemoteParametersType, ImageMode) == 6);
static_assert(offsetof(RemoteParametersType, WhiteBalanceSetting) == 13);
static_assert(offsetof(RemoteParametersType, WhiteBalanceKelvin) == 16);
static_assert(offsetof(RemoteParametersType, WBShiftEnabled) == 20);
static_assert(offsetof(RemoteParametersType, PictureStyle) == 24);
static_assert(offsetof(RemoteParametersType, MonochromeToneUsed) == 34);
static_assert(offsetof(RemoteParametersType, ContrastLevel) == 35);
static_assert(offsetof(RemoteParametersType, ColorSpace) == 38);
static_assert(offsetof(RemoteParametersType, Tv) == 41);
static_assert(offsetof(RemoteParametersType, Beep) == 44);

// 360 bytes, of which the 355 from byte 5 to byte 359 go to the probe cache file.
static_assert(sizeof(RemoteCapabilitiesType) == 360);
static_assert(offsetof(RemoteCapabilitiesType, CompQuality) == 5);
static_assert(offsetof(RemoteCapabilitiesType, CompQualityPic2RAW) == 11);
static_assert(offsetof(RemoteCapabilitiesType, ImageSize) == 17);
static_assert(offsetof(RemoteCapabilitiesType, ImageSizePic2RAW) == 24);
static_assert(offsetof(RemoteCapabilitiesType, StrobeSetting) == 31);
static_assert(offsetof(RemoteCapabilitiesType, StrobeCompSetting) == 39);
static_assert(offsetof(RemoteCapabilitiesType, DriveMode) == 53);
static_assert(offsetof(RemoteCapabilitiesType, ImageMode) == 68);
static_assert(offsetof(RemoteCapabilitiesType, MLWeiMode) == 113);
static_assert(offsetof(RemoteCapabilitiesType, AFMode) == 120);
static_assert(offsetof(RemoteCapabilitiesType, AFDistance) == 131);
static_assert(offsetof(RemoteCapabilitiesType, AFFocusingPOint) == 144);
static_assert(offsetof(RemoteCapabilitiesType, AFAssistLight) == 152);
static_assert(offsetof(RemoteCapabilitiesType, WhiteBalanceSetting) == 155);
static_assert(offsetof(RemoteCapabilitiesType, WBShiftSupported) == 172);
static_assert(offsetof(RemoteCapabilitiesType, PictureStyleSupported) == 173);
static_assert(offsetof(RemoteCapabilitiesType, ContrastLevel) == 174);
static_assert(offsetof(RemoteCapabilitiesType, ColorGain) == 178);
static_assert(offsetof(RemoteCapabilitiesType, SharpnessLevel) == 182);
static_assert(offsetof(RemoteCapabilitiesType, ColorSpace) == 186);
static_assert(offsetof(RemoteCapabilitiesType, ISO) == 189);
static_assert(offsetof(RemoteCapabilitiesType, Av) == 217);
static_assert(offsetof(RemoteCapabilitiesType, Tv) == 258);
static_assert(offsetof(RemoteCapabilitiesType, ExposureCompensation) == 318);
static_assert(offsetof(RemoteCapabilitiesType, PhotoEffect) == 350);
static_assert(offsetof(RemoteCapabilitiesType, Beep) == 357);

// What is known of the connected camera.
struct ConnectInfoType {
    uint8_t CameraModel = 0;  // 0 none, 1 PowerShot, 2 EOS
    QString CameraModelName;  // the device description, at most 255 characters
    QString Reserved;         // stays empty
    QString OwnerName;
    uint8_t BatterySource = 0;  // 0 unknown, 1 mains, 2 battery
    uint8_t BatteryLevel = 0;   // 0 unknown, 1 normal, 2 half, 3 low
};

// The argument of OnEvent: severity in the low byte, event code in the high byte.
struct EventCallbackType {
    uint8_t Severity = 0;   // 1 information, 2 warning, 3 shutdown or error
    uint8_t EventCode = 0;  // 1 to 14
    // Worked: Severity 2 and EventCode 5 give 0x0502.
    uint16_t toWord() const { return uint16_t(Severity | (EventCode << 8)); }
    // The inverse of toWord: 0x0502 gives Severity 2 and EventCode 5.
    static EventCallbackType fromWord(uint16_t w) { return {uint8_t(w & 0xFF), uint8_t(w >> 8)}; }
};
// Two one-byte fields with no padding between them.
static_assert(sizeof(EventCallbackType) == 2);

// The extra data of OnRemoteEvent.
struct AdditionNotifyRemoteEventType {
    uint16_t DataReady = 0;  // high byte: 1 thumbnail, 2 picture; low byte 2: a picture
    int32_t ImageCount = 0;
};
// Declared after the pack pop, so natural alignment puts 2 padding bytes after DataReady. That
// places ImageCount at 4 and makes the size 8.
static_assert(sizeof(AdditionNotifyRemoteEventType) == 8);
static_assert(offsetof(AdditionNotifyRemoteEventType, ImageCount) == 4);

struct ViewfinderPoint {
    int32_t x = 0;
    int32_t y = 0;
};
struct ViewfinderRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
struct ViewfinderSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The metadata of one live-view frame.
struct ViewfinderPositionType {
    uint8_t Valid = 0;
    ViewfinderPoint ZoomPosition;
    ViewfinderRect ZoomRect;
    ViewfinderPoint ImagePosition;
    ViewfinderSize CoordinateSystem;
    // Zero-filled on construction. Each copy of the record moves these 4096 bytes.
    uint8_t Histogram[4096] = {};
};

// ---- conversions between values and camera codes ----
// FromCode gives 0 (NotUsed) for an unknown code; ToCode gives the pair's no-code value for a
// value without a code, and writers skip it.

inline constexpr int32_t kAEModeNoCode = -1;
inline constexpr uint32_t kAvNoCode = 0xFFFF;
inline constexpr uint32_t kTvNoCode = 0xFFFF;
// ExposureCompFromCode skips this word, so it never reads back as a value.
inline constexpr uint32_t kExposureCompNoCode = 0xFF;
// Read back through signedLowByte it stays -10, matches no entry and gives NotUsed.
inline constexpr int32_t kWhiteBalanceNoCode = -10;
inline constexpr int32_t kAFModeNoCode = -1;
inline constexpr int32_t kColorSpaceNoCode = -1;
inline constexpr int32_t kMeteringNoCode = -1;
// Also the code written for ISO6400 and higher, which ISOFromCode reads as NotUsed rather than as
// any of them.
inline constexpr uint32_t kISONoCode = 0xFF;
// 99 matches neither table entry, so PhotoEffectFromCode gives NotUsed.
inline constexpr uint32_t kPhotoEffectNoCode = 99;
// The shots left of a body that does not count them.
inline constexpr int32_t kPicturesLeftUnknown = -1;
// Through nibble, both -1 values are stored as 0xF in the image-quality word, and no table entry
// reads that back, so it gives NotUsed.
inline constexpr int32_t kQualityNoCode = -1;
inline constexpr int32_t kImageSizeNoCode = -1;

RemoteFormatShootingModeType AEModeFromCode(uint32_t code);  // low byte, signed
int32_t AEModeToCode(RemoteFormatShootingModeType v);
RemoteFormatAVType AvFromCode(uint32_t code);  // low 16 bits
uint32_t AvToCode(RemoteFormatAVType v);
RemoteFormatTVType TvFromCode(uint32_t code);  // low 16 bits
uint32_t TvToCode(RemoteFormatTVType v);
RemoteFormatExposureCompType ExposureCompFromCode(uint32_t code);  // whole value
uint32_t ExposureCompToCode(RemoteFormatExposureCompType v);
RemoteFormatWBType WhiteBalanceFromCode(uint32_t code);  // low byte, signed
int32_t WhiteBalanceToCode(RemoteFormatWBType v);
RemoteFormatAFModeType AFModeFromCode(uint32_t code);
int32_t AFModeToCode(RemoteFormatAFModeType v);
RemoteFormatColorSpaceType ColorSpaceFromCode(uint32_t code);
int32_t ColorSpaceToCode(RemoteFormatColorSpaceType v);
RemoteFormatDriveModeType DriveModeFromCode(uint32_t code);
uint32_t DriveModeToCode(RemoteFormatDriveModeType v);  // values without a code give 0
RemoteFormatMLWeiType MeteringFromCode(uint32_t code);
int32_t MeteringToCode(RemoteFormatMLWeiType v);
RemoteFormatISOType ISOFromCode(uint32_t code);  // low byte
uint32_t ISOToCode(RemoteFormatISOType v);
RemoteFormatPhotoEffectType PhotoEffectFromCode(uint32_t code);  // low byte
uint32_t PhotoEffectToCode(RemoteFormatPhotoEffectType v);
uint8_t PictureStyleFromCode(uint32_t code);  // low byte; unknown codes give index 0
uint32_t PictureStyleToCode(uint8_t index);   // unknown indexes give 0x81
RemoteFormatQualityType QualityFromCode(uint32_t field);  // a 4-bit field
int32_t QualityToCode(RemoteFormatQualityType v);
RemoteFormatSizeType ImageSizeFromCode(uint32_t field);  // a 4-bit field
int32_t ImageSizeToCode(RemoteFormatSizeType v);

// The four quality and size fields of the image-quality property.
struct ImageQualityFields {
    RemoteFormatQualityType CompQuality = RemoteFormatQualityNotUsed;
    RemoteFormatQualityType CompQualityPic2RAW = RemoteFormatQualityNotUsed;
    RemoteFormatSizeType ImageSize = RemoteFormatSizeNotUsed;
    RemoteFormatSizeType ImageSizePic2RAW = RemoteFormatSizeNotUsed;
    // Compares all four fields.
    bool operator==(const ImageQualityFields&) const = default;
};
// newerBody chooses RAW type 6 over 2 and fills the unused second-picture bits with 0xF.
uint32_t PackImageQuality(const ImageQualityFields& q, bool newerBody);
// newerBody makes a zero quality field read as Superfine.
ImageQualityFields UnpackImageQuality(uint32_t code, bool newerBody);

// Live-view and command codes.
uint32_t EvfAFModeToCode(int listIndex);
int EvfAFModeFromCode(uint32_t code);  // low byte
// List index 1 gives 5, 2 gives 10, and anything else gives 1.
uint32_t EvfZoomCode(int listIndex);
uint32_t DriveLensCode(int step);
uint32_t ShutterButtonCode(int state);

}  // namespace vimago
