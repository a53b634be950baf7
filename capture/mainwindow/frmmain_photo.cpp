// The main window's photo: reception of camera pictures, the photo area with its guide lines
// and face frame, and the eye markers with the eye-level rotation.
#include "capture/mainwindow/frmmain_photo.h"

#include "camera/support/appexception.h"
#include "camera/support/camerajobs.h"
#include "capture/mainwindow/currentphoto.h"
#include "capture/mainwindow/eyemarkers.h"
#include "capture/mainwindow/frmmain_form.h"
#include "capture/widgets/imagebox.h"
#include "capture/mainwindow/photoarea.h"
#include "capture/datamodule/photonames.h"
#include "capture/mainwindow/photosources.h"
#include "capture/mainwindow/printoutoutput.h"
#include "capture/datamodule/settingsfile.h"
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
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace vimago {

namespace {

// Runs a handler when its object is resized (the photo panel's re-layout).
class ResizeWatch : public QObject {
public:
    // The watch becomes the watched object's child, so Qt deletes it together with that object;
    // the filter goes onto that same object.
    ResizeWatch(QObject* watched, std::function<void()> onResize)
        : QObject(watched), m_onResize(std::move(onResize))
    {
        watched->installEventFilter(this);
    }
    // Returning false lets the resize reach the widget as usual. The parent check keeps the
    // handler to the watched object alone.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == parent())
            m_onResize();
        return false;
    }

private:
    std::function<void()> m_onResize;
};

// The pen arrives by value, so the caller's pen is untouched and the restyled copy is returned.
QPen withStyle(QPen pen, Qt::PenStyle style)
{
    pen.setStyle(style);
    return pen;
}

// Both pens get the same style. paintEyeMarker reads a normal pen of Qt::NoPen as "not hovered",
// so a style given here also switches the marker's behaviour.
void setFramePen(TSizeRect* marker, Qt::PenStyle style)
{
    marker->setNormalPen(withStyle(marker->NormalPen(), style));
    marker->setActivePen(withStyle(marker->ActivePen(), style));
}

}  // namespace

// ---------------------------------------------------------------- reception and names

TPhotoNames TMainPhotoArea::PhotoNames() const
{
    // The names are built afresh from the settings on each call, so a changed photo folder or name
    // format takes effect on the next file.
    TPhotoNames names;
    names.PhotoFolder = m_settings.PhotoFolderOnDisk();
    names.FileNameFormat = m_settings.FileNameFormat;
    names.FilePathStructure = m_settings.FilePathStructure;
    return names;
}

QString TMainPhotoArea::MakePhotoFileName(const QString& prefix, const QString& suffix, double time)
{
    return PhotoNames().MakePhotoFileName(prefix, suffix, time);
}

QString TMainPhotoArea::NewPhotoFilePath(const QString& prefix, const QString& suffix,
                                   const QString& extension)
{
    return PhotoNames().NewPhotoFilePath(prefix, suffix, extension);
}

// The constructor registers this as the current photo's observer. The view shows the edited
// picture and Foto the loaded one.
void TMainPhotoArea::ShowCurrentPhoto(TPhotoView before)
{
    const TCurrentPhoto& photo = m_photo;
    const TPhotoView now = photo.View();
    m_form.FotoView->setPicture(photo.Picture());
    m_form.Foto->setPicture(photo.Loaded());
    // The EXIF photo's file is replaced only when a canvas with an EXIF photo exists and the photo
    // names a source.
    if (m_engine.Canvas() && m_engine.Canvas()->ExifPhoto && !photo.ExifSource().isEmpty())
        m_engine.Canvas()->ExifPhoto->FileName = photo.ExifSource();
    // Leaving the normal view hides the face frame; returning to it shows the frame again and
    // releases the three view buttons.
    if (before == TPhotoView::Normal && now != TPhotoView::Normal)
        m_form.sr->hide();
    if (before != TPhotoView::Normal && now == TPhotoView::Normal) {
        // The view's controls are released with it; the face frame comes back.
        m_form.sr->show();
        m_form.btnRGB->setChecked(false);
        m_form.btnShowBackgr->setChecked(false);
        m_form.btnSelection->setChecked(false);
    }
    // The probe shows exactly while its view lasts.
    if (now == TPhotoView::Probe && before != TPhotoView::Probe) {
        // Raised so the probe stays above the frame and the guide lines.
        m_form.srRGB->show();
        m_form.srRGB->raise();
    } else if (now != TPhotoView::Probe) {
        m_form.srRGB->hide();
    }
}

