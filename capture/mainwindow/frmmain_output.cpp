// The main window's printout list, accept road and output menu, and the background check
// with the colour readout.
#include "capture/mainwindow/frmmain_output.h"

#include "camera/support/appexception.h"
#include "capture/mainwindow/backgroundcheck.h"
#include "capture/mainwindow/currentphoto.h"
#include "capture/mainwindow/eyemarkers.h"
#include "capture/mainwindow/frmmain_form.h"
#include "capture/widgets/imagebox.h"
#include "capture/dialogs/photobrowser.h"
#include "capture/mainwindow/photoarea.h"
#include "capture/mainwindow/printoutoutput.h"
#include "capture/datamodule/settingsfile.h"
#include "capture/widgets/sizerect.h"
#include "capture/widgets/waitcursor.h"
#include "common/langfile.h"
#include "platform/messages.h"
#include "platform/metafile.h"
#include "platform/programfolder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace vimago {

namespace {

// Returns a widget's rectangle in its parent's coordinates, which is what the frame and probe
// calculations are given.
QRect boundsOf(const QWidget* w)
{
    return w->geometry();
}

// A label has no click of its own.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> onClick)
        : QObject(parent), m_onClick(std::move(onClick))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a left-button release counts as a click, and it is consumed, so the label never
        // sees it. Every other event passes on to the base filter.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_onClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

}  // namespace

// The window as the accept road sees it, the road itself and the working copy of the views.
class TMainOutput::OutputOfMain : public OutputHost {
public:
    explicit OutputOfMain(TMainOutput& o) : m_o(o), m_w(o.m_form) {}
    // Ending busy on destruction restores the override cursor if a road left it set when the host
    // goes away.
    ~OutputOfMain() override { SetBusy(false); }

