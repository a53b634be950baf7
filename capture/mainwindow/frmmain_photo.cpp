// The main window's photo: reception of camera pictures, the photo area with its guide lines
// and face frame, and the eye markers with the eye-level rotation.
#include "capture/mainwindow/frmmain.h"

#include "camera/appexception.h"
#include "capture/mainwindow/eyemarkers.h"
#include "capture/widgets/imagebox.h"
#include "capture/mainwindow/photoarea.h"
#include "capture/datamodule/photonames.h"
#include "capture/mainwindow/photoreception.h"
#include "capture/widgets/sizerect.h"
#include "capture/widgets/waitcursor.h"
#include "capture/mainwindow/windowstart.h"
#include "common/langfile.h"
#include "platform/programfolder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace vimago {

namespace {

// Runs a handler when its object is resized (the photo panel's re-layout).
class ResizeWatch : public QObject {
public:
    ResizeWatch(QObject* watched, std::function<void()> onResize)
        : QObject(watched), m_onResize(std::move(onResize))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == parent())
            m_onResize();
        return false;
    }

private:
    std::function<void()> m_onResize;
};

constexpr int kExifOutputKind = 4;
const QString kSamplePassport = QStringLiteral("P_paszport.bmp");
const QString kSampleLicence = QStringLiteral("P_PJ.bmp");
const QString kCalibration = QStringLiteral("PhotoKal.bmp");
const QString kBrowserPicture = QStringLiteral("Plik");

QPen withStyle(QPen pen, Qt::PenStyle style)
{
    pen.setStyle(style);
    return pen;
}

void setFramePen(TSizeRect* marker, Qt::PenStyle style)
{
    marker->setNormalPen(withStyle(marker->NormalPen(), style));
    marker->setActivePen(withStyle(marker->ActivePen(), style));
}

}  // namespace

// ---------------------------------------------------------------- reception and names

TPhotoNames TfrmMain::PhotoNames() const
{
    TPhotoNames names;
    names.PhotoFolder = PhotoFolderOnDisk();
    names.FileNameFormat = FileNameFormat;
    names.FilePathStructure = FilePathStructure;
    return names;
}

QString TfrmMain::MakePhotoFileName(const QString& prefix, const QString& suffix, double time)
{
    return PhotoNames().MakePhotoFileName(prefix, suffix, time);
}

QString TfrmMain::NewPhotoFilePath(const QString& prefix, const QString& suffix,
                                   const QString& extension)
{
    return PhotoNames().NewPhotoFilePath(prefix, suffix, extension);
}

QString TfrmMain::BrowserExifSource() const
{
    return PhotoCanvas && PhotoCanvas->ExifPhoto ? PhotoCanvas->ExifPhoto->FileName : QString();
}

void TfrmMain::ShowCurrentPhoto(TPhotoView before)
{
    const TCurrentPhoto& photo = Photo();
    const TPhotoView now = photo.View();
    FotoView->setPicture(photo.Picture());
    Foto->setPicture(photo.Loaded());
    if (PhotoCanvas && PhotoCanvas->ExifPhoto && !photo.ExifSource().isEmpty())
        PhotoCanvas->ExifPhoto->FileName = photo.ExifSource();
    if (before == TPhotoView::Normal && now != TPhotoView::Normal)
        sr->hide();
    if (before != TPhotoView::Normal && now == TPhotoView::Normal) {
        // The view's controls are released with it; the face frame comes back.
        sr->show();
        btnRGB->setChecked(false);
        btnShowBackgr->setChecked(false);
        btnSelection->setChecked(false);
    }
    // The probe shows exactly while its view lasts.
    if (now == TPhotoView::Probe && before != TPhotoView::Probe) {
        srRGB->show();
        srRGB->raise();
    } else if (now != TPhotoView::Probe) {
        srRGB->hide();
    }
}

