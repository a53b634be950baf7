#pragma once
// The C interface of the camera library as the camera code uses it: calls, property ids,
// commands, events, records and callbacks. The library is loaded at run time (cameralibrary.h);
// the simulated camera in camera/simulator/ implements the same interface.
#include <cstddef>
#include <cstdint>

extern "C" {

typedef uint32_t EdsError;
typedef uint32_t EdsPropertyID;
typedef uint32_t EdsCameraCommand;
typedef uint32_t EdsCameraStatusCommand;
typedef uint32_t EdsPropertyEvent;
typedef uint32_t EdsObjectEvent;
typedef uint32_t EdsStateEvent;
typedef uint32_t EdsDataType;
typedef int32_t EdsBool;

// Every object of the library is reached through an opaque reference, released with EdsRelease.
typedef struct EdsObjectTag* EdsBaseRef;
typedef EdsBaseRef EdsCameraListRef;
typedef EdsBaseRef EdsCameraRef;
typedef EdsBaseRef EdsVolumeRef;
typedef EdsBaseRef EdsDirectoryItemRef;
typedef EdsBaseRef EdsStreamRef;
typedef EdsBaseRef EdsEvfImageRef;

// ---- result codes (the ones the camera code and the simulator name) ----
inline constexpr EdsError EDS_ERR_OK = 0x00000000;
inline constexpr EdsError EDS_ERR_UNIMPLEMENTED = 0x00000001;
inline constexpr EdsError EDS_ERR_INTERNAL_ERROR = 0x00000002;
inline constexpr EdsError EDS_ERR_NOT_SUPPORTED = 0x00000007;
inline constexpr EdsError EDS_ERR_FILE_IO_ERROR = 0x00000020;
inline constexpr EdsError EDS_ERR_FILE_NOT_FOUND = 0x00000022;
inline constexpr EdsError EDS_ERR_FILE_OPEN_ERROR = 0x00000023;
inline constexpr EdsError EDS_ERR_FILE_CLOSE_ERROR = 0x00000024;
inline constexpr EdsError EDS_ERR_FILE_WRITE_ERROR = 0x00000028;
inline constexpr EdsError EDS_ERR_FILE_PERMISSION_ERROR = 0x00000029;
inline constexpr EdsError EDS_ERR_FILE_DISK_FULL_ERROR = 0x0000002A;
inline constexpr EdsError EDS_ERR_PROPERTIES_UNAVAILABLE = 0x00000050;
inline constexpr EdsError EDS_ERR_INVALID_PARAMETER = 0x00000060;
inline constexpr EdsError EDS_ERR_INVALID_HANDLE = 0x00000061;
inline constexpr EdsError EDS_ERR_INVALID_POINTER = 0x00000062;
inline constexpr EdsError EDS_ERR_INVALID_INDEX = 0x00000063;
inline constexpr EdsError EDS_ERR_INVALID_LENGTH = 0x00000064;
inline constexpr EdsError EDS_ERR_INVALID_FN_POINTER = 0x00000065;
inline constexpr EdsError EDS_ERR_DEVICE_NOT_FOUND = 0x00000080;
inline constexpr EdsError EDS_ERR_DEVICE_BUSY = 0x00000081;
inline constexpr EdsError EDS_ERR_STREAM_NOT_OPEN = 0x000000A1;
inline constexpr EdsError EDS_ERR_STREAM_SEEK_ERROR = 0x000000A5;
inline constexpr EdsError EDS_ERR_STREAM_WRITE_ERROR = 0x000000A8;
inline constexpr EdsError EDS_ERR_STREAM_END_OF_STREAM = 0x000000AC;
inline constexpr EdsError EDS_ERR_COMM_PORT_IS_IN_USE = 0x000000C0;
inline constexpr EdsError EDS_ERR_COMM_DISCONNECTED = 0x000000C1;
inline constexpr EdsError EDS_ERR_SESSION_NOT_OPEN = 0x00002003;
inline constexpr EdsError EDS_ERR_INVALID_DEVICEPROP_VALUE = 0x0000201C;
inline constexpr EdsError EDS_ERR_SESSION_ALREADY_OPEN = 0x0000201E;
inline constexpr EdsError EDS_ERR_OBJECT_NOTREADY = 0x0000A102;

// ---- properties ----
enum : EdsPropertyID {
    kEdsPropID_OwnerName = 0x00000004,
    kEdsPropID_DateTime = 0x00000006,
    kEdsPropID_FirmwareVersion = 0x00000007,
    kEdsPropID_BatteryLevel = 0x00000008,
    kEdsPropID_SaveTo = 0x0000000B,
    kEdsPropID_BodyIDEx = 0x00000015,
    kEdsPropID_ImageQuality = 0x00000100,
    kEdsPropID_FocusInfo = 0x00000104,
    kEdsPropID_WhiteBalance = 0x00000106,
    kEdsPropID_ColorTemperature = 0x00000107,
    kEdsPropID_WhiteBalanceShift = 0x00000108,
    kEdsPropID_ColorSpace = 0x0000010D,
    kEdsPropID_PhotoEffect = 0x0000010F,
    kEdsPropID_PictureStyle = 0x00000114,
    kEdsPropID_PictureStyleDesc = 0x00000115,
    kEdsPropID_AEMode = 0x00000400,
    kEdsPropID_DriveMode = 0x00000401,
    kEdsPropID_ISOSpeed = 0x00000402,
    kEdsPropID_MeteringMode = 0x00000403,
    kEdsPropID_AFMode = 0x00000404,
    kEdsPropID_Av = 0x00000405,
    kEdsPropID_Tv = 0x00000406,
    kEdsPropID_ExposureCompensation = 0x00000407,
    kEdsPropID_AvailableShots = 0x0000040A,
    kEdsPropID_Evf_OutputDevice = 0x00000500,
    kEdsPropID_Evf_Mode = 0x00000501,
    kEdsPropID_Evf_WhiteBalance = 0x00000502,
    kEdsPropID_Evf_DepthOfFieldPreview = 0x00000504,
    kEdsPropID_Evf_Zoom = 0x00000507,
    kEdsPropID_Evf_ZoomPosition = 0x00000508,
    kEdsPropID_Evf_Histogram = 0x0000050A,
    kEdsPropID_Evf_ImagePosition = 0x0000050B,
    kEdsPropID_Evf_AFMode = 0x0000050E,
    kEdsPropID_Evf_CoordinateSystem = 0x00000540,
    kEdsPropID_Evf_ZoomRect = 0x00000541,
};

// Data types reported by EdsGetPropertySize. Text and time are the two the callers test.
enum : EdsDataType {
    kEdsDataType_Unknown = 0,
    kEdsDataType_String = 2,
    kEdsDataType_Int32 = 8,
    kEdsDataType_UInt32 = 9,
    kEdsDataType_ByteBlock = 14,
    kEdsDataType_Point = 21,
    kEdsDataType_Rect = 22,
    kEdsDataType_Time = 23,
    kEdsDataType_Int32_Array = 33,
    kEdsDataType_FocusInfo = 101,
    kEdsDataType_PictureStyleDesc = 102,
};

// Values of the save-to property.
enum : uint32_t { kEdsSaveTo_Camera = 1, kEdsSaveTo_Host = 2, kEdsSaveTo_Both = 3 };

// Live-view output device bits.
enum : uint32_t { kEdsEvfOutputDevice_TFT = 1, kEdsEvfOutputDevice_PC = 2 };

// ---- commands ----
enum : EdsCameraCommand {
    kEdsCameraCommand_TakePicture = 0x00000000,
    kEdsCameraCommand_ExtendShutDownTimer = 0x00000001,
    kEdsCameraCommand_PressShutterButton = 0x00000004,
    kEdsCameraCommand_DoEvfAf = 0x00000102,
    kEdsCameraCommand_DriveLensEvf = 0x00000103,
    kEdsCameraCommand_DoClickWBEvf = 0x00000104,
};

enum : EdsCameraStatusCommand {
    kEdsCameraStatusCommand_UILock = 0x00000000,
    kEdsCameraStatusCommand_UIUnLock = 0x00000001,
};

// Parameters of the shutter-button command.
enum : int32_t {
    kEdsShutterButton_OFF = 0x00000000,
    kEdsShutterButton_Halfway = 0x00000001,
    kEdsShutterButton_Completely = 0x00000003,
    kEdsShutterButton_Halfway_NonAF = 0x00010001,
    kEdsShutterButton_Completely_NonAF = 0x00010003,
};

// ---- events ----
enum : uint32_t {
    kEdsPropertyEvent_All = 0x00000100,
    kEdsPropertyEvent_PropertyChanged = 0x00000101,
    kEdsPropertyEvent_PropertyDescChanged = 0x00000102,

    kEdsObjectEvent_All = 0x00000200,
    kEdsObjectEvent_DirItemCreated = 0x00000204,
    kEdsObjectEvent_DirItemRequestTransfer = 0x00000208,

    kEdsStateEvent_All = 0x00000300,
    kEdsStateEvent_Shutdown = 0x00000301,
    kEdsStateEvent_WillSoonShutDown = 0x00000303,
    kEdsStateEvent_CaptureError = 0x00000305,
    kEdsStateEvent_InternalError = 0x00000306,
};

// ---- streams ----
enum : uint32_t {
    kEdsFileCreateDisposition_CreateNew = 0,
    kEdsFileCreateDisposition_CreateAlways = 1,
    kEdsFileCreateDisposition_OpenExisting = 2,
};
enum : uint32_t { kEdsAccess_Read = 0, kEdsAccess_Write = 1, kEdsAccess_ReadWrite = 2 };
enum : uint32_t { kEdsSeek_Cur = 0, kEdsSeek_Begin = 1, kEdsSeek_End = 2 };
enum : uint32_t {
    kEdsProgressOption_NoReport = 0,
    kEdsProgressOption_Done = 1,
    kEdsProgressOption_Periodically = 2,
};

// ---- records ----
typedef struct {
    int32_t x;
    int32_t y;
} EdsPoint;

typedef struct {
    int32_t width;
    int32_t height;
} EdsSize;

typedef struct {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} EdsRect;

typedef struct {
    char szPortName[256];
    char szDeviceDescription[256];
    uint32_t deviceSubType;  // not 0 for newer bodies
    uint32_t reserved;
} EdsDeviceInfo;

typedef struct {
    uint64_t size;
    EdsBool isFolder;
    uint32_t groupID;
    uint32_t option;
    char szFileName[256];
    uint32_t format;
    uint32_t dateTime;
} EdsDirectoryItemInfo;

typedef struct {
    int32_t form;
    int32_t access;
    int32_t numElements;
    int32_t propDesc[128];
} EdsPropertyDesc;

typedef struct {
    uint32_t year;
    uint32_t month;
    uint32_t day;
    uint32_t hour;
    uint32_t minute;
    uint32_t second;
    uint32_t milliseconds;
} EdsTime;

typedef struct {
    int32_t numberOfFreeClusters;
    int32_t bytesPerSector;
    EdsBool reset;
} EdsCapacity;

typedef struct {
    uint32_t valid;
    uint32_t selected;
    uint32_t justFocus;  // bit 0 or bit 2: in focus
    EdsRect rect;
    uint32_t reserved;
} EdsFocusPoint;

typedef struct {
    EdsRect imageRect;  // width and height give the focus coordinate system
    uint32_t pointNumber;
    EdsFocusPoint focusPoint[600];
    uint32_t executeMode;
} EdsFocusInfo;

typedef struct {
    int32_t contrast;
    uint32_t sharpness;
    int32_t saturation;     // 0x7FFFFFFF: not used by the style
    int32_t colorTone;      // 0x7FFFFFFF: not used by the style
    uint32_t filterEffect;  // 0xFFFFFFFF: not used by the style
    uint32_t toningEffect;  // 0xFFFFFFFF: not used by the style
    uint32_t sharpFineness;
    uint32_t sharpThreshold;
} EdsPictureStyleDesc;

enum : uint32_t { kEdsEvfHistogramSize = 4096 };

// ---- callbacks ----
// The library's own thread. The library calls the handlers of EdsSet...Handler and the
// progress callback of EdsSetProgressCallback there, with the context given when they were set.
// A handler answers 0 and then:
// - may call the library: a call made on the library's thread runs there and never waits for
//   another thread; an item handed to an object handler is the handler's to keep or release;
// - must not wait for another thread that may itself be inside a library call, nor for a lock
//   such a thread holds across one (the camera components' registry lock, a component's own
//   locks): a call from another thread may wait for the library's thread, which would then
//   never get back to it.
// No handler is called after EdsTerminateSDK, which waits for a running handler to return
// (unless the handler itself calls it); terminate frees every object the library handed out,
// so what the camera code still holds is released before it (CameraLibrary::Stop).
// EdsDownload reports progress from the library's thread while the calling thread waits.
typedef EdsError (*EdsObjectEventHandler)(EdsObjectEvent event, EdsBaseRef ref, void* context);
typedef EdsError (*EdsPropertyEventHandler)(EdsPropertyEvent event, EdsPropertyID property,
                                            uint32_t param, void* context);
typedef EdsError (*EdsStateEventHandler)(EdsStateEvent event, uint32_t eventData, void* context);
typedef EdsError (*EdsProgressCallback)(uint32_t percent, void* context, EdsBool* cancel);
typedef EdsError (*EdsCameraAddedHandler)(void* context);

// ---- calls, as function types (the library is only reached through pointers) ----
typedef EdsError EdsInitializeSDK_t(void);
typedef EdsError EdsTerminateSDK_t(void);
typedef uint32_t EdsRetain_t(EdsBaseRef ref);
typedef EdsError EdsRelease_t(EdsBaseRef ref);  // 0 when released, else an error code
typedef EdsError EdsGetChildCount_t(EdsBaseRef ref, int32_t* count);
typedef EdsError EdsGetChildAtIndex_t(EdsBaseRef ref, int32_t index, EdsBaseRef* child);
typedef EdsError EdsGetParent_t(EdsBaseRef ref, EdsBaseRef* parent);
typedef EdsError EdsGetPropertySize_t(EdsBaseRef ref, EdsPropertyID property, int32_t param,
                                      EdsDataType* type, uint32_t* size);
typedef EdsError EdsGetPropertyData_t(EdsBaseRef ref, EdsPropertyID property, int32_t param,
                                      uint32_t size, void* data);
typedef EdsError EdsSetPropertyData_t(EdsBaseRef ref, EdsPropertyID property, int32_t param,
                                      uint32_t size, const void* data);
typedef EdsError EdsGetPropertyDesc_t(EdsBaseRef ref, EdsPropertyID property,
                                      EdsPropertyDesc* desc);
typedef EdsError EdsGetCameraList_t(EdsCameraListRef* list);
typedef EdsError EdsGetDeviceInfo_t(EdsCameraRef camera, EdsDeviceInfo* info);
typedef EdsError EdsOpenSession_t(EdsCameraRef camera);
typedef EdsError EdsCloseSession_t(EdsCameraRef camera);
typedef EdsError EdsSendCommand_t(EdsCameraRef camera, EdsCameraCommand command, int32_t param);
typedef EdsError EdsSendStatusCommand_t(EdsCameraRef camera, EdsCameraStatusCommand command,
                                        int32_t param);
typedef EdsError EdsSetCapacity_t(EdsCameraRef camera, EdsCapacity capacity);
typedef EdsError EdsFormatVolume_t(EdsVolumeRef volume);
typedef EdsError EdsGetDirectoryItemInfo_t(EdsDirectoryItemRef item, EdsDirectoryItemInfo* info);
typedef EdsError EdsDownload_t(EdsDirectoryItemRef item, uint64_t size, EdsStreamRef stream);
typedef EdsError EdsDownloadCancel_t(EdsDirectoryItemRef item);
typedef EdsError EdsDownloadComplete_t(EdsDirectoryItemRef item);
typedef EdsError EdsDownloadThumbnail_t(EdsDirectoryItemRef item, EdsStreamRef stream);
typedef EdsError EdsCreateFileStream_t(const char* fileName, uint32_t disposition,
                                       uint32_t access, EdsStreamRef* stream);
typedef EdsError EdsCreateMemoryStream_t(uint64_t size, EdsStreamRef* stream);
typedef EdsError EdsGetPointer_t(EdsStreamRef stream, void** pointer);
typedef EdsError EdsRead_t(EdsStreamRef stream, uint64_t size, void* buffer, uint64_t* read);
typedef EdsError EdsWrite_t(EdsStreamRef stream, uint64_t size, const void* buffer,
                            uint64_t* written);
typedef EdsError EdsSeek_t(EdsStreamRef stream, int64_t offset, uint32_t origin);
typedef EdsError EdsGetPosition_t(EdsStreamRef stream, uint64_t* position);
typedef EdsError EdsGetLength_t(EdsStreamRef stream, uint64_t* length);
typedef EdsError EdsSetProgressCallback_t(EdsBaseRef ref, EdsProgressCallback callback,
                                          uint32_t option, void* context);
typedef EdsError EdsCreateEvfImageRef_t(EdsStreamRef stream, EdsEvfImageRef* image);
typedef EdsError EdsDownloadEvfImage_t(EdsCameraRef camera, EdsEvfImageRef image);
typedef EdsError EdsSetCameraAddedHandler_t(EdsCameraAddedHandler handler, void* context);
typedef EdsError EdsSetPropertyEventHandler_t(EdsCameraRef camera, EdsPropertyEvent event,
                                              EdsPropertyEventHandler handler, void* context);
typedef EdsError EdsSetObjectEventHandler_t(EdsCameraRef camera, EdsObjectEvent event,
                                            EdsObjectEventHandler handler, void* context);
typedef EdsError EdsSetCameraStateEventHandler_t(EdsCameraRef camera, EdsStateEvent event,
                                                 EdsStateEventHandler handler, void* context);
typedef EdsError EdsGetEvent_t(void);

}  // extern "C"

// Record layouts the callers read by byte offset.
static_assert(sizeof(EdsDeviceInfo) == 520);
static_assert(offsetof(EdsDeviceInfo, szDeviceDescription) == 256);
static_assert(offsetof(EdsDeviceInfo, deviceSubType) == 512);
static_assert(offsetof(EdsDirectoryItemInfo, size) == 0);
static_assert(offsetof(EdsDirectoryItemInfo, szFileName) == 20);
static_assert(sizeof(EdsFocusPoint) == 32);
static_assert(offsetof(EdsFocusInfo, imageRect) + offsetof(EdsRect, width) == 8);
static_assert(offsetof(EdsFocusInfo, pointNumber) == 16);
static_assert(offsetof(EdsFocusInfo, focusPoint) == 20);
static_assert(sizeof(EdsFocusInfo) == 19224);
static_assert(sizeof(EdsPictureStyleDesc) == 32);
static_assert(sizeof(EdsTime) == 28);
static_assert(sizeof(EdsPropertyDesc) == 524);
