// The remote-control window's camera session: release, download and the camera's events (the
// connection and the remote mode: formremote_connection.cpp).
#include "camera/remotewindow/formremote.h"

#include "camera/support/appexception.h"
#include "camera/binding/camerrors.h"
#include "camera/remotewindow/formselectcamera.h"
#include "camera/session/probecache.h"
#include "camera/remotewindow/windowrules.h"
#include "camera/remotewindow/styleshiftforms.h"
#include "camera/support/camerajobs.h"
#include "common/langfile.h"
#include "platform/clock.h"
#include "platform/systemtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace vimago {
namespace {

QString currentMessage()
{
    return exceptionMessage(std::current_exception());
}

}  // namespace

// ---- the shot ----

void TFormRemote::ButtonTakePicClick(QObject*)
{
    WriteDebugLog(QStringLiteral("Enters ButtonTakePicClick"));
    const QString folder = EditPCDirectory->text();
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw EInOutError(QStringLiteral("Destination directory does not exist"));
    try {
        Initvar();
        EnableButtons(false);
        setStatus(QStringLiteral("Taking the picture"));
        TakePicture();
    } catch (...) {
        EnableButtons(true);
        WriteDebugLog(QStringLiteral("Button_TakePicClick Exception=") + currentMessage());
        throw;
    }
    EnableButtons(true);
}

