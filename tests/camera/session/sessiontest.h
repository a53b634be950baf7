#pragma once
// A camera session on the simulated camera, through the real binding: the script, the
// simulator's control calls, handlers that feed the session as the component's would, and
// waits that are counted instead of slept.
#include "camera/binding/cameralibrary.h"
#include "camera/binding/camerrors.h"
#include "camera/session/edsdksession.h"
#include "camera/simulator/simcontrol.h"
#include "tests/camera/camtest.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace vimago::test {

// What the handlers saw; they run on the simulator's thread.
struct SessionEvents {
    std::mutex mutex;
    std::vector<uint32_t> objectEvents;
    std::vector<uint32_t> percents;
    std::vector<uint8_t> downloadStates;  // the session's DownloadState at each report
};

class CameraSession : public ::testing::Test {
protected:
    // Two cameras unless the script says otherwise: a newer body and an older one.
    static constexpr const char* kTwoBodies =
        "[Simulator]\nCameras=2\nTransferDelay=0\nDownloadChunk=4096\n"
        "[Camera1]\nDescription=Canon EOS 1100D\nSubType=1\nBattery=80\n"
        "[Camera2]\nDescription=Canon EOS 400D DIGITAL\nSubType=0\nBattery=0xFF\n";

    CameraSession();
    ~CameraSession() override;

    // Writes the script, binds the simulator and, unless told not to, starts the SDK through
    // the session.
    void start(const QByteArray& script = kTwoBodies, bool startSdk = true);
    // Enumerates and connects camera i.
    ConnectInfoType connect(int i = 0);
    void TearDown() override;

    // The simulator's call log, one entry a call; and the entries that start with `prefix`.
    std::vector<std::string> log();
    std::vector<std::string> calls(const std::string& prefix);
    void clearLog() { clearCallLog(); }
    int liveObjects() { return liveObjectsFn(); }
    bool waitIdle() { return waitIdleFn(5000) == 1; }
    uint32_t inject(uint32_t event, uint32_t param) { return injectFn(event, param); }
    // Downloads stop once their progress reaches the percentage, until released; -1 releases.
    void holdDownloads(int atPercent) { holdDownloadsFn(atPercent); }
    int heldDownloads() { return heldDownloadsFn(); }
    // Calls of the library function `name` wait until holdCalls(nullptr).
    void holdCalls(const char* name) { holdCallsFn(name); }
    int heldCalls() { return heldCallsFn(); }

    // The camera's current 32-bit value of a property, read through the library.
    uint32_t cameraWord(EdsPropertyID id);
    int waitsOf(int ms) const { return int(std::count(waits.begin(), waits.end(), ms)); }

    ProgramFolder folder{{QStringLiteral("SimPhoto.jpg")}};
    QTemporaryDir cache;
    TEDSDK session;
    SessionEvents events;
    std::vector<int> waits;
    std::vector<int> progress;

private:
    QByteArray m_oldCacheHome;
    bool m_hadCacheHome = false;
    VimagoSim_Reset_t* resetFn = nullptr;
    VimagoSim_CallLog_t* callLogFn = nullptr;
    VimagoSim_ClearCallLog_t* clearCallLogFn = nullptr;
    VimagoSim_InjectEvent_t* injectFn = nullptr;
    VimagoSim_WaitIdle_t* waitIdleFn = nullptr;
    VimagoSim_LiveObjects_t* liveObjectsFn = nullptr;
    VimagoSim_HoldDownloads_t* holdDownloadsFn = nullptr;
    VimagoSim_HeldDownloads_t* heldDownloadsFn = nullptr;
    VimagoSim_HoldCalls_t* holdCallsFn = nullptr;
    VimagoSim_HeldCalls_t* heldCallsFn = nullptr;
    void clearCallLog() { clearCallLogFn(); }
};

// The ECamException text of a call, or "" when it did not raise one.
template <typename F>
QString camError(F f)
{
    try {
        f();
    } catch (const ECamException& e) {
        return e.message();
    }
    return QString();
}

}  // namespace vimago::test
