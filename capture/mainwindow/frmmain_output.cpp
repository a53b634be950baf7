// The main window's printout list, accept road and output menu, and the background check
// with the colour readout.
#include "capture/mainwindow/frmmain.h"

#include "camera/appexception.h"
#include "capture/mainwindow/backgroundcheck.h"
#include "capture/mainwindow/eyemarkers.h"
#include "capture/widgets/imagebox.h"
#include "capture/dialogs/photobrowser.h"
#include "capture/mainwindow/photoarea.h"
#include "capture/mainwindow/printoutoutput.h"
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
class TfrmMain::OutputOfMain : public OutputHost {
public:
    explicit OutputOfMain(TfrmMain& w) : m_w(w) {}
    ~OutputOfMain() override { SetBusy(false); }

    QString PhotoFolder() const override { return m_w.PhotoFolderOnDisk(); }
    QString NewPhotoFile(const QString& prefix, const QString& suffix,
                         const QString& extension) override
    {
        return m_w.NewPhotoFilePath(prefix, suffix, extension);
    }
    QString ReadSettingText(const QString& key, const QString& defaultText, bool writeBack) override
    {
        return m_w.ReadSettingText(key, defaultText, writeBack);
    }
    int ReadSettingInt(const QString& key, int defaultValue, bool writeBack) override
    {
        return m_w.ReadSettingInt(key, defaultValue, writeBack);
    }
    int JpegQuality() const override { return m_w.JpegQuality; }
    QString StudioAddress() const override { return m_w.StudioAddress; }
    void SetStatusText(int panel, const QString& text) override { m_w.SetStatusText(panel, text); }
    QString StatusText(int panel) const override { return m_w.StatusText(panel); }
    SelectionSource CurrentSelection() override
    {
        return {m_w.Photo().Picture(), boundsOf(m_w.FotoView), boundsOf(m_w.sr), m_w.Photo().File()};
    }
    void RestoreWorkingBitmap() override { m_w.RestoreWorkingBitmap(); }
    bool BrowserShown() const override
    {
        return m_w.OutputCalls.BrowserShown && m_w.OutputCalls.BrowserShown();
    }
    QImage BrowserPreview() const override
    {
        return m_w.OutputCalls.BrowserPreview ? m_w.OutputCalls.BrowserPreview() : QImage();
    }
    void SetBrowserStatus(const QString& text) override
    {
        if (m_w.OutputCalls.SetBrowserStatus)
            m_w.OutputCalls.SetBrowserStatus(text);
    }
    void SetBusy(bool on) override
    {
        if (on == m_busy)
            return;
        m_busy = on;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    void ProcessEvents() override { QCoreApplication::processEvents(); }

    FrameInPhoto frame() const
    {
        return FrameRectInPhoto(m_w.Photo().Picture().size(), boundsOf(m_w.FotoView),
                                boundsOf(m_w.sr));
    }

    // The road on the window's engine, which lives from the window's creation to its closing.
    PrintoutOutput road()
    {
        if (!m_w.PhotoCanvas)
            throw OutputError(LangText(QStringLiteral("Okno jest zamykane: nic więcej nie "
                                                      "zostanie wydrukowane ani zapisane."),
                                       "sWindowClosing")
                                  .toStdString());
        return PrintoutOutput(*m_w.PhotoCanvas, *this, m_w.SelectionFile);
    }

    TfrmMain& m_w;

private:
    bool m_busy = false;
};

// ---------------------------------------------------------------- wiring

void TfrmMain::ConnectOutput()
{
    if (m_output)
        return;
    m_output = std::make_shared<OutputOfMain>(*this);
    // Every handler reports its errors the way a window event does.
    auto guarded = [this](auto handler) { return guardedSlot(this, handler); };
    auto handler = [this](auto body) { return guardedHandler(this, body); };

    XpParserReport.OnAttribute = [this](const QString& n, const QString& v, bool s) {
        XpParserReportAttribute(n, v, s);
    };
    XpParserReport.OnStartElement = [this](const QString& n) { XpParserReportStartElement(n); };
    XpParserReport.OnEndElement = [this](const QString& n) { XpParserReportEndElement(n); };

    connect(cbPrintouts, &QComboBox::currentIndexChanged, this,
            guarded([this] { cbPrintoutsChange(); }));
    connect(btnZatwierdz, &QPushButton::clicked, this,
            guarded([this] { btnZatwierdzClick(btnZatwierdz); }));
    btnZatwierdzExt->setMenu(popupZatwierdzExt);
    btnZatwierdzExt->setPopupMode(QToolButton::InstantPopup);
    connect(mnuDrukuj4zdjcia1, &QAction::triggered, this,
            guarded([this] { mnuDrukuj4zdjcia1Click(); }));
    for (QAction* item : jpegDpiItems)
        connect(item, &QAction::triggered, this, guarded([this, item] { N150DPIJpegClick(item); }));
    for (QAction* item : tiffDpiItems)
        connect(item, &QAction::triggered, this, guarded([this, item] { N150dpiTiffClick(item); }));
    for (QAction* item : bmpDpiItems)
        connect(item, &QAction::triggered, this, guarded([this, item] { N150dpiBMPClick(item); }));
    connect(mnuTylkozapisdopliku1, &QAction::triggered, this,
            guarded([this] { mnuTylkozapisdopliku1Click(); }));

    connect(btnSelection, &QToolButton::clicked, this, guarded([this] { btnSelectionClick(); }));
    connect(btnShowBackgr, &QToolButton::clicked, this, guarded([this] { btnShowBackgrClick(); }));
    connect(btnRGB, &QToolButton::clicked, this, guarded([this] { btnRGBClick(); }));
    lblBackgrOk->installEventFilter(
        new ClickFilter(lblBackgrOk, guarded([this] { lblBackgrOkClick(); })));
    srRGB->OnPaint = handler([this](TSizeRect*) { srRGBPaint(); });
    FotoView->OnMouseMove = handler([this](TImage*, Qt::KeyboardModifiers, int x, int y) {
        FotoViewMouseMove(x, y);
    });
    FotoView->OnMouseLeave = handler([this](TImage*) { FotoViewMouseLeave(); });

    // The browser's load menu is the output menu: while it shows, its preview is printed.
    if (!OutputCalls.BrowserShown)
        OutputCalls.BrowserShown = [this] { return frmReadImage && frmReadImage->isVisible(); };
    if (!OutputCalls.BrowserPreview)
        OutputCalls.BrowserPreview = [this] {
            return frmReadImage ? frmReadImage->Picture() : QImage();
        };
    if (!OutputCalls.SetBrowserStatus)
        OutputCalls.SetBrowserStatus = [this](const QString& text) {
            if (frmReadImage)
                frmReadImage->SetWarningText(text);
        };

    PhotoAreaCalls.ShowPixelColor = [this](int x, int y) { ShowPixelColor(x, y); };
    PhotoAreaCalls.btnRGBClick = [this] { btnRGBClick(); };
    LanguageCalls.LoadPrintouts = [this] { LoadPrintouts(); };
    LanguageCalls.cbPrintoutsChange = [this] { cbPrintoutsChange(); };
    LanguageCalls.SelectionFile = [this] { return SelectionFile; };
}

void TfrmMain::XpParserReportAttribute(const QString& name, const QString& value, bool specified)
{
    PhotoCanvas->ParserAttribute(name, value, specified);
}

void TfrmMain::XpParserReportStartElement(const QString& name)
{
    PhotoCanvas->ParserStartElement(name);
}

void TfrmMain::XpParserReportEndElement(const QString& name)
{
    PhotoCanvas->ParserEndElement(name);
}

// ---------------------------------------------------------------- printout list

void TfrmMain::LoadPrintouts()
{
    ConnectOutput();
    if (!PhotoCanvas)
        return;
    const PrintoutList list = LoadPrintoutList(*PhotoCanvas);
    {
        const QSignalBlocker quiet(cbPrintouts);
        cbPrintouts->clear();
        cbPrintouts->addItems(list.names);
        cbPrintouts->setCurrentIndex(list.names.isEmpty() ? -1 : 0);
    }
    QCoreApplication::processEvents();
    cbPrintoutsChange();
    // The list is still filled and shown; the program ends when the events come round, by
    // the window's close, which also ends a start whose message loop does not run yet.
    if (list.tooNew)
        EndProgramSoon();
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

void TfrmMain::cbPrintoutsChange()
{
    if (!PhotoCanvas || cbPrintouts->currentText().isEmpty())
        return;
    const PrintoutLook look = SelectPrintout(*PhotoCanvas, cbPrintouts->currentText());
    if (look.captionKnown)
        btnZatwierdz->setText(look.acceptCaption);
    btnShowBackgr->setVisible(look.photoOnly);
    if (look.photoOnly)
        btnZatwierdzExt->setEnabled(false);
    lblBackgrReq->setText(look.requirement);
    lblBackgrOk->hide();
    lblDest->setText(look.destText);

    sr->hide();
    MetafilePicture outline;
    QString error;
    if (outline.load(look.patternFile, &error)) {
        // Drawn stretched over the frame, which keeps the printout's proportion.
        const int width = 700;
        const int height = std::clamp(look.aspectHeight * width / look.aspectWidth, 1, 4000);
        imgObrys->setPicture(outline.render(QSize(width, height), false));
    } else {
        // Without a contour file the frame shows bare; a damaged one is told.
        imgObrys->setPicture(QImage());
        if (QFileInfo(look.patternFile).isFile())
            showMessage(error, MsgKind::Warning);
    }
    sr->setHeight(look.aspectHeight * sr->Width() / look.aspectWidth);
    sr->update();

    if (btnRotateControl->isChecked())
        btnRotateControl->setChecked(false);
    btnRotateControlClick();
    sr->setVisible(!(Image->isVisible() && OnlineViewEnabled));
    UpdateEyeControls(true);
}

// ---------------------------------------------------------------- accept road and menu

void TfrmMain::btnZatwierdzClick(QObject* sender)
{
    ConnectOutput();
    m_output->road().Accept(sender == btnZatwierdz);
}

void TfrmMain::SaveSelection(const QString& photoFile)
{
    ConnectOutput();
    m_output->road().SaveSelection(photoFile);
}

int TfrmMain::SaveAsJpeg(const QString& fileName, const QImage& bitmap)
{
    return vimago::SaveAsJpeg(fileName, bitmap, JpegQuality);
}

int TfrmMain::SaveAsTiff(const QString& fileName, QImage& bitmap)
{
    QString error;
    const int result = vimago::SaveAsTiff(fileName, bitmap, &error);
    if (result != 0)
        ShowTiffWriteError(error);
    return result;
}

void TfrmMain::mnuDrukuj4zdjcia1Click()
{
    ConnectOutput();
    m_output->road().AcceptOnce(0);
}

void TfrmMain::N150DPIJpegClick(QAction* item)
{
    ConnectOutput();
    m_output->road().AcceptOnce(2, item->data().toInt());
}

void TfrmMain::N150dpiTiffClick(QAction* item)
{
    ConnectOutput();
    m_output->road().AcceptOnce(3, item->data().toInt());
}

void TfrmMain::N150dpiBMPClick(QAction* item)
{
    ConnectOutput();
    m_output->road().AcceptOnce(1, item->data().toInt());
}

void TfrmMain::mnuTylkozapisdopliku1Click()
{
    btnZatwierdzClick(mnuTylkozapisdopliku1);
}

// ---------------------------------------------------------------- background check

void TfrmMain::ShowSelection()
{
    ConnectOutput();
    Photo().EnterSelection(m_output->frame());
}

void TfrmMain::RestoreWorkingBitmap()
{
    Photo().EndView();
}

void TfrmMain::MarkBackground()
{
    ConnectOutput();
    struct StatusBack {
        TfrmMain& w;
        ~StatusBack() { w.SetStatusText(0, QString()); }
    } statusBack{*this};
    SetStatusText(0, LangText(QStringLiteral("Czekaj - obliczenia!"), "sWaitCalculation"));
    QCoreApplication::processEvents();
    const WaitCursor wait;
    if (!PhotoCanvas)
        return;
    const TPhotoGroup& group = *PhotoCanvas->Group;
    Photo().Mark(m_output->frame(), group.BackgroundFrom, group.BackgroundTo);
}

void TfrmMain::ShowPixelColor(int x, int y)
{
    if (!PhotoCanvas)
        return;
    const PixelReadout r = ReadPixelColor(Photo().Picture(), FotoView->size(), x, y);
    if (r.count > 0) {
        lblMeanRPointed->setText(ChannelText("R", r.meanR));
        lblMeanGPointed->setText(ChannelText("G", r.meanG));
        lblMeanBPointed->setText(ChannelText("B", r.meanB));
    }
    lblRPointed->setText(ChannelText("R", r.r));
    lblGPointed->setText(ChannelText("G", r.g));
    lblBPointed->setText(ChannelText("B", r.b));
    if (PhotoCanvas->GetPrintDest() == 4) {
        // A point off the photo reads white but is no background of it.
        const TPhotoGroup& group = *PhotoCanvas->Group;
        lblBackgrOk->setVisible(
            r.inside && InBackgroundRange(r.r, r.g, r.b, group.BackgroundFrom, group.BackgroundTo));
    }
}

void TfrmMain::FotoViewMouseMove(int x, int y)
{
    if (!srRGB->isVisible())
        ShowPixelColor(x, y);
}

void TfrmMain::FotoViewMouseLeave()
{
    if (srRGB->isVisible() || !PhotoCanvas)
        return;
    for (QLabel* l : {lblRPointed, lblMeanRPointed})
        l->setText(QStringLiteral("R: "));
    for (QLabel* l : {lblGPointed, lblMeanGPointed})
        l->setText(QStringLiteral("G: "));
    for (QLabel* l : {lblBPointed, lblMeanBPointed})
        l->setText(QStringLiteral("B: "));
    if (PhotoCanvas->GetPrintDest() == 4)
        lblBackgrOk->hide();
}

void TfrmMain::btnSelectionClick()
{
    if (btnSelection->isChecked())
        ShowSelection();
    else
        RestoreWorkingBitmap();
}

void TfrmMain::btnShowBackgrClick()
{
    if (!btnShowBackgr->isChecked()) {
        RestoreWorkingBitmap();
        return;
    }
    if (btnRGB->isChecked()) {
        btnRGB->setChecked(false);
        btnRGBClick();
    }
    btnSelection->setChecked(true);
    MarkBackground();
}

void TfrmMain::lblBackgrOkClick()
{
    btnShowBackgr->setChecked(!btnShowBackgr->isChecked());
    btnShowBackgrClick();
}

void TfrmMain::btnRGBClick()
{
    if (!btnRGB->isChecked()) {
        Photo().LeaveProbe();
        return;
    }
    ConnectOutput();
    srRGB->move(ProbeTopLeft(boundsOf(sr), srRGB->size()));
    btnSelection->setChecked(true);
    Photo().EnterProbe(m_output->frame());
}

void TfrmMain::srRGBPaint()
{
    const int w = srRGB->Width(), h = srRGB->Height();
    const QPoint centre(srRGB->Left() - FotoView->x() + w / 2, srRGB->Top() - FotoView->y() + h / 2);
    ShowPixelColor(centre.x(), centre.y());
    const QImage& photo = Photo().Picture();
    QPainter* canvas = srRGB->Canvas();
    if (photo.width() <= 400 || !canvas)
        return;
    if (FotoView->height() < photo.height()) {
        // The pixels round the probe's centre at their own size.
        const TMagnifier m = MagnifierFor(
            ViewToPhoto(centre, QRect(QPoint(0, 0), FotoView->size()), photo.size()), srRGB->size());
        canvas->drawImage(m.Target, photo, m.Source);
    }
    canvas->setPen(QPen(Qt::red, 1));
    const int cx = w / 2, cy = h / 2;
    canvas->drawLine(cx, cy - 11, cx, cy - 2);
    canvas->drawLine(cx - 11, cy, cx - 2, cy);
    canvas->drawLine(cx, cy + 2, cx, cy + 11);
    canvas->drawLine(cx + 2, cy, cx + 11, cy);
}

}  // namespace vimago
