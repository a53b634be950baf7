#pragma once
// Run-time binding of the camera library. The library files are taken only from the program
// folder, by absolute path, and bound only when both carry exactly the version the camera code
// was built for: the version is the suffix of the real file name (libEDSDK.so ->
// libEDSDK.so.3.8.20.0).
#include "camera/edsdk.h"

#include <QString>

namespace vimago {

// One entry per export the binding resolves; an entry stays empty when the library lacks it.
// Only the calls the camera code makes are required (see kRequiredCameraExports).
struct EdsLibrary {
    EdsInitializeSDK_t* EdsInitializeSDK = nullptr;
    EdsTerminateSDK_t* EdsTerminateSDK = nullptr;
    EdsRetain_t* EdsRetain = nullptr;
    EdsRelease_t* EdsRelease = nullptr;
    EdsGetChildCount_t* EdsGetChildCount = nullptr;
    EdsGetChildAtIndex_t* EdsGetChildAtIndex = nullptr;
    EdsGetParent_t* EdsGetParent = nullptr;
    EdsGetPropertySize_t* EdsGetPropertySize = nullptr;
    EdsGetPropertyData_t* EdsGetPropertyData = nullptr;
    EdsSetPropertyData_t* EdsSetPropertyData = nullptr;
    EdsGetPropertyDesc_t* EdsGetPropertyDesc = nullptr;
    EdsGetCameraList_t* EdsGetCameraList = nullptr;
    EdsGetDeviceInfo_t* EdsGetDeviceInfo = nullptr;
    EdsOpenSession_t* EdsOpenSession = nullptr;
    EdsCloseSession_t* EdsCloseSession = nullptr;
    EdsSendCommand_t* EdsSendCommand = nullptr;
    EdsSendStatusCommand_t* EdsSendStatusCommand = nullptr;
    EdsSetCapacity_t* EdsSetCapacity = nullptr;
    void* EdsGetVolumeInfo = nullptr;
    EdsFormatVolume_t* EdsFormatVolume = nullptr;
    EdsGetDirectoryItemInfo_t* EdsGetDirectoryItemInfo = nullptr;
    void* EdsDeleteDirectoryItem = nullptr;
    EdsDownload_t* EdsDownload = nullptr;
    EdsDownloadCancel_t* EdsDownloadCancel = nullptr;
    EdsDownloadComplete_t* EdsDownloadComplete = nullptr;
    EdsDownloadThumbnail_t* EdsDownloadThumbnail = nullptr;
    void* EdsGetAttribute = nullptr;
    void* EdsSetAttribute = nullptr;
    EdsCreateFileStream_t* EdsCreateFileStream = nullptr;
    EdsCreateMemoryStream_t* EdsCreateMemoryStream = nullptr;
    void* EdsCreateFileStreamEx = nullptr;
    void* EdsCreateMemoryStreamFromPointer = nullptr;
    EdsGetPointer_t* EdsGetPointer = nullptr;
    EdsRead_t* EdsRead = nullptr;
    EdsWrite_t* EdsWrite = nullptr;
    EdsSeek_t* EdsSeek = nullptr;
    EdsGetPosition_t* EdsGetPosition = nullptr;
    EdsGetLength_t* EdsGetLength = nullptr;
    void* EdsCopyData = nullptr;
    EdsSetProgressCallback_t* EdsSetProgressCallback = nullptr;
    void* EdsCreateImageRef = nullptr;
    void* EdsGetImageInfo = nullptr;
    void* EdsGetImage = nullptr;
    void* EdsSaveImage = nullptr;
    void* EdsCacheImage = nullptr;
    void* EdsReflectImageProperty = nullptr;
    EdsCreateEvfImageRef_t* EdsCreateEvfImageRef = nullptr;
    EdsDownloadEvfImage_t* EdsDownloadEvfImage = nullptr;
    EdsSetCameraAddedHandler_t* EdsSetCameraAddedHandler = nullptr;
    EdsSetPropertyEventHandler_t* EdsSetPropertyEventHandler = nullptr;
    EdsSetObjectEventHandler_t* EdsSetObjectEventHandler = nullptr;
    EdsSetCameraStateEventHandler_t* EdsSetCameraStateEventHandler = nullptr;
    void* EdsCreateStreamDecorated = nullptr;  // "_EdsCreateStream@8"
    EdsGetEvent_t* EdsGetEvent = nullptr;
};

inline constexpr int kCameraExportCount = 54;
inline constexpr int kRequiredCameraExportCount = 31;

// File names in the program folder, and the version both must carry.
inline constexpr const char* kEdsdkFileName = "libEDSDK.so";
inline constexpr const char* kEdsImageFileName = "libEdsImage.so";
inline constexpr int kCameraLibraryVersion[4] = {3, 8, 20, 0};

// Binds the library unless it is bound already; raises EInOutError on failure and leaves the
// library unbound, so that the next connection tries again.
void LoadCameraLibrary();
// Raises EInOutError unless `path` exists and its real file name carries exactly this version.
void CheckLibraryVersion(const QString& path, int major, int minor, int release, int build);
// Frees the library; installed as process-exit hook by LoadCameraLibrary, callable earlier.
void FreeCameraLibrary();

bool cameraLibraryBound();
// The resolved exports; only valid while the library is bound.
const EdsLibrary& eds();
// An export of the bound library by name (nullptr when unbound or absent): reaches the
// simulator's test controls.
void* cameraLibrarySymbol(const char* name);
// Absolute path of a library file in the program folder.
QString cameraLibraryPath(const char* fileName);

}  // namespace vimago
