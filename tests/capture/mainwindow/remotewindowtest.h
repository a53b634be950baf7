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
    // As the program closes: the window's close lets a download or a photo on its way end
    // first, then lets the camera go in a camera job, and closes once that has ended.
    waitForCameraJobs();
    if (main) {
        bool closed = false;
        QObject::connect(main.get(), &TfrmMain::Closed, [&closed] { closed = true; });
        main->close();
        pumpUntil([&closed] { return closed; });
        waitForCameraJobs();
    } else if (form) {
        try {
            form->StopRemoteProcess();
            form->FormClose(nullptr);
        } catch (...) {
        }
        form->CamRemote->StopTheSDKs();
    }
    form.reset();
    main.reset();
}

}  // namespace vimago::test
