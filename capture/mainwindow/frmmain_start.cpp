#include "capture/mainwindow/frmmain.h"

#include "camera/support/camerajobs.h"

#include "camera/support/appexception.h"
#include "camera/component/camremote.h"
#include "camera/remotewindow/formremote.h"
#include "capture/datamodule/datamodule.h"
#include "capture/datamodule/photonames.h"
#include "capture/widgets/imagebox.h"
#include "capture/mainwindow/windowstart.h"
#include "capture/widgets/sizerect.h"
#include "common/langfile.h"
#include "platform/atomicfile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "platform/programfolder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace vimago {

namespace {

// How long a close waits for a download under way before it gives it up; a healthy camera
// sends the largest picture in a fraction of it.
// An end request (a logout's) is answered within five seconds whatever the camera does: a
// download still under way is given up, then a camera job the camera still holds is left to
// end by itself, and the library's stop has its own limit.
constexpr int kCloseWaitsForADownloadMs = 1500;
constexpr int kCloseWaitsForCameraJobsMs = 2500;

}  // namespace

void TfrmMain::FormCreate()
{
    m_settings.FileNameFormat = 0;
    m_settings.FilePathStructure = 0;
    m_settings.ZarvApertureIndex = 20;
    m_settings.ZarvISOIndex = 4;
    m_settings.ZarvLEDISOIndex = 10;
    m_settings.ZarvLEDApertureShift = -3;
    m_settings.FocusMode = 1;
    m_settings.UseZarvDevice = false;
    m_settings.UseZarvLEDDevice = false;
    m_settings.UseOtherFlash = false;
    // As any error of a window event: the box, and the rest of the creation skipped.
    if (!runGuarded(this, [this] {
            if (!dtmMain()) {
                QString error;
                if (!CreateDataModule(&error))
                    showMessage(error, MsgKind::Error);
            }
            m_settings.LoadSettings();
        }))
        return;
    // Centred over the whole screen as well, for desktops that do not maximise windows.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool TfrmMain::FormShow()
{
    return runGuarded(this, [this] {
        // What the start writes into the settings goes to the file in one write at its end
        // (earlier before a box that waits for the operator).
        IniWriteBatch batch;
        // The stored language, with its printouts file.
        m_language.SetLanguage();
        const QString langs = m_settings.ReadSettingText(QStringLiteral("Langs"), QString(), false);
        const LanguageMenuState menu = LanguageMenu(m_language.LanguageFile(), langs);
        m_form.PLPolski1->setVisible(menu.polish);
        m_form.FRFranais1->setVisible(menu.french);
        m_form.ENEnglish1->setVisible(menu.english);
        m_form.NLNederlands1->setVisible(menu.dutch);
        m_form.speedLanguage->setVisible(menu.button);

        m_settings.SetIniFileName();
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (ColorDepthNeedsWarning(m_settings, BitsPerPixelOfDepth(screen ? screen->depth() : 32)))
            showMessage(LangText(QString::fromUtf8(kColorDepthText), QStringLiteral("ColorDepth")),
                        MsgKind::Plain);
        AskStudioAddress(m_settings);
        m_photoArea.ResetEyePoints();

        m_photoArea.BlankPhotoWidth = 1200;
        m_photoArea.BlankPhotoHeight = 1600;
        m_photoArea.ShowBlankPhoto();
        m_form.srLeftEye->hide();
        m_form.srRightEye->hide();
        m_form.srRGB->hide();
        m_settings.LoadQualitySettings();
        m_form.Image->setVisible(m_settings.OnlineViewEnabled);
        m_settings.CommitWrites(batch);
        // What the program's writers left when they were killed (a power cut in the middle of a
        // 100 MB sheet) goes from the folders the program writes into: its own, and those of
        // the photos. A file another program is still writing stays.
        RemoveDeadTemporaries(programFolder());
        for (const QString& folder : m_photoArea.PhotoNames().FoldersInUse())
            RemoveDeadTemporaries(folder);
        // The camera connects in camera jobs while the window is up. One that fails halfway is
        // reported; the window still ends its start, with the connect button telling whether
        // the camera stayed connected.
        const bool ended = runGuarded(this, [this] {
            m_camera.StartCamera(guardedHandler(this, [this](bool started) { cameraStarted(started); }));
        });
        if (!ended)
            cameraStarted(false);
    });
}

void TfrmMain::cameraStarted(bool started)
{
    if (!started) {
        started = m_camera.FormRemote() && m_camera.FormRemote()->RemoteProcessStarted;
        m_form.btnInitCamera->setChecked(started);
    }
    m_photoArea.ShowPanel(started ? 0 : 1);
    m_photoArea.ClearPhotoArea();
}

void TfrmMain::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_form.TimerUpdateViewfinder->stop();
    try {
        m_engine.Close();
        m_camera.StopRemoteProcess();
    } catch (...) {
        // The program is ending anyway; a camera that will not let go must not keep it.
        QCoreApplication::exit(0);
    }
}

void TfrmMain::StWMDataCopy1DataReceived(const QString&)
{
    // A second start only brings this copy to the front; its command line changes nothing.
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    m_showing = true;
    FormShow();
    m_showing = false;
    if (m_closeRequested)
        QTimer::singleShot(0, this, guardedSlot(this, [this] { close(); }));
}

void TfrmMain::RequestClose()
{
    if (m_showing)
        m_closeRequested = true;
    else
        close();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A download or a photo on its way ends first, then the camera is let go in a camera job of
    // its own (the session's close and the library's stop wait for the camera as any camera
    // work does): the window closes once the camera jobs are over. A close, and a logout's end
    // request with it, must not wait as long as the camera would take: a download still under
    // way is given up, then a job the camera still holds is left to end by itself.
    if (!m_closeAsked) {
        m_closeAsked = true;
        QTimer::singleShot(kCloseWaitsForADownloadMs, this, [this] {
            if (TFormRemote* remote = m_camera.FormRemote(); remote && !m_closed)
                remote->CamRemote->GiveUpDownloads();
        });
        QTimer::singleShot(kCloseWaitsForCameraJobsMs, this, guardedSlot(this, [this] {
            if (m_closed)
                return;
            m_cameraJobsGivenUp = true;
            close();
        }));
    }
    if (!m_cameraJobsGivenUp) {
        if (cameraJobRunning()) {
            event->ignore();
            if (!m_closeAfterJobs) {
                m_closeAfterJobs = true;
                afterCameraJobs(this, [this] {
                    m_closeAfterJobs = false;
                    close();
                });
            }
            return;
        }
        if (!m_cameraEnding) {
            m_cameraEnding = true;
            QPointer<TfrmMain> self(this);
            m_camera.EndCameraUse([self] {
                if (self)
                    QTimer::singleShot(0, self, guardedSlot(self, [self] { self->close(); }));
            });
            if (cameraJobRunning()) {
                event->ignore();
                return;
            }
        }
    }
    const bool first = !m_closed;
    FormClose();
    event->accept();
    if (first)
        emit Closed();
}

void TfrmMain::EndProgramSoon()
{
    QTimer::singleShot(0, this, guardedSlot(this, [this] {
        // A question still open gets its answer first.
        if (QApplication::activeModalWidget())
            QTimer::singleShot(50, this, guardedSlot(this, [this] { EndProgramSoon(); }));
        else
            RequestClose();
    }));
}

}  // namespace vimago
