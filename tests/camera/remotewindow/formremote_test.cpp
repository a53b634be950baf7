// The remote-control window on the simulated camera: creation from the registry, the session
// states, the shot from release to the main window, the camera's warnings, showing and closing.
#include "tests/camera/remotewindow/formremotetest.h"
#include "tests/support/pump.h"

#include "camera/component/camremote.h"
#include "camera/remotewindow/formselectcamera.h"
#include "camera/remotewindow/windowrules.h"
#include "common/radiogroup.h"
#include "platform/registry.h"
#include "tests/camera/component/componenttest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <optional>

using namespace vimago;
using namespace vimago::test;

namespace {

// The start/stop button's two captions. expectState compares the button text with one of them, so
// a test can see whether the window last opened a session or closed one, apart from the connection
// flags.
const QString kStart = QStringLiteral("&Start remote process");
const QString kStop = QStringLiteral("&Stop remote process");

// The four states of the window's session.
struct State {
    // connected is compared with CameraConnected. remote is compared with both
    // RemoteProcessStarted and mReleaseProcessActive, so those two members must agree. caption is
    // compared with the start/stop button's text.
    bool connected;
    bool remote;
    QString caption;
};

// Checks the whole session state in one call. It reports every mismatching field rather than
// stopping at the first, so one failing test shows which of the flags or the caption is out of
// step.
void expectState(const TFormRemote& f, const State& s)
{
    EXPECT_EQ(f.CameraConnected, s.connected);
    EXPECT_EQ(f.RemoteProcessStarted, s.remote);
    EXPECT_EQ(f.mReleaseProcessActive, s.remote);
    EXPECT_EQ(f.ButtonStartRemoteProcess->text(), s.caption);
}

const State kIdle{false, false, kStart};
// The Stop caption with no connection. Tests below reach it when connecting fails or the camera
// choice is declined: the library is running but no body is connected.
const State kEnumerated{false, false, kStop};
// Connected, but remote mode is closed. A failed download leaves the window here, and a stop
// followed by a start is needed to get back to remote mode.
const State kConnected{true, false, kStart};
const State kRemoteMode{true, true, kStop};

}  // namespace