void TfrmMain::PhotoTaken()
{
    auto last = [this] {
        btnShoot->setEnabled(true);
        FormResize();
    };
    try {
        WaitCursor busy;
        // Nothing of the current photo changes until the new one is stored and decoded.
        TReceivedPhoto photo = ReceiveCameraPhoto(
            PhotoNames(), resolveInProgramFolder(QLatin1String(kCameraDownloadFile)),
            CameraOrientation, PhotoCanvas ? PhotoCanvas->ExifPhoto.get() : nullptr);
        Photo().ReceiveCamera(photo.Picture, photo.File, photo.File);
        ResetEyePoints();
        btnZatwierdz->setEnabled(true);
        btnZatwierdzExt->setEnabled(!PhotoCanvas || PhotoCanvas->GetPrintDest() != kExifOutputKind);
        const QImage& shown = Photo().Picture();
        SetStatusText(1, LangText(QStringLiteral("Zdjęcie"), QStringLiteral("sPhotoSpace"))
                             + QStringLiteral(" %1x%2 ").arg(shown.width()).arg(shown.height())
                             + LangText(QStringLiteral("pikseli"), QStringLiteral("sPixels")));
        UpdateEyeControls(true);
        PhotoReceived = true;
        ShowPanel(1);
    } catch (...) {
        last();
        throw;
    }
    last();
}

// ---------------------------------------------------------------- photo area

void TfrmMain::FitViewRect(int pictureWidth, int pictureHeight)
{
    const int W = pnlPhoto->width();
    const int H = pnlPhoto->height();
    LastFrameHeight = H;
    LastFrameWidth = W;
    const QRect view = vimago::FitViewRect(pictureWidth, pictureHeight, W, H);
    ViewLeft = view.left();
    ViewTop = view.top();
    ViewWidth = view.width();
    ViewHeight = view.height();
}

void TfrmMain::ShowGuideLines()
{
    if (!PhotoAreaReady)
        return;
    const TGuideLines g =
        GuideLinesFor(QRect(ViewLeft, ViewTop, ViewWidth, ViewHeight),
                      {GuideXPercent, GuideYPercent, EyeLine1Percent, EyeLine2Percent});
    gr1->setGeometry(g.gr1);
    gr6->setGeometry(g.gr6);
    gr7->setGeometry(g.gr7);
    gr8->setGeometry(g.gr8);
    for (QFrame* line : {gr1, gr6, gr7, gr8}) {
        line->show();
        line->raise();
    }
    // The frame and the markers stay above the lines.
    sr->raise();
    srLeftEye->raise();
    srRightEye->raise();
    srRGB->raise();
}

void TfrmMain::FormResize()
{
    if (!PhotoAreaReady)
        return;
    pnlControl->setFixedWidth(180);
    const QSize photo = Photo().Picture().size();
    FitViewRect(photo.width(), photo.height());
    FotoView->setGeometry(ViewLeft, ViewTop, ViewWidth, ViewHeight);
    if (!Image->isHidden()) {
        const QSize live = LiveImageFitSize(CameraOrientation);
        if (live.isEmpty()) {
            ViewLeft = ViewTop = ViewWidth = ViewHeight = 0;
        } else {
            FitViewRect(live.width(), live.height());
        }
        Image->setGeometry(ViewLeft, ViewTop, ViewWidth, ViewHeight);
    }
    ShowGuideLines();
    sr->setTop(gr1->y() + 20);
    sr->setLeft(gr1->x() - sr->Width() / 2);
    if (OnlineViewEnabled) {
        sr->setVisible(Image->isHidden());
        FotoView->setVisible(Image->isHidden());
    }
    if (!sr->isHidden()) {
        srMouseMove(0, 0);
        if (NewerEOS && CameraFaceRect.Left > 0) {
            PlaceFrameOnFace();
            srMouseMove(0, 0);
        }
    }
    if (!srRightEye->isHidden())
        srRightEyePaint();
    if (!srLeftEye->isHidden())
        srLeftEyePaint();
}

