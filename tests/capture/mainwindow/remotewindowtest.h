#pragma once
// Closing the main window and its remote-control window the way the program does, for the
// tests that drive both on a camera library.
#include "camera/remotewindow/formremote.h"
#include "capture/mainwindow/frmmain.h"
#include "tests/support/pump.h"

#include <memory>

namespace vimago::test {

inline void closeRemoteAndMain(std::unique_ptr<TFormRemote>& form, std::unique_ptr<TfrmMain>& main)
{
    // As the window's close does, a download or a photo on its way ends first: its thread works
    // on the session the remote window's end destroys.
    waitForCameraJobs();
    if (form) {
        try {
            form->StopRemoteProcess();
            form->FormClose(nullptr);
        } catch (...) {
        }
        form->CamRemote->StopTheSDKs();
        form.reset();
    }
    main.reset();
}

}  // namespace vimago::test
