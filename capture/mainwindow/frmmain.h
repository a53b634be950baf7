#pragma once
#include "capture/mainwindow/currentphoto.h"
#include "capture/datamodule/runcommand.h"
#include "capture/datamodule/settingsfile.h"
#include "printout/photocanvas.h"
#include "printout/reportpage.h"
#include "printout/xmleventparser.h"

#include <QMainWindow>
#include <QPoint>
#include <QTimer>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QToolButton;

namespace vimago {

class TImage;
class TSizeRect;
class TStWMDataCopy;

// The background tick of the photo-preparation panel and the font it is drawn in, one the
// installation brings (fonts-dejavu-core).
inline constexpr char16_t kTick = u'\u2713';
inline constexpr const char* kTickFont = "DejaVu Sans";

// Left, top, right and bottom of the face the camera found, in per mille of the live image.
struct TFaceRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// The capture program's main window: the photo area in the middle, the camera and photo
// panels on the right, the status panel and the status bar at the bottom. The settings it
// mirrors live in TMainSettings, which other windows read and write through this window.
class TfrmMain : public QMainWindow, public TMainSettings {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---- components ----
    TStWMDataCopy* StWMDataCopy1;  // receiver of the command line of a second start
    std::unique_ptr<TReport> frReport;
    TXmlEventParser XpParserReport;
    QTimer* TimerUpdateViewfinder;
    QTimer* TimerWakeUp;

    // Left information panel, covered by the aperture slider's panel.
    QFrame* pnlCameraInfo;
    QFrame* pnlApertureControl;
    QSlider* TrackBarAperture;
    QLabel* lblApertureTop1;
    QLabel* lblApertureTop2;
    QLabel* lblApertureBottom;
    QLabel* lblDistance[9];

    // Photo area.
    QFrame* pnlPhoto;
    TImage* Foto;  // the photo as loaded, never shown
    TImage* FotoView;
    TImage* Image;  // live view
    TImage* imgObrys;
    TSizeRect* sr;
    TSizeRect* srLeftEye;
    TSizeRect* srRightEye;
    TSizeRect* srRGB;
    QFrame* gr1;
    QFrame* gr6;
    QFrame* gr7;
    QFrame* gr8;
    QLabel* Label32;
    QFrame* splitLine;

    // Right-hand panel.
    QFrame* pnlControl;
    QToolButton* btnPhotoPrepare;
    QToolButton* btnCameraControl;

    QFrame* pnlCameraControl;
    QToolButton* BtnVideo;
    QPushButton* btnShoot;
    QPushButton* btnBlizej;
    QPushButton* btnDalej;
    QFrame* pnlViewControl;
    QSlider* TrackBarLight;
    QLabel* lblLightTop1;
    QLabel* lblLightTop2;
    QLabel* lblLightBottom;

    QFrame* pnlPhotoCorr;
    QLabel* lblPrintoutCaption;
    QComboBox* cbPrintouts;
    QLabel* lblDestCaption;
    QLabel* lblDest;
    QPushButton* btnZatwierdz;
    QToolButton* btnZatwierdzExt;
    QMenu* popupZatwierdzExt;
    QAction* mnuDrukuj4zdjcia1;
    QMenu* mnuJpeg;
    QMenu* mnuTiff;
    QMenu* mnuBmp;
    QList<QAction*> jpegDpiItems;  // tags 150 ... 1200 in the action's data
    QList<QAction*> tiffDpiItems;
    QList<QAction*> bmpDpiItems;
    QAction* mnuTylkozapisdopliku1;
    QPushButton* btnClear;
    QToolButton* btnExtra;
    QMenu* popupExtra;
    QAction* Wyczy1;
    QAction* mnuPrzywrocZdjecie;
    QAction* Kalibracjadrukrki1;
    QAction* Zdjcietestowe1;
    QAction* Przykadzdjdoprawajazdy1;
    QPushButton* btnReadFile;
    QPushButton* btnKorektaKoloru;
    QPushButton* btnRotateControl;
    QToolButton* btnLeftEye;
    QToolButton* btnRightEye;
    QPushButton* btnRotate;
    QToolButton* btnSelection;
    QToolButton* btnRGB;
    QGroupBox* gbRGBPointed;
    QLabel* lblRPointed;
    QLabel* lblGPointed;
    QLabel* lblBPointed;
    QLabel* lblMeanCaption;
    QLabel* lblMeanRPointed;
    QLabel* lblMeanGPointed;
    QLabel* lblMeanBPointed;
    QGroupBox* gbReqBackgr;
    QLabel* lblBackgrReq;
    QToolButton* btnShowBackgr;
    QLabel* lblBackgrOk;

