/*
 * Drives a real session object against the simulated camera library, bound through the run-time
 * binding, and records what the session's handlers see. A process-wide registry maps each
 * fixture's InstanceIndex to its session and event record, and the handlers look their cell up
 * from the context they are given. The constructor points XDG_CACHE_HOME at a temporary directory
 * and registers the cell; the destructor empties the cell and restores the variable. start binds
 * the simulator and resolves its control calls, and TearDown unwinds them in reverse. The wait
 * function only records the requested milliseconds, so waits are counted instead of slept.
 */
#include "tests/camera/session/sessiontest.h"

#include "tests/camera/simcalllog.h"

#include <QDir>

namespace vimago::test {

namespace {

// Sessions by instance index, as the component's registry finds them from a handler's context.
struct Registry {
    // Guards cells, which the constructor and destructor change on the test thread while handlers
    // read it on the simulator's thread.
    std::mutex mutex;
    // Indexed by InstanceIndex; cells are nulled, never erased, so an index stays unique for the
    // whole process.
    std::vector<std::pair<TEDSDK*, SessionEvents*>> cells;
};

// A function-local static, so the registry exists before the first fixture registers.
Registry& registry()
{
    static Registry r;
    return r;
}

// Reads the context as a pointer to an int32 index; an index outside the vector, or a nulled cell,
// yields {nullptr, nullptr}.
std::pair<TEDSDK*, SessionEvents*> cellOf(void* context)
{
    const int32_t index = *static_cast<int32_t*>(context);
    std::lock_guard<std::mutex> guard(registry().mutex);
    if (index < 0 || index >= int32_t(registry().cells.size()))
        return {nullptr, nullptr};
    return registry().cells[size_t(index)];
}

// Records every object event, then hands transfer requests to the session as pictures and created
// items as movies; any other item is released here.
EdsError onObject(EdsObjectEvent event, EdsBaseRef item, void* context)
{
    auto [session, events] = cellOf(context);
    // The fixture is gone, so nobody will take the item; releasing it keeps the simulator's
    // live-object count from staying raised.
    if (!session) {
        if (item)
            eds().EdsRelease(item);
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(events->mutex);
        events->objectEvents.push_back(event);
    }
    if (event == kEdsObjectEvent_DirItemRequestTransfer)
        session->AddPendingPicture(item);
    else if (event == kEdsObjectEvent_DirItemCreated)
        session->AddPendingMovie(item);
    else if (item)
        eds().EdsRelease(item);
    return 0;
}

EdsError onProperty(EdsPropertyEvent, EdsPropertyID, uint32_t, void*)
{
    return 0;
}

EdsError onState(EdsStateEvent, uint32_t, void*)
{
    return 0;
}

// Stores each percentage together with the session's DownloadState at that moment, so a test can
// check both at each report.
EdsError onProgress(uint32_t percent, void* context, EdsBool*)
{
    auto [session, events] = cellOf(context);
    if (session) {
        std::lock_guard<std::mutex> guard(events->mutex);
        events->percents.push_back(percent);
        events->downloadStates.push_back(session->DownloadState());
    }
    return 0;
}

// Resolves a simulator control call by name; a missing symbol gives nullptr, which start asserts
// against.
template <typename F>
F* control(const char* name)
{
    return reinterpret_cast<F*>(cameraLibrarySymbol(name));
}

}  // namespace

CameraSession::CameraSession()
{
    // Kept so the destructor can unset the variable, rather than leave it set to an empty value.
    m_hadCacheHome = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    m_oldCacheHome = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    {
        std::lock_guard<std::mutex> guard(registry().mutex);
        // The index is the cell's position, taken under the lock so two fixtures never share one.
        session.InstanceIndex = int32_t(registry().cells.size());
        registry().cells.emplace_back(&session, &events);
    }
    session.Handlers = {onObject, onProperty, onState, onProgress};
    session.SetWaitFunction([this](int ms) { waits.push_back(ms); });
    session.OnProbeProgress = [this](int percent) { progress.push_back(percent); };
}

CameraSession::~CameraSession()
{
    {
        std::lock_guard<std::mutex> guard(registry().mutex);
        registry().cells[size_t(session.InstanceIndex)] = {nullptr, nullptr};
    }
    if (m_hadCacheHome)
        qputenv("XDG_CACHE_HOME", m_oldCacheHome);
    else
        qunsetenv("XDG_CACHE_HOME");
}

void CameraSession::start(const QByteArray& script, bool startSdk)
{
    folder.write(QStringLiteral("simcamera.ini"), script);
    linkSimulator(folder.path());
    // Unloads any earlier binding, so the load picks up the simulator just linked with the new
    // script.
    FreeCameraLibrary();
    ASSERT_NO_THROW(LoadCameraLibrary());
    resetFn = control<VimagoSim_Reset_t>("VimagoSim_Reset");
    callLogFn = control<VimagoSim_CallLog_t>("VimagoSim_CallLog");
    clearCallLogFn = control<VimagoSim_ClearCallLog_t>("VimagoSim_ClearCallLog");
    injectFn = control<VimagoSim_InjectEvent_t>("VimagoSim_InjectEvent");
    waitIdleFn = control<VimagoSim_WaitIdle_t>("VimagoSim_WaitIdle");
    liveObjectsFn = control<VimagoSim_LiveObjects_t>("VimagoSim_LiveObjects");
    holdDownloadsFn = control<VimagoSim_HoldDownloads_t>("VimagoSim_HoldDownloads");
    heldDownloadsFn = control<VimagoSim_HeldDownloads_t>("VimagoSim_HeldDownloads");
    holdCallsFn = control<VimagoSim_HoldCalls_t>("VimagoSim_HoldCalls");
    heldCallsFn = control<VimagoSim_HeldCalls_t>("VimagoSim_HeldCalls");
    ASSERT_TRUE(resetFn && callLogFn && clearCallLogFn && injectFn && waitIdleFn && liveObjectsFn
                && holdDownloadsFn && heldDownloadsFn && holdCallsFn && heldCallsFn);
    // Clears the simulator's state left by an earlier test in this process.
    resetFn();
    if (startSdk) {
        ASSERT_NO_THROW(session.InitializeSDK());
    }
}

ConnectInfoType CameraSession::connect(int i)
{
    QStringList names;
    // Connect works on the enumerated list, so enumeration must come first; the names themselves
    // are not used.
    session.EnumerateCameras(names);
    return session.Connect(i);
}

void CameraSession::TearDown()
{
    // start may have stopped before binding, and then there is nothing to shut down.
    if (!cameraLibraryBound())
        return;
    // Shuts down in the reverse of start: the session and its references first, then the SDK, the
    // simulator's state, and last the library.
    session.Disconnect();
    cameraLibrary().ReleaseCameraReferences();
    session.TerminateSDK();
    resetFn();
    FreeCameraLibrary();
}

std::vector<std::string> CameraSession::log()
{
    return simulatorCallLog(callLogFn);
}

std::vector<std::string> CameraSession::calls(const std::string& prefix)
{
    std::vector<std::string> matching;
    // log() fetches the whole log on every call, so matching happens against a fresh copy.
    for (const std::string& line : log())
        if (line.compare(0, prefix.size(), prefix) == 0)
            matching.push_back(line);
    return matching;
}

uint32_t CameraSession::cameraWord(EdsPropertyID id)
{
    uint32_t v = 0;
    // A failed read keeps v at 0 and reports the property ID in hex in the failure message.
    EXPECT_EQ(eds().EdsGetPropertyData(session.Camera(), id, 0, 4, &v), 0u) << std::hex << id;
    return v;
}

}  // namespace vimago::test