// No stored values are given, so every control shows its built-in default. The two edits made
// before closeWindow are what the close must write to the registry.
TEST_F(RemoteWindow, FirstStartShowsTheDefaultsAndStoresThemAtTheEnd)
{
    startWindow();
    EXPECT_EQ(form->objectName(), QStringLiteral("FormRemote"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Remote control"));
    ASSERT_EQ(form->PageControl->count(), 3);
    EXPECT_EQ(form->PageControl->tabText(0), QStringLiteral("&Remote"));
    EXPECT_EQ(form->PageControl->tabText(1), QStringLiteral("&Parameters"));
    EXPECT_EQ(form->PageControl->tabText(2), QStringLiteral("&About"));
    EXPECT_EQ(form->PageControl->currentIndex(), 0);
    // Index -1 means no transfer mode is chosen and only the placeholder shows. The window's
    // TransferMode is still ReleaseModeOnlyToPC, as checked a few lines below.
    EXPECT_EQ(form->ComboBoxTransferMode->currentIndex(), -1);
    EXPECT_EQ(form->ComboBoxTransferMode->placeholderText(), QStringLiteral("Both PC and camera"));
    EXPECT_TRUE(form->CheckBoxProbeRemoteParameters->isChecked());
    EXPECT_FALSE(form->CheckBoxOnlySupportedParam->isChecked());
    EXPECT_EQ(form->ComboBoxViewfinderThread->currentIndex(), 1);
    EXPECT_EQ(form->ComboBoxViewfinderThread->currentText(), QStringLiteral("Podgląd"));
    EXPECT_EQ(form->rgViewfinderThread->itemIndex(), 1);
    EXPECT_EQ(form->EditPCDirectory->text(), QDir::currentPath());
    EXPECT_FALSE(form->CheckBoxDebug->isChecked());
    EXPECT_TRUE(form->LabelVersion->text().startsWith(QStringLiteral("Remote version 1.60.0 Build:")));
    EXPECT_EQ(form->CamRemote->EOSViewfinderRefreshInterval, 100);
    EXPECT_EQ(form->TransferMode, ReleaseModeOnlyToPC);
    EXPECT_FALSE(form->SDKStarted);
    EXPECT_FALSE(form->ButtonTakePic->isEnabled());
    expectState(*form, kIdle);
    // With CheckBoxDebug unchecked, creating the window makes no log file in the folder.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("log.txt"))));

    form->EditPCDirectory->setText(QStringLiteral("/srv/photos"));
    form->ComboBoxViewfinderThread->setCurrentIndex(0);
    closeWindow();
    RegistryKey key;
    ASSERT_TRUE(key.open(QString::fromLatin1(kRemoteRegistryKey)));
    EXPECT_EQ(key.readString(QStringLiteral("EditPCDirectory"), QString()), QStringLiteral("/srv/photos"));
    // The fallback 5 matches none of the expected values. A missing key therefore fails the check
    // instead of passing for -1 or 0, and an unselected transfer mode is stored as -1.
    EXPECT_EQ(key.readInteger(QStringLiteral("ComboBoxTransferMode"), 5), -1);
    EXPECT_EQ(key.readInteger(QStringLiteral("ComboBoxViewfinderThread"), 5), 0);
    // Checkboxes are stored as the strings "1" and "0", not as integers.
    EXPECT_EQ(key.readString(QStringLiteral("CheckBoxProbeRemoteParameters"), QString()), QStringLiteral("1"));
    EXPECT_EQ(key.readString(QStringLiteral("CheckBoxDebug"), QString()), QStringLiteral("0"));
}

TEST_F(RemoteWindow, StoredValuesReachTheControlsAndTheDebugLogStarts)
{
    // Stored values are given as registry text lines. CheckBoxDebug=1 makes the window write the
    // log that logLines reads below.
    startWindow(kOneBody,
                "CheckBoxDebug=1\nEditPCDirectory=/srv/shots\nComboBoxTransferMode=1\n"
                "ComboBoxViewfinderThread=0\nCheckBoxOnlySupportedParam=1\n"
                "CheckBoxProbeRemoteParameters=0\n");
    EXPECT_TRUE(form->CheckBoxDebug->isChecked());
    EXPECT_EQ(form->EditPCDirectory->text(), QStringLiteral("/srv/shots"));
    EXPECT_EQ(form->ComboBoxTransferMode->currentIndex(), 1);
    EXPECT_EQ(form->ComboBoxViewfinderThread->currentIndex(), 0);
    EXPECT_EQ(form->rgViewfinderThread->itemIndex(), 0);
    // Stored as 1, yet unchecked after creation. Unlike the other controls, this option is not
    // restored from the registry.
    EXPECT_FALSE(form->CheckBoxOnlySupportedParam->isChecked()) << "cleared at every start";
    EXPECT_FALSE(form->CheckBoxProbeRemoteParameters->isChecked());
    const QStringList lines = logLines();
    // filter counts lines containing the version text. Exactly one means the header is written
    // once per window creation.
    EXPECT_TRUE(lines.filter(QStringLiteral("Vuvuvi zedavado version 1.60.0 Build:")).size() == 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("Enters Initvar")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Enters TFormRemote.EnableButtons")));

    // The radio group on the parameters page chooses the live-view mode.
    form->rgViewfinderThread->setItemIndex(1);
    // The radio group and the combo box stay in step in both directions: the stored 0 reached
    // both, and setting the group to 1 moves the combo.
    EXPECT_EQ(form->ComboBoxViewfinderThread->currentIndex(), 1);
}

TEST_F(RemoteWindow, LogThatCannotBeOpenedFailsTheCreationClearly)
{
    // A directory is made at log.txt's path, so opening the log file for writing must fail.
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("log.txt"))));  // a folder in its place
    QDir().mkpath(QFileInfo(registryFile()).absolutePath());
    // The registry file is written by hand because startWindow is not used here. CheckBoxDebug=1
    // makes the constructor try to open the log.
    writeFile(registryFile(), "[Software\\VuvuviZedavado]\nCheckBoxDebug=1\n");
    start(kOneBody);
    // The window is built inside the lambda, so raisedText catches the constructor's exception.
    // Its text must name the file that could not be opened.
    const QString error = raisedText([&] { TFormRemote window(&host); });
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("log.txt"))) << error.toStdString();
}

