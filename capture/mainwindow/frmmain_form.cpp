/*
 * Builds the capture program's main window in code and hands out groups of its widgets. The
 * constructor fills a central widget with one row of three parts above the status panel, then
 * installs the status bar. The row holds the hidden camera-info panel, the stretching photo area
 * and the fixed-width control panel. Each build method stores its widgets in TMainForm's public
 * pointers as it goes, and later builders use widgets made by earlier ones (the aperture slider,
 * the face frame), so the constructor's call order matters. The Controls methods then copy those
 * pointers into small structs, each with a TStatusLine over the two status bar labels.
 */
#include "capture/mainwindow/frmmain_form.h"

#include "capture/widgets/elidedcombobox.h"
#include "capture/widgets/imagebox.h"
#include "common/formparts.h"
#include "capture/widgets/sizerect.h"
#include "capture/widgets/splitline.h"
#include "platform/singleinstance.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vimago {
namespace {

// A framed container for the side, page and status panels; the styled-panel shape draws the border
// in the current style.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* p = named(new QFrame(parent), name);
    p->setFrameShape(QFrame::StyledPanel);
    return p;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    return named(new QLabel(text, parent), name);
}

// Checkable tool button: standing alone, each click flips its state; the caller decides whether it
// joins a group.
QToolButton* toggle(QWidget* parent, const char* name, const QString& text)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(text);
    b->setCheckable(true);
    return b;
}

// A thin coloured strip: with autoFillBackground on, the palette's Window colour fills it. It
// ignores the mouse so presses reach the photo beneath, and it starts hidden; the caller sets its
// width or height.
QFrame* guideLine(QWidget* parent, const char* name, const QColor& color)
{
    auto* line = named(new QFrame(parent), name);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->hide();
    return line;
}

QSlider* verticalSlider(QWidget* parent, const char* name, int minimum, int maximum, int value)
{
    auto* s = named(new QSlider(Qt::Vertical, parent), name);
    s->setRange(minimum, maximum);
    s->setValue(value);
    // The first item at the top, as the operator reads the scale.
    s->setInvertedAppearance(true);
    // Inverting the controls too keeps keys and the wheel moving the handle the same way the
    // inverted scale reads.
    s->setInvertedControls(true);
    s->setTickPosition(QSlider::TicksRight);
    // A page step of 1 makes a groove click or Page Up/Down move one tick, the same as an arrow
    // key.
    s->setPageStep(1);
    return s;
}

// A marker or probe: moved, not resized, the photo showing through.
TSizeRect* marker(QWidget* parent, const char* name, TCenterMark mark)
{
    // Starts 80 by 80 at the origin with a box size of 1. Normal and active pens are the same
    // orange and both brushes are empty. The centre mark gets a radius of 15, and the marker stays
    // hidden until the photo code shows it.
    auto* m = named(new TSizeRect(parent), name);
    m->setBounds(0, 0, 80, 80);
    m->setBoxSize(1);
    m->setNormalBrush(Qt::NoBrush);
    m->setActiveBrush(Qt::NoBrush);
    m->setNormalPen(QPen(QColor(255, 128, 64), 1));
    m->setActivePen(QPen(QColor(255, 128, 64), 1));
    m->setCenterMark(mark);
    m->setCenterMarkRadius(15);
    m->hide();
    return m;
}

// Adds six actions to the given submenu in the listed order, from 150 up to 1200, and returns them
// in that order.
QList<QAction*> dpiItems(QMenu* menu, const char* prefix)
{
    QList<QAction*> items;
    for (int dpi : {150, 300, 360, 600, 720, 1200}) {
        QAction* item = menu->addAction(QStringLiteral("%1 dpi").arg(dpi));
        // The first arg fills %1 and the second %2: dpi 300 with prefix DPIJpeg gives the object
        // name N300DPIJpeg, and the data carries the int 300.
        item->setObjectName(QStringLiteral("N%1%2").arg(dpi).arg(QLatin1String(prefix)));
        item->setData(dpi);
        items.append(item);
    }
    return items;
}

}  // namespace

TMainForm::TMainForm(QMainWindow& window) : m_window(&window)
{
    m_window->setWindowTitle(QStringLiteral("System rejestracji zdjęć do dokumentów"));
    StWMDataCopy1 = named(new TStWMDataCopy(m_window), "StWMDataCopy1");
    TimerUpdateViewfinder = named(new QTimer(m_window), "TimerUpdateViewfinder");
    // Started here at 50 ms, twenty ticks a second; its timeouts are only delivered once the event
    // loop runs, after the form is built.
    TimerUpdateViewfinder->setInterval(50);
    TimerUpdateViewfinder->start();
    TimerWakeUp = named(new QTimer(m_window), "TimerWakeUp");
    // Only the interval is set, 300000 ms or five minutes; the constructor leaves this timer
    // stopped.
    TimerWakeUp->setInterval(300000);

    // The central widget is a vertical column with no margins or spacing.
    auto* client = named(new QWidget(m_window), "pnlClient");
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // Order matters: buildCameraControlPanel sets a property on the aperture slider from
    // buildCameraInfoPanel, and buildPhotoCorrPanel gives its menu to the face frame from
    // buildPhotoArea. Each call is its own statement, so the sequence is fixed.
    row->addWidget(buildCameraInfoPanel());
    // Only the photo area has stretch 1, so extra width from a wider window goes there and the
    // side panels keep their size.
    row->addWidget(buildPhotoArea(), 1);
    row->addWidget(buildControlPanel());
    // Stretch 1 on the row and none on the status panel, so extra height goes to the photo row.
    column->addLayout(row, 1);
    column->addWidget(buildStatusPanel());
    m_window->setCentralWidget(client);
    // Last, so StatusPanel is filled only here; none of the builders above reads the status line.
    buildStatusBar();
}