void TfrmMain::srMouseMove(int x, int y)
{
    if (PhotoAreaCalls.ShowPixelColor)
        PhotoAreaCalls.ShowPixelColor(x + sr->Left() - FotoView->x(), y + sr->Top() - FotoView->y());
    int a = 350, b = 450;
    if (PhotoCanvas && !cbPrintouts->currentText().isEmpty()) {
        a = PhotoCanvas->GetAspectWidth();
        b = PhotoCanvas->GetAspectHeight();
    }
    TFrameMemory memory{LastFrameWidth, LastFrameHeight, FrameCentreX};
    const QRect frame = ApplyFaceFrameRule(sr->geometry(), FotoView->geometry(),
                                           Photo().Picture().size(), a, b, memory);
    LastFrameWidth = memory.LastFrameWidth;
    LastFrameHeight = memory.LastFrameHeight;
    sr->setBounds(frame.left(), frame.top(), frame.width(), frame.height());
    FrameCentreX = sr->Left() + sr->Width() / 2;
}

void TfrmMain::srPaint()
{
    QPainter* canvas = sr->Canvas();
    const QImage& outline = imgObrys->Picture();
    if (canvas && !outline.isNull())
        canvas->drawImage(sr->rect(), outline);
}

void TfrmMain::btnClearClick()
{
    auto last = [this] {
        SetStatusText(1, LangText(QStringLiteral("Brak zdjęcia"), QStringLiteral("sNoPhoto")));
    };
    try {
        WaitCursor busy;
        ResetEyePoints();
        mnuPrzywrocZdjecie->setEnabled(false);
        PhotoReceived = false;
        btnZatwierdz->setEnabled(false);
        btnZatwierdzExt->setEnabled(false);
        UpdateEyeControls(false);
        PhotoAreaReady = true;
        const QSize blank = BlankPhotoSize(CameraOrientation);
        BlankPhotoWidth = blank.width();
        BlankPhotoHeight = blank.height();
        Photo().Clear(blank);
        FormResize();
    } catch (...) {
        last();
        throw;
    }
    last();
}

void TfrmMain::mnuPrzywrocZdjecieClick()
{
    mnuPrzywrocZdjecie->setEnabled(false);
    const QString file = Photo().File();
    if (file.isEmpty())
        return;
    if (file == kSamplePassport || file == kSampleLicence || file == kCalibration) {
        if (PhotoAreaCalls.RestoreSample)
            PhotoAreaCalls.RestoreSample(file);
        return;
    }
    if (file == kBrowserPicture) {
        if (PhotoAreaCalls.RestoreBrowserPicture && !PhotoAreaCalls.RestoreBrowserPicture())
            return;
    } else {
        Photo().ReceiveCamera(LoadPhotoFile(file, CameraOrientation), file, Photo().ExifSource());
    }
    ResetEyePoints();
    UpdateEyeControls(true);
    FormResize();
}

void TfrmMain::ShowPanel(int which)
{
    if (CameraReady)
        btnCameraControl->setEnabled(true);
    else
        which = 1;
    if (which == 0) {
        RestoreWorkingBitmap();
        btnCameraControl->setChecked(true);
        pnlPhotoCorr->setVisible(btnPhotoPrepare->isChecked());
        pnlCameraControl->setVisible(!btnPhotoPrepare->isChecked());
    } else {
        btnPhotoPrepare->setChecked(true);
        pnlPhotoCorr->show();
        pnlCameraControl->hide();
        if (BtnVideo->isChecked()) {
            BtnVideo->setChecked(false);
            BtnVideoClick();
        }
    }
}

// ---------------------------------------------------------------- eye markers

void TfrmMain::UpdateEyeControls(bool enable)
{
    const TEyeControls c =
        EyeControlsFor(enable, !Photo().File().isEmpty(), !cbPrintouts->currentText().isEmpty(),
                       EyesLevelled, LeftEyePoint, RightEyePoint);
    btnKorektaKoloru->setEnabled(c.ColourCorrection);
    btnRotate->setEnabled(c.Rotate);
    btnRotateControl->setEnabled(c.EyeMode);
    btnLeftEye->setEnabled(c.EyeMode);
    btnRightEye->setEnabled(c.EyeMode);
    if (!c.EyeMode) {
        btnLeftEye->setChecked(false);
        btnRightEye->setChecked(false);
        // Releasing the mode's button ends the mode: markers away, the face frame back.
        if (btnRotateControl->isChecked()) {
            btnRotateControl->setChecked(false);
            btnRotateControlClick();
        }
    }
}