TEST_F(RemoteWindow, StartConnectsOneCameraWithoutAskingAndOpensRemoteMode)
{
    // Probing is off, so the start begins no parameter reads that could add log lines or camera
    // jobs.
    startWindow(kOneBody, "CheckBoxDebug=1\nCheckBoxProbeRemoteParameters=0\n");
    bool asked = false;
    // The chooser is replaced by a recorder. With a single body, the start must connect without
    // ever calling it.
    form->ShowSelectCamera = [&](TFormSelectCamera&) {
        asked = true;
        return int(QDialog::Accepted);
    };
    form->EditPCDirectory->setText(folder.path());
    ASSERT_NO_THROW(startRemoteAndWait(*form));
    EXPECT_FALSE(asked);
    expectState(*form, kRemoteMode);
    EXPECT_TRUE(form->SDKStarted);
    EXPECT_TRUE(form->CamRemote->RemoteModeActive());
    EXPECT_EQ(form->CameraInfo.CameraModel, CamModEOS);
    EXPECT_EQ(form->CameraInfo.CameraModelName, QStringLiteral("Canon EOS 1100D"));
    EXPECT_EQ(form->LabelBatterySource->text(), QStringLiteral("Litium"));
    EXPECT_EQ(form->ProgressBarBattery->value(), 3);
    EXPECT_EQ(form->LabelBodyIDValue->text(), QStringLiteral("0123456789"));
    EXPECT_EQ(form->EditOwnerName->text(), QStringLiteral("Studio"));
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Remote process is opened"));
    EXPECT_TRUE(form->LabelPicturesLeft->text().startsWith(QStringLiteral("Pictures left: ")));
    // Controls that choose how a session runs are disabled while remote mode is open. The buttons
    // that act on the camera are enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{form->ComboBoxTransferMode, form->CheckBoxOnlySupportedParam,
                                                      form->CheckBoxProbeRemoteParameters,
                                                      form->ComboBoxViewfinderThread})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QPushButton* b : {form->ButtonTakePic, form->ButtonGetCamSet, form->ButtonSetCameraSettings,
                           form->ButtonSetTime, form->ButtonLoadParameters, form->ButtonSaveParameters})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    const QStringList lines = logLines();
    const QStringList expected = {
        QStringLiteral("CamRemote.OpenCameraEnumeration"),
        QStringLiteral("CamRemote.Connect. Para1=CamModEOS, Para2=0"),
        QStringLiteral("CameraInfo.CameraModel     = 2"),
        QStringLiteral("CameraInfo.CameraModelName = Canon EOS 1100D"),
        QStringLiteral("CameraInfo.OwnerName       = Studio"),
        QStringLiteral("CamRemote.GetBodyID"),
        QStringLiteral("Updates owner name"),
        QStringLiteral("Camera model=Canon EOS 1100D"),
        QStringLiteral("Camera name=Studio"),
        QStringLiteral("Camera connected"),
        QStringLiteral("Enters StartReleasePic"),
        QStringLiteral("Checks if the camera supports remote"),
        QStringLiteral("Opens remote mode"),
    };
    // The block must appear without gaps: mid takes exactly expected.size() lines from the first
    // enumeration line, so any extra line in between fails the comparison.
    const qsizetype first = lines.indexOf(expected.front());
    ASSERT_GE(first, 0);
    EXPECT_EQ(lines.mid(first, expected.size()), expected);
    // Exactly five capability lines are logged when remote mode opens.
    EXPECT_EQ(lines.filter(QStringLiteral("Remote capabaility ")).size(), 5);
    EXPECT_TRUE(lines.contains(QStringLiteral("Remote capabaility DoSupportViewfinder = -1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ViewFinder is allowed")));

    // A second start while connected does not connect again.
    clearLog();
    // The optional separates "callback not called yet" from "called with a null exception_ptr",
    // which means success.
    std::optional<std::exception_ptr> again;
    form->ConnectToCamera([&](std::exception_ptr failure) { again = failure; });
    // When already connected, ConnectToCamera calls back before it returns, so has_value is
    // checked without pumping.
    ASSERT_TRUE(again.has_value()) << "connected already: at once";
    EXPECT_FALSE(*again);
    // clearLog came first, so an empty EdsOpenSession list proves no new session was opened.
    EXPECT_TRUE(calls("EdsOpenSession").empty());

    // A stop from remote mode goes straight to idle and stops the library, unlike the stop after a
    // declined choice further down.
    ASSERT_NO_THROW(form->StopRemoteProcess());
    expectState(*form, kIdle);
    EXPECT_FALSE(form->SDKStarted);
    // The static flag reports the library as a whole, apart from the form's own SDKStarted member.
    EXPECT_FALSE(TCamRemote::SDKStarted());
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Camera is disconnected"));
    EXPECT_TRUE(form->ComboBoxTransferMode->isEnabled());
    EXPECT_FALSE(form->ButtonTakePic->isEnabled());
}

