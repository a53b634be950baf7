#pragma once
// Closing the main window and its remote-control window the way the program does, for the
// tests that drive both on a camera library.
#include "camera/remotewindow/formremote.h"
#include "capture/mainwindow/frmmain.h"

#include <memory>

namespace vimago::test {

inline void closeRemoteAndMain(std::unique_ptr<TFormRemote>& form, std::unique_ptr<TfrmMain>& main)
{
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