void TFormRemote::Shoot(ShotSteps steps, StartDone done)
{
    // The window's part first: what the page asks of the body, the folder, the buttons.
    RemoteParametersType tv{};
    if (steps.tvOnly)
        RunOnParamControls([&](ShootingParamControls& c) { tv = ShootingParams->ParametersToWrite(c, true); });
    WriteDebugLog(QStringLiteral("Enters ButtonTakePicClick"));
    const QString folder = EditPCDirectory->text();
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    // Without it the body still leaves its live view as asked; nothing is released.
    std::exception_ptr noFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        noFolder = std::make_exception_ptr(EInOutError(QStringLiteral("Destination directory does not exist")));
    const bool release = !noFolder;
    if (release) {
        Initvar();
        EnableButtons(false);
        setStatus(QStringLiteral("Taking the picture"));
        WriteDebugLog(QStringLiteral("Enters TakePicture"));
        TakeRequestTime = m_services->log().now();
        WriteDebugLog(QStringLiteral("Remote: Request to take a picture. Time = ") + elapsedSeconds());
    }
    if (steps.stopViewfinder) {
        CamRemote->ViewfinderStopping();
        ViewfinderActive = false;
    }
    // The camera's part, one job: a body that does not answer holds the job, not the window.
    TCamRemote* cam = CamRemote;
    auto refused = std::make_shared<std::optional<RemoteParametersType>>();
    auto body = std::make_shared<RemoteParametersType>();
    runCameraJob(
        this,
        [cam, steps, tv, release, refused, body] {
            try {
                if (steps.autofocusOff)
                    cam->DoEvfAf(false);
                if (steps.stopViewfinder)
                    cam->EndViewfinder();
                if (steps.tvOnly) {
                    *refused = cam->SetRemoteParameters(tv);
                    if (TShootingParams::RefusedInLists(**refused))
                        cam->GetRemoteParameters(*body);
                }
                if (release)
                    cam->TakePicture();
            } catch (...) {
                // What the body started before it refused; the refusal is the error worth telling.
                if (steps.stopViewfinder) {
                    try {
                        cam->EndViewfinder();
                    } catch (...) {
                    }
                }
                throw;
            }
        },
        [this, release, noFolder, refused, body, done](std::exception_ptr failure) {
            try {
                if (refused->has_value())
                    RunOnParamControls([&](ShootingParamControls& c) { ShootingParams->WriteAnswered(c, **refused, *body); });
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
            if (!failure)
                failure = noFolder;
            if (release) {
                if (failure)
                    WriteDebugLog(QStringLiteral("Button_TakePicClick Exception=") + exceptionMessage(failure));
                else
                    WriteDebugLog(QStringLiteral("Remote: Request for taking picture done. Time = ") + elapsedSeconds());
                EnableButtons(true);
            }
            done(failure);
        });
}

void TFormRemote::TakePicture()
{
    WriteDebugLog(QStringLiteral("Enters TakePicture"));
    TakeRequestTime = m_services->log().now();
    WriteDebugLog(QStringLiteral("Remote: Request to take a picture. Time = ") + elapsedSeconds());
    CamRemote->TakePicture();
    WriteDebugLog(QStringLiteral("Remote: Request for taking picture done. Time = ") + elapsedSeconds());
}

void TFormRemote::CamRemoteRemoteEvent(RemoteEventCallbackType event,
                                       AdditionNotifyRemoteEventType& data)
{
    WriteDebugLog(QStringLiteral("Remote callback event=") + QString::number(int(event)) +
                  QStringLiteral(" Time=") + logTimeStamp(m_services->log().now()));
    if (!announcesPicture(event, data))
        return;
    ++PicturesToReceive;
    // Announced during a camera job (the pause after the release): fetched as soon as the
    // jobs are over, not at the receive timer's next tick.
    if (cameraJobRunning())
        afterCameraJobs(this, guardedSlot(this, [this] { TimerReceivePicturesTimer(); }));
}

void TFormRemote::TimerReceivePicturesTimer()
{
    // A picture downloads (or the live view waits for the mirror, or the photo is decoded):
    // the next waits for that job to end.
    if (CamRemote->Session().DownloadState() != 0 || cameraJobRunning() || m_downloading)
        return;
    // A completed download is handed on at its last progress report, which a library may
    // give below 100: once every report has been delivered, it goes on anyway.
    if (m_picturesToHandOver > 0 && CamRemote->QueuedEventCount() == 0)
        handOverPictures();
    if (PicturesToReceive <= 0)
        return;
    // "G7.jpg" is the one file every shot passes through: the next picture waits until the
    // main window has taken the last one.
    if (m_picturesToHandOver > 0)
        return;
    --PicturesToReceive;
    PictureTaken();
}

bool TFormRemote::PicturesOnTheirWay() const
{
    return PicturesToReceive > 0 || m_picturesToHandOver > 0 || m_downloading
        || CamRemote->Session().DownloadState() != 0;
}

void TFormRemote::handOverPictures()
{
    // Only a download that was written completely is handed on, and each only once. A 100 %
    // report that comes before its download has ended hands nothing on: the wait pointer stays
    // until the photo is shown.
    if (m_picturesToHandOver <= 0)
        return;
    // The download's pointer ends; the photo's reception shows its own.
    restoreCursor();
    while (m_picturesToHandOver > 0) {
        --m_picturesToHandOver;
        const EdsDirectoryItemRef picture = std::exchange(m_pictureToStore, nullptr);
        // "G7.jpg" is overwritten by the next shot: the camera keeps its copy until the main
        // window has the photo stored.
        if (!m_host) {
            finishPicture(picture, true);
            continue;
        }
        QPointer<TFormRemote> self(this);
        m_host->PhotoTaken([self, picture](bool safe) {
            if (self)
                self->finishPicture(picture, safe);
        });
    }
}

void TFormRemote::finishPicture(EdsDirectoryItemRef picture, bool safe)
{
    if (!picture)
        return;
    WriteDebugLog(safe ? QStringLiteral("Remote: Picture stored, the camera may drop it")
                       : QStringLiteral("Remote: Picture not stored, it stays on the camera"));
    TCamRemote* cam = CamRemote;
    runCameraJob(
        this, [cam, picture, safe] { cam->Session().FinishPicture(picture, safe); },
        [](std::exception_ptr) {});
}

void TFormRemote::restoreCursor()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void TFormRemote::PictureTaken()
{
    WriteDebugLog(QStringLiteral("Enters PictureTaken"));
    // Before the download: its progress reaches the bar while it runs.
    setProgress(0);
    if (!mReleaseProcessActive || TransferMode == ReleaseModeOnlyToCamera) {
        WriteDebugLog(QStringLiteral("Exception, nearly. mReleaseProcessActive"));
        if (!mReleaseProcessActive)
            return;
        // The count is the camera's: a job of its own.
        TCamRemote* cam = CamRemote;
        auto left = std::make_shared<int32_t>(kPicturesLeftUnknown);
        runCameraJob(
            this, [cam, left] { *left = cam->GetPicturesLeft(); },
            [this, left](std::exception_ptr failure) {
                runGuarded(this, [&] {
                    if (failure)
                        std::rethrow_exception(failure);
                    showPicturesLeft(*left);
                });
            });
        return;
    }
    // Written beside the target and put in its place only when complete, so that a failed
    // download never leaves a broken "G7.jpg" behind. The download is a job of its own: the
    // window turns and takes input meanwhile.
    const QString target = downloadTargetPath();
    const QString part = downloadPartPath(target);
    WriteDebugLog(QStringLiteral("Remote: Picture receive request. Time = ") + elapsedSeconds());
    m_downloading = true;
    TCamRemote* cam = CamRemote;
    auto picture = std::make_shared<EdsDirectoryItemRef>(nullptr);
    // The file's rename and the folder's sync (the disk may take its time), and the count of
    // pictures left (the camera's), in the job too, after the picture.
    auto end = std::make_shared<DownloadEnd>();
    runCameraJob(
        this,
        [cam, part, target, picture, end] {
            cam->DownloadPicture(part, 1);
            *picture = cam->Session().HeldPicture();
            end->replaced = replaceWithDownload(part, target, &end->replaceError);
            if (!end->replaced)
                return;
            try {
                end->left = cam->GetPicturesLeft();
            } catch (...) {
                end->leftFailure = std::current_exception();
            }
        },
        [this, part, target, picture, end](std::exception_ptr failure) {
            m_downloading = false;
            runGuarded(this, [&] { pictureDownloaded(failure, part, target, *picture, *end); });
        });
}

void TFormRemote::pictureDownloaded(std::exception_ptr failure, const QString& part,
                                    const QString& target, EdsDirectoryItemRef picture,
                                    const DownloadEnd& end)
{
    // A file that could not be written or put in place is the disk's fault, not the camera's:
    // the box says which, and the camera keeps the picture.
    const QString folder = QFileInfo(target).absolutePath();
    QString diskFault;
    try {
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const ECamException& e) {
                diskFault = downloadFileFault(e.code(), folder);
                throw;
            }
        }
        if (!end.replaced) {
            diskFault = SystemErrorText(end.replaceError);
            throw EInOutError(QStringLiteral("Cannot replace ") + target + QStringLiteral(": ")
                              + diskFault);
        }
        ++m_picturesToHandOver;
        m_pictureToStore = picture;
        WriteDebugLog(QStringLiteral("Remote: Picture received. Time = ") + elapsedSeconds());
        if (end.leftFailure)
            std::rethrow_exception(end.leftFailure);
        showPicturesLeft(end.left);
    } catch (...) {
        WriteDebugLog(QStringLiteral("Exception=") + currentMessage());
        // What the download wrote is not whole (or not known to be): the camera's copy is the
        // picture. One written whole that could not take its name stays beside as it is.
        if (failure)
            QFile::remove(part);
        finishPicture(picture, false);
        // The operator learns that the shot is lost, in one box in words; the bar and the
        // pointer show no download.
        setProgress(0);
        restoreCursor();
        if (TMessageThread* thread = MessageThread())
            thread->AddMessage(diskFault.isEmpty() ? pictureNotDownloadedMessage()
                                                   : pictureNotStoredMessage(folder, diskFault));
        Initvar();
        if (!diskFault.isEmpty()) {
            // The camera and its connection are as they were: the remote mode stays, since a
            // new session (the next shot's reconnection) would drop a picture the body holds
            // in its memory, which the box says the camera keeps.
            setStatus(QStringLiteral("Picture not stored"));
            return;
        }
        StopReleasePic();
        setStatus(QStringLiteral("Remote process stopped"));
        return;
    }
    // Its last report may have gone out while the download was being finished: the photo,
    // complete now, waits for nothing more.
    if (m_picturesToHandOver > 0 && progressPosition() == 100)
        handOverPictures();
}