    // Status panel and status bar.
    QFrame* pnlStatus;
    QToolButton* SpeedButton1;
    QPushButton* btnUstawienia;
    QProgressBar* ProgressBar;
    QToolButton* btnInitCamera;
    QToolButton* speedLanguage;
    QMenu* menuLanguage;
    QAction* PLPolski1;
    QAction* ENEnglish1;
    QAction* FRFranais1;
    QAction* NLNederlands1;
    QPushButton* BitBtn1;
    QStatusBar* StatusBar;
    QLabel* StatusPanel[2];

    // The text of a status bar panel (0 or 1).
    QString StatusText(int panel) const;
    void SetStatusText(int panel, const QString& text);

    // ---- fields set at start-up ----
    std::unique_ptr<TPhotoCanvas> PhotoCanvas;
    bool PasswordFree = true;
    QString LanguageFile;
    int CameraReady = 0;
    bool NewerEOS = false;
    TFaceRect CameraFaceRect;
    int LastFrameWidth = 350;
    int LastFrameHeight = 450;
    int BlankPhotoWidth = 1200;
    int BlankPhotoHeight = 1600;
    // Eye points in photo pixels (x 0: unset) and whether the eyes were levelled.
    QPoint LeftEyePoint;
    QPoint RightEyePoint;
    bool EyesLevelled = false;

    void ResetEyePoints();

    // ---- window events ----
    void FormCreate();
    // False when a step stopped the showing (an error was shown).
    bool FormShow();
    void FormClose();
    void StWMDataCopy1DataReceived(const QString& text);
    // Closes the window now, or right after its showing when that is under way (a close in
    // the middle of the camera start would leave the start to fail on a closed camera).
    void RequestClose();
    // Closes the window, and so ends the program, once the current events are handled and no
    // question is open.
    void EndProgramSoon();
    // Called once the window has closed; the program ends its message loop there.
    std::function<void()> OnClosed;

    // ---- section: camwin (camera session, live view, shooting controls) ----
    // The remote-control window, made by the program after this window (not owned). Giving it
    // makes this window its host and wires the camera controls.
    class TFormRemote* FormRemote = nullptr;
    void SetFormRemote(class TFormRemote* form);
    // What the remote-control window reports to: this window.
    class TRemoteHost& RemoteHost();
    class TMainCamera& Camera();
    bool InitCamera(bool atProgramStart);
    bool ConnectCamera();
    bool DisconnectCamera();
    void BtnVideoClick();
    void btnInitCameraClick();
    void btnCameraControlClick();
    void TimerUpdateViewfinderTimer();
    void TimerWakeUpTimer();
    void btnShootClick();
    void btnShootMouseEnter();
    void btnShootMouseLeave();
    void AutoFocusStart();
    void AutoFocusStop();
    void btnDalejMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void btnBlizejMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void btnDalejClick() {}
    void btnBlizejClick() {}
    void TrackBarApertureChange();
    void TrackBarApertureKeyUp() { TrackBarApertureChange(); }
    void TrackBarLightChange();
    void TrackBarLightKeyUp() { TrackBarLightChange(); }
    void PlaceFrameOnFace();
    // The camera's pauses (reconnection, busy answers, after a shot); empty: a plain sleep,
    // during which no other handler of the window runs.
    std::function<void(int ms)> CameraPause;
    class CameraWindowHost;
    class CameraRemoteWindow;
    class RemoteHostOfWindow;
    std::shared_ptr<CameraWindowHost> m_cameraHost;
    std::shared_ptr<CameraRemoteWindow> m_cameraRemote;
    std::shared_ptr<RemoteHostOfWindow> m_remoteHost;
    std::shared_ptr<class TMainCamera> m_camera;
    // ---- end section ----

