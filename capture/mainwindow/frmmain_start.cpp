#include "capture/mainwindow/frmmain.h"

#include "camera/appexception.h"
#include "camera/camremote.h"
#include "camera/formremote.h"
#include "capture/datamodule/datamodule.h"
#include "capture/widgets/imagebox.h"
#include "capture/mainwindow/windowstart.h"
#include "capture/widgets/sizerect.h"
#include "common/langfile.h"
#include "platform/messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>

namespace vimago {

void TfrmMain::FormCreate()
{
    FileNameFormat = 0;
    FilePathStructure = 0;
    PhotoCanvas = std::make_unique<TPhotoCanvas>(Edition::Capture);
    PhotoCanvas->SetReport(frReport.get());
    PhotoCanvas->Parser = &XpParserReport;
    ZarvApertureIndex = 20;
    ZarvISOIndex = 4;
    ZarvLEDISOIndex = 10;
    ZarvLEDApertureShift = -3;
    FocusMode = 1;
    LastFrameWidth = 350;
    LastFrameHeight = 450;
    CameraReady = 0;
    PasswordFree = true;
    UseZarvDevice = false;
    UseZarvLEDDevice = false;
    UseOtherFlash = false;
    // As any error of a window event: the box, and the rest of the creation skipped.
    if (!runGuarded(this, [this] {
            if (!dtmMain()) {
                QString error;
                if (!CreateDataModule(&error))
                    showMessage(error, MsgKind::Error);
            }
            LoadSettings();
        }))
        return;
    // Centred over the whole screen as well, for desktops that do not maximise windows.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::ResetEyePoints()
{
    LeftEyePoint = QPoint();
    RightEyePoint = QPoint();
    EyesLevelled = false;
}

bool TfrmMain::FormShow()
{
    return runGuarded(this, [this] {
        startLanguage();
        const QString langs = ReadSettingText(QStringLiteral("Langs"), QString(), false);
        const LanguageMenuState menu = LanguageMenu(LanguageFile, langs);
        PLPolski1->setVisible(menu.polish);
        FRFranais1->setVisible(menu.french);
        ENEnglish1->setVisible(menu.english);
        NLNederlands1->setVisible(menu.dutch);
        speedLanguage->setVisible(menu.button);

        SetIniFileName();
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (ColorDepthNeedsWarning(*this, BitsPerPixelOfDepth(screen ? screen->depth() : 32)))
            showMessage(LangText(QString::fromUtf8(kColorDepthText), QStringLiteral("ColorDepth")),
                        MsgKind::Plain);
        AskStudioAddress(*this);
        ResetEyePoints();

        BlankPhotoWidth = 1200;
        BlankPhotoHeight = 1600;
        Photo().Blank(QSize(BlankPhotoWidth, BlankPhotoHeight));
        srLeftEye->hide();
        srRightEye->hide();
        srRGB->hide();
        LoadQualitySettings();
        Image->setVisible(OnlineViewEnabled);
        bool cameraStarted = false;
        // A camera that fails halfway is reported; the window still ends its start, with the
        // connect button telling whether the camera stayed connected.
        if (!runGuarded(this, [&] { cameraStarted = startCamera(); })) {
            cameraStarted = FormRemote && FormRemote->RemoteProcessStarted;
            btnInitCamera->setChecked(cameraStarted);
        }
        showStartPanel(cameraStarted);
        QCoreApplication::processEvents();
        clearPhotoArea();
    });
}

void TfrmMain::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    TimerUpdateViewfinder->stop();
    try {
        PhotoCanvas.reset();
        stopRemoteProcess();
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
    FormClose();
    event->accept();
    if (OnClosed)
        OnClosed();
}

// The start's calls into the other topics of the window.

void TfrmMain::startLanguage()
{
    // The stored language, with its printouts file.
    SetLanguage();
}

bool TfrmMain::startCamera()
{
    if (!InitCamera(true))
        return false;
    btnInitCamera->setChecked(true);
    // The live view shows on the camera's own screen as well.
    if (FormRemote && FormRemote->CamRemote)
        FormRemote->CamRemote->SetViewfinderOnLCD(0);
    BtnVideo->setChecked(true);
    BtnVideoClick();
    return true;
}

void TfrmMain::showStartPanel(bool cameraStarted)
{
    ShowPanel(cameraStarted ? 0 : 1);
}

void TfrmMain::clearPhotoArea()
{
    btnClearClick();
}

void TfrmMain::stopRemoteProcess()
{
    if (!FormRemote)
        return;
    if (UseCamera)
        FormRemote->StopRemoteProcess();
    // Without a sender: the camera use ends as far as it had come.
    FormRemote->FormClose();
}

}  // namespace vimago