void TFormRemote::ShowPicturesLeft()
{
    if (!mReleaseProcessActive)
        return;
    showPicturesLeft(CamRemote->GetPicturesLeft());
}

void TFormRemote::showPicturesLeft(int32_t left)
{
    if (!mReleaseProcessActive)
        return;
    // A body that does not count its shots leaves the count out.
    LabelPicturesLeft->setText(QStringLiteral("Pictures left: ")
                               + (left == kPicturesLeftUnknown ? QString() : QString::number(left)));
}

void TFormRemote::CamRemoteRemoteTakePictureEvent(int32_t percentageDone)
{
    // Reports still queued from a download that failed (it closed the remote mode) would put the
    // bar back where that download stopped.
    if (!mReleaseProcessActive)
        return;
    setStatus(LangText(QStringLiteral("Obsługa zdjęcia"), QStringLiteral("CanonPicturaHandle")));
    setProgress(percentageDone);
    if (progressPosition() != 100)
        return;
    handOverPictures();
}

int TFormRemote::progressPosition() const
{
    return m_host ? m_host->ProgressPosition() : ProgressBar->value();
}

void TFormRemote::CamRemoteRemoteProbeParamEvent(int32_t percentageDone)
{
    setStatus(probeProgressText(percentageDone));
    ProgressBar->setValue(percentageDone);
}

