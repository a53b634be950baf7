/*
 * Implements the component's lifetime, guards, SDK start, connection and camera operations, most
 * of which check the component's state and then forward to the TEDSDK session. The constructor
 * wires the library's static handlers into the session, registers the component and gives the
 * live-view timer its tick. The camera mode set by Connect and cleared by Disconnect decides what
 * the guards allow. The event queue exists only between OpenEventQueue and CloseEventQueue, tied
 * to the life of the dispatch timer.
 */
#include "camera/component/camremote.h"

#include "camera/binding/cameralibrary.h"
#include "camera/binding/camerrors.h"
#include "camera/component/componentregistry.h"
#include "common/langfile.h"

#include <sys/utsname.h>

namespace vimago {

namespace {

// One connection at a time in the process.
std::mutex g_connectLock;

// The operating system must tell what it is before the SDK starts.
bool systemVersionKnown()
{
    // uname answers 0 only when it filled in the system's description.
    utsname name{};
    return uname(&name) == 0;
}

}  // namespace

TCamRemote::TCamRemote(QObject* owner)
    : QObject(owner),
      m_session(std::make_unique<TEDSDK>()),
      m_viewfinderTimer(std::make_unique<TTimer>(1000, false))
{
    m_session->Handlers = {HandleObjectEvent, HandlePropertyEvent, HandleStateEvent,
                           HandleDownloadProgress};
    // Progress is queued as a percentage only while a receiver is assigned.
    m_session->OnProbeProgress = [this](int percent) {
        if (OnRemoteProbeParamEvent)
            queuePercent(kQueueRemoteProbeParam, percent);
    };
    // The index lives in the session so the destructor can hand it back.
    m_session->InstanceIndex = componentregistry::registerInstance(this);
    m_viewfinderTimer->SetHandler([this] { onViewfinderTick(); });
}

TCamRemote::~TCamRemote()
{
    // The last component leaves the library running but holding no camera.
    if (componentregistry::unregisterInstance(m_session->InstanceIndex))
        cameraLibrary().ReleaseCameraReferences();
    m_session.reset();
    m_viewfinderTimer.reset();
}

void TCamRemote::Unhook()
{
    // Receivers are cleared before the queue closes and the frame timer stops, so nothing still
    // running reaches the owner.
    OnEvent = nullptr;
    OnRemoteEvent = nullptr;
    OnRemoteTakePictureEvent = nullptr;
    OnRemoteProbeParamEvent = nullptr;
    OnViewfinderEvent = nullptr;
    OnDispatchException = nullptr;
    OnViewfinderException = nullptr;
    CloseEventQueue();
    if (m_viewfinderTimer)
        m_viewfinderTimer->SetEnabled(false);
}

int TCamRemote::InstanceRegistrySize()
{
    return componentregistry::registrySize();
}

bool TCamRemote::SDKStarted()
{
    return cameraLibrary().Started();
}

// ---- guards ----

void TCamRemote::requireRemote() const
{
    if (!m_remote)
        throw ECamException(
            MiscText(QStringLiteral("Camera not in remote mode"), QStringLiteral("NotRemoteMode")));
}

void TCamRemote::requireCamera() const
{
    if (CameraMode() == CamModNone)
        throw ECamException(QStringLiteral("No camera is connected"));
}

void TCamRemote::requireNotPowerShot() const
{
    if (CameraMode() == CamModPowerShot)
        throw ECamException(QStringLiteral("Not supported by PowerShot cameras"));
}

void TCamRemote::setCameraMode(uint8_t mode)
{
    // The release store pairs with the acquire load in CameraMode, so a thread that sees the new
    // mode also sees the stored info.
    m_info.CameraModel = mode;
    m_cameraMode.store(mode, std::memory_order_release);
}

// ---- SDK and connection ----

void TCamRemote::StartTheSDKs()
{
    // Fails before the library is touched.
    if (!systemVersionKnown())
        throw EInOutError(QStringLiteral(
            "Could not detect windows version, which is required for EOS-support (StartTheSDKs)"));
    m_session->InitializeSDK();
}

CameraEnumerationType TCamRemote::OpenCameraEnumeration()
{
    CameraEnumerationType names = EnumerateCameras();
    OpenEventQueue();
    return names;
}

CameraEnumerationType TCamRemote::EnumerateCameras()
{
    StartTheSDKs();
    CameraEnumerationType names;
    m_session->EnumerateCameras(names.EOSCameras);
    return names;
}

void TCamRemote::OpenEventQueue()
{
    // Repeated calls keep the existing queue and its entries; the clearing is locked because the
    // library's thread may be queuing.
    if (!m_dispatchTimer) {
        {
            std::lock_guard<std::mutex> guard(m_queueLock);
            m_queue.clear();
            m_queueExists = true;
        }
        m_dispatchTimer = std::make_unique<TTimer>(kDispatchIntervalMs, true);
        m_dispatchTimer->SetHandler([this] { onDispatchTick(); });
    }
}

ConnectInfoType TCamRemote::Connect(uint8_t cameraMode, int32_t cameraNumber)
{
    // Process-wide: a second component's Connect waits until this one's session call returns.
    std::lock_guard<std::mutex> guard(g_connectLock);
    // Stored even when the call then raises.
    m_cameraNumber = cameraNumber;
    if (CameraMode() != CamModNone)
        throw ECamException(QStringLiteral("Camera already connected."));
    // Any other mode connects nothing and returns the current info unchanged.
    if (cameraMode == CamModEOS) {
        // Stored only on success: a failed connection leaves the mode 0.
        const ConnectInfoType info = m_session->Connect(cameraNumber);
        m_info = info;
        // The mode comes from the session's answer, not from the argument.
        setCameraMode(info.CameraModel);
        // A new connection forgets an earlier loss of the camera.
        m_lost.store(false, std::memory_order_release);
    }
    return m_info;
}

void TCamRemote::Disconnect()
{
    m_session->Disconnect();
    // Reset only after the session returns; if it raises the mode stays set.
    setCameraMode(CamModNone);
}

void TCamRemote::StopTheSDKs()
{
    TerminateSDKs();
    CloseEventQueue();
}

void TCamRemote::TerminateSDKs()
{
    m_session->TerminateSDK();
}

void TCamRemote::CloseEventQueue()
{
    // The queue is freed only together with the timer, so a second call does nothing.
    if (m_dispatchTimer) {
        m_dispatchTimer.reset();
        freeQueue();
    }
}

// ---- camera operations ----

void TCamRemote::SetTimeInCamera(const QDateTime& when)
{
    requireCamera();
    // Modes other than EOS pass the guard and do nothing.
    if (eos())
        m_session->SetTimeInCamera(when);
}

void TCamRemote::SetOwnerName(const QString& owner)
{
    requireCamera();
    if (eos())
        m_session->SetOwnerName(owner);
}

QString TCamRemote::GetBodyID()
{
    requireCamera();
    return eos() ? m_session->GetBodyID() : QString();
}

void TCamRemote::FormatCameraCard()
{
    requireCamera();
    if (eos())
        m_session->FormatCameraCard();
}

bool TCamRemote::SupportsRemote()
{
    requireCamera();
    return eos() && m_session->SupportsRemote();
}

void TCamRemote::OpenRemoteMode(ReleaseModeType releaseMode, ReleaseDataKindType releaseDataKind,
                                RemoteCapabilitiesType& caps, const QString& cacheFolder,
                                bool probe)
{
    // Kept even when the opening fails.
    m_releaseMode = releaseMode;
    m_releaseDataKind = releaseDataKind;
    requireCamera();
    if (!eos())
        return;
    m_session->OpenRemoteMode(releaseMode, caps, cacheFolder, probe);
    // Set only after the session call returns, so a raising open leaves remote mode off.
    m_remote = true;
}

void TCamRemote::CloseRemoteMode()
{
    // Only the flag changes; nothing is sent to the camera.
    if (eos())
        m_remote = false;
}

int32_t TCamRemote::GetPicturesLeft()
{
    // Remote mode is checked first, so its message wins when both checks fail.
    requireRemote();
    requireCamera();
    return eos() ? m_session->GetPicturesLeft() : 0;
}

void TCamRemote::TakePicture()
{
    requireRemote();
    requireCamera();
    if (eos())
        m_session->TakePicture();
}

void TCamRemote::PressShutterButton(int state)
{
    requireCamera();
    // No EOS test: with mode None requireCamera raises first, so only EOS reaches the session.
    requireNotPowerShot();
    m_session->PressShutterButton(state);
}

void TCamRemote::DownloadPicture(const QString& fileName, int kind)
{
    requireRemote();
    requireCamera();
    if (eos())
        m_session->DownloadPicture(fileName, kind);
}

void TCamRemote::GetRemoteParameters(RemoteParametersType& params)
{
    requireRemote();
    requireCamera();
    if (eos())
        m_session->GetRemoteParameters(params);
}

void TCamRemote::GetZoomInfo(int32_t& position, int32_t& maximum, int32_t& third)
{
    requireRemote();
    requireCamera();
    // Other modes leave the outputs as the caller passed them.
    if (eos())
        position = maximum = third = 0;
}

void TCamRemote::SetZoom(int32_t)
{
    // Only the guards run; the position is not used.
    requireRemote();
    requireCamera();
}

void TCamRemote::RemoteAFLock()
{
    requireRemote();
    requireCamera();
    if (eos())
        m_session->RemoteAFLock();
}

void TCamRemote::ExtendShutDownTimer()
{
    requireCamera();
    if (eos())
        m_session->ExtendShutDownTimer();
}

}  // namespace vimago