void TMainPhotoArea::PhotoTaken(std::function<void(bool stored)> stored)
{
    // Runs on every path, failed or not, so the shoot button never stays disabled and the area is
    // laid out again.
    auto last = [this] {
        m_form.btnShoot->setEnabled(true);
        FormResize();
    };
    // An empty callback becomes a no-op, so the later calls need no check.
    if (!stored)
        stored = [](bool) {};
    // Nothing of the current photo changes until the new one is stored and decoded, off the
    // window's thread; the wait pointer shows meanwhile.
    std::shared_ptr<TPhotoReception> reception;
    try {
        // If the reception cannot even begin, the caller learns "not stored", the button comes
        // back, and the error goes on to the caller.
        reception = std::make_shared<TPhotoReception>(BeginCameraPhoto(
            PhotoNames(), resolveInProgramFolder(QLatin1String(kCameraDownloadFile)),
            m_settings.CameraOrientation));
    } catch (...) {
        stored(false);
        last();
        throw;
    }
    // The cursor is set here and restored first thing in the completion callback. The reception is
    // shared by both lambdas, so it outlives this call until the job ends.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* window = m_form.btnShoot->window();
    runCameraJob(
        window, [reception] { CopyAndDecodeCameraPhoto(*reception); },
        [this, window, reception, last, stored](std::exception_ptr failure) {
            QGuiApplication::restoreOverrideCursor();
            // "Stored" is reported only when the job raised nothing and the reception marked the
            // file safe. It is reported before display, so a failure in showing does not hide a
            // successful store.
            stored(!failure && reception->Safe);
            // Errors of finishing and showing are reported to the window; last() runs once whether
            // they throw or not.
            runGuarded(window, [&] {
                try {
                    showCameraPhoto(FinishCameraPhoto(
                        *reception, m_engine.Canvas() ? m_engine.Canvas()->ExifPhoto.get() : nullptr));
                } catch (...) {
                    last();
                    throw;
                }
                last();
            });
        });
}

void TMainPhotoArea::showCameraPhoto(const TReceivedPhoto& photo)
{
    // The downloaded file is passed both as the photo's file and as the third argument, the place
    // where mnuPrzywrocZdjecieClick passes the EXIF source.
    m_photo.ReceiveCamera(photo.Picture, photo.File, photo.File);
    m_camera.PhotoArrived(photo.File);
    ResetEyePoints();
    m_form.btnZatwierdz->setEnabled(true);
    // With no canvas the extended accept is enabled; with one, only when its print destination is
    // not the EXIF output kind.
    m_form.btnZatwierdzExt->setEnabled(!m_engine.Canvas() || m_engine.Canvas()->GetPrintDest() != TPhotoCanvas::kExifOutputKind);
    const QImage& shown = m_photo.Picture();
    // For a 1200x1600 picture, status part 1 reads "Zdjęcie 1200x1600 pikseli", or the language
    // file's texts.
    m_form.Status.SetText(1, LangText(QStringLiteral("Zdjęcie"), QStringLiteral("sPhotoSpace"))
                          + QStringLiteral(" %1x%2 ").arg(shown.width()).arg(shown.height())
                          + LangText(QStringLiteral("pikseli"), QStringLiteral("sPixels")));
    UpdateEyeControls(true);
    PhotoReceived = true;
    // Panel 1 is the photo correction panel; ShowPanel also turns a pressed live view off.
    ShowPanel(1);
}

// ---------------------------------------------------------------- photo area

void TMainPhotoArea::FitViewRect(int pictureWidth, int pictureHeight)
{
    // The panel's size is stored in LastFrameWidth and LastFrameHeight, the same fields the face
    // frame rule reads back as its memory in srMouseMove.
    const int W = m_form.pnlPhoto->width();
    const int H = m_form.pnlPhoto->height();
    LastFrameHeight = H;
    LastFrameWidth = W;
    // Qualified with the namespace so that it calls the free function rather than this member of
    // the same name.
    const QRect view = vimago::FitViewRect(pictureWidth, pictureHeight, W, H);
    ViewLeft = view.left();
    ViewTop = view.top();
    ViewWidth = view.width();
    ViewHeight = view.height();
}

