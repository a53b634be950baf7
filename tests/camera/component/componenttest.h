#pragma once
// The camera component on the simulated camera: the session fixture's simulator, script and
// call log, with the component in place of a bare session, and an event loop run until a
// condition holds or a deadline passes.
#include "camera/component/camremote.h"
#include "tests/camera/session/sessiontest.h"
#include "tests/support/pump.h"

#include <functional>
#include <memory>

namespace vimago::test {

class CameraComponent : public CameraSession {
protected:
    CameraComponent();
    void TearDown() override;

    // Binds the simulator with the script; the component's SDK is not started yet.
    void startComponent(const QByteArray& script = kTwoBodies);
    // Enumerates through the component and connects EOS camera i.
    ConnectInfoType connectComponent(int i = 0);
    void openRemote(ReleaseModeType mode = ReleaseModeOnlyToPC, bool probe = false);
    // The camera's current 32-bit value of a property, read through the component's session.
    uint32_t componentWord(EdsPropertyID id);

    std::unique_ptr<TCamRemote> cam = std::make_unique<TCamRemote>();
    RemoteCapabilitiesType caps{};
    std::vector<int> camWaits;
};

// The EInOutError text of a call, or "" when it did not raise one.
template <typename F>
QString ioError(F f)
{
    try {
        f();
    } catch (const EInOutError& e) {
        return e.message();
    }
    return QString();
}

}  // namespace vimago::test