TEST_F(RemoteWindow, TwoCamerasAreOfferedWithTheFirstPreselected)
{
    startWindow(kTwoBodies, "CheckBoxProbeRemoteParameters=0\n");
    QStringList offered;
    // Starts at -2, so a chooser that was never called, or one showing no selection (-1), cannot
    // pass for 0.
    int preselected = -2;
    form->ShowSelectCamera = [&](TFormSelectCamera& dialog) {
        for (int i = 0; i < dialog.ComboBoxCameras->count(); ++i)
            offered << dialog.ComboBoxCameras->itemText(i);
        preselected = dialog.ComboBoxCameras->currentIndex();
        // Picks the second body. The model name and battery values below must come from that body,
        // not the preselected one.
        dialog.ComboBoxCameras->setCurrentIndex(1);
        return int(QDialog::Accepted);
    };
    ASSERT_NO_THROW(startRemoteAndWait(*form));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Canon EOS 1100D"), QStringLiteral("Canon EOS 400D DIGITAL")}));
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(form->CameraInfo.CameraModelName, QStringLiteral("Canon EOS 400D DIGITAL"));
    EXPECT_EQ(form->LabelBatterySource->text(), QStringLiteral("AC"));
    EXPECT_EQ(form->ProgressBarBattery->value(), 5);
    expectState(*form, kRemoteMode);
    EXPECT_FALSE(form->CameraChoiceDeclined);
    ASSERT_NO_THROW(form->StopRemoteProcess());

    // Cancelled: nothing is connected, and remote mode cannot open.
    form->ShowSelectCamera = [](TFormSelectCamera&) { return int(QDialog::Rejected); };
    // Rejecting the chooser raises this text and leaves kEnumerated: the Stop caption with nothing
    // connected.
    EXPECT_EQ(raisedText([&] { startRemoteAndWait(*form); }), QStringLiteral("No camera is connected"));
    expectState(*form, kEnumerated);
    EXPECT_TRUE(form->CameraChoiceDeclined) << "the operator's answer";
    EXPECT_TRUE(form->SDKStarted);
    EXPECT_FALSE(form->ComboBoxTransferMode->isEnabled());

    // Stopping without a connection raises nothing.
    EXPECT_EQ(raisedText([&] { form->StopRemoteProcess(); }), QString());
    // The stop reports a different status text than the stop from remote mode, because there was
    // no connection to close.
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Camera already disconnected"));
    expectState(*form, kIdle);
    EXPECT_TRUE(form->SDKStarted) << "the main window's close stops the library";
    // With a null sender FormClose stops the library. With the form itself as sender, as in the
    // next test, the library stays started.
    form->FormClose(nullptr);
    EXPECT_FALSE(form->SDKStarted);
    EXPECT_FALSE(TCamRemote::SDKStarted());
}

TEST_F(RemoteWindow, NoCameraIsReportedAndTheLibraryStaysStartedUntilTheClose)
{
    // A simulator script with zero cameras, so enumeration finds nothing to connect.
    startWindow("[Simulator]\nCameras=0\n");
    EXPECT_EQ(raisedText([&] { startRemoteAndWait(*form); }),
              QStringLiteral("No camera is connected to the computer"));
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Connection to camera failed"));
    expectState(*form, kEnumerated);
    EXPECT_TRUE(form->SDKStarted);
    EXPECT_TRUE(TCamRemote::SDKStarted());
    // Passing the form as sender leaves the library started. Only the null-sender close below
    // stops it.
    form->FormClose(form.get());  // the operator's close leaves the camera alone
    EXPECT_TRUE(TCamRemote::SDKStarted());
    form->FormClose(nullptr);
    EXPECT_FALSE(TCamRemote::SDKStarted());
}

// Probing is checked by default, so opening remote mode also reads the camera's parameters.
// Progress shows on the window's own bar and status line, while host.progress stays empty.
TEST_F(RemoteWindow, ProbingReportsItsProgressInTheStatusLine)
{
    startWindow();
    ASSERT_TRUE(form->CheckBoxProbeRemoteParameters->isChecked());
    ASSERT_NO_THROW(startRemoteAndWait(*form));
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Remote process is opened"));
    ASSERT_TRUE(pumpUntil([&] { return form->ProgressBar->value() == 100; }));
    EXPECT_EQ(form->StatusBar->currentMessage(),
              QStringLiteral("Pobiera ustawienia aparatu. 100 procent ukończono"));
    EXPECT_TRUE(host.progress.empty()) << "the main window's bar shows downloads only";
}

TEST_F(RemoteWindow, TransferModeWithoutSelectionKeepsThePreviousOne)
{
    startWindow(kOneBody, "CheckBoxProbeRemoteParameters=0\n");
    ASSERT_NO_THROW(startRemoteAndWait(*form));
    EXPECT_EQ(form->TransferMode, ReleaseModeOnlyToPC);
    EXPECT_EQ(form->CamRemote->ReleaseMode(), ReleaseModeOnlyToPC);
    form->StopRemoteProcess();

    form->ComboBoxTransferMode->setCurrentIndex(1);
    ASSERT_NO_THROW(startRemoteAndWait(*form));
    EXPECT_EQ(form->CamRemote->ReleaseMode(), ReleaseModeBothPCAndCamera);
    form->StopRemoteProcess();

    // Starting with no selection keeps the mode chosen at the previous start, BothPCAndCamera,
    // rather than falling back to ReleaseModeOnlyToPC.
    form->ComboBoxTransferMode->setCurrentIndex(-1);
    ASSERT_NO_THROW(startRemoteAndWait(*form));
    EXPECT_EQ(form->TransferMode, ReleaseModeBothPCAndCamera);
    EXPECT_EQ(form->CamRemote->ReleaseMode(), ReleaseModeBothPCAndCamera);
}