void TMainPhotoArea::ShowGuideLines()
{
    // Lines are placed only once the area has been cleared.
    if (!PhotoAreaReady)
        return;
    const TGuideLines g =
        GuideLinesFor(QRect(ViewLeft, ViewTop, ViewWidth, ViewHeight),
                      {m_settings.GuideXPercent, m_settings.GuideYPercent, m_settings.EyeLine1Percent, m_settings.EyeLine2Percent});
    m_form.gr1->setGeometry(g.gr1);
    m_form.gr6->setGeometry(g.gr6);
    m_form.gr7->setGeometry(g.gr7);
    m_form.gr8->setGeometry(g.gr8);
    for (QFrame* line : {m_form.gr1, m_form.gr6, m_form.gr7, m_form.gr8}) {
        line->show();
        line->raise();
    }
    // The frame and the markers stay above the lines.
    m_form.sr->raise();
    m_form.srLeftEye->raise();
    m_form.srRightEye->raise();
    m_form.srRGB->raise();
}

void TMainPhotoArea::FormResize()
{
    if (!PhotoAreaReady)
        return;
    // The view rectangle is fitted to the edited picture first, and FotoView is placed in it.
    const QSize photo = m_photo.Picture().size();
    FitViewRect(photo.width(), photo.height());
    m_form.FotoView->setGeometry(ViewLeft, ViewTop, ViewWidth, ViewHeight);
    // A visible live image refits the View fields to the live size. ShowGuideLines then uses that
    // rectangle, and an empty live size gives a zero rectangle.
    if (!m_form.Image->isHidden()) {
        const QSize live = LiveImageFitSize(m_settings.CameraOrientation);
        if (live.isEmpty()) {
            ViewLeft = ViewTop = ViewWidth = ViewHeight = 0;
        } else {
            FitViewRect(live.width(), live.height());
        }
        m_form.Image->setGeometry(ViewLeft, ViewTop, ViewWidth, ViewHeight);
    }
    ShowGuideLines();
    // The frame sits 20 px below the top of gr1 and is centred on gr1's x; with gr1 at x 400 and a
    // 350 px frame, its left is 225.
    m_form.sr->setTop(m_form.gr1->y() + 20);
    m_form.sr->setLeft(m_form.gr1->x() - m_form.sr->Width() / 2);
    // With the online view on, the frame and the photo show only while the live image is hidden.
    if (m_settings.OnlineViewEnabled) {
        m_form.sr->setVisible(m_form.Image->isHidden());
        m_form.FotoView->setVisible(m_form.Image->isHidden());
    }
    if (!m_form.sr->isHidden()) {
        // A zero move applies the frame rule to the new place and refreshes the colour readout.
        srMouseMove(0, 0);
        if (m_camera.FaceFound()) {
            m_camera.PlaceFrameOnFace();
            // The placement is a new centre: the rule would pull the frame back to the old one.
            FrameCentreX = m_form.sr->Left() + m_form.sr->Width() / 2;
            srMouseMove(0, 0);
        }
    }
    // Eye markers are repainted so that they follow the new view rectangle.
    if (!m_form.srRightEye->isHidden())
        srRightEyePaint();
    if (!m_form.srLeftEye->isHidden())
        srLeftEyePaint();
}