    // ---- section: photo (reception, photo area, eye markers) ----
    // The current photo, its file, view state and working copy. Every source changes it
    // through its transitions; the photo view shows it.
    TCurrentPhoto& Photo() { return *m_photo; }
    const TCurrentPhoto& Photo() const { return *m_photo; }
    std::unique_ptr<TCurrentPhoto> m_photo;
    bool PhotoReceived = false;
    // The rectangle of the last FitViewRect, in the photo panel.
    int ViewLeft = 0;
    int ViewTop = 0;
    int ViewWidth = 0;
    int ViewHeight = 0;
    // False until the photo area has been cleared once; re-layout waits for it.
    bool PhotoAreaReady = false;
    // The face frame's horizontal centre as the frame rule left it (design: 159 + 350 / 2).
    int FrameCentreX = 334;

    // Photo reception and file names.
    class TPhotoNames PhotoNames() const;
    // The stamp for a file written now (time < 0) relative to the photo folder, folders made.
    QString MakePhotoFileName(const QString& prefix, const QString& suffix, double time = -1);
    // Photo folder + stamp + extension, never the name of a file already there.
    QString NewPhotoFilePath(const QString& prefix, const QString& suffix,
                             const QString& extension);
    void PhotoTaken();
    // The EXIF source the photo browser left on the engine (its picture's file, or the one
    // before it when it was cancelled); empty without an engine.
    QString BrowserExifSource() const;
    // Shows the current photo after each of its transitions (`before`: the view it left).
    void ShowCurrentPhoto(TPhotoView before);

    // Photo area and face frame.
    void FitViewRect(int pictureWidth, int pictureHeight);
    void ShowGuideLines();
    void ShowPanel(int which);
    void FormResize();
    void srMouseMove(int x, int y);
    void srPaint();
    void btnClearClick();
    void Wyczy1Click() { btnClearClick(); }
    void mnuPrzywrocZdjecieClick();
    void btnPhotoPrepareClick() { ShowPanel(1); }

    // Eye markers and eye-level rotation.
    void UpdateEyeControls(bool enable);
    void FotoViewMouseUp(int x, int y);
    void srLeftEyeMouseUp();
    void srRightEyeMouseUp();
    void srLeftEyeMouseEnter();
    void srRightEyeMouseEnter();
    void srLeftEyeMouseLeave();
    void srRightEyeMouseLeave();
    void srLeftEyePaint();
    void srRightEyePaint();
    void btnRotateControlClick();
    void btnLeftEyeClick();
    void btnRightEyeClick();
    void btnRotateClick();

    // Routines of the neighbouring topics the photo area calls; each is skipped while unset.
    struct TPhotoAreaCalls {
        std::function<void(int x, int y)> ShowPixelColor;
        std::function<void()> btnRGBClick;
        // The sample or calibration command for its marker, run again by the restore.
        std::function<void(const QString& marker)> RestoreSample;
        // The browser's picture ("Plik") reselected and turned again into the photo view;
        // false when its file could not be read again (the operator was told, the photo
        // stays).
        std::function<bool()> RestoreBrowserPicture;
    } PhotoAreaCalls;
    // Connects the photo area's controls to the handlers above; once, after the components.
    void ConnectPhotoArea();
    // ---- end section ----

    // ---- section: output (printout selection and output, background check) ----
    // The last saved face-frame selection, or the browser's preview saved for output; the
    // printout's photo and the report variable "foto1".
    QString SelectionFile;
    // Printout list and selection.
    void LoadPrintouts();
    void cbPrintoutsChange();
    void XpParserReportAttribute(const QString& name, const QString& value, bool specified);
    void XpParserReportStartElement(const QString& name);
    void XpParserReportEndElement(const QString& name);
    // The accept road: with the accept button as sender the selection is saved and output,
    // with any other only saved.
    void btnZatwierdzClick(QObject* sender);
    void SaveSelection(const QString& photoFile);
    int SaveAsJpeg(const QString& fileName, const QImage& bitmap);
    int SaveAsTiff(const QString& fileName, QImage& bitmap);
    void mnuDrukuj4zdjcia1Click();
    void N150DPIJpegClick(QAction* item);
    void N150dpiTiffClick(QAction* item);
    void N150dpiBMPClick(QAction* item);
    void mnuTylkozapisdopliku1Click();
    // Background check and pixel colour; the view state is the current photo's.
    void ShowSelection();
    void RestoreWorkingBitmap();
    void MarkBackground();
    void ShowPixelColor(int x, int y);
    void btnSelectionClick();
    void btnShowBackgrClick();
    void lblBackgrOkClick();
    void btnRGBClick();
    void srRGBPaint();
    void FotoViewMouseMove(int x, int y);
    void FotoViewMouseLeave();
    // The photo browser, while it is shown, hands its preview to the accept road and shows
    // the road's status; each is skipped while unset.
    struct TOutputCalls {
        std::function<bool()> BrowserShown;
        std::function<QImage()> BrowserPreview;
        std::function<void(const QString& text)> SetBrowserStatus;
    } OutputCalls;
    // Connects the printout list, the parser, the accept button and its menu and the
    // background controls to the handlers above; once, after the components.
    void ConnectOutput();
    class OutputOfMain;
    std::shared_ptr<OutputOfMain> m_output;
    // ---- end section ----

