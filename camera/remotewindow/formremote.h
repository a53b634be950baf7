#pragma once
// The remote-control window: the camera side of the capture program. It owns the program's
// one camera component, opens and closes the session and the camera's remote mode for the
// main window, releases and downloads every shot into "G7.jpg" in the program folder and hands
// it on, turns camera warnings into boxes of the message thread, and brings live-view frames
// into the main window. The operator sees it only as the modal camera-settings dialog, on its
// "&Parameters" page; the other two pages hold the options and the camera information.
#include "camera/binding/camdefines.h"
#include "camera/component/camremote.h"
#include "camera/binding/focusinfo.h"
#include "camera/remotewindow/remotehost.h"
#include "camera/remotewindow/registryvalues.h"
#include "camera/remotewindow/windowservices.h"
#include "camera/remotewindow/shootingparams.h"

#include <chrono>
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QString>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBuffer;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace vimago {

class RadioGroup;
class TFormPictureStyle;
class TFormSelectCamera;
class TFormWhitebalanceShift;

class TFormRemote : public QDialog {
    Q_OBJECT
public:
    // `host` is the main window (may be given later with SetHost); `setup` replaces the clock,
    // the message thread's pause and the log's file for tests.
    explicit TFormRemote(TRemoteHost* host = nullptr, QWidget* parent = nullptr,
                         WindowServicesSetup setup = {});
    // FormDestroy: the registry values are written, the log closed, the message thread ended.
    ~TFormRemote() override;

    void SetHost(TRemoteHost* host) { m_host = host; }
    TRemoteHost* Host() const { return m_host; }

    // ---- the program's other camera windows (not owned; set by the program) ----
    TFormSelectCamera* FormSelectCamera = nullptr;  // made on first need when not given
    TFormPictureStyle* FormPictureStyle = nullptr;
    TFormWhitebalanceShift* FormWhitebalanceShift = nullptr;
    // Shows the camera choice modally; its result (QDialog::Accepted for OK). Tests replace it.
    std::function<int(TFormSelectCamera&)> ShowSelectCamera;

    // ---- state ----
    TCamRemote* CamRemote;  // owned
    bool CameraConnected = false;
    bool SDKStarted = false;
    bool mReleaseProcessActive = false;
    bool RemoteProcessStarted = false;
    // The operator declined the choice of body at the last connection: nothing was connected,
    // by the operator's answer.
    bool CameraChoiceDeclined = false;
    ReleaseModeType TransferMode = ReleaseModeOnlyToPC;
    int32_t PicturesToReceive = 0;
    // A picture announced, downloading or downloaded and not yet handed to the main window.
    bool PicturesOnTheirWay() const;
    QDateTime TakeRequestTime;
    RemoteCapabilitiesType Capabilities{};
    ConnectInfoType CameraInfo;
    // Written by the main window after each connection.
    bool NewerEOS = false;
    bool IsM50 = false;
    bool Type4000D = false;

    // ---- live view ----
    // Set by the main window while its live view runs.
    bool ViewfinderActive = false;
    // The safe preview's last decoded frame; in the direct preview the working copy of a frame
    // that is turned.
    QImage ViewfinderBitmap;
    // The safe preview has put a frame into ViewfinderBitmap that the main window's copy timer
    // has not taken yet; the copy timer clears it.
    bool NewFrameReady = false;

    // ---- components: window ----
    QTabWidget* PageControl;
    QWidget* TabSheetRemote;      // "&Remote" (tab hidden while shown)
    QWidget* TabSheetParameters;  // "&Parameters"
    QWidget* TabSheetAbout;       // "&About" (tab hidden while shown)
    QStatusBar* StatusBar;
    QTimer* TimerReceivePictures;  // 100 ms, from creation to the end

    // ---- components: "&Remote" page ----
    QLabel* LabelPCDirectory;
    QLineEdit* EditPCDirectory;
    QLabel* LabelTransferMode;
    QComboBox* ComboBoxTransferMode;
    QCheckBox* CheckBoxProbeRemoteParameters;
    QCheckBox* CheckBoxOnlySupportedParam;
    QLabel* LabelViewfinderThread;
    QComboBox* ComboBoxViewfinderThread;  // 0 "Podgląd bezpieczny" (safe), 1 "Podgląd" (direct)
    QPushButton* ButtonStartRemoteProcess;
    QPushButton* ButtonTakePic;
    QLabel* LabelBatterySourceCaption;
    QLabel* LabelBatterySource;
    QProgressBar* ProgressBarBattery;  // 1 to 5
    QLabel* LabelPicturesLeft;
    QProgressBar* ProgressBar;  // the window's own download and probe progress

    // ---- components: "&About" page ----
    QLabel* LabelBodyID;
    QLabel* LabelBodyIDValue;
    QLabel* LabelOwnerName;
    QLineEdit* EditOwnerName;
    QCheckBox* CheckBoxDebug;
    QLabel* LabelVersion;

    // ---- components: "&Parameters" page ----
    // An empty widget without a layout at the top of TabSheetParameters: the shooting-parameter
    // controls go into it.
    QWidget* ParametersPanel;
    // Below it: the camera clock and the live-view mode.
    QGroupBox* GroupBoxCameraTime;
    QCheckBox* chkSetCameraTimeOnStart;
    QPushButton* ButtonSetTime;
    RadioGroup* rgViewfinderThread;  // "Tryb 1" safe, "Tryb 2" direct

    // ---- operations the main window calls ----
    // Connects, opens remote mode and fills the parameter lists, in camera jobs; `done` gets
    // the failure (null on success) on the window thread, the steps already done left in place.
    // A start asked for while one is on its way ends with it.
    using StartDone = std::function<void(std::exception_ptr failure)>;
    void StartRemoteProcess(StartDone done = {});
    bool Starting() const { return m_starting; }
    // Closes remote mode, then always disconnects; an error of the first is raised after the
    // disconnection.
    void StopRemoteProcess();
    // The same, the session's close and the library's stop in a camera job; `done` gets the
    // error on the window thread.
    void EndRemoteProcess(StartDone done);
    void DisconnectFromCamera();
    // Checks the destination folder and sends the release.
    void ButtonTakePicClick(QObject* sender = nullptr);
    // The main window's shot: what the camera does before the release, then the release (once
    // the destination folder is there), in one camera job between the window's steps; `done`
    // gets the failure on the window thread, the buttons back.
    struct ShotSteps {
        bool autofocusOff = false;   // the live view's autofocus off first
        bool stopViewfinder = false; // the body's live view off
        bool tvOnly = false;         // the page's shutter speed written alone
    };
    void Shoot(ShotSteps steps, StartDone done);
    void ShowPicturesLeft();
    // Without a sender (the main window's close): ends the camera use.
    void FormClose(QObject* sender = nullptr);
    // The program's end: the remote mode closed, the session's close and the library's stop in
    // a camera job after those on their way; `done` on the window thread (errors only logged).
    void EndCameraUse(std::function<void()> done);
    // The program's end with a camera job still held in the camera: the camera is asked
    // nothing more; what the download under way wrote goes (the camera keeps its picture),
    // and the library is stopped within its own limit.
    void LeaveHeldCamera();

    // ---- the window's own steps ----
    void ConnectToCamera(StartDone done);
    void StartReleasePic(StartDone done);
    void StopReleasePic();
    void Initvar();
    void EnableButtons(bool on);
    void TakePicture();
    void PictureTaken();
    void TimerReceivePicturesTimer();
    void ButtonStartRemoteProcessClick();
    void ButtonSetTimeClick();
    void chkSetCameraTimeOnStartClick();
    void FormShow();

    // ---- the camera component's events ----
    void CamRemoteEvent(EventCallbackType event);
    void CamRemoteRemoteEvent(RemoteEventCallbackType event, AdditionNotifyRemoteEventType& data);
    void CamRemoteRemoteTakePictureEvent(int32_t percentageDone);
    void CamRemoteRemoteProbeParamEvent(int32_t percentageDone);
    // One live-view frame: the direct or the safe preview by ComboBoxViewfinderThread.
    void CamRemoteViewfinderEvent(QBuffer& jpeg, ViewfinderPositionType& position);
    void rgViewfinderThreadClick();

    // ---- support services ----
    void WriteDebugLog(const QString& message);
    static QString GetLogFileName() { return TDebugLog::GetLogFileName(); }
    void AppException(QObject* sender, const QString& message);
    static QString GetVersionText();
    TMessageThread* MessageThread() { return m_services->messageThread(); }
    TWindowServices& Services() { return *m_services; }
    // The registry values as the controls hold them now.
    RemoteRegistryValues RegistryValues() const;

    // ---- section: params (shooting-parameter controls) ----
    // The "&Parameters" page's shooting-parameter controls, built into ParametersPanel by
    // BuildParametersPage(), which the constructor calls once the page exists; the lists of
    // the second RAW picture, AF distance and point, the three levels, the photo effect and
    // the two check boxes lie on the hidden "&About" page.
    void BuildParametersPage();
    QGroupBox* GroupBoxParameters = nullptr;
    // Item i of every list holds parameter value i + 1 (CameraRemoteParam()).
    QComboBox* ComboBoxQuality = nullptr;
    QComboBox* ComboBoxQualityPic2 = nullptr;
    QComboBox* ComboBoxSize = nullptr;
    QComboBox* ComboBoxSizePic2 = nullptr;
    QComboBox* ComboBoxFlash = nullptr;
    QComboBox* ComboBoxFlashComp = nullptr;
    QComboBox* ComboBoxImageMode = nullptr;
    QComboBox* ComboBoxDriveMode = nullptr;
    QComboBox* ComboBoxMeteringMode = nullptr;
    QComboBox* ComboBoxAFMode = nullptr;
    QComboBox* ComboBoxAFDistance = nullptr;
    QComboBox* ComboBoxAFFocusingPoint = nullptr;
    QCheckBox* CheckBoxAFLight = nullptr;
    QComboBox* ComboBoxWhiteBalance = nullptr;
    QComboBox* ComboBoxContrast = nullptr;
    QComboBox* ComboBoxColorGain = nullptr;
    QComboBox* ComboBoxSharpness = nullptr;
    QComboBox* ComboBoxColorSpace = nullptr;
    QComboBox* ComboBoxISO = nullptr;
    QComboBox* ComboBoxExpComp = nullptr;
    QComboBox* ComboBoxAv = nullptr;
    QComboBox* ComboBoxTv = nullptr;
    QComboBox* ComboBoxPhotoEffect = nullptr;
    QCheckBox* CheckBoxBeep = nullptr;
    // The same controls by ShootingParam (a list or a check box, the other null), and the
    // lists' labels.
    std::array<QComboBox*, kShootingParamCount> ParamCombos{};
    std::array<QCheckBox*, kShootingParamCount> ParamChecks{};
    std::array<QLabel*, kShootingParamCount> ParamLabels{};
    QLabel* LabelWhiteBalanceKelvin = nullptr;
    QLineEdit* EditWhiteBalanceKelvin = nullptr;
    QPushButton* ButtonWhiteBalanceShift = nullptr;
    QPushButton* ButtonPictureStyle = nullptr;
    // Buttons that EnableButtons switches.
    QPushButton* ButtonGetCamSet = nullptr;
    QPushButton* ButtonSetCameraSettings = nullptr;
    QPushButton* ButtonLoadParameters = nullptr;
    QPushButton* ButtonSaveParameters = nullptr;
    // The settings dialog and the main window read and set these three.
    QCheckBox* chkInnaLampa = nullptr;
    QCheckBox* chkViewControl = nullptr;
    QCheckBox* chkInitFromFile = nullptr;
    QLabel* LabelWarning = nullptr;
    QPushButton* ButtonClose = nullptr;

    std::unique_ptr<ShootingParamsPort> m_paramsPort;  // what ShootingParams works through
    std::unique_ptr<TShootingParams> ShootingParams;
    CameraRemoteParamType& CameraRemoteParam();
    // The program folder + the camera model + " v3RemoteParamFile.dta".
    QString ParameterFileName() const;

    void FillParameterCombos();
    // The buttons' camera work runs in camera jobs, each reading the camera back at its end, so
    // the page shows what the camera took; errors (not in remote mode, the camera's, a Kelvin
    // text that is no number) go to the application's handler.
    void ButtonGetCamSetClick(QObject* sender = nullptr);
    // The camera's clock set to `clock` (none: left) and its settings read, in a camera job;
    // then on the window thread the page shows them, and `done` gets the failure.
    void ReadSettingsAtConnect(std::optional<QDateTime> clock, StartDone done);
    void ReadCameraSettings(StartDone done) { ReadSettingsAtConnect(std::nullopt, std::move(done)); }
    // The page's values written to the camera and what it accepted read back, in a camera job
    // (the live view, when on, stopped around the writes); `done` gets the failure.
    void WriteCameraSettings(StartDone done);
    // The parameter file: the page written to the camera, then the camera's parameters saved
    // into the file; and the file's parameters written to the camera (the file made first from
    // the camera when missing), read back and the page written again. Camera jobs; `done`
    // gets the failure.
    void SaveParameterFile(StartDone done);
    void LoadParameterFile(StartDone done);
    void ButtonSetCameraSettingsClick(QObject* sender = nullptr);
    void ButtonLoadParametersClick(QObject* sender = nullptr);
    void ButtonSaveParametersClick(QObject* sender = nullptr);
    void SetRemoteParameters(bool TvOnly);
    void ParametersToDialog(const RemoteParametersType& params);
    RemoteParametersType DialogToParameters() const;
    RemoteParametersType DialogToTvParameters() const;
    void LogRemoteParameters(const RemoteParametersType& params);
    // chkInnaLampa has been set, by the operator or by code.
    void chkInnaLampaClick();
    void ComboBoxQualityChange();
    void ComboBoxWhiteBalanceChange();
    void EditWhiteBalanceKelvinChange();
    void ButtonPictureStyleClick();
    void ButtonWhiteBalanceShiftClick();
    // The page as plain state, and back.
    ShootingParamControls ParamControls() const;
    void ShowParamControls(const ShootingParamControls& controls);
    void RunOnParamControls(const std::function<void(ShootingParamControls&)>& operation);
    class ParamsPort;
    // ---- end section ----

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void buildRemotePage();
    void buildAboutPage();
    void buildCameraOptions(QVBoxLayout* page);
    void bindComponent();
    void setStatus(const QString& text);
    void setProgress(int percent);
    // The main window's progress bar, or the window's own without a main window.
    int progressPosition() const;
    QString elapsedSeconds() const;
    void setOptionControlsEnabled(bool on);
    void setStartButtonCaption(bool stop);
    // Errors of timers and component events go to the application's handler.
    void reportError(std::exception_ptr error);
    // The start's steps after the detection: the session opened with body `index` (-1: the
    // only one), then the remote mode.
    void openSession(int index, const StartDone& done, const StartDone& failed);
    void logCameraInfo();
    void remoteModeOpened();
    void startEnded(std::exception_ptr failure);
    // The stop's and the disconnection's steps on the window thread, before and after the
    // camera's part.
    std::exception_ptr beginStop();
    bool beginDisconnect();
    void endDisconnect(std::exception_ptr failure);

    TRemoteHost* m_host;
    std::unique_ptr<TWindowServices> m_services;
    std::unique_ptr<TFormSelectCamera> m_ownSelectCamera;
    // What the download's job did after the download: the file put in place (else the
    // system's error code), then the count of pictures left on the camera read.
    struct DownloadEnd {
        bool replaced = false;
        int replaceError = 0;
        int32_t left = kPicturesLeftUnknown;
        std::exception_ptr leftFailure;
    };
    // The download job's end on the window's thread: the picture put in place, or the one box
    // that tells the shot is lost or stays on the camera.
    void pictureDownloaded(std::exception_ptr failure, const QString& part, const QString& target,
                           EdsDirectoryItemRef picture, const DownloadEnd& end);
    // The camera is told whether it may drop its copy of `picture`, which the session holds
    // (a camera job, as the camera may take its time).
    void finishPicture(EdsDirectoryItemRef picture, bool safe);
    // Gives the completed downloads to the main window, then ends the wait pointer.
    void handOverPictures();
    // "Pictures left: " and the count the camera gave (kPicturesLeftUnknown: none).
    void showPicturesLeft(int32_t left);
    void restoreCursor();

    // Completed downloads whose last progress report has not yet been handed to the main window.
    int m_picturesToHandOver = 0;
    // The last of them, still on the camera until the main window has stored it.
    EdsDirectoryItemRef m_pictureToStore = nullptr;
    bool m_downloading = false;  // a download job is on its way
    bool m_starting = false;  // a start's jobs are on their way
    bool m_settingsWriting = false;  // a write of the page's values with the live view on
    // `work` as a camera job of the page, the live view's frames held meanwhile (one
    // conversation with the camera at a time); `end` on the window thread with the failure.
    void runPageJob(std::function<void()> work, StartDone end);
    // A page job that does `before` with the camera, then reads its values into the page.
    void readIntoPage(std::function<void(TCamRemote&)> before, StartDone done);
    // What reports a failure to the application's handler, for the operator's clicks.
    StartDone toldToTheOperator();
    // The page's buttons that start camera work: on in remote mode (EnableButtons), off while
    // a camera job runs.
    bool m_pageButtonsOn = false;
    bool m_cameraJobsBusy = false;
    void showPageButtons();
    std::vector<StartDone> m_startWaiting;
    bool m_captionSaysStop = false;  // the start button reads "&Stop remote process"
    // A run of frames refused for their size has had its one line in the debug log.
    // Frames refused for their size since the last frame shown (-1: the run was told), and when
    // the first of them came.
    int m_oversizedFrames = 0;
    std::chrono::steady_clock::time_point m_oversizedSince;
};

}  // namespace vimago