void TMainPhotoArea::srMouseMove(int x, int y)
{
    // The coordinates passed on are relative to FotoView; a (0,0) move reads the pixel under the
    // frame's top-left corner.
    m_output.ShowPixelColor(x + m_form.sr->Left() - m_form.FotoView->x(),
                            y + m_form.sr->Top() - m_form.FotoView->y());
    // A 350:450 aspect applies unless a canvas exists and a printout is chosen, in which case the
    // canvas gives it.
    int a = 350, b = 450;
    if (m_engine.Canvas() && !m_form.cbPrintouts->currentText().isEmpty()) {
        a = m_engine.Canvas()->GetAspectWidth();
        b = m_engine.Canvas()->GetAspectHeight();
    }
    // The memory carries the last size and centre into the rule and brings the rule's updates back
    // into the fields.
    TFrameMemory memory{LastFrameWidth, LastFrameHeight, FrameCentreX};
    const QRect frame = ApplyFaceFrameRule(m_form.sr->geometry(), m_form.FotoView->geometry(),
                                           m_photo.Picture().size(), a, b, memory);
    LastFrameWidth = memory.LastFrameWidth;
    LastFrameHeight = memory.LastFrameHeight;
    m_form.sr->setBounds(frame.left(), frame.top(), frame.width(), frame.height());
    // The centre is taken from the frame as finally placed, for the next move.
    FrameCentreX = m_form.sr->Left() + m_form.sr->Width() / 2;
}

void TMainPhotoArea::srPaint()
{
    // The outline is stretched over the whole frame, and only when a canvas and a non-null outline
    // exist.
    QPainter* canvas = m_form.sr->Canvas();
    const QImage& outline = m_form.imgObrys->Picture();
    if (canvas && !outline.isNull())
        canvas->drawImage(m_form.sr->rect(), outline);
}

void TMainPhotoArea::btnClearClick()
{
    // The "no photo" status is set whether the clearing succeeds or throws.
    auto last = [this] {
        m_form.Status.SetText(1,
                              LangText(QStringLiteral("Brak zdjęcia"), QStringLiteral("sNoPhoto")));
    };
    try {
        WaitCursor busy;
        ResetEyePoints();
        m_form.mnuPrzywrocZdjecie->setEnabled(false);
        PhotoReceived = false;
        m_form.btnZatwierdz->setEnabled(false);
        m_form.btnZatwierdzExt->setEnabled(false);
        UpdateEyeControls(false);
        // Set before FormResize, so the first clear is what enables layout.
        PhotoAreaReady = true;
        // The blank size follows the camera orientation and is kept for ShowBlankPhoto.
        const QSize blank = BlankPhotoSize(m_settings.CameraOrientation);
        BlankPhotoWidth = blank.width();
        BlankPhotoHeight = blank.height();
        m_photo.Clear(blank);
        FormResize();
    } catch (...) {
        last();
        throw;
    }
    last();
}

void TMainPhotoArea::mnuPrzywrocZdjecieClick()
{
    // The menu item is disabled first, even when nothing can be restored.
    m_form.mnuPrzywrocZdjecie->setEnabled(false);
    const QString file = m_photo.File();
    if (file.isEmpty())
        return;
    // A sample goes back through the language topic and a browser picture through the dialogs. Any
    // other file is reloaded from disk with the camera orientation, keeping the EXIF source.
    if (PrintoutOutput::IsSampleMarker(file)) {
        m_language.RestoreSample(file);
        return;
    }
    if (file == QLatin1String(kBrowserPhotoMarker)) {
        // A failed browser restore leaves the eye points and the controls as they were.
        if (!m_dialogs.RestoreBrowserPicture())
            return;
    } else {
        m_photo.ReceiveCamera(LoadPhotoFile(file, m_settings.CameraOrientation), file, m_photo.ExifSource());
    }
    ResetEyePoints();
    UpdateEyeControls(true);
    FormResize();
}

void TMainPhotoArea::ShowBlankPhoto()
{
    m_photo.Blank(QSize(BlankPhotoWidth, BlankPhotoHeight));
}

void TMainPhotoArea::RestoreWorkingBitmap()
{
    m_photo.EndView();
}

void TMainPhotoArea::ResetEyePoints()
{
    // Default points are (0,0); x 0 counts as unset.
    LeftEyePoint = QPoint();
    RightEyePoint = QPoint();
    EyesLevelled = false;
}

void TMainPhotoArea::LeaveEyeMode()
{
    // The handler runs even when the button was already up, so the mode's widgets are always
    // reset.
    if (m_form.btnRotateControl->isChecked())
        m_form.btnRotateControl->setChecked(false);
    btnRotateControlClick();
}