    // ---- section: dialogs (settings dialog, photo browser) ----
    // The photo browser, made with the window for the whole run (owned by it).
    class TfrmReadImage* frmReadImage = nullptr;
    // Makes the browser and installs the settings dialog's maker, the two dialogs' runners
    // and the browser picture's restore; once, after the creation.
    void ConnectDialogs();
    class DialogsOfMain;
    std::shared_ptr<DialogsOfMain> m_dialogs;
    // ---- end section ----

    // ---- section: lang (language switching, password, other photo sources) ----
    // Applies a language file and stores it in "Language"; without one, the stored language.
    void SetLanguage(const QString& fileName = QString());
    void PLPolski1Click();
    void FRFranais1Click();
    void ENEnglish1Click();
    void NLNederlands1Click();
    // True when the settings may be opened (IniPassword against the default digest or the
    // typed password); sets PasswordFree.
    bool CheckPassword();
    void btnUstawieniaClick();
    void SpeedButton1Click();
    // Photo sources besides the camera: the samples, the printer calibration, the browser.
    void Zdjcietestowe1Click();
    void Przykadzdjdoprawajazdy1Click();
    void Kalibracjadrukrki1Click();
    // The report variables: "foto1" the selection file, "fotoKal" the calibration photo.
    void frReportGetValue(const QString& name, QString& value);
    void btnReadFileClick();
    void btnKorektaKoloruClick();
    // Connects the language menu, the settings and help buttons and the photo-source
    // commands to the handlers above; once. The first SetLanguage calls it too.
    void ConnectLanguageControls();
    // The photo browser's accumulated preview rotation when its picture was taken over.
    int BrowserRotation = 0;
    TProfile* IniPassword = nullptr;  // "Haslo" of "password.ini"; made by ConnectLanguageControls
    // Routines of the neighbouring topics these commands call; each is skipped while unset.
    struct TLanguageCalls {
        std::function<void()> LoadPrintouts;
        std::function<void()> cbPrintoutsChange;
        std::function<QString()> SelectionFile;
        // The settings dialog shown modally with PasswordFree, then freed: its restart flag.
        std::function<bool(bool passwordFree)> RunSettingsDialog;
        // The photo browser shown modally: true on OK, with its picture and rotation.
        std::function<bool(QImage& picture, int& rotation)> RunPhotoBrowser;
    } LanguageCalls;
    class LanguageWindowOfMain;
    class SettingsWindowOfMain;
    class PhotoSourcesOfMain;
    std::shared_ptr<LanguageWindowOfMain> m_languageWindow;
    std::shared_ptr<SettingsWindowOfMain> m_settingsWindow;
    std::shared_ptr<PhotoSourcesOfMain> m_photoSourcesWindow;
    bool m_languageControlsConnected = false;
    // ---- end section ----

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    QWidget* buildCameraInfoPanel();
    QWidget* buildPhotoArea();
    QWidget* buildControlPanel();
    QWidget* buildCameraControlPanel();
    QWidget* buildPhotoCorrPanel();
    QWidget* buildStatusPanel();
    void buildStatusBar();

    // Integration points of topics built elsewhere; each does nothing until its topic is in.
    void startLanguage();
    bool startCamera();
    void showStartPanel(bool cameraStarted);
    void clearPhotoArea();
    void stopRemoteProcess();

    bool m_shown = false;
    bool m_showing = false;
    bool m_closeRequested = false;
    bool m_closed = false;
};

// The program's main window while it exists, else null.
TfrmMain* frmMain();

}  // namespace vimago