QWidget* TMainForm::buildCameraInfoPanel()
{
    pnlCameraInfo = panel(m_window, "pnlCameraInfo");
    // Fixed at 90 pixels, but the panel is hidden at the end of this method, and a hidden widget
    // in a layout takes no room until shown.
    pnlCameraInfo->setFixedWidth(90);
    auto* infoLayout = new QVBoxLayout(pnlCameraInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    pnlApertureControl = panel(pnlCameraInfo, "pnlApertureControl");
    infoLayout->addWidget(pnlApertureControl);

    // Rows 0 and 1 hold the two-line caption across both columns. Rows 2 to 10 hold the slider in
    // column 0, with one distance label per row in column 1, and row 11 holds the unit.
    auto* grid = new QGridLayout(pnlApertureControl);
    lblApertureTop1 = label(pnlApertureControl, "lblApertureTop1", QStringLiteral("Odległ."));
    lblApertureTop2 = label(pnlApertureControl, "lblApertureTop2", QStringLiteral("obiektu"));
    grid->addWidget(lblApertureTop1, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(lblApertureTop2, 1, 0, 1, 2, Qt::AlignHCenter);
    // The range 18 to 26 has nine positions, one per distance label. With the inverted look, 18
    // sits at the top, level with the first label in row 2.
    TrackBarAperture = verticalSlider(pnlApertureControl, "TrackBarAperture", 18, 26, 20);
    grid->addWidget(TrackBarAperture, 2, 0, 9, 1);
    static const char* const distances[9] = {"1,7", "1,5", "1,3", "1,2", "1,0",
                                             "0,8", "0,7", "0,6", "0,5"};
    for (int i = 0; i < 9; ++i) {
        // Names run lblDistance1 to lblDistance9, one above the array index.
        const QByteArray name = "lblDistance" + QByteArray::number(i + 1);
        lblDistance[i] = label(pnlApertureControl, name.constData(), QLatin1String(distances[i]));
        // Index 2 is bold because it is level with the slider's starting value: 20 − 18 = 2 steps
        // from the top.
        if (i == 2) {
            QFont bold = lblDistance[i]->font();
            bold.setBold(true);
            lblDistance[i]->setFont(bold);
        }
        grid->addWidget(lblDistance[i], 2 + i, 1);
    }
    lblApertureBottom = label(pnlApertureControl, "lblApertureBottom", QStringLiteral("[m]"));
    grid->addWidget(lblApertureBottom, 11, 0, 1, 2, Qt::AlignHCenter);
    pnlCameraInfo->hide();
    return pnlCameraInfo;
}

QWidget* TMainForm::buildPhotoArea()
{
    // Children are placed by the photo-area layout, not by a Qt layout.
    pnlPhoto = named(new QFrame(m_window), "pnlPhoto");
    // At least 400 by 400. autoFillBackground paints the palette background behind the images.
    pnlPhoto->setMinimumSize(400, 400);
    pnlPhoto->setAutoFillBackground(true);
    // Siblings stack in creation order, later ones on top: the images first, then the guides, the
    // label, the split line, the face frame and the markers above them.
    Foto = named(new TImage(pnlPhoto), "Foto");
    Foto->hide();
    FotoView = named(new TImage(pnlPhoto), "FotoView");
    Image = named(new TImage(pnlPhoto), "Image");
    imgObrys = named(new TImage(pnlPhoto), "imgObrys");
    imgObrys->hide();

    gr1 = guideLine(pnlPhoto, "gr1", QColor(128, 0, 64));
    // gr1 is one pixel wide, so it runs vertically; gr6 to gr8 are one pixel high and run
    // horizontally.
    gr1->setFixedWidth(1);
    gr6 = guideLine(pnlPhoto, "gr6", QColor(128, 0, 64));
    gr7 = guideLine(pnlPhoto, "gr7", QColor(0, 64, 128));
    gr8 = guideLine(pnlPhoto, "gr8", QColor(0, 64, 128));
    for (QFrame* line : {gr6, gr7, gr8})
        line->setFixedHeight(1);

    // An empty label with a translucent background: it shows no text of its own, only the area it
    // covers.
    Label32 = label(pnlPhoto, "Label32", QString());
    Label32->setAttribute(Qt::WA_TranslucentBackground);
    // It only marks the area above the split line: the photo under it takes the pointer.
    Label32->setAttribute(Qt::WA_TransparentForMouseEvents);
    // 2000 pixels wide, far past the 400-pixel minimum; the panel clips whatever extends beyond
    // its edge. Its height of 242 ends exactly where the split line starts.
    Label32->setGeometry(0, 0, 2000, 242);
    splitLine = guideLine(pnlPhoto, "splitLine", Qt::yellow);
    // guideLine made the line transparent to the mouse. This undoes that; otherwise presses on it
    // would go to the widgets below.
    splitLine->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    splitLine->setCursor(Qt::SplitVCursor);
    splitLine->setGeometry(0, 242, 2000, 2);
    // Shown at once, unlike the other guides, which guideLine leaves hidden.
    splitLine->show();
    // Constructed with the line and the label above it; no pointer to it is kept here.
    new TSplitLineDrag(splitLine, Label32);

    sr = named(new TSizeRect(pnlPhoto), "sr");
    sr->setBounds(159, 150, 350, 450);
    sr->setHint(QStringLiteral("Wskaż położenie i rozmiar obszaru twarzy"));
    sr->setNormalBrush(Qt::NoBrush);
    sr->setActiveBrush(Qt::NoBrush);
    sr->setNormalPen(QPen(QColor(255, 128, 0), 1));
    sr->setActivePen(QPen(QColor(255, 128, 0), 1));
    // The box size of 50 here contrasts with the size of 1 that marker() gives the eye and colour
    // markers.
    sr->setBoxSize(50);
    sr->setNormalBoxPen(QPen(QColor(255, 128, 64), 1));
    sr->setNormalBoxBrush(Qt::NoBrush);
    sr->setActiveBoxPen(QPen(QColor(255, 128, 64), 1));
    sr->setActiveBoxBrush(Qt::NoBrush);
    sr->setAutoHideBoxes(true);

    // Both eye markers get a cross at their centre; the colour probe gets no mark.
    srLeftEye = marker(pnlPhoto, "srLeftEye", cmCross);
    srRightEye = marker(pnlPhoto, "srRightEye", cmCross);
    srRGB = marker(pnlPhoto, "srRGB", cmNone);
    return pnlPhoto;
}

QWidget* TMainForm::buildControlPanel()
{
    pnlControl = panel(m_window, "pnlControl");
    // The design's 180 pixels, or what the language's texts need in the desktop's font: the
    // same on both pages.
    pnlControl->setMinimumWidth(180);
    // With a fixed horizontal policy, the layout keeps the panel at its size hint (at least 180)
    // and never stretches it, so spare width stays with the photo area.
    pnlControl->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(pnlControl);
    column->setContentsMargins(4, 4, 4, 4);
    // One above the other: side by side their captions do not fit the panel's width.
    auto* switches = new QVBoxLayout;
    switches->setSpacing(2);
    btnPhotoPrepare = toggle(pnlControl, "btnPhotoPrepare", QStringLiteral("Obróbka zdjęcia"));
    btnCameraControl =
        toggle(pnlControl, "btnCameraControl", QStringLiteral("Sterowanie aparatem"));
    // Exclusive: once one page button is down, pressing the other releases it, and clicking the
    // pressed one does not. Neither button is checked here.
    auto* group = named(new QButtonGroup(pnlControl), "grpPanels");
    group->addButton(btnPhotoPrepare);
    group->addButton(btnCameraControl);
    group->setExclusive(true);
    for (QToolButton* b : {btnPhotoPrepare, btnCameraControl}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        switches->addWidget(b);
    }
    column->addLayout(switches);
    // Both pages in one cell, the hidden one keeping its room: the panel is as wide as the
    // widest page needs, so a page switch never moves the photo area (and the face frame).
    auto* pages = new QGridLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    // Both pages go into the same grid cell, so the photo page, added second, lies over the camera
    // page. The camera page hides itself in its builder, which leaves the photo page showing at
    // start.
    pages->addWidget(buildCameraControlPanel(), 0, 0);
    pages->addWidget(buildPhotoCorrPanel(), 0, 0);
    for (QWidget* page : {pnlCameraControl, pnlPhotoCorr}) {
        QSizePolicy policy = page->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        page->setSizePolicy(policy);
    }
    column->addLayout(pages, 1);
    return pnlControl;
}

QWidget* TMainForm::buildCameraControlPanel()
{
    pnlCameraControl = panel(pnlControl, "pnlCameraControl");
    auto* column = new QVBoxLayout(pnlCameraControl);
    BtnVideo = toggle(pnlCameraControl, "BtnVideo", QStringLiteral("Podgląd ciągły"));
    BtnVideo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(BtnVideo);
    // The leading spaces and the newline give a two-line caption. Its minimum height is 70, and
    // its font is bold and four points above the panel's own.
    btnShoot = named(new QPushButton(QStringLiteral(" Wykonaj\n zdjęcie"), pnlCameraControl),
                     "btnShoot");
    btnShoot->setMinimumHeight(70);
    QFont big = btnShoot->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    btnShoot->setFont(big);
    column->addWidget(btnShoot);
    auto* lens = new QHBoxLayout;
    // The two lens buttons share one row with no stretch, so they split its width evenly.
    btnBlizej = named(new QPushButton(QStringLiteral("Bliżej"), pnlCameraControl), "btnBlizej");
    btnDalej = named(new QPushButton(QStringLiteral("Dalej"), pnlCameraControl), "btnDalej");
    lens->addWidget(btnBlizej);
    lens->addWidget(btnDalej);
    column->addLayout(lens);

    pnlViewControl = panel(pnlCameraControl, "pnlViewControl");
    auto* light = new QVBoxLayout(pnlViewControl);
    lblLightTop1 = label(pnlViewControl, "lblLightTop1", QStringLiteral("Podgląd"));
    lblLightTop2 = label(pnlViewControl, "lblLightTop2", QStringLiteral("Jaśniej"));
    // The range 10 to 24 gives fifteen positions, starting at 16; unlike the aperture slider it
    // has no scale labels.
    TrackBarLight = verticalSlider(pnlViewControl, "TrackBarLight", 10, 24, 16);
    TrackBarLight->setMinimumHeight(160);
    // The ampersand makes M the mnemonic. With the slider as buddy, Alt+M moves keyboard focus to
    // the slider.
    lblLightBottom = label(pnlViewControl, "lblLightBottom", QStringLiteral("Cie&mniej"));
    lblLightBottom->setBuddy(TrackBarLight);
    light->addWidget(lblLightTop1, 0, Qt::AlignHCenter);
    light->addWidget(lblLightTop2, 0, Qt::AlignHCenter);
    light->addWidget(TrackBarLight, 1, Qt::AlignHCenter);
    light->addWidget(lblLightBottom, 0, Qt::AlignHCenter);
    // Hidden without live view, its room kept: the buttons above stay where the hand knows them.
    QSizePolicy keepRoom = pnlViewControl->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    pnlViewControl->setSizePolicy(keepRoom);
    column->addWidget(pnlViewControl, 1);
    // One text for both sliders, stored as a dynamic property named hintText. TrackBarAperture
    // must already exist here, so buildCameraInfoPanel has to run first.
    const QString sliderHint = QStringLiteral(
        "Ustawienia jasności podglądu nie są aktywne\nw aktualnym trybie pracy programu");
    TrackBarAperture->setProperty("hintText", sliderHint);
    TrackBarLight->setProperty("hintText", sliderHint);
    // Hidden from the start, so the photo-preparation page is the one shown first.
    pnlCameraControl->hide();
    return pnlCameraControl;
}

QWidget* TMainForm::buildPhotoCorrPanel()
{
    pnlPhotoCorr = panel(pnlControl, "pnlPhotoCorr");
    auto* column = new QVBoxLayout(pnlPhotoCorr);
    lblPrintoutCaption = label(pnlPhotoCorr, "lblPrintoutCaption", QStringLiteral("Szablon wydruku"));
    // The studio's template names do not widen the panel.
    cbPrintouts = named(new TElidedComboBox(pnlPhotoCorr), "cbPrintouts");
    // At most 12 entries show in the open list before it scrolls.
    cbPrintouts->setMaxVisibleItems(12);
    lblDestCaption =
        label(pnlPhotoCorr, "lblDestCaption", QStringLiteral("Domyślne przeznaczenie:"));
    lblDest = label(pnlPhotoCorr, "lblDest", QString());
    lblDest->setWordWrap(true);
    // A long destination wraps rather than widening the panel.
    lblDest->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(lblPrintoutCaption);
    column->addWidget(cbPrintouts);
    column->addWidget(lblDestCaption);
    column->addWidget(lblDest);

    auto* accept = new QHBoxLayout;
    accept->setSpacing(0);
    btnZatwierdz = named(new QPushButton(QStringLiteral("Drukuj"), pnlPhotoCorr), "btnZatwierdz");
    btnZatwierdz->setMinimumHeight(40);
    // Both accept controls start disabled.
    btnZatwierdz->setEnabled(false);
    btnZatwierdzExt = named(new QToolButton(pnlPhotoCorr), "btnZatwierdzExt");
    btnZatwierdzExt->setArrowType(Qt::DownArrow);
    btnZatwierdzExt->setMinimumHeight(40);
    btnZatwierdzExt->setEnabled(false);
    // Parented to the window, not the arrow button, and not set as that button's menu here. The
    // face frame receives it through setPopupMenu below, and OutputControls and DialogsControls
    // hand it on.
    popupZatwierdzExt = named(new QMenu(m_window), "popupZatwierdzExt");
    mnuDrukuj4zdjcia1 = named(popupZatwierdzExt->addAction(QStringLiteral("Drukuj")),
                              "mnuDrukuj4zdjcia1");
    // Each format gets a submenu of six dpi entries. The three prefixes keep their object names
    // apart, for example N600DPIJpeg, N600dpiTiff and N600dpiBMP.
    mnuJpeg = named(popupZatwierdzExt->addMenu(QStringLiteral("JPEG")), "JPEG1");
    jpegDpiItems = dpiItems(mnuJpeg, "DPIJpeg");
    mnuTiff = named(popupZatwierdzExt->addMenu(QStringLiteral("TIFF")), "TIFF1");
    tiffDpiItems = dpiItems(mnuTiff, "dpiTiff");
    mnuBmp = named(popupZatwierdzExt->addMenu(QStringLiteral("BMP")), "BMP1");
    bmpDpiItems = dpiItems(mnuBmp, "dpiBMP");
    mnuTylkozapisdopliku1 = named(popupZatwierdzExt->addAction(QStringLiteral("Tylko zapis do pliku")),
                                  "mnuTylkozapisdopliku1");
    // sr must already exist, which is why buildPhotoArea runs before this method.
    sr->setPopupMenu(popupZatwierdzExt);
    accept->addWidget(btnZatwierdz, 1);
    accept->addWidget(btnZatwierdzExt);
    column->addLayout(accept);

    auto* clear = new QHBoxLayout;
    clear->setSpacing(0);
    btnClear = named(new QPushButton(QStringLiteral("Wyczyść"), pnlPhotoCorr), "btnClear");
    btnExtra = named(new QToolButton(pnlPhotoCorr), "btnExtra");
    btnExtra->setArrowType(Qt::DownArrow);
    // InstantPopup: a press on the arrow opens popupExtra at once, with no separate button action.
    btnExtra->setPopupMode(QToolButton::InstantPopup);
    popupExtra = named(new QMenu(m_window), "popupExtra");
    Wyczy1 = named(popupExtra->addAction(QStringLiteral("Wyczyść")), "Wyczy1");
    mnuPrzywrocZdjecie = named(popupExtra->addAction(QStringLiteral("Przywróć zdjęcie początkowe")),
                               "mnuPrzywrocZdjecie");
    // The restore entry starts disabled; the menu's other entries start enabled.
    mnuPrzywrocZdjecie->setEnabled(false);
    popupExtra->addSeparator();
    Kalibracjadrukrki1 = named(popupExtra->addAction(QStringLiteral("Kalibracja drukarki")),
                               "Kalibracjadrukrki1");
    Zdjcietestowe1 = named(popupExtra->addAction(QStringLiteral("Przykład - zdj. paszportowe")),
                           "Zdjcietestowe1");
    Przykadzdjdoprawajazdy1 =
        named(popupExtra->addAction(QStringLiteral("Przykład - zdj. do prawa jazdy")),
              "Przykadzdjdoprawajazdy1");
    btnExtra->setMenu(popupExtra);
    clear->addWidget(btnClear, 1);
    clear->addWidget(btnExtra);
    column->addLayout(clear);

    btnReadFile = named(new QPushButton(QStringLiteral("Wczytaj z pliku..."), pnlPhotoCorr),
                        "btnReadFile");
    btnKorektaKoloru =
        named(new QPushButton(QStringLiteral("Korekta koloru"), pnlPhotoCorr), "btnKorektaKoloru");
    column->addWidget(btnReadFile);
    column->addWidget(btnKorektaKoloru);

    // The eye buttons and the rotate button sit on the eye-level toggle, below its caption;
    // they share its cell rather than being its children, so the language files reach them.
    auto* eyeLevel = named(new QWidget(pnlPhotoCorr), "pnlEyeLevel");
    // The toggle and the eye row both go into cell 0,0, so the row lies over the button. The eye
    // buttons, created after the toggle, stack above it and take their own clicks.
    auto* cell = new QGridLayout(eyeLevel);
    cell->setContentsMargins(0, 0, 0, 0);
    // The three lines of single spaces under the caption make the text tall enough for the row
    // laid over it.
    btnRotateControl = named(new QPushButton(QStringLiteral("Poziom oczu\n \n \n "), eyeLevel),
                             "btnRotateControl");
    btnRotateControl->setCheckable(true);
    btnRotateControl->setMinimumHeight(84);
    btnLeftEye = toggle(eyeLevel, "btnLeftEye", QStringLiteral("L"));
    btnLeftEye->setToolTip(QStringLiteral("Wskazywanie lewego oka"));
    btnRightEye = toggle(eyeLevel, "btnRightEye", QStringLiteral("P"));
    btnRightEye->setToolTip(QStringLiteral("Wskazywanie prawego oka"));
    btnRotate = named(new QPushButton(QStringLiteral("Ustaw"), eyeLevel), "btnRotate");
    btnRotate->setToolTip(QStringLiteral("Ustawienie oczu w poziomie"));
    // At most one eye button is down; a second click on the pressed one releases it.
    for (QToolButton* eye : {btnLeftEye, btnRightEye}) {
        QToolButton* other = eye == btnLeftEye ? btnRightEye : btnLeftEye;
        // Each lambda acts only when its button goes down. Releasing the other button emits that
        // button's toggled(false), which its own lambda ignores, so the pair never loops. The
        // other button is the context object, so the connection ends when that button is
        // destroyed.
        QObject::connect(eye, &QToolButton::toggled, other, [other](bool down) {
            if (down)
                other->setChecked(false);
        });
    }
    auto* eyes = new QHBoxLayout;
    // The 26-pixel top margin puts the row below the toggle's first caption line.
    eyes->setContentsMargins(6, 26, 6, 6);
    eyes->addWidget(btnLeftEye);
    eyes->addWidget(btnRightEye);
    eyes->addWidget(btnRotate, 1);
    cell->addWidget(btnRotateControl, 0, 0);
    cell->addLayout(eyes, 0, 0);
    column->addWidget(eyeLevel);

    auto* views = new QHBoxLayout;
    btnSelection = toggle(pnlPhotoCorr, "btnSelection", QStringLiteral("Pokaż wybór"));
    btnRGB = toggle(pnlPhotoCorr, "btnRGB", QStringLiteral("RGB"));
    btnRGB->setToolTip(QStringLiteral("Pokaż wybór i obszar poprawnego tła"));
    // btnSelection expands and takes the row's spare width, while btnRGB keeps its hint size.
    btnSelection->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    views->addWidget(btnSelection, 1);
    views->addWidget(btnRGB);
    column->addLayout(views);

    gbRGBPointed = named(new QGroupBox(QStringLiteral("Kolor wskazanego obszaru"), pnlPhotoCorr),
                         "gbRGBPointed");
    auto* rgb = new QGridLayout(gbRGBPointed);
    lblRPointed = label(gbRGBPointed, "lblRPointed", QStringLiteral("R: "));
    lblGPointed = label(gbRGBPointed, "lblGPointed", QStringLiteral("G: "));
    lblBPointed = label(gbRGBPointed, "lblBPointed", QStringLiteral("B: "));
    lblMeanCaption = label(gbRGBPointed, "lblMeanCaption", QStringLiteral("Wartość uśredniona"));
    lblMeanRPointed = label(gbRGBPointed, "lblMeanRPointed", QStringLiteral("R: "));
    lblMeanGPointed = label(gbRGBPointed, "lblMeanGPointed", QStringLiteral("G: "));
    lblMeanBPointed = label(gbRGBPointed, "lblMeanBPointed", QStringLiteral("B: "));
    // Room for a reading of three digits.
    for (QLabel* l : {lblRPointed, lblGPointed, lblBPointed, lblMeanRPointed, lblMeanGPointed,
                      lblMeanBPointed})
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(l->text() + QStringLiteral("255")));
    rgb->addWidget(lblRPointed, 0, 0);
    rgb->addWidget(lblGPointed, 0, 1);
    rgb->addWidget(lblBPointed, 0, 2);
    // The caption spans all three columns of row 1, between the point readings in row 0 and the
    // mean readings in row 2.
    rgb->addWidget(lblMeanCaption, 1, 0, 1, 3);
    rgb->addWidget(lblMeanRPointed, 2, 0);
    rgb->addWidget(lblMeanGPointed, 2, 1);
    rgb->addWidget(lblMeanBPointed, 2, 2);
    column->addWidget(gbRGBPointed);

    gbReqBackgr = named(new QGroupBox(QStringLiteral("Wymagane tło"), pnlPhotoCorr), "gbReqBackgr");
    auto* backgr = new QHBoxLayout(gbReqBackgr);
    lblBackgrReq = label(gbReqBackgr, "lblBackgrReq", QStringLiteral("Jednolite"));
    // The tick from a font the installation brings; the symbol font of other systems is
    // missing here, and its letter would show instead of the tick.
    QFont symbols(QString::fromLatin1(kTickFont));
    symbols.setPointSize(14);
    // kTick is a single UTF-16 code unit, so QChar holds it whole.
    btnShowBackgr = toggle(gbReqBackgr, "btnShowBackgr", QString(QChar(kTick)));
    btnShowBackgr->setFont(symbols);
    btnShowBackgr->setStyleSheet(QStringLiteral("color: grey"));
    btnShowBackgr->setToolTip(QStringLiteral("Pokaż wybór i obszar poprawnego tła"));
    // Both tick widgets start hidden, so at first only the caption shows in the group.
    btnShowBackgr->hide();
    lblBackgrOk = label(gbReqBackgr, "lblBackgrOk", QString(QChar(kTick)));
    lblBackgrOk->setFont(symbols);
    lblBackgrOk->setStyleSheet(QStringLiteral("color: lime"));
    lblBackgrOk->hide();
    // The caption's stretch of 1 pushes the two tick widgets to the right edge.
    backgr->addWidget(lblBackgrReq, 1);
    backgr->addWidget(btnShowBackgr);
    backgr->addWidget(lblBackgrOk);
    column->addWidget(gbReqBackgr);
    // The trailing stretch takes the page's leftover height and keeps the controls packed at the
    // top.
    column->addStretch(1);
    return pnlPhotoCorr;
}

QWidget* TMainForm::buildStatusPanel()
{
    pnlStatus = panel(m_window, "pnlStatus");
    auto* row = new QHBoxLayout(pnlStatus);
    row->setContentsMargins(4, 2, 4, 2);
    SpeedButton1 = named(new QToolButton(pnlStatus), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("Pomoc"));
    SpeedButton1->setAutoRaise(true);
    btnUstawienia = named(new QPushButton(QStringLiteral("Ustawienia..."), pnlStatus), "btnUstawienia");
    ProgressBar = named(new QProgressBar(pnlStatus), "ProgressBar");
    // Capped at 10 pixels high, with no percentage text; its range runs 0 to 100, starting empty.
    ProgressBar->setMaximumHeight(10);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    btnInitCamera = named(new QToolButton(pnlStatus), "btnInitCamera");
    btnInitCamera->setCheckable(true);
    btnInitCamera->setAutoRaise(true);
    // The icon comes from the window's current style, not from a file.
    btnInitCamera->setIcon(m_window->style()->standardIcon(QStyle::SP_DriveNetIcon));
    btnInitCamera->setToolTip(QStringLiteral("Połącz lub rozłącz aparat z programem Vimago"));
    speedLanguage = named(new QToolButton(pnlStatus), "speedLanguage");
    speedLanguage->setText(QStringLiteral("PL"));
    speedLanguage->setPopupMode(QToolButton::InstantPopup);
    menuLanguage = named(new QMenu(m_window), "menuLanguage");
    // The menu lists the languages in the order PL, FR, EN, NL, which is not the order of the
    // struct fields.
    PLPolski1 = named(menuLanguage->addAction(QStringLiteral("PL - Polski")), "PLPolski1");
    FRFranais1 = named(menuLanguage->addAction(QStringLiteral("FR - Français")), "FRFranais1");
    ENEnglish1 = named(menuLanguage->addAction(QStringLiteral("EN - English")), "ENEnglish1");
    NLNederlands1 =
        named(menuLanguage->addAction(QStringLiteral("NL - Nederlands")), "NLNederlands1");
    speedLanguage->setMenu(menuLanguage);
    // The ampersand makes Alt+Z trigger this button.
    BitBtn1 = named(new QPushButton(m_window->style()->standardIcon(QStyle::SP_DialogCloseButton),
                                    QStringLiteral("&Zamknij"), pnlStatus),
                    "BitBtn1");
    row->addWidget(SpeedButton1);
    row->addWidget(btnUstawienia);
    // Only the progress bar stretches: the help and settings buttons stay at the left and the
    // connect, language and close buttons at the right.
    row->addWidget(ProgressBar, 1);
    row->addWidget(btnInitCamera);
    row->addWidget(speedLanguage);
    row->addWidget(BitBtn1);
    return pnlStatus;
}

void TMainForm::buildStatusBar()
{
    StatusBar = named(new QStatusBar(m_window), "StatusBar");
    // No size grip. Both labels are added as normal rather than permanent widgets, so a temporary
    // showMessage text covers them while it is shown.
    StatusBar->setSizeGripEnabled(false);
    StatusPanel[0] = label(StatusBar, "StatusPanel0", QString());
    // Panel 0 is fixed at 200 pixels; panel 1, with stretch 1, takes the rest.
    StatusPanel[0]->setFixedWidth(200);
    StatusPanel[1] = label(StatusBar, "StatusPanel1", QString());
    StatusBar->addWidget(StatusPanel[0]);
    StatusBar->addWidget(StatusPanel[1], 1);
    m_window->setStatusBar(StatusBar);
}

QString TStatusLine::Text(int panel) const
{
    // Only 0 and 1 index Panels; any other number, negative ones included, reads as an empty
    // QString and never touches the array.
    return panel == 0 || panel == 1 ? Panels[panel]->text() : QString();
}

void TStatusLine::SetText(int panel, const QString& text) const
{
    // This is const because it changes only the labels the pointers reach, not the struct. Panel 2
    // or −1 is ignored.
    if (panel == 0 || panel == 1)
        Panels[panel]->setText(text);
}

QString TMainForm::StatusText(int panel) const
{
    // Going through a temporary TStatusLine keeps the 0-or-1 check in one place for both the form
    // and the topics.
    return StatusLine().Text(panel);
}

void TMainForm::SetStatusText(int panel, const QString& text)
{
    StatusLine().SetText(panel, text);
}

TStatusLine TMainForm::StatusLine() const
{
    // Copies the two label pointers. The struct owns nothing; the labels are children of the
    // status bar.
    return {{StatusPanel[0], StatusPanel[1]}};
}

TCameraControls TMainForm::CameraControls() const
{
    // Copies the current pointers at call time and takes no ownership. The designated initializers
    // have to follow the struct's declaration order to compile.
    return {.TimerUpdateViewfinder = TimerUpdateViewfinder,
            .TimerWakeUp = TimerWakeUp,
            .pnlCameraInfo = pnlCameraInfo,
            .pnlApertureControl = pnlApertureControl,
            .TrackBarAperture = TrackBarAperture,
            .FotoView = FotoView,
            .Image = Image,
            .sr = sr,
            .btnCameraControl = btnCameraControl,
            .BtnVideo = BtnVideo,
            .btnShoot = btnShoot,
            .btnBlizej = btnBlizej,
            .btnDalej = btnDalej,
            .pnlViewControl = pnlViewControl,
            .TrackBarLight = TrackBarLight,
            .btnZatwierdz = btnZatwierdz,
            .btnZatwierdzExt = btnZatwierdzExt,
            .ProgressBar = ProgressBar,
            .btnInitCamera = btnInitCamera,
            .Status = StatusLine()};
}

TPhotoAreaControls TMainForm::PhotoAreaControls() const
{
    // Several widgets, such as sr, btnShoot and the accept buttons, also appear in other structs,
    // so more than one topic can act on the same widget.
    return {.pnlPhoto = pnlPhoto,
            .Foto = Foto,
            .FotoView = FotoView,
            .Image = Image,
            .imgObrys = imgObrys,
            .sr = sr,
            .srLeftEye = srLeftEye,
            .srRightEye = srRightEye,
            .srRGB = srRGB,
            .gr1 = gr1,
            .gr6 = gr6,
            .gr7 = gr7,
            .gr8 = gr8,
            .btnPhotoPrepare = btnPhotoPrepare,
            .btnCameraControl = btnCameraControl,
            .pnlCameraControl = pnlCameraControl,
            .btnShoot = btnShoot,
            .pnlPhotoCorr = pnlPhotoCorr,
            .cbPrintouts = cbPrintouts,
            .btnZatwierdz = btnZatwierdz,
            .btnZatwierdzExt = btnZatwierdzExt,
            .btnClear = btnClear,
            .Wyczy1 = Wyczy1,
            .mnuPrzywrocZdjecie = mnuPrzywrocZdjecie,
            .btnKorektaKoloru = btnKorektaKoloru,
            .btnRotateControl = btnRotateControl,
            .btnLeftEye = btnLeftEye,
            .btnRightEye = btnRightEye,
            .btnRotate = btnRotate,
            .btnSelection = btnSelection,
            .btnRGB = btnRGB,
            .btnShowBackgr = btnShowBackgr,
            .Status = StatusLine()};
}

TOutputControls TMainForm::OutputControls() const
{
    // The three dpi lists are copied as QLists of the same action pointers; QList shares its data
    // until one copy is modified.
    return {.FotoView = FotoView,
            .Image = Image,
            .imgObrys = imgObrys,
            .sr = sr,
            .srRGB = srRGB,
            .cbPrintouts = cbPrintouts,
            .lblDest = lblDest,
            .btnZatwierdz = btnZatwierdz,
            .btnZatwierdzExt = btnZatwierdzExt,
            .popupZatwierdzExt = popupZatwierdzExt,
            .mnuDrukuj4zdjcia1 = mnuDrukuj4zdjcia1,
            .jpegDpiItems = jpegDpiItems,
            .tiffDpiItems = tiffDpiItems,
            .bmpDpiItems = bmpDpiItems,
            .mnuTylkozapisdopliku1 = mnuTylkozapisdopliku1,
            .btnSelection = btnSelection,
            .btnRGB = btnRGB,
            .lblRPointed = lblRPointed,
            .lblGPointed = lblGPointed,
            .lblBPointed = lblBPointed,
            .lblMeanRPointed = lblMeanRPointed,
            .lblMeanGPointed = lblMeanGPointed,
            .lblMeanBPointed = lblMeanBPointed,
            .lblBackgrReq = lblBackgrReq,
            .btnShowBackgr = btnShowBackgr,
            .lblBackgrOk = lblBackgrOk,
            .Status = StatusLine()};
}

TLanguageControls TMainForm::LanguageControls() const
{
    // The lens, connect and language buttons come with the accept and restore commands, as the
    // struct's declaration lists them.
    return {.btnBlizej = btnBlizej,
            .btnDalej = btnDalej,
            .btnZatwierdz = btnZatwierdz,
            .btnZatwierdzExt = btnZatwierdzExt,
            .mnuPrzywrocZdjecie = mnuPrzywrocZdjecie,
            .Kalibracjadrukrki1 = Kalibracjadrukrki1,
            .Zdjcietestowe1 = Zdjcietestowe1,
            .Przykadzdjdoprawajazdy1 = Przykadzdjdoprawajazdy1,
            .btnReadFile = btnReadFile,
            .btnKorektaKoloru = btnKorektaKoloru,
            .SpeedButton1 = SpeedButton1,
            .btnUstawienia = btnUstawienia,
            .btnInitCamera = btnInitCamera,
            .speedLanguage = speedLanguage,
            .PLPolski1 = PLPolski1,
            .ENEnglish1 = ENEnglish1,
            .FRFranais1 = FRFranais1,
            .NLNederlands1 = NLNederlands1,
            .Status = StatusLine()};
}

TDialogsControls TMainForm::DialogsControls() const
{
    // Only the output menu is handed over.
    return {.popupZatwierdzExt = popupZatwierdzExt};
}

}  // namespace vimago