TEST_F(RemoteWindow, ShotArrivesCompleteInG7AndIsHandedOnOnceWithProgress)
{
    startRemote(kOneBody, "CheckBoxDebug=1\n");
    // G7 is filled first with other content, so the bytes compared below must come from the new
    // download.
    writeFile(g7(), "an older picture");
    const QByteArray picture = simPhoto();
    // More than three 4096-byte chunks guarantees at least several progress reports.
    ASSERT_GT(picture.size(), 3 * 4096) << "several progress reports";
    // Held halfway until the bar shows it: only a download's newest report waits in the queue,
    // so a download quicker than a tick would show its end only.
    holdDownloads(50);
    // Polls every millisecond. Once a download is held and the host's bar has reached 50,
    // holdDownloads(-1) releases it and the timer stops, so the bar must show a middle value
    // before the end.
    QTimer lift;
    lift.setInterval(1);
    QObject::connect(&lift, &QTimer::timeout, &lift, [&] {
        if (heldDownloads() > 0 && host.progressPosition >= 50) {
            holdDownloads(-1);
            lift.stop();
        }
    });
    lift.start();
    QElapsedTimer click;
    click.start();
    ASSERT_NO_THROW(form->ButtonTakePicClick(nullptr));
    const qint64 clickMs = click.elapsed();
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("photos"))).isDir()) << "the destination folder is made";
    // Exactly one EdsSendCommand with command 0x0 is logged for the one click.
    EXPECT_EQ(calls("EdsSendCommand 0x0").size(), 1u);
    // The button is enabled again right after the click returns, before the picture arrives.
    EXPECT_TRUE(form->ButtonTakePic->isEnabled());

    // Waits until the host has the photo and the component's event queue is empty, so no late
    // event can still change the checks below.
    ASSERT_TRUE(pumpUntil([&] { return host.photos == 1 && form->CamRemote->QueuedEventCount() == 0; }));
    // The predicate is never true, so this just pumps events for 300 ms to catch a second
    // hand-over.
    pumpUntil([] { return false; }, 300);  // nothing more comes
    EXPECT_EQ(host.photos, 1);
    EXPECT_EQ(host.photoFiles.at(0), picture);
    // No ".part" file remains next to G7 once the download is done.
    EXPECT_FALSE(QFile::exists(g7() + QStringLiteral(".part")));
    ASSERT_GE(host.progress.size(), 3u);
    EXPECT_EQ(host.progress.front(), 0) << "the bars are reset after the download";
    EXPECT_EQ(host.progress.back(), 100);
    // The reports start at 0, end at 100 and never go down.
    EXPECT_TRUE(std::is_sorted(host.progress.begin(), host.progress.end()));
    EXPECT_EQ(form->ProgressBar->value(), 100);
    EXPECT_EQ(form->PicturesToReceive, 0);
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Obsługa zdjęcia"));
    expectState(*form, kRemoteMode);

    // The log follows the picture from the request to the download.
    const QStringList lines = logLines();
    const QStringList expected = {
        QStringLiteral("Enters ButtonTakePicClick"),
        QStringLiteral("Enters Initvar"),
        QStringLiteral("Enters TFormRemote.EnableButtons"),
        QStringLiteral("Enters TakePicture"),
        QStringLiteral("Remote: Request to take a picture. Time = "),
        QStringLiteral("Remote: Request for taking picture done. Time = "),
        QStringLiteral("Enters TFormRemote.EnableButtons"),
        QStringLiteral("Remote callback event=8 Time="),
        QStringLiteral("Enters PictureTaken"),
        QStringLiteral("Remote: Picture receive request. Time = "),
        QStringLiteral("Remote: Picture received. Time = "),
    };
    // Each expected prefix must match a line at or after the previous match. This checks order
    // while letting other lines sit in between. Prefixes are used because the times follow the
    // text.
    qsizetype at = lines.indexOf(expected.front());
    ASSERT_GE(at, 0);
    for (const QString& line : expected) {
        while (at < lines.size() && !lines[at].startsWith(line))
            ++at;
        EXPECT_LT(at, lines.size()) << line.toStdString();
    }
    // The times count from the request: the first is within the click, and they only grow.
    const auto secondsOf = [&](const QString& prefix) {
        for (const QString& l : lines)
            if (l.startsWith(prefix))
                return l.mid(prefix.size()).toDouble();
        return -1.0;
    };
    const double requested = secondsOf(expected[4]);
    ASSERT_GE(requested, 0.0);
    // The request's time in seconds, times 1000, must not exceed the click's measured duration
    // plus 1 ms.
    EXPECT_LE(requested * 1000, double(clickMs + 1));
    // Indices 5, 9 and 10 are the request-done, receive-request and received lines, whose times
    // must not decrease.
    EXPECT_LE(requested, secondsOf(expected[5]));
    EXPECT_LE(secondsOf(expected[5]), secondsOf(expected[9]));
    EXPECT_LE(secondsOf(expected[9]), secondsOf(expected[10]));
}