void TMainPhotoArea::ShowPanel(int which)
{
    // Without a ready camera the correction panel is forced. The camera button is only enabled
    // here, never disabled.
    if (m_camera.Ready())
        m_form.btnCameraControl->setEnabled(true);
    else
        which = 1;
    if (which == 0) {
        // Panel 0 ends any view of the photo. Which of its two panels shows follows the prepare
        // button's checked state.
        RestoreWorkingBitmap();
        m_form.btnCameraControl->setChecked(true);
        m_form.pnlPhotoCorr->setVisible(m_form.btnPhotoPrepare->isChecked());
        m_form.pnlCameraControl->setVisible(!m_form.btnPhotoPrepare->isChecked());
    } else {
        m_form.btnPhotoPrepare->setChecked(true);
        m_form.pnlPhotoCorr->show();
        m_form.pnlCameraControl->hide();
        if (m_camera.LiveViewPressed())
            m_camera.SetLiveView(false);
    }
}

// ---------------------------------------------------------------- eye markers

void TMainPhotoArea::UpdateEyeControls(bool enable)
{
    // Which controls are allowed is decided from the flag, a photo file, a chosen printout, the
    // levelled state and the points.
    const TEyeControls c =
        EyeControlsFor(enable, !m_photo.File().isEmpty(), !m_form.cbPrintouts->currentText().isEmpty(),
                       EyesLevelled, LeftEyePoint, RightEyePoint);
    m_form.btnKorektaKoloru->setEnabled(c.ColourCorrection);
    m_form.btnRotate->setEnabled(c.Rotate);
    m_form.btnRotateControl->setEnabled(c.EyeMode);
    m_form.btnLeftEye->setEnabled(c.EyeMode);
    m_form.btnRightEye->setEnabled(c.EyeMode);
    if (!c.EyeMode) {
        m_form.btnLeftEye->setChecked(false);
        m_form.btnRightEye->setChecked(false);
        // Releasing the mode's button ends the mode: markers away, the face frame back.
        if (m_form.btnRotateControl->isChecked()) {
            m_form.btnRotateControl->setChecked(false);
            btnRotateControlClick();
        }
    }
}

void TMainPhotoArea::btnRotateControlClick()
{
    // Any selection, probe or marking view ends before the mode changes.
    RestoreWorkingBitmap();
    const bool down = m_form.btnRotateControl->isChecked();
    m_form.sr->setVisible(!down);
    if (down) {
        // A marker shows only for a point already set; an unset one is placed later by a click on
        // the photo.
        m_form.srLeftEye->setVisible(EyePointSet(LeftEyePoint));
        m_form.srRightEye->setVisible(EyePointSet(RightEyePoint));
        if (!m_form.btnShowBackgr->isHidden())
            m_form.btnShowBackgr->setEnabled(false);
        // The probe is released through the output topic, so its own state ends too.
        if (m_form.btnRGB->isChecked()) {
            m_form.btnRGB->setChecked(false);
            m_output.ProbeClick();
        }
        m_form.btnRGB->setEnabled(false);
        m_form.btnSelection->setEnabled(false);
    } else {
        m_form.srLeftEye->hide();
        m_form.srRightEye->hide();
        if (!m_form.btnShowBackgr->isHidden())
            m_form.btnShowBackgr->setEnabled(true);
        m_form.btnSelection->setEnabled(true);
        m_form.btnRGB->setEnabled(true);
    }
}

void TMainPhotoArea::btnLeftEyeClick()
{
    // Pressing an eye button forces eye mode on and reruns its handler, even if the mode was
    // already on.
    m_form.btnRotateControl->setChecked(true);
    btnRotateControlClick();
}

void TMainPhotoArea::btnRightEyeClick()
{
    m_form.btnRotateControl->setChecked(true);
    btnRotateControlClick();
}

void TMainPhotoArea::FotoViewMouseUp(int x, int y)
{
    const QRect view = m_form.FotoView->geometry();
    // A click places a marker only when its button is checked and the marker is still hidden. With
    // both checked, one click places both.
    if (m_form.btnLeftEye->isChecked() && m_form.srLeftEye->isHidden()) {
        m_form.srLeftEye->move(MarkerPlaceForClick(x, y, m_form.srLeftEye->size(), view));
        m_form.srLeftEye->show();
        m_form.srLeftEye->raise();
        srLeftEyeMouseUp();
    }
    if (m_form.btnRightEye->isChecked() && m_form.srRightEye->isHidden()) {
        m_form.srRightEye->move(MarkerPlaceForClick(x, y, m_form.srRightEye->size(), view));
        m_form.srRightEye->show();
        m_form.srRightEye->raise();
        srRightEyeMouseUp();
    }
}

