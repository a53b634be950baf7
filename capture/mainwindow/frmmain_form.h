#pragma once
#include <QList>
#include <QString>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMainWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QTimer;
class QToolButton;
class QWidget;

namespace vimago {

class TImage;
class TSizeRect;
class TStWMDataCopy;

// The background tick of the photo-preparation panel and the font it is drawn in, one the
// installation brings (fonts-dejavu-core).
inline constexpr char16_t kTick = u'\u2713';
inline constexpr const char* kTickFont = "DejaVu Sans";

// The status bar's two panels: what a topic that reports there gets instead of the whole form.
struct TStatusLine {
    // The text of panel 0 or 1; any other panel reads empty and takes nothing.
    QString Text(int panel) const;
    void SetText(int panel, const QString& text) const;

    QLabel* Panels[2];
};

// The camera side's controls. The accept buttons are here because the live view takes them
// away while it runs, the photo view and face frame because the camera finds the face.
struct TCameraControls {
    QTimer* TimerUpdateViewfinder;
    QTimer* TimerWakeUp;
    QFrame* pnlCameraControl;
    QFrame* pnlCameraInfo;
    QFrame* pnlApertureControl;
    QSlider* TrackBarAperture;
    TImage* FotoView;
    TImage* Image;
    TSizeRect* sr;
    QToolButton* btnCameraControl;
    QToolButton* BtnVideo;
    QPushButton* btnShoot;
    QPushButton* btnBlizej;
    QPushButton* btnDalej;
    QFrame* pnlViewControl;
    QSlider* TrackBarLight;
    QPushButton* btnZatwierdz;
    QToolButton* btnZatwierdzExt;
    QProgressBar* ProgressBar;
    QToolButton* btnInitCamera;
    TStatusLine Status;
};

// The photo area's controls. The shoot and accept buttons and the output's view buttons are
// here too: a photo coming or going, and the eye mode, change what they may do.
struct TPhotoAreaControls {
    QFrame* pnlPhoto;
    TImage* Foto;
    TImage* FotoView;
    TImage* Image;
    TImage* imgObrys;
    TSizeRect* sr;
    TSizeRect* srLeftEye;
    TSizeRect* srRightEye;
    TSizeRect* srRGB;
    QFrame* gr1;
    QFrame* gr6;
    QFrame* gr7;
    QFrame* gr8;
    QToolButton* btnPhotoPrepare;
    QToolButton* btnCameraControl;
    QFrame* pnlCameraControl;
    QPushButton* btnShoot;
    QFrame* pnlPhotoCorr;
    QComboBox* cbPrintouts;
    QPushButton* btnZatwierdz;
    QToolButton* btnZatwierdzExt;
    QPushButton* btnClear;
    QAction* Wyczy1;
    QAction* mnuPrzywrocZdjecie;
    QPushButton* btnKorektaKoloru;
    QPushButton* btnRotateControl;
    QToolButton* btnLeftEye;
    QToolButton* btnRightEye;
    QPushButton* btnRotate;
    QToolButton* btnSelection;
    QToolButton* btnRGB;
    QToolButton* btnShowBackgr;
    TStatusLine Status;
};

// The output's controls: the printout list, the accept road with its menu, the colour readout
// and the background check. The face frame and its contour are here because the printout
// gives them their proportion and outline.
struct TOutputControls {
    TImage* FotoView;
    TImage* Image;
    TImage* imgObrys;
    TSizeRect* sr;
    TSizeRect* srRGB;
    QComboBox* cbPrintouts;
    QLabel* lblDest;
    QPushButton* btnZatwierdz;
    QToolButton* btnZatwierdzExt;
    QMenu* popupZatwierdzExt;
    QAction* mnuDrukuj4zdjcia1;
    QList<QAction*> jpegDpiItems;
    QList<QAction*> tiffDpiItems;
    QList<QAction*> bmpDpiItems;
    QAction* mnuTylkozapisdopliku1;
    QToolButton* btnSelection;
    QToolButton* btnRGB;
    QLabel* lblRPointed;
    QLabel* lblGPointed;
    QLabel* lblBPointed;
    QLabel* lblMeanRPointed;
    QLabel* lblMeanGPointed;
    QLabel* lblMeanBPointed;
    QLabel* lblBackgrReq;
    QToolButton* btnShowBackgr;
    QLabel* lblBackgrOk;
    TStatusLine Status;
};

// The language's and photo sources' controls. The lens and connect buttons are here because a
// switch writes their captions itself, the accept and restore commands because a photo source
// enables them.
struct TLanguageControls {
    QPushButton* btnBlizej;
    QPushButton* btnDalej;
    QPushButton* btnZatwierdz;
    QToolButton* btnZatwierdzExt;
    QAction* mnuPrzywrocZdjecie;
    QAction* Kalibracjadrukrki1;
    QAction* Zdjcietestowe1;
    QAction* Przykadzdjdoprawajazdy1;
    QPushButton* btnReadFile;
    QPushButton* btnKorektaKoloru;
    QToolButton* SpeedButton1;
    QPushButton* btnUstawienia;
    QToolButton* btnInitCamera;
    QToolButton* speedLanguage;
    QAction* PLPolski1;
    QAction* ENEnglish1;
    QAction* FRFranais1;
    QAction* NLNederlands1;
    TStatusLine Status;
};

// The dialogs need only the output menu: the photo browser shows it as its own.
struct TDialogsControls {
    QMenu* popupZatwierdzExt;
};

// The components of the capture program's main window, each named as the language files and
// the tests know it: the photo area in the middle, the camera and photo panels on the right,
// the status panel and the status bar at the bottom. It lays them out and nothing more; what
// they do belongs to the window's topics.
struct TMainForm {
    // Makes the components on the window, which owns them.
    explicit TMainForm(QMainWindow& window);
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // The text of a status bar panel (0 or 1).
    QString StatusText(int panel) const;
    void SetStatusText(int panel, const QString& text);

    // What each topic of the window is given of the components.
    TStatusLine StatusLine() const;
    TCameraControls CameraControls() const;
    TPhotoAreaControls PhotoAreaControls() const;
    TOutputControls OutputControls() const;
    TLanguageControls LanguageControls() const;
    TDialogsControls DialogsControls() const;

    TStWMDataCopy* StWMDataCopy1;  // receiver of the command line of a second start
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


private:
    QWidget* buildCameraInfoPanel();
    QWidget* buildPhotoArea();
    QWidget* buildControlPanel();
    QWidget* buildCameraControlPanel();
    QWidget* buildPhotoCorrPanel();
    QWidget* buildStatusPanel();
    void buildStatusBar();

    QMainWindow* m_window;
};

}  // namespace vimago