// A library may end a complete download's progress reports below 100: the completed download
// is handed on all the same, once, after its last report.
TEST_F(RemoteWindow, CompletedDownloadWhoseReportsEndBelowAHundredIsHandedOn)
{
    QByteArray script = kOneBody;
    // Adds LastProgress=90 after the chunk line. This relies on kOneBody containing
    // "DownloadChunk=4096"; without that text replace changes nothing.
    script.replace("DownloadChunk=4096", "DownloadChunk=4096\nLastProgress=90");
    startRemote(script);
    const QByteArray picture = simPhoto();
    ASSERT_GT(picture.size(), 3 * 4096) << "several progress reports";
    // Two shots: the second shows the first below-100 download left nothing behind that blocks the
    // next.
    for (int shot = 1; shot <= 2; ++shot) {
        SCOPED_TRACE(shot);
        ASSERT_NO_THROW(form->ButtonTakePicClick(nullptr));
        ASSERT_TRUE(pumpUntil([&] {
            return host.photos == shot && form->PicturesToReceive == 0
                && form->CamRemote->QueuedEventCount() == 0;
        }));
        EXPECT_EQ(host.photoFiles.at(size_t(shot - 1)), picture);
    }
    EXPECT_EQ(host.photos, 2);
    // A maximum of 90 shows the window sent no 100 report of its own on the library's behalf.
    EXPECT_EQ(*std::max_element(host.progress.begin(), host.progress.end()), 90);
    // Each picture leaves the camera once the main window has it stored.
    EXPECT_TRUE(pumpUntil([&] { return calls("EdsDownloadComplete").size() == 2u; }));
    expectState(*form, kRemoteMode);
}

// The photo waits for no stale progress: once its download has returned, at most its newest
// report is still to come, and the photo is handed on, whole, right after it.
TEST_F(RemoteWindow, PhotoIsHandedOnRightAfterItsDownloadWithoutStaleReports)
{
    QByteArray script = kOneBody;
    // 512-byte chunks make more than 20 reports, so stale reports would be easy to see.
    script.replace("DownloadChunk=4096", "DownloadChunk=512");
    startRemote(script);
    const QByteArray picture = simPhoto();
    ASSERT_GT(picture.size(), 20 * 512) << "many progress reports";
    // The simulator logs the download when its call returns.
    std::optional<size_t> reportsAtDownloadEnd;
    std::optional<size_t> reportsAtHandOver;
    // Interval 0 checks on every pass of the event loop. It records how many reports had arrived
    // when EdsDownload first appears in the call log.
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, &look, [&] {
        if (!reportsAtDownloadEnd && !calls("EdsDownload ").empty())
            reportsAtDownloadEnd = host.progress.size();
    });
    // Records the report count at the moment the photo reaches the host.
    host.onPhotoTaken = [&] { reportsAtHandOver = host.progress.size(); };
    look.start();
    ASSERT_NO_THROW(form->ButtonTakePicClick(nullptr));
    ASSERT_TRUE(pumpUntil([&] { return host.photos == 1; }));
    look.stop();
    ASSERT_TRUE(reportsAtDownloadEnd.has_value());
    ASSERT_TRUE(reportsAtHandOver.has_value());
    // At most one report, the newest, may arrive between the download's return and the hand-over.
    EXPECT_LE(*reportsAtHandOver - *reportsAtDownloadEnd, 1u) << "reports delivered after the download";
    EXPECT_EQ(host.photoFiles.at(0), picture);
    EXPECT_EQ(host.progress.back(), 100) << "the full report still reaches the bar";
    EXPECT_TRUE(std::is_sorted(host.progress.begin(), host.progress.end()));
}

