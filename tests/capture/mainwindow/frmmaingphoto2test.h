#pragma once
// The main window and the real remote-control window offscreen on the camera library for real
// cameras (libgphoto2), driving libgphoto2's own virtual camera: the program folder's camera
// library is the one of build/bin-gphoto2, as `scripts/run --gphoto2` starts it. The fixture of
// the frmmain_gphoto2*_test files, which are compiled with VIMAGO_HAVE_GPHOTO2 and the folders
// vusbtest.h names.
#include "camera/remotewindow/formremote.h"
#include "capture/mainwindow/frmmain.h"
#include "platform/messages.h"
#include "tests/camera/vusbtest.h"
#include "tests/support/testsupport.h"

#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vimago::test {

// A capture on the virtual camera takes seconds, mostly libgphoto2's waits for the camera's
// events; a busy machine makes it slower still.
constexpr int kCameraDeadlineMs = 180000;

// The Polish note of a body that gives no live view.
inline const QString kNoLiveViewNote = QStringLiteral(
    "Podłączony aparat nie udostępnia podglądu online. Program pracuje bez podglądu, zdjęcia "
    "można robić jak zwykle.");

// The camera's pictures folder in `dir` with one JPEG of random noise (noise keeps it large,
// quality 100 and plain Huffman tables larger still); false unless it came out over `atLeast`.
bool writeNoisePicture(const QTemporaryDir& dir, QSize size, quint32 seed, qint64 atLeast);

class MainWindowVirtualCamera : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program folder on the libgphoto2 camera library; else why the test cannot run.
    QString prepare();
    virtual void writeProgramFolder();
    // The main window shown: it connects, opens the remote mode and tries the live view. The
    // session's waits are recorded, not waited.
    void start();

    // A photo brings the photo's page up; the operator goes back to the camera's to shoot.
    void toTheCameraPage();
    // The shoot button's shot, until the photo reached the main window.
    void shoot();
    // The shot as the operator takes it: a click on the shoot button through the window, until
    // the photo reached the main window.
    void shootThroughTheWindow();

    // The one box of a connection: the note that the body gives no live view, once.
    void expectOnlyTheNoLiveViewNote() const;
    // The session's retries of a refused parameter write (100 ms each).
    int writeRetries() const;

    QString pictures;  // the camera's pictures folder; empty: the built one
    VirtualCameraSetup vusb;
    ProgramFolder folder;
    ConfigHome config;
    QTemporaryDir cache;
    ScopedEnv cacheHome{"XDG_CACHE_HOME", QFile::encodeName(cache.path())};
    RecordingMessages boxes;
    ScopedMessageService service{&boxes};
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TFormRemote> form;
    std::vector<int> waits;
};

}  // namespace vimago::test