    QString PhotoFolder() const override { return m_o.m_settings.PhotoFolderOnDisk(); }
    QString NewPhotoFile(const QString& prefix, const QString& suffix,
                         const QString& extension) override
    {
        return m_o.m_photoArea.NewPhotoFilePath(prefix, suffix, extension);
    }
    QString ReadSettingText(const QString& key, const QString& defaultText, bool writeBack) override
    {
        return m_o.m_settings.ReadSettingText(key, defaultText, writeBack);
    }
    int ReadSettingInt(const QString& key, int defaultValue, bool writeBack) override
    {
        return m_o.m_settings.ReadSettingInt(key, defaultValue, writeBack);
    }
    int JpegQuality() const override { return m_o.m_settings.JpegQuality; }
    QString StudioAddress() const override { return m_o.m_settings.StudioAddress; }
    // The caller picks the panel: MarkBackground uses panel 0, and the photo sources use panel 1.
    void SetStatusText(int panel, const QString& text) override { m_w.Status.SetText(panel, text); }
    QString StatusText(int panel) const override { return m_w.Status.Text(panel); }
    SelectionSource CurrentSelection() override
    {
        // The picture, the view's rectangle, the frame's rectangle and the photo's file, all taken
        // at the moment of the call.
        return {m_o.m_photo.Picture(), boundsOf(m_w.FotoView), boundsOf(m_w.sr), m_o.m_photo.File()};
    }
    void RestoreWorkingBitmap() override { m_o.m_photo.EndView(); }
    bool BrowserShown() const override { return m_o.m_dialogs.BrowserShown(); }
    QImage BrowserPreview() const override { return m_o.m_dialogs.BrowserPreview(); }
    void SetBrowserStatus(const QString& text) override { m_o.m_dialogs.SetBrowserStatus(text); }
    void SetBusy(bool on) override
    {
        // QApplication override cursors stack, so m_busy makes repeated SetBusy(true) calls push
        // only once and SetBusy(false) pop only what was pushed.
        if (on == m_busy)
            return;
        m_busy = on;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    // Lets the road run pending events, such as repaints, in the middle of its work.
    void ProcessEvents() override { QCoreApplication::processEvents(); }

    FrameInPhoto frame() const
    {
        // Works out where the frame sr lies over the photo from the photo's pixel size and the two
        // on-screen rectangles. The selection, background and probe views all use it.
        return FrameRectInPhoto(m_o.m_photo.Picture().size(), boundsOf(m_w.FotoView),
                                boundsOf(m_w.sr));
    }

    // The road on the window's engine, which lives from the window's creation to its closing.
    PrintoutOutput road()
    {
        // After the engine loses its canvas, every accept, menu save and SaveSelection stops here
        // with a translated OutputError before doing anything.
        if (!m_o.m_engine.Canvas())
            throw OutputError(LangText(QStringLiteral("Okno jest zamykane: nic więcej nie "
                                                      "zostanie wydrukowane ani zapisane."),
                                       "sWindowClosing")
                                  .toStdString());
        // A new PrintoutOutput is built for each call over the canvas, this host and
        // m_selectionFile.
        return PrintoutOutput(*m_o.m_engine.Canvas(), *this, m_o.m_selectionFile);
    }

private:
    TMainOutput& m_o;
    const TOutputControls& m_w;
    bool m_busy = false;
};

// ---------------------------------------------------------------- wiring

TMainOutput::TMainOutput(TMainWindowSide& window, TMainSettings& settings,
                         const TOutputControls& form, TMainEngine& engine, TCurrentPhoto& photo,
                         TPhotoAreaTopic& photoArea, TDialogsTopic& dialogs)
    : m_window(window), m_settings(settings), m_form(form), m_engine(engine), m_photo(photo),
      m_photoArea(photoArea), m_dialogs(dialogs), m_output(std::make_unique<OutputOfMain>(*this))
{
    // Every handler reports its errors the way a window event does.
    QWidget* w = &window.Window();
    // guarded wraps the zero-argument slots, and handler wraps the widget callbacks that take
    // arguments.
    auto guarded = [w](auto handler) { return guardedSlot(w, handler); };
    auto handler = [w](auto body) { return guardedHandler(w, body); };

    // Choosing a printout reconfigures the accept button, the background labels, the outline and
    // the frame.
    QObject::connect(m_form.cbPrintouts, &QComboBox::currentIndexChanged, w,
            guarded([this] { cbPrintoutsChange(); }));
    // The sender tells Accept whether the call came from the button itself;
    // mnuTylkozapisdopliku1Click goes through the same method with a different sender.
    QObject::connect(m_form.btnZatwierdz, &QPushButton::clicked, w,
            guarded([this] { btnZatwierdzClick(m_form.btnZatwierdz); }));
    m_form.btnZatwierdzExt->setMenu(m_form.popupZatwierdzExt);
    // The arrow button opens its menu straight away on press instead of emitting a click.
    m_form.btnZatwierdzExt->setPopupMode(QToolButton::InstantPopup);
    QObject::connect(m_form.mnuDrukuj4zdjcia1, &QAction::triggered, w,
            guarded([this] { mnuDrukuj4zdjcia1Click(); }));
    // Each item captures its own action, so one handler per format serves every resolution in its
    // list.
    for (QAction* item : m_form.jpegDpiItems)
        QObject::connect(item, &QAction::triggered, w, guarded([this, item] { N150DPIJpegClick(item); }));
    for (QAction* item : m_form.tiffDpiItems)
        QObject::connect(item, &QAction::triggered, w, guarded([this, item] { N150dpiTiffClick(item); }));
    for (QAction* item : m_form.bmpDpiItems)
        QObject::connect(item, &QAction::triggered, w, guarded([this, item] { N150dpiBMPClick(item); }));
    QObject::connect(m_form.mnuTylkozapisdopliku1, &QAction::triggered, w,
            guarded([this] { mnuTylkozapisdopliku1Click(); }));

    QObject::connect(m_form.btnSelection, &QToolButton::clicked, w, guarded([this] { btnSelectionClick(); }));
    QObject::connect(m_form.btnShowBackgr, &QToolButton::clicked, w, guarded([this] { btnShowBackgrClick(); }));
    QObject::connect(m_form.btnRGB, &QToolButton::clicked, w, guarded([this] { btnRGBClick(); }));
    // The filter is parented to the label, so it lives exactly as long as the label.
    m_form.lblBackgrOk->installEventFilter(
        new ClickFilter(m_form.lblBackgrOk, guarded([this] { lblBackgrOkClick(); })));
    // Every srRGB repaint drives the probe's readout and magnifier.
    m_form.srRGB->OnPaint = handler([this](TSizeRect*) { srRGBPaint(); });
    // Only the view coordinates of a mouse move are passed on.
    m_form.FotoView->OnMouseMove = handler([this](TImage*, Qt::KeyboardModifiers, int x, int y) {
        FotoViewMouseMove(x, y);
    });
    m_form.FotoView->OnMouseLeave = handler([this](TImage*) { FotoViewMouseLeave(); });
}

TMainOutput::~TMainOutput() = default;

// ---------------------------------------------------------------- printout list

void TMainOutput::LoadPrintouts()
{
    // Without a canvas the list is left as it was.
    if (!m_engine.Canvas())
        return;
    const PrintoutList list = LoadPrintoutList(*m_engine.Canvas());
    {
        // Blocking the signals keeps clear, addItems and setCurrentIndex from each firing
        // cbPrintoutsChange, which is then called once below for the final choice. An empty list
        // leaves index -1 with empty text, so that call returns at once.
        const QSignalBlocker quiet(m_form.cbPrintouts);
        m_form.cbPrintouts->clear();
        m_form.cbPrintouts->addItems(list.names);
        m_form.cbPrintouts->setCurrentIndex(list.names.isEmpty() ? -1 : 0);
    }
    QCoreApplication::processEvents();
    cbPrintoutsChange();
    // The list is still filled and shown; the program ends when the events come round, by
    // the window's close, which also ends a start whose message loop does not run yet.
    if (list.tooNew)
        m_window.EndProgramSoon();
}

void TMainOutput::cbPrintoutsChange()
{
    // Nothing is applied without a canvas or when no printout is chosen.
    if (!m_engine.Canvas() || m_form.cbPrintouts->currentText().isEmpty())
        return;
    const PrintoutLook look = SelectPrintout(*m_engine.Canvas(), m_form.cbPrintouts->currentText());
    // When the printout has no known caption, the button keeps its current text.
    if (look.captionKnown)
        m_form.btnZatwierdz->setText(look.acceptCaption);
    m_form.btnShowBackgr->setVisible(look.photoOnly);
    // A photo-only printout disables the menu arrow; this method never enables it again.
    if (look.photoOnly)
        m_form.btnZatwierdzExt->setEnabled(false);
    m_form.lblBackgrReq->setText(look.requirement);
    // The background tick stays hidden until a pointed colour qualifies again.
    m_form.lblBackgrOk->hide();
    m_form.lblDest->setText(look.destText);

    // sr stays hidden while its outline and height change. At the end it is shown again only when
    // the condition below allows.
    m_form.sr->hide();
    MetafilePicture outline;
    QString error;
    if (outline.load(look.patternFile, &error)) {
        // Drawn stretched over the frame, which keeps the printout's proportion.
        const int width = 700;
        // The outline's height follows the printout's aspect at a 700-pixel width: 45 by 35 gives
        // 45 * 700 / 35 = 900. The clamp keeps the rendered picture between 1 and 4000 pixels
        // high.
        const int height = std::clamp(look.aspectHeight * width / look.aspectWidth, 1, 4000);
        m_form.imgObrys->setPicture(outline.render(QSize(width, height), false));
    } else {
        // Without a contour file the frame shows bare; a damaged one is told.
        m_form.imgObrys->setPicture(QImage());
        // A missing file stays silent; only an existing file that fails to load shows the loader's
        // error as a warning.
        if (QFileInfo(look.patternFile).isFile())
            showMessage(error, MsgKind::Warning);
    }
    // The frame keeps its width and takes the printout's aspect in integer division: a frame 350
    // wide with 45 by 35 becomes 450 high.
    m_form.sr->setHeight(look.aspectHeight * m_form.sr->Width() / look.aspectWidth);
    m_form.sr->update();

    // Eye mode is left before the frame's visibility is decided. sr is hidden while Image is
    // visible with online view enabled, and the eye controls are then refreshed as enabled.
    m_photoArea.LeaveEyeMode();
    m_form.sr->setVisible(!(m_form.Image->isVisible() && m_settings.OnlineViewEnabled));
    m_photoArea.UpdateEyeControls(true);
}

// ---------------------------------------------------------------- accept road and menu

void TMainOutput::btnZatwierdzClick(QObject* sender)
{
    // Only the accept button itself passes true; the save-only menu entry passes its action, and
    // so false.
    m_output->road().Accept(sender == m_form.btnZatwierdz);
}

void TMainOutput::SaveSelection(const QString& photoFile)
{
    // Like the accept paths, this throws OutputError once the window's canvas is gone.
    m_output->road().SaveSelection(photoFile);
}

int TMainOutput::SaveAsJpeg(const QString& fileName, const QImage& bitmap)
{
    // The JPEG quality is read from the settings at each call.
    return vimago::SaveAsJpeg(fileName, bitmap, m_settings.JpegQuality);
}

int TMainOutput::SaveAsTiff(const QString& fileName, QImage& bitmap)
{
    QString error;
    // A nonzero result shows the writer's error text and is still returned to the caller.
    const int result = vimago::SaveAsTiff(fileName, bitmap, &error);
    if (result != 0)
        ShowTiffWriteError(error);
    return result;
}

void TMainOutput::mnuDrukuj4zdjcia1Click()
{
    // Each menu handler passes its own fixed first argument to AcceptOnce. The resolution items
    // also pass the integer stored in their QAction's data.
    m_output->road().AcceptOnce(0);
}

void TMainOutput::N150DPIJpegClick(QAction* item)
{
    m_output->road().AcceptOnce(2, item->data().toInt());
}

void TMainOutput::N150dpiTiffClick(QAction* item)
{
    m_output->road().AcceptOnce(3, item->data().toInt());
}

void TMainOutput::N150dpiBMPClick(QAction* item)
{
    m_output->road().AcceptOnce(1, item->data().toInt());
}

void TMainOutput::mnuTylkozapisdopliku1Click()
{
    btnZatwierdzClick(m_form.mnuTylkozapisdopliku1);
}

// ---------------------------------------------------------------- background check

void TMainOutput::ShowSelection()
{
    // Shows the frame over the photo; EndView goes back to the working picture.
    m_photo.EnterSelection(m_output->frame());
}

void TMainOutput::MarkBackground()
{
    // Clears status panel 0 on every way out, including the early return without a canvas and a
    // thrown exception.
    struct StatusBack {
        const TStatusLine& status;
        ~StatusBack() { status.SetText(0, QString()); }
    } statusBack{m_form.Status};
    m_form.Status.SetText(0, LangText(QStringLiteral("Czekaj - obliczenia!"), "sWaitCalculation"));
    // Lets the wait text paint before the calculation blocks the event loop.
    QCoreApplication::processEvents();
    const WaitCursor wait;
    if (!m_engine.Canvas())
        return;
    const TPhotoGroup& group = *m_engine.Canvas()->Group;
    // Hands the frame and the group's BackgroundFrom to BackgroundTo range to the photo to mark.
    m_photo.Mark(m_output->frame(), group.BackgroundFrom, group.BackgroundTo);
}

void TMainOutput::ShowPixelColor(int x, int y)
{
    if (!m_engine.Canvas())
        return;
    // x and y are view coordinates, which ReadPixelColor maps through the view's size onto the
    // photo.
    const PixelReadout r = ReadPixelColor(m_photo.Picture(), m_form.FotoView->size(), x, y);
    // The mean labels change only when the readout averaged at least one pixel; otherwise they
    // keep their last values.
    if (r.count > 0) {
        m_form.lblMeanRPointed->setText(ChannelText("R", r.meanR));
        m_form.lblMeanGPointed->setText(ChannelText("G", r.meanG));
        m_form.lblMeanBPointed->setText(ChannelText("B", r.meanB));
    }
    m_form.lblRPointed->setText(ChannelText("R", r.r));
    m_form.lblGPointed->setText(ChannelText("G", r.g));
    m_form.lblBPointed->setText(ChannelText("B", r.b));
    // The background tick appears only for the exif output kind, and only when the point is on the
    // photo and its colour is in the group's background range.
    if (m_engine.Canvas()->GetPrintDest() == TPhotoCanvas::kExifOutputKind) {
        // A point off the photo reads white but is no background of it.
        const TPhotoGroup& group = *m_engine.Canvas()->Group;
        m_form.lblBackgrOk->setVisible(
            r.inside && InBackgroundRange(r.r, r.g, r.b, group.BackgroundFrom, group.BackgroundTo));
    }
}

void TMainOutput::FotoViewMouseMove(int x, int y)
{
    // While the probe is visible it owns the readout, so mouse moves over the view are ignored.
    if (!m_form.srRGB->isVisible())
        ShowPixelColor(x, y);
}

void TMainOutput::FotoViewMouseLeave()
{
    // The same rule applies on leaving: with the probe shown, or without a canvas, the labels keep
    // their values.
    if (m_form.srRGB->isVisible() || !m_engine.Canvas())
        return;
    // Each label is reset to its bare channel prefix.
    for (QLabel* l : {m_form.lblRPointed, m_form.lblMeanRPointed})
        l->setText(QStringLiteral("R: "));
    for (QLabel* l : {m_form.lblGPointed, m_form.lblMeanGPointed})
        l->setText(QStringLiteral("G: "));
    for (QLabel* l : {m_form.lblBPointed, m_form.lblMeanBPointed})
        l->setText(QStringLiteral("B: "));
    if (m_engine.Canvas()->GetPrintDest() == TPhotoCanvas::kExifOutputKind)
        m_form.lblBackgrOk->hide();
}

void TMainOutput::btnSelectionClick()
{
    // Checked shows the frame over the photo; unchecked goes back to the working picture.
    if (m_form.btnSelection->isChecked())
        ShowSelection();
    else
        m_photo.EndView();
}

void TMainOutput::btnShowBackgrClick()
{
    // Unchecking only ends the view.
    if (!m_form.btnShowBackgr->isChecked()) {
        m_photo.EndView();
        return;
    }
    // The probe is turned off through its own handler, so LeaveProbe runs before the background is
    // marked.
    if (m_form.btnRGB->isChecked()) {
        m_form.btnRGB->setChecked(false);
        btnRGBClick();
    }
    // The selection button is checked to match the frame shown with the marks.
    m_form.btnSelection->setChecked(true);
    MarkBackground();
}

void TMainOutput::lblBackgrOkClick()
{
    // setChecked does not emit clicked, so after the toggle the handler is called directly.
    m_form.btnShowBackgr->setChecked(!m_form.btnShowBackgr->isChecked());
    btnShowBackgrClick();
}

void TMainOutput::btnRGBClick()
{
    if (!m_form.btnRGB->isChecked()) {
        m_photo.LeaveProbe();
        return;
    }
    // The probe is placed from sr's rectangle and its own size before the probe view starts, and
    // the selection button is checked to match.
    m_form.srRGB->move(ProbeTopLeft(boundsOf(m_form.sr), m_form.srRGB->size()));
    m_form.btnSelection->setChecked(true);
    m_photo.EnterProbe(m_output->frame());
}

void TMainOutput::srRGBPaint()
{
    const int w = m_form.srRGB->Width(), h = m_form.srRGB->Height();
    // The probe centre in FotoView's coordinates: a 40 by 40 probe at (300, 200) over a view at
    // (100, 50) gives (220, 170).
    const QPoint centre(m_form.srRGB->Left() - m_form.FotoView->x() + w / 2, m_form.srRGB->Top() - m_form.FotoView->y() + h / 2);
    // Reading the colour under the centre on every paint is how the readout follows the probe.
    ShowPixelColor(centre.x(), centre.y());
    const QImage& photo = m_photo.Picture();
    QPainter* canvas = m_form.srRGB->Canvas();
    // The magnifier and the crosshair need a paint canvas, and both are skipped for photos 400
    // pixels wide or less.
    if (photo.width() <= 400 || !canvas)
        return;
    // Magnifies only when the photo is shown reduced, that is, when its height is greater than the
    // view's.
    if (m_form.FotoView->height() < photo.height()) {
        // The pixels round the probe's centre at their own size.
        const TMagnifier m = MagnifierFor(
            ViewToPhoto(centre, QRect(QPoint(0, 0), m_form.FotoView->size()), photo.size()), m_form.srRGB->size());
        canvas->drawImage(m.Target, photo, m.Source);
    }
    canvas->setPen(QPen(Qt::red, 1));
    const int cx = w / 2, cy = h / 2;
    // Four red arms from 2 to 11 pixels off the centre leave the centre pixel and its direct
    // neighbours bare, so the probed colour stays visible.
    canvas->drawLine(cx, cy - 11, cx, cy - 2);
    canvas->drawLine(cx - 11, cy, cx - 2, cy);
    canvas->drawLine(cx, cy + 2, cx, cy + 11);
    canvas->drawLine(cx + 2, cy, cx + 11, cy);
}

}  // namespace vimago