TEST_F(RemoteWindow, TwoPicturesAnnouncedTogetherAreHandedOnOneAfterTheOther)
{
    // Many progress reports: the first picture's take longer than a tick of the receive timer.
    QByteArray script = kOneBody;
    script.replace("DownloadChunk=4096", "DownloadChunk=1024");
    startRemote(script);
    std::vector<size_t> downloadsAtHandOver;
    // Records how many downloads had started at each hand-over. {1, 2} means the second download
    // began only after the first picture was handed on.
    host.onPhotoTaken = [&] { downloadsAtHandOver.push_back(calls("EdsDownload ").size()); };
    // Two transfer requests are injected back to back, without the button, as if the camera
    // announced both at once.
    inject(kEdsObjectEvent_DirItemRequestTransfer, 0);
    inject(kEdsObjectEvent_DirItemRequestTransfer, 0);
    ASSERT_TRUE(pumpUntil([&] { return host.photos == 2; }));
    // Each picture went through "G7.jpg" and reached the main window before the next came.
    EXPECT_EQ(downloadsAtHandOver, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(host.photoFiles.at(0), simPhoto());
    EXPECT_EQ(host.photoFiles.at(1), simPhoto());
}

TEST_F(RemoteWindow, OnlyToCameraCountsAnnouncedPicturesAndDropsThem)
{
    // ComboBoxTransferMode=2 selects ReleaseModeOnlyToCamera, as checked two lines below.
    startWindow(kOneBody, "CheckBoxDebug=1\nComboBoxTransferMode=2\nCheckBoxProbeRemoteParameters=0\n");
    form->EditPCDirectory->setText(folder.path());
    ASSERT_NO_THROW(startRemoteAndWait(*form));
    EXPECT_EQ(form->TransferMode, ReleaseModeOnlyToCamera);
    // Waits for idle before clearLog, so lines from opening remote mode do not mix with the
    // injected event's.
    ASSERT_TRUE(waitIdle());
    clearLog();
    inject(kEdsObjectEvent_DirItemRequestTransfer, 0);
    // Waits for the line the component logs when it drops the announced picture. The next pump
    // gives a late download 200 ms to appear.
    ASSERT_TRUE(pumpUntil([&] {
        return logLines().contains(QStringLiteral("Exception, nearly. mReleaseProcessActive"));
    }));
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(form->PicturesToReceive, 0);
    EXPECT_TRUE(calls("EdsDownload ").empty());
    EXPECT_FALSE(QFile::exists(g7()));
    EXPECT_EQ(host.photos, 0);
    // The host bar received only a single 0 and no download progress.
    EXPECT_EQ(host.progress, std::vector<int>{0});
    EXPECT_EQ(form->ProgressBar->value(), 0);
}

TEST_F(RemoteWindow, DestinationFolderThatCannotBeMadeStopsBeforeTheCamera)
{
    startRemote();
    // Two destinations that must both fail the same way: a path below SimPhoto.jpg and an empty
    // path.
    for (const QString& dir : {folder.file(QStringLiteral("SimPhoto.jpg/inside")), QString()}) {
        clearLog();
        form->EditPCDirectory->setText(dir);
        EXPECT_EQ(raisedText([&] { form->ButtonTakePicClick(nullptr); }),
                  QStringLiteral("Destination directory does not exist"))
            << dir.toStdString();
        // The log is empty after clearLog, so no camera call was made before the check failed.
        EXPECT_TRUE(log().empty()) << "the camera is not contacted";
        EXPECT_TRUE(form->ButtonTakePic->isEnabled());
    }
}

TEST_F(RemoteWindow, FailedDownloadClosesRemoteModeAndKeepsTheLastPicture)
{
    // The [Faults] section makes the simulator's EdsDownload fail with error 0x2.
    startRemote(QByteArray(kOneBody) + "[Faults]\nEdsDownload=0x2,1\n", "CheckBoxDebug=1\n");
    writeFile(g7(), "the last good picture");
    ASSERT_NO_THROW(form->ButtonTakePicClick(nullptr));
    // Waits in order: the box is shown, camera jobs finish, the event queue drains, then
    // everything is idle.
    ASSERT_TRUE(pumpUntil([&] { return !boxes.shown.empty(); }));
    ASSERT_TRUE(waitForCameraJobs());
    pumpUntil([&] { return form->CamRemote->QueuedEventCount() == 0; });
    ASSERT_TRUE(waitIdle());
    // One box, in words: the picture must be taken again. The library's error goes to the log.
    ASSERT_EQ(boxes.texts(), QStringList{pictureNotDownloadedMessage().text});
    EXPECT_TRUE(logLines().join(QLatin1Char('\n')).contains(QStringLiteral("EdsDownload errorcode 0x00000002")));
    EXPECT_EQ(form->ProgressBar->value(), 0);
    expectState(*form, kConnected);
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Remote process stopped"));
    // G7 keeps its earlier content: the failed download does not overwrite the last good picture.
    EXPECT_EQ(readFile(g7()), QByteArray("the last good picture"));
    EXPECT_FALSE(QFile::exists(g7() + QStringLiteral(".part")));
    EXPECT_EQ(host.photos, 0);
    EXPECT_EQ(form->PicturesToReceive, 0);
    const QStringList lines = logLines();
    // Anchored patterns count exactly one Exception line and no AppException line for the same
    // error.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^Exception=EdsDownload errorcode"))).size(), 1);
    // Not the application's error box as well: the note above is the one box.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^AppException. Exception=EdsDownload errorcode"))).size(), 0);
    // With remote mode closed, the next shot is refused before reaching the camera.
    EXPECT_EQ(raisedText([&] { form->ButtonTakePicClick(nullptr); }),
              QStringLiteral("Camera not in remote mode"));

    // The main window's stop and start bring remote mode back.
    ASSERT_NO_THROW(form->StopRemoteProcess());
    ASSERT_NO_THROW(startRemoteAndWait(*form));
    expectState(*form, kRemoteMode);
}

TEST_F(RemoteWindow, CameraEventsBecomeBoxesOfTheMessageThread)
{
    startRemote();
    struct Case {
        EventCallbackType event;
        QString caption;
        QString text;
    };
    // Each event is a pair of numbers passed to CamRemoteEvent, with the box caption and text it
    // must give. Two warnings end at "Camera event-" with nothing after it, and the last case has
    // an empty caption.
    const Case cases[] = {
        {{3, 13}, QStringLiteral("Camera shutdown event"), QStringLiteral("Camera event-Shutdown reason not known")},
        {{2, 0}, QStringLiteral("Camera warning event"), QStringLiteral("Camera event-")},
        {{2, 14}, QStringLiteral("Camera warning event"), QStringLiteral("Camera event-")},
        {{2, 2}, QStringLiteral("Camera warning event"), QStringLiteral("Camera event-Battery level weak")},
        {{4, 5}, QString(), QStringLiteral("Camera event-Dial changed")},
    };
    // Produces no box: the wait below is for exactly as many boxes as there are cases, so a box
    // here would break the index match.
    form->CamRemoteEvent({1, 11});  // logged only
    for (const Case& c : cases)
        form->CamRemoteEvent(c.event);
    ASSERT_TRUE(pumpUntil([&] { return boxes.shown.size() == std::size(cases); }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Every case's box is of Warning kind, including the shutdown.
        EXPECT_EQ(boxes.shown[i].kind, MsgKind::Warning) << i;
        EXPECT_EQ(boxes.shown[i].title, cases[i].caption) << i;
        EXPECT_EQ(boxes.shown[i].text, cases[i].text) << i;
    }

    // A shutdown the camera reports comes the same way.
    boxes.shown.clear();
    // A shutdown sent through the simulator instead of a direct CamRemoteEvent call must end in
    // the same box.
    inject(kEdsStateEvent_Shutdown, 0);
    ASSERT_TRUE(pumpUntil([&] { return boxes.shown.size() == 1; }));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Camera shutdown event"));
}

TEST_F(RemoteWindow, ShowingHidesTwoPagesAndReadsTheClockSetting)
{
    // The window is not in remote mode for the first showing.
    startWindow();
    form->show();
    ASSERT_TRUE(waitForCameraJobs());  // the showing's read is a camera job
    // Showing hides the first and third tabs and leaves the parameters page current.
    EXPECT_FALSE(form->PageControl->isTabVisible(0));
    EXPECT_TRUE(form->PageControl->isTabVisible(1));
    EXPECT_FALSE(form->PageControl->isTabVisible(2));
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabSheetParameters);
    // Not in remote mode: the parameter read fails and the clock setting is not read.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Camera not in remote mode"));
    EXPECT_TRUE(host.settings.isEmpty());
    form->hide();

    form->EditPCDirectory->setText(folder.path());
    form->CheckBoxProbeRemoteParameters->setChecked(false);
    ASSERT_NO_THROW(startRemoteAndWait(*form));
    boxes.shown.clear();
    form->show();
    ASSERT_TRUE(waitForCameraJobs());  // the showing's read is a camera job
    EXPECT_TRUE(boxes.shown.empty());
    // After showing, host.settings holds the value 1 while settingsWritten stays empty. Only
    // clicking the box records an entry: "SetTimeInCamera=0".
    EXPECT_EQ(host.settings.value(QStringLiteral("SetTimeInCamera")), 1) << "the default is written back";
    EXPECT_TRUE(form->chkSetCameraTimeOnStart->isChecked());
    EXPECT_TRUE(host.settingsWritten.isEmpty());
    form->chkSetCameraTimeOnStart->click();
    EXPECT_EQ(host.settingsWritten, QStringList{QStringLiteral("SetTimeInCamera=0")});
    form->hide();

    // A stored 0 makes the next showing leave the box unchecked.
    host.settings[QStringLiteral("SetTimeInCamera")] = 0;
    form->show();
    ASSERT_TRUE(waitForCameraJobs());  // the showing's read is a camera job
    EXPECT_FALSE(form->chkSetCameraTimeOnStart->isChecked());
    form->hide();

    clearLog();
    form->ButtonSetTime->click();
    ASSERT_TRUE(waitForCameraJobs());  // the clock is set in a camera job
    // After clearLog, the Set Time button makes one EdsSetPropertyData call with property 0x6.
    EXPECT_EQ(calls("EdsSetPropertyData 0x6").size(), 1u) << "the camera clock is set";
}

TEST_F(RemoteWindow, MainWindowCloseEndsInIdleWithTheLibraryStopped)
{
    startRemote();
    // The window's own close keeps remote mode open. The null-sender close that follows ends in
    // idle with the library stopped.
    form->FormClose(form.get());
    expectState(*form, kRemoteMode);
    form->FormClose(nullptr);
    expectState(*form, kIdle);
    EXPECT_FALSE(form->SDKStarted);
    EXPECT_FALSE(TCamRemote::SDKStarted());
    EXPECT_FALSE(form->CamRemote->RemoteModeActive());

    // The camera reference went before the library stopped; the window's end releases nothing
    // that the library already freed.
    form.reset();
    // EdsTerminateSDK was called once and returned 0.
    EXPECT_EQ(calls("EdsTerminateSDK"), std::vector<std::string>{"EdsTerminateSDK 0 = 0x00000000"});
    EXPECT_FALSE(calls("EdsRelease ").empty());
    // Every EdsRelease call logged returned 0.
    for (const std::string& line : calls("EdsRelease "))
        EXPECT_TRUE(line.ends_with(" = 0x00000000")) << line;
}
