// A camera library of the right version that lacks one of the calls the camera code makes.
#define STUB(name) extern "C" __attribute__((visibility("default"))) unsigned name() { return 0; }
STUB(EdsInitializeSDK) STUB(EdsTerminateSDK) STUB(EdsGetCameraList) STUB(EdsGetChildCount)
STUB(EdsGetChildAtIndex) STUB(EdsGetDeviceInfo) STUB(EdsOpenSession) STUB(EdsCloseSession)
STUB(EdsSetObjectEventHandler) STUB(EdsSetPropertyEventHandler)
STUB(EdsSetCameraStateEventHandler) STUB(EdsGetPropertySize) STUB(EdsGetPropertyData)
STUB(EdsSetPropertyData) STUB(EdsGetPropertyDesc) STUB(EdsSendCommand)
STUB(EdsSendStatusCommand) STUB(EdsSetCapacity) STUB(EdsFormatVolume)
STUB(EdsGetDirectoryItemInfo) STUB(EdsCreateFileStream) STUB(EdsCreateMemoryStream)
STUB(EdsSetProgressCallback) STUB(EdsDownload) STUB(EdsDownloadComplete)
STUB(EdsDownloadThumbnail) STUB(EdsCreateEvfImageRef) STUB(EdsGetPointer) STUB(EdsGetLength)
STUB(EdsRelease)
// EdsDownloadEvfImage is the one left out.