void TfrmMain::btnRotateControlClick()
{
    RestoreWorkingBitmap();
    const bool down = btnRotateControl->isChecked();
    sr->setVisible(!down);
    if (down) {
        srLeftEye->setVisible(EyePointSet(LeftEyePoint));
        srRightEye->setVisible(EyePointSet(RightEyePoint));
        if (!btnShowBackgr->isHidden())
            btnShowBackgr->setEnabled(false);
        if (btnRGB->isChecked()) {
            btnRGB->setChecked(false);
            if (PhotoAreaCalls.btnRGBClick)
                PhotoAreaCalls.btnRGBClick();
        }
        btnRGB->setEnabled(false);
        btnSelection->setEnabled(false);
    } else {
        srLeftEye->hide();
        srRightEye->hide();
        if (!btnShowBackgr->isHidden())
            btnShowBackgr->setEnabled(true);
        btnSelection->setEnabled(true);
        btnRGB->setEnabled(true);
    }
}

void TfrmMain::btnLeftEyeClick()
{
    btnRotateControl->setChecked(true);
    btnRotateControlClick();
}

void TfrmMain::btnRightEyeClick()
{
    btnRotateControl->setChecked(true);
    btnRotateControlClick();
}

void TfrmMain::FotoViewMouseUp(int x, int y)
{
    const QRect view = FotoView->geometry();
    if (btnLeftEye->isChecked() && srLeftEye->isHidden()) {
        srLeftEye->move(MarkerPlaceForClick(x, y, srLeftEye->size(), view));
        srLeftEye->show();
        srLeftEye->raise();
        srLeftEyeMouseUp();
    }
    if (btnRightEye->isChecked() && srRightEye->isHidden()) {
        srRightEye->move(MarkerPlaceForClick(x, y, srRightEye->size(), view));
        srRightEye->show();
        srRightEye->raise();
        srRightEyeMouseUp();
    }
}

static void takeEyePoint(TfrmMain& w, TSizeRect* marker, QPoint& point)
{
    point = EyePointFromMarker(marker->geometry(), w.FotoView->geometry(), w.Photo().Picture().size());
    if (EyePointSet(w.LeftEyePoint) && EyePointSet(w.RightEyePoint))
        w.btnRotate->setEnabled(true);
}

static void paintEyeMarker(TfrmMain& w, TSizeRect* marker, const QPoint& point, bool left)
{
    const QImage& photo = w.Photo().Picture();
    if (!MarkerPaintedOn(left, photo.width()))
        return;
    const QRect view = w.FotoView->geometry();
    const QSize size = marker->size();
    const bool hovered = marker->NormalPen().style() != Qt::NoPen;
    if (!hovered) {
        const QPoint wanted = MarkerPlaceForEyePoint(point, size, view, photo.size());
        if (MarkerOffItsPoint(marker->pos(), wanted))
            marker->move(wanted);
    }
    QPainter* canvas = marker->Canvas();
    if (!canvas)
        return;
    if (hovered && MagnifierShown(left, view.height(), photo.height())) {
        const TMagnifier m =
            MagnifierFor(EyePointFromMarker(marker->geometry(), view, photo.size()), size);
        canvas->drawImage(m.Target, photo, m.Source);
    }
    canvas->setPen(QPen(Qt::yellow, 1));
    const int cx = size.width() / 2, cy = size.height() / 2;
    canvas->drawLine(cx, cy - 11, cx, cy + 11);
    canvas->drawLine(cx - 11, cy, cx + 11, cy);
}

void TfrmMain::srLeftEyeMouseUp()
{
    takeEyePoint(*this, srLeftEye, LeftEyePoint);
}

void TfrmMain::srRightEyeMouseUp()
{
    takeEyePoint(*this, srRightEye, RightEyePoint);
}

void TfrmMain::srLeftEyeMouseEnter()
{
    setFramePen(srLeftEye, Qt::SolidLine);
}