void TMainPhotoArea::takeEyePoint(TSizeRect* marker, QPoint& point)
{
    // The marker's geometry relative to the view is converted into photo pixels. Rotation is
    // enabled once both points are set and is not disabled here.
    point = EyePointFromMarker(marker->geometry(), m_form.FotoView->geometry(), m_photo.Picture().size());
    if (EyePointSet(LeftEyePoint) && EyePointSet(RightEyePoint))
        m_form.btnRotate->setEnabled(true);
}

void TMainPhotoArea::paintEyeMarker(TSizeRect* marker, const QPoint& point, bool left)
{
    const QImage& photo = m_photo.Picture();
    // Whether this marker is painted at all depends on its side and the photo's width.
    if (!MarkerPaintedOn(left, photo.width()))
        return;
    const QRect view = m_form.FotoView->geometry();
    const QSize size = marker->size();
    // Hover is read from the pen style that enter and leave set; since the constructor sets a
    // solid pen, a marker starts as hovered.
    const bool hovered = marker->NormalPen().style() != Qt::NoPen;
    if (!hovered) {
        // When not hovered, the marker is pulled back to its eye point's place, and moved only if
        // it is off that place.
        const QPoint wanted = MarkerPlaceForEyePoint(point, size, view, photo.size());
        if (MarkerOffItsPoint(marker->pos(), wanted))
            marker->move(wanted);
    }
    QPainter* canvas = marker->Canvas();
    if (!canvas)
        return;
    // The magnifier takes its source around the point under the marker's current place, not the
    // stored point.
    if (hovered && MagnifierShown(left, view.height(), photo.height())) {
        const TMagnifier m =
            MagnifierFor(EyePointFromMarker(marker->geometry(), view, photo.size()), size);
        canvas->drawImage(m.Target, photo, m.Source);
    }
    // A yellow cross of 22 px each way about the centre; a 60x60 marker gets lines from 19 to 41.
    canvas->setPen(QPen(Qt::yellow, 1));
    const int cx = size.width() / 2, cy = size.height() / 2;
    canvas->drawLine(cx, cy - 11, cx, cy + 11);
    canvas->drawLine(cx - 11, cy, cx + 11, cy);
}

void TMainPhotoArea::srLeftEyeMouseUp()
{
    takeEyePoint(m_form.srLeftEye, LeftEyePoint);
}

void TMainPhotoArea::srRightEyeMouseUp()
{
    takeEyePoint(m_form.srRightEye, RightEyePoint);
}

void TMainPhotoArea::srLeftEyeMouseEnter()
{
    setFramePen(m_form.srLeftEye, Qt::SolidLine);
}

void TMainPhotoArea::srRightEyeMouseEnter()
{
    setFramePen(m_form.srRightEye, Qt::SolidLine);
}

void TMainPhotoArea::srLeftEyeMouseLeave()
{
    setFramePen(m_form.srLeftEye, Qt::NoPen);
}

void TMainPhotoArea::srRightEyeMouseLeave()
{
    setFramePen(m_form.srRightEye, Qt::NoPen);
}

void TMainPhotoArea::srLeftEyePaint()
{
    paintEyeMarker(m_form.srLeftEye, LeftEyePoint, true);
}

void TMainPhotoArea::srRightEyePaint()
{
    paintEyeMarker(m_form.srRightEye, RightEyePoint, false);
}

void TMainPhotoArea::btnRotateClick()
{
    WaitCursor busy;
    // Two equal points give no direction: the photo stays as it is.
    if (!m_photo.Edit([this](QImage& picture) {
            return LevelEyes(picture, LeftEyePoint, RightEyePoint);
        }))
        return;
    m_form.mnuPrzywrocZdjecie->setEnabled(true);
    // Eye mode ends before EyesLevelled is set. The following UpdateEyeControls(false) then finds
    // the mode button up and does not rerun the handler.
    m_form.btnRotateControl->setChecked(false);
    btnRotateControlClick();
    EyesLevelled = true;
    UpdateEyeControls(false);
}