void TFormRemote::CamRemoteEvent(EventCallbackType event)
{
    WriteDebugLog(cameraEventLogLine(event, m_services->log().now()));
    if (const auto box = cameraEventMessage(event))
        if (TMessageThread* thread = MessageThread())
            thread->AddMessage(*box);
}

// ---- camera clock ----

void TFormRemote::ButtonSetTimeClick()
{
    TCamRemote* cam = CamRemote;
    const QDateTime now = currentDateTime();
    runPageJob([cam, now] { cam->SetTimeInCamera(now); }, toldToTheOperator());
}

void TFormRemote::chkSetCameraTimeOnStartClick()
{
    if (m_host)
        m_host->WriteSettingInt(QStringLiteral("SetTimeInCamera"),
                                chkSetCameraTimeOnStart->isChecked() ? 1 : 0);
}

// ---- showing and closing ----

void TFormRemote::FormShow()
{
    Initvar();
    PageControl->setTabVisible(PageControl->indexOf(TabSheetRemote), false);
    PageControl->setTabVisible(PageControl->indexOf(TabSheetAbout), false);
    PageControl->setCurrentWidget(TabSheetParameters);
    // A camera job, after those on their way (a download held by the body among them); the
    // clock's box follows a read that went well.
    ReadCameraSettings([this, told = toldToTheOperator()](std::exception_ptr failure) {
        if (failure) {
            told(failure);
            return;
        }
        if (m_host)
            chkSetCameraTimeOnStart->setChecked(
                m_host->ReadSettingInt(QStringLiteral("SetTimeInCamera"), 1) == 1);
    });
}

void TFormRemote::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    try {
        FormShow();
    } catch (...) {
        reportError(std::current_exception());
    }
}

void TFormRemote::closeEvent(QCloseEvent* event)
{
    try {
        FormClose(this);
    } catch (...) {
        reportError(std::current_exception());
    }
    QDialog::closeEvent(event);
}

void TFormRemote::EndCameraUse(std::function<void()> done)
{
    const auto logged = [this, done](std::exception_ptr failure) {
        if (failure)
            WriteDebugLog(QStringLiteral("Remote: the camera's end failed: ") + exceptionMessage(failure));
        done();
    };
    if (CameraConnected && !CamRemote->DownloadsGivenUp()) {
        EndRemoteProcess(logged);
        return;
    }
    // A camera that did not send its picture in time is not asked to close its session: the
    // library's stop closes it on its own thread, and waits for no camera.
    const bool connected = CameraConnected;
    try {
        StopReleasePic();
    } catch (...) {
    }
    if (!SDKStarted) {
        done();
        return;
    }
    if (connected)
        beginDisconnect();
    TCamRemote* cam = CamRemote;
    runCameraJob(
        this, [cam] { cam->TerminateSDKs(); },
        [this, logged, connected](std::exception_ptr failure) {
            if (connected) {
                try {
                    endDisconnect(failure);
                } catch (...) {
                    logged(std::current_exception());
                    return;
                }
                logged(nullptr);
                return;
            }
            CamRemote->CloseEventQueue();
            SDKStarted = false;
            logged(failure);
        });
}

void TFormRemote::LeaveHeldCamera()
{
    WriteDebugLog(QStringLiteral("Remote: the camera does not answer; left at the program's end"));
    if (m_downloading) {
        QFile::remove(downloadPartPath(downloadTargetPath()));
        m_downloading = false;
    }
    RemoteProcessStarted = false;
    mReleaseProcessActive = false;
    CameraConnected = false;
    if (SDKStarted) {
        // Not on the window's thread either: the library's stop has its own limit, and this
        // waits for it a little longer than that, then goes.
        SDKStarted = false;
        TCamRemote* cam = CamRemote;
        auto stopped = std::make_shared<std::promise<void>>();
        std::future<void> end = stopped->get_future();
        std::thread([cam, stopped] {
            try {
                cam->TerminateSDKs();
            } catch (...) {
            }
            stopped->set_value();
        }).detach();
        end.wait_for(std::chrono::seconds(3));
        CamRemote->CloseEventQueue();
    }
}

void TFormRemote::FormClose(QObject* sender)
{
    WriteDebugLog(QStringLiteral("Enters TForm_Remote.FormClose"));
    if (FormPictureStyle && FormPictureStyle->isVisible())
        FormPictureStyle->close();
    if (sender)
        return;
    if (RemoteProcessStarted) {
        StopReleasePic();
        DisconnectFromCamera();
    }
    if (SDKStarted) {
        CamRemote->StopTheSDKs();
        SDKStarted = false;
    }
}

}  // namespace vimago