void TfrmMain::srRightEyeMouseEnter()
{
    setFramePen(srRightEye, Qt::SolidLine);
}

void TfrmMain::srLeftEyeMouseLeave()
{
    setFramePen(srLeftEye, Qt::NoPen);
}

void TfrmMain::srRightEyeMouseLeave()
{
    setFramePen(srRightEye, Qt::NoPen);
}

void TfrmMain::srLeftEyePaint()
{
    paintEyeMarker(*this, srLeftEye, LeftEyePoint, true);
}

void TfrmMain::srRightEyePaint()
{
    paintEyeMarker(*this, srRightEye, RightEyePoint, false);
}

void TfrmMain::btnRotateClick()
{
    WaitCursor busy;
    // Two equal points give no direction: the photo stays as it is.
    if (!Photo().Edit([this](QImage& picture) {
            return LevelEyes(picture, LeftEyePoint, RightEyePoint);
        }))
        return;
    mnuPrzywrocZdjecie->setEnabled(true);
    btnRotateControl->setChecked(false);
    btnRotateControlClick();
    EyesLevelled = true;
    UpdateEyeControls(false);
}

// ---------------------------------------------------------------- wiring

void TfrmMain::ConnectPhotoArea()
{
    const QString wired = QStringLiteral("photoAreaWiring");
    if (pnlPhoto->findChild<QObject*>(wired, Qt::FindDirectChildrenOnly))
        return;
    // Every handler reports its errors the way a window event does.
    auto guarded = [this](auto handler) { return guardedSlot(this, handler); };
    auto handler = [this](auto body) { return guardedHandler(this, body); };
    (new ResizeWatch(pnlPhoto, guarded([this] { FormResize(); })))->setObjectName(wired);
    sr->OnMouseMove = handler([this](TSizeRect*, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
        srMouseMove(x, y);
    });
    sr->OnPaint = handler([this](TSizeRect*) { srPaint(); });
    FotoView->OnMouseUp = handler([this](TImage*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        FotoViewMouseUp(x, y);
    });
    srLeftEye->OnMouseUp = handler([this](TSizeRect*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        srLeftEyeMouseUp();
    });
    srRightEye->OnMouseUp = handler([this](TSizeRect*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        srRightEyeMouseUp();
    });
    srLeftEye->OnMouseEnter = handler([this](TSizeRect*) { srLeftEyeMouseEnter(); });
    srRightEye->OnMouseEnter = handler([this](TSizeRect*) { srRightEyeMouseEnter(); });
    srLeftEye->OnMouseLeave = handler([this](TSizeRect*) { srLeftEyeMouseLeave(); });
    srRightEye->OnMouseLeave = handler([this](TSizeRect*) { srRightEyeMouseLeave(); });
    srLeftEye->OnPaint = handler([this](TSizeRect*) { srLeftEyePaint(); });
    srRightEye->OnPaint = handler([this](TSizeRect*) { srRightEyePaint(); });
    // A marker starts with the solid pen.
    setFramePen(srLeftEye, Qt::SolidLine);
    setFramePen(srRightEye, Qt::SolidLine);

    connect(btnClear, &QPushButton::clicked, this, guarded([this] { btnClearClick(); }));
    connect(Wyczy1, &QAction::triggered, this, guarded([this] { Wyczy1Click(); }));
    connect(mnuPrzywrocZdjecie, &QAction::triggered, this, guarded([this] { mnuPrzywrocZdjecieClick(); }));
    connect(btnPhotoPrepare, &QToolButton::clicked, this, guarded([this] { btnPhotoPrepareClick(); }));
    connect(btnRotateControl, &QPushButton::clicked, this, guarded([this] { btnRotateControlClick(); }));
    connect(btnLeftEye, &QToolButton::clicked, this, guarded([this] { btnLeftEyeClick(); }));
    connect(btnRightEye, &QToolButton::clicked, this, guarded([this] { btnRightEyeClick(); }));
    connect(btnRotate, &QPushButton::clicked, this, guarded([this] { btnRotateClick(); }));
}

}  // namespace vimago
