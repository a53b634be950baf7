/*
 * Helpers that start, connect and open the remote mode of a TCamRemote on the simulator. camWaits
 * logs the component's waits, and TearDown closes the component before the session fixture's own
 * tear-down.
 */
#include "tests/camera/component/componenttest.h"

namespace vimago::test {

CameraComponent::CameraComponent()
{
    // Each wait the session asks for is logged in milliseconds, and the lambda itself never
    // pauses.
    cam->Session().SetWaitFunction([this](int ms) { camWaits.push_back(ms); });
}

void CameraComponent::TearDown()
{
    if (cam) {
        cam->CloseRemoteMode();
        cam->Disconnect();
        cam->StopTheSDKs();
    }
    CameraSession::TearDown();
}

void CameraComponent::startComponent(const QByteArray& script)
{
    start(script, false);
}

ConnectInfoType CameraComponent::connectComponent(int i)
{
    cam->OpenCameraEnumeration();
    return cam->Connect(CamModEOS, i);
}

void CameraComponent::openRemote(ReleaseModeType mode, bool probe)
{
    cam->OpenRemoteMode(mode, ReleaseDataKingTakeBothThumbAndPic, caps, QString(), probe);
}

uint32_t CameraComponent::componentWord(EdsPropertyID id)
{
    uint32_t v = 0;
    // A failed read fails the test with the property id in hex; v starts at 0.
    EXPECT_EQ(eds().EdsGetPropertyData(cam->Session().Camera(), id, 0, 4, &v), 0u) << std::hex << id;
    return v;
}

}  // namespace vimago::test
