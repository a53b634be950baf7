#pragma once
// Helpers shared by the exported calls of the simulated library.
#include "camera/simulator/simcore.h"

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace sim {

// Runs one library call under the simulator's mutex and records it in the call log. A call of
// the name held (VimagoSim_HoldCalls) waits first, the mutex free, until the hold is lifted.
template <typename Body>
EdsError call(const char* name, Body body)
{
    Simulator& s = Simulator::instance();
    std::unique_lock<std::mutex> lk(s.mutex);
    s.waitWhileHeld(lk, name);
    std::string args;
    const EdsError result = body(s, args);
    s.record(name, args, result);
    return result;
}

// The camera of a reference that must be a camera with an open session; sets *error otherwise.
CameraState* sessionCamera(Simulator& s, EdsBaseRef ref, EdsError* error);

inline constexpr int32_t kCoordinateWidth = 6000;
inline constexpr int32_t kCoordinateHeight = 4000;

uint32_t wordOf(const Property& p);
bool liveViewRunning(const CameraState& c);
SceneState sceneOf(const CameraState& c);

}  // namespace sim