// ---------------------------------------------------------------- wiring

TMainPhotoArea::TMainPhotoArea(QWidget& window, TMainSettings& settings,
                               const TPhotoAreaControls& form, TMainEngine& engine,
                               TCurrentPhoto& photo, TCameraTopic& camera, TOutputTopic& output,
                               TLanguageTopic& language, TDialogsTopic& dialogs)
    : m_settings(settings), m_form(form), m_engine(engine), m_photo(photo),
      m_camera(camera), m_output(output), m_language(language), m_dialogs(dialogs)
{
    // Every transition of the current photo calls ShowCurrentPhoto; the releaser drops the view's
    // copy of the picture.
    m_photo.SetObserver([this](TPhotoView before) { ShowCurrentPhoto(before); });
    m_photo.SetReleaser([this] { m_form.FotoView->setPicture(QImage()); });
    // Every handler reports its errors the way a window event does.
    QWidget* w = &window;
    // The guarded lambda wraps Qt slots and the resize watch, and the handler lambda wraps the
    // widgets' callbacks; both report errors to the window.
    auto guarded = [w](auto handler) { return guardedSlot(w, handler); };
    auto handler = [w](auto body) { return guardedHandler(w, body); };
    // Owned by the panel, so nothing deletes it here.
    new ResizeWatch(m_form.pnlPhoto, guarded([this] { FormResize(); }));
    m_form.sr->OnMouseMove = handler([this](TSizeRect*, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
        srMouseMove(x, y);
    });
    m_form.sr->OnPaint = handler([this](TSizeRect*) { srPaint(); });
    m_form.FotoView->OnMouseUp = handler([this](TImage*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        FotoViewMouseUp(x, y);
    });
    m_form.srLeftEye->OnMouseUp = handler([this](TSizeRect*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        srLeftEyeMouseUp();
    });
    m_form.srRightEye->OnMouseUp = handler([this](TSizeRect*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        srRightEyeMouseUp();
    });
    m_form.srLeftEye->OnMouseEnter = handler([this](TSizeRect*) { srLeftEyeMouseEnter(); });
    m_form.srRightEye->OnMouseEnter = handler([this](TSizeRect*) { srRightEyeMouseEnter(); });
    m_form.srLeftEye->OnMouseLeave = handler([this](TSizeRect*) { srLeftEyeMouseLeave(); });
    m_form.srRightEye->OnMouseLeave = handler([this](TSizeRect*) { srRightEyeMouseLeave(); });
    m_form.srLeftEye->OnPaint = handler([this](TSizeRect*) { srLeftEyePaint(); });
    m_form.srRightEye->OnPaint = handler([this](TSizeRect*) { srRightEyePaint(); });
    // A marker starts with the solid pen.
    setFramePen(m_form.srLeftEye, Qt::SolidLine);
    setFramePen(m_form.srRightEye, Qt::SolidLine);

    // The window is the context object, so each connection ends when the window is destroyed.
    QObject::connect(m_form.btnClear, &QPushButton::clicked, w, guarded([this] { btnClearClick(); }));
    QObject::connect(m_form.Wyczy1, &QAction::triggered, w, guarded([this] { Wyczy1Click(); }));
    QObject::connect(m_form.mnuPrzywrocZdjecie, &QAction::triggered, w, guarded([this] { mnuPrzywrocZdjecieClick(); }));
    QObject::connect(m_form.btnPhotoPrepare, &QToolButton::clicked, w, guarded([this] { btnPhotoPrepareClick(); }));
    QObject::connect(m_form.btnRotateControl, &QPushButton::clicked, w, guarded([this] { btnRotateControlClick(); }));
    QObject::connect(m_form.btnLeftEye, &QToolButton::clicked, w, guarded([this] { btnLeftEyeClick(); }));
    QObject::connect(m_form.btnRightEye, &QToolButton::clicked, w, guarded([this] { btnRightEyeClick(); }));
    QObject::connect(m_form.btnRotate, &QPushButton::clicked, w, guarded([this] { btnRotateClick(); }));
}

}  // namespace vimago
