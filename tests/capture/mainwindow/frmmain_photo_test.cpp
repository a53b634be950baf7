#include "capture/datamodule/datamodule.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/widgets/imagebox.h"
#include "capture/mainwindow/photoreception.h"
#include "capture/widgets/sizerect.h"
#include "common/langfile.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "picture/jpegcodec.h"
#include "tests/support/pump.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowpointer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QAbstractItemView>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

// A camera picture: grey with a red square and a blue square where the eyes are.
QImage cameraPicture(int w, int h, QPoint leftEye, QPoint rightEye)
{
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(QColor(120, 120, 120));
    QPainter p(&img);
    p.fillRect(QRect(leftEye - QPoint(15, 15), QSize(31, 31)), Qt::red);
    p.fillRect(QRect(rightEye - QPoint(15, 15), QSize(31, 31)), Qt::blue);
    return img;
}

// The main window on its own program folder, shown offscreen, the photo area cleared as at
// the end of the window's showing.
class PhotoWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
        folder.write("vimago.ini", "[Ustawienia]\nColorDepth=" + depth
                                       + "\nIsCamera=0\nDaneTeleAdresowe=Studio\nPathFoto="
                                       + folder.file("Foto").toUtf8() + "\n");
        window = std::make_unique<TfrmMain>();
        pointer = test::WindowPointer(window.get());
        window->resize(1280, 900);
        window->show();
        settle();
        window->PhotoArea().btnClearClick();
        settle();
    }
    void TearDown() override
    {
        window.reset();
        DestroyDataModule();
    }

    void settle() { QApplication::processEvents(); }

    void selectPrintout(double widthMm, double heightMm)
    {
        window->Engine().Canvas()->Group->PhotoWidth = widthMm;
        window->Engine().Canvas()->Group->PhotoHeight = heightMm;
        window->Form().cbPrintouts->addItem(QStringLiteral("Paszport"));
        window->Form().cbPrintouts->setCurrentIndex(0);
    }

    void receive(const QImage& picture, int orientation)
    {
        JpegEncodeOptions options;
        options.quality = 95;
        encodeJpegFile(picture, folder.file(kCameraDownloadFile), options);
        window->Settings().CameraOrientation = orientation;
        window->PhotoArea().PhotoTaken();
        ASSERT_TRUE(test::waitForCameraJobs());
        settle();
    }

    // The pointer at photo-panel points, on the window: the widget under it takes the events.
    QPoint inWindow(QPoint panelPoint) const { return pointer.at(window->Form().pnlPhoto, panelPoint); }
    void click(QPoint panelPoint) { pointer.click(inWindow(panelPoint)); }
    void drag(QPoint from, QPoint to) { pointer.drag(inWindow(from), inWindow(to)); }
    // A photo pixel in the panel's coordinates.
    QPoint onView(QPoint photo) const
    {
        const QRect v = window->Form().FotoView->geometry();
        const QSize p = window->Form().FotoView->Picture().size();
        return {v.left() + photo.x() * v.width() / p.width(),
                v.top() + photo.y() * v.height() / p.height()};
    }
    QRect frame() const { return window->Form().sr->geometry(); }

    test::ProgramFolder folder{{QStringLiteral("installation.ini")}};
    RecordingMessages recorder;
    ScopedMessageService service{&recorder};
    FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(13, 56, 26))};
    ScopedClock useClock{&clock};
    std::unique_ptr<TfrmMain> window;
    test::WindowPointer pointer{nullptr};
};

// Whether the rectangle keeps the picture's proportion (within a pixel of rounding).
::testing::AssertionResult fitsProportion(const QRect& r, QSize picture)
{
    const double ratio = double(picture.width()) / picture.height();
    if (std::abs(r.width() - r.height() * ratio) <= 1.0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.width() << " x " << r.height();
}

}  // namespace

TEST_F(PhotoWindow, ClearedAreaHoldsTheBlankPhotoOfTheOrientation)
{
    EXPECT_TRUE(window->PhotoArea().PhotoAreaReady);
    EXPECT_EQ(window->Form().FotoView->Picture().size(), QSize(1600, 1200));
    EXPECT_EQ(window->Form().StatusText(1), QString::fromUtf8("Brak zdjęcia"));
    EXPECT_FALSE(window->Form().btnZatwierdz->isEnabled());
    EXPECT_FALSE(window->Form().btnRotateControl->isEnabled());
    // The photo view fills the panel in the picture's proportion, the guides lie on it.
    const QRect view = window->Form().FotoView->geometry();
    EXPECT_TRUE(window->Form().pnlPhoto->rect().contains(view));
    EXPECT_TRUE(view.width() == window->Form().pnlPhoto->width()
                || view.height() == window->Form().pnlPhoto->height());
    EXPECT_TRUE(fitsProportion(view, QSize(1600, 1200)));
    EXPECT_FALSE(window->Form().gr1->isHidden());
    EXPECT_EQ(window->Form().gr1->x(), view.left() + view.width() * 50 / 100);
    EXPECT_EQ(window->Form().gr7->y(), view.top() + view.height() * 90 / 100);
    EXPECT_EQ(window->Form().gr8->y(), view.top() + view.height() * 97 / 100);
    EXPECT_TRUE(view.contains(frame()));
    // Below the vertical guide's top, unless its height keeps it from the photo's bottom.
    EXPECT_EQ(window->Form().sr->y(), std::min(window->Form().gr1->y() + 20, view.bottom() + 1 - frame().height()));

    window->Settings().CameraOrientation = 90;
    window->PhotoArea().btnClearClick();
    EXPECT_EQ(window->Form().FotoView->Picture().size(), QSize(1200, 1600));
}

TEST_F(PhotoWindow, ReceivedPhotoIsStoredTurnedAndShown)
{
    selectPrintout(35, 45);
    receive(cameraPicture(1200, 800, {500, 300}, {700, 320}), 90);
    const QString stored = folder.file("Foto/F2026_12_14_13_56_26.jpg");
    EXPECT_EQ(window->Photo().File(), stored);
    EXPECT_TRUE(QFileInfo::exists(stored));
    EXPECT_EQ(window->Engine().Canvas()->ExifPhoto->FileName, stored);
    EXPECT_EQ(window->Form().Foto->Picture().size(), QSize(800, 1200));
    EXPECT_EQ(window->Form().FotoView->Picture().size(), QSize(800, 1200));
    EXPECT_EQ(window->Form().StatusText(1), QString::fromUtf8("Zdjęcie 800x1200 pikseli"));
    EXPECT_TRUE(window->PhotoArea().PhotoReceived);
    EXPECT_TRUE(window->Form().btnZatwierdz->isEnabled());
    EXPECT_TRUE(window->Form().btnZatwierdzExt->isEnabled());
    EXPECT_TRUE(window->Form().btnShoot->isEnabled());
    EXPECT_TRUE(window->Form().btnRotateControl->isEnabled());
    EXPECT_FALSE(window->Form().pnlPhotoCorr->isHidden());
    EXPECT_TRUE(window->Form().pnlCameraControl->isHidden());
    // Laid out again for the portrait photo; the frame in the printout's proportion on it.
    const QRect view = window->Form().FotoView->geometry();
    EXPECT_EQ(view.height(), window->Form().pnlPhoto->height());
    EXPECT_TRUE(fitsProportion(view, QSize(800, 1200)));
    EXPECT_TRUE(view.contains(frame()));
    EXPECT_NEAR(double(frame().width()) / frame().height(), 35.0 / 45.0, 0.01);

    // The next shot of the same second gets a name of its own.
    receive(cameraPicture(1200, 800, {500, 300}, {700, 320}), 0);
    EXPECT_EQ(window->Photo().File(), folder.file("Foto/F2026_12_14_13_56_26_2.jpg"));
    EXPECT_EQ(window->Form().FotoView->Picture().size(), QSize(1200, 800));
}

TEST_F(PhotoWindow, FailedReceptionKeepsTheCurrentPhoto)
{
    selectPrintout(35, 45);
    receive(cameraPicture(1200, 800, {500, 300}, {700, 320}), 0);
    const QString current = window->Photo().File();
    window->Form().btnShoot->setEnabled(false);
    QFile::remove(folder.file(kCameraDownloadFile));
    EXPECT_THROW(window->PhotoArea().PhotoTaken(), PhotoReceptionError);
    EXPECT_EQ(window->Photo().File(), current);
    EXPECT_EQ(window->Form().FotoView->Picture().size(), QSize(1200, 800));
    EXPECT_TRUE(window->Form().btnShoot->isEnabled()) << "the shoot button comes back after a failure";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The failure texts of the photo road are the language file's, Polish without one.
TEST_F(PhotoWindow, FailureTextsSpeakTheLanguageInUse)
{
    selectPrintout(35, 45);
    receive(cameraPicture(1200, 800, {500, 300}, {700, 320}), 0);
    const QString download = folder.file(kCameraDownloadFile);
    const QString workingCopy = folder.file(QStringLiteral("_WorkingBitmap.bmp"));
    QFile::remove(download);
    const auto failures = [&] {
        QStringList texts;
        try {
            window->PhotoArea().PhotoTaken();
        } catch (const PhotoReceptionError& e) {
            texts << QString::fromUtf8(e.what());
        }
        // The working copy gone while the selection view shows: ending it is refused.
        recorder.shown.clear();
        test::clickOn(window->Form().btnSelection);
        QFile::remove(workingCopy);
        test::clickOn(window->Form().btnSelection);
        texts << recorder.texts();
        return texts;
    };
    EXPECT_EQ(failures(), (QStringList{"Brak pliku zdjęcia z aparatu: " + download,
                                       "Nie można odczytać kopii roboczej zdjęcia: " + workingCopy}));

    folder.write(QStringLiteral("English.ini"),
                 test::readFile(test::sourceDataFile(QStringLiteral("English.ini"))));
    window->Form().ENEnglish1->trigger();
    EXPECT_EQ(failures(), (QStringList{"The camera picture is missing: " + download,
                                       "Cannot read the working copy of the photo: " + workingCopy}));
    OpenLanguageFile(QString());
}

TEST_F(PhotoWindow, FrameDraggedKeepsProportionAndStaysOnThePhoto)
{
    selectPrintout(35, 45);
    receive(cameraPicture(1200, 800, {500, 300}, {700, 320}), 0);
    const QRect view = window->Form().FotoView->geometry();
    const QRect before = frame();
    ASSERT_TRUE(view.contains(before));

    // The bottom handle: shorter, centred where it was, the width by the proportion.
    const QPoint bottom(before.center().x(), before.bottom() - 5);
    drag(bottom, bottom + QPoint(0, -60));
    const QRect shorter = frame();
    EXPECT_EQ(shorter.top(), before.top());
    EXPECT_NEAR(shorter.bottom(), bottom.y() - 60, 1) << "the edge follows the pointer";
    EXPECT_NEAR(shorter.center().x(), before.center().x(), 1);
    EXPECT_NEAR(double(shorter.width()) / shorter.height(), 35.0 / 45.0, 0.01);

    // A move far past the edge keeps the size and stops at the photo's border.
    const QPoint middle = shorter.center();
    drag(middle, middle + QPoint(2000, 2000));
    EXPECT_EQ(frame().size(), shorter.size());
    EXPECT_EQ(frame().right(), view.right());
    EXPECT_EQ(frame().bottom(), view.bottom());
}

// The yellow split line under the top label follows the left button; the label ends where
// the line is, and both parts of the photo area stay at least 30 pixels high.
TEST_F(PhotoWindow, SplitLineIsDraggedWithTheMouse)
{
    QFrame* line = window->Form().splitLine;
    const int areaHeight = line->parentWidget()->height();
    ASSERT_GT(areaHeight, 400);
    ASSERT_EQ(line->geometry(), QRect(0, 242, 2000, 2));
    EXPECT_EQ(line->cursor().shape(), Qt::SplitVCursor);
    const int x = 20;
    const struct {
        const char* what;
        int from;
        int to;
        int top;
    } cases[] = {
        {"up", 243, 143, 142},
        {"down", 143, 401, 400},
        {"below the area", 401, areaHeight + 300, areaHeight - 2 - 30},
        {"above the area", areaHeight - 31, -200, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drag({x, c.from}, {x, c.to});
        EXPECT_EQ(line->y(), c.top);
        EXPECT_EQ(line->height(), 2);
        EXPECT_EQ(window->Form().Label32->geometry(), QRect(0, 0, 2000, c.top));
    }
    // Another button, or a move without a press, leaves it where it is.
    pointer.press(inWindow({x, 31}), Qt::RightButton);
    pointer.move(inWindow({x, 200}));
    pointer.release(inWindow({x, 200}));
    pointer.move(inWindow({x, 250}));
    EXPECT_EQ(line->y(), 30);
}

TEST_F(PhotoWindow, EmptyPrintoutListGivesTheDesignProportion)
{
    receive(cameraPicture(1200, 800, {500, 300}, {700, 320}), 0);
    const QRect f = frame();
    EXPECT_NEAR(double(f.width()) / f.height(), 350.0 / 450.0, 0.01);
    // No printout and the eye controls stay off even with a photo.
    EXPECT_FALSE(window->Form().btnRotateControl->isEnabled());
    EXPECT_FALSE(window->Form().btnKorektaKoloru->isEnabled());
}

TEST_F(PhotoWindow, EyesMarkedOnThePhotoAndLevelled)
{
    selectPrintout(35, 45);
    const QPoint leftEye(500, 300), rightEye(700, 360);
    receive(cameraPicture(1200, 800, leftEye, rightEye), 0);

    test::clickOn(window->Form().btnLeftEye);
    EXPECT_TRUE(window->Form().btnRotateControl->isChecked());
    EXPECT_TRUE(window->Form().sr->isHidden()) << "the face frame gives way to the markers";
    EXPECT_FALSE(window->Form().btnSelection->isEnabled());
    click(onView(leftEye));
    EXPECT_FALSE(window->Form().srLeftEye->isHidden());
    EXPECT_EQ(window->Form().srLeftEye->pos() + QPoint(40, 40), onView(leftEye));
    EXPECT_NEAR(window->PhotoArea().LeftEyePoint.x(), leftEye.x(), 3);
    EXPECT_NEAR(window->PhotoArea().LeftEyePoint.y(), leftEye.y(), 3);
    EXPECT_FALSE(window->Form().btnRotate->isEnabled());

    test::clickOn(window->Form().btnRightEye);
    click(onView(rightEye));
    EXPECT_NEAR(window->PhotoArea().RightEyePoint.x(), rightEye.x(), 3);
    EXPECT_NEAR(window->PhotoArea().RightEyePoint.y(), rightEye.y(), 3);
    ASSERT_TRUE(window->Form().btnRotate->isEnabled());

    test::clickOn(window->Form().btnRotate);
    EXPECT_TRUE(window->PhotoArea().EyesLevelled);
    EXPECT_FALSE(window->Form().btnRotateControl->isChecked());
    EXPECT_TRUE(window->Form().srLeftEye->isHidden());
    EXPECT_FALSE(window->Form().sr->isHidden());
    EXPECT_TRUE(window->Form().mnuPrzywrocZdjecie->isEnabled());
    EXPECT_FALSE(window->Form().btnRotateControl->isEnabled());
    EXPECT_FALSE(window->Form().btnRotate->isEnabled());

    // The red and the blue mark now lie on one row.
    const QImage& turned = window->Form().FotoView->Picture();
    EXPECT_EQ(turned.size(), QSize(1200, 800));
    auto rowOf = [&](bool red) {
        long sum = 0, n = 0;
        for (int y = 0; y < turned.height(); ++y)
            for (int x = 0; x < turned.width(); ++x) {
                const QRgb c = turned.pixel(x, y);
                if (red ? (qRed(c) > 200 && qBlue(c) < 80) : (qBlue(c) > 200 && qRed(c) < 80)) {
                    sum += y;
                    ++n;
                }
            }
        return n ? double(sum) / n : -1.0;
    };
    // Each eye point is as exact as one view pixel, a little more than a photo pixel here.
    const double viewPixel =
        double(turned.width()) / window->Form().FotoView->width();
    EXPECT_NEAR(rowOf(true), rowOf(false), 2 * viewPixel);
    EXPECT_GT(qBlue(window->Form().Foto->Picture().pixel(rightEye)), 200)
        << "the loaded photo keeps its state";

    // Restore: the loaded photo back, the eye points reset, the controls on again.
    window->Form().mnuPrzywrocZdjecie->trigger();
    EXPECT_FALSE(window->Form().mnuPrzywrocZdjecie->isEnabled());
    EXPECT_FALSE(window->PhotoArea().EyesLevelled);
    EXPECT_EQ(window->PhotoArea().LeftEyePoint, QPoint());
    EXPECT_TRUE(window->Form().btnRotateControl->isEnabled());
    EXPECT_EQ(window->Form().FotoView->Picture(), window->Form().Foto->Picture());
}

// Near the top of a portrait photo, under the split line's top part, a click is the photo's:
// the eye points land there and the readout shows the colour under the pointer.
TEST_F(PhotoWindow, TopOfAPortraitPhotoTakesThePointer)
{
    selectPrintout(35, 45);
    const QPoint leftEye(300, 90), rightEye(500, 100);
    receive(cameraPicture(800, 1200, leftEye, rightEye), 0);
    ASSERT_LT(onView(rightEye).y(), window->Form().splitLine->y());

    pointer.move(inWindow(onView(leftEye)));
    const QString red = window->Form().lblRPointed->text();
    EXPECT_TRUE(red.startsWith(QLatin1String("R: 2")) && red.size() == 6) << red.toStdString();
    test::clickOn(window->Form().btnLeftEye);
    click(onView(leftEye));
    EXPECT_NEAR(window->PhotoArea().LeftEyePoint.x(), leftEye.x(), 3);
    EXPECT_NEAR(window->PhotoArea().LeftEyePoint.y(), leftEye.y(), 3);
    test::clickOn(window->Form().btnRightEye);
    click(onView(rightEye));
    EXPECT_NEAR(window->PhotoArea().RightEyePoint.y(), rightEye.y(), 3);
    EXPECT_TRUE(window->Form().btnRotate->isEnabled());
}

// Every control of the main window takes the clicks at its centre, in both panels, but where
// one lies on another by design: the face frame on the photo, the eye buttons on the eye-level
// toggle (whose caption above them takes its clicks).
TEST_F(PhotoWindow, NothingLiesOverTheControls)
{
    selectPrintout(35, 45);
    receive(cameraPicture(800, 1200, {300, 400}, {500, 400}), 0);
    const QStringList designed{"FotoView under sr", "btnRotateControl under btnRotate"};
    const auto covered = [&] {
        QStringList found = test::coveredControls(window.get());
        found.removeIf([&](const QString& c) { return designed.contains(c); });
        return found.join('\n').toStdString();
    };
    EXPECT_EQ(covered(), "") << "photo preparation";
    test::clickOn(window->Form().btnLeftEye);
    EXPECT_EQ(covered(), "") << "eye marking";
    test::clickOn(window->Form().btnLeftEye);
    // The camera's panel as a connected camera shows it.
    window->Form().pnlPhotoCorr->hide();
    window->Form().pnlCameraControl->show();
    settle();
    EXPECT_EQ(covered(), "") << "camera control";
}

TEST_F(PhotoWindow, ClearingEndsTheEyeMode)
{
    selectPrintout(35, 45);
    receive(cameraPicture(1200, 800, {500, 300}, {700, 320}), 0);
    test::clickOn(window->Form().btnLeftEye);
    click(onView({500, 300}));
    ASSERT_FALSE(window->Form().srLeftEye->isHidden());
    test::clickOn(window->Form().btnClear);
    EXPECT_FALSE(window->Form().btnRotateControl->isChecked());
    EXPECT_TRUE(window->Form().srLeftEye->isHidden());
    EXPECT_FALSE(window->Form().sr->isHidden()) << "the face frame is back for the next photo";
    EXPECT_TRUE(window->Photo().File().isEmpty());
    EXPECT_FALSE(window->PhotoArea().PhotoReceived);
    // Restore with no photo only disables the menu item.
    window->Form().mnuPrzywrocZdjecie->setEnabled(true);
    window->Form().mnuPrzywrocZdjecie->trigger();
    EXPECT_FALSE(window->Form().mnuPrzywrocZdjecie->isEnabled());
    EXPECT_EQ(window->Form().FotoView->Picture().size(), QSize(1600, 1200));
}

TEST_F(PhotoWindow, MarkersFollowTheirPointsAndMagnifyWhenHovered)
{
    selectPrintout(35, 45);
    const QPoint leftEye(500, 300);
    receive(cameraPicture(1200, 800, leftEye, {700, 320}), 0);
    test::clickOn(window->Form().btnLeftEye);
    click(onView(leftEye));
    TSizeRect* marker = window->Form().srLeftEye;

    // Hovered: a solid frame and, on the reduced photo, the photo's own pixels around the
    // eye (red) with the yellow cross.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), marker->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(marker, &enter);
    EXPECT_EQ(marker->NormalPen().style(), Qt::SolidLine);
    const QImage shot = window->Form().pnlPhoto->grab().toImage();
    const QPoint c = marker->geometry().topLeft() + QPoint(40, 40);
    EXPECT_EQ(shot.pixelColor(c + QPoint(0, 5)), QColor(Qt::yellow));
    const QColor eye = shot.pixelColor(c + QPoint(6, 6));
    EXPECT_TRUE(eye.red() > 200 && eye.green() < 60 && eye.blue() < 60) << eye.name().toStdString();
    EXPECT_NEAR(shot.pixelColor(c + QPoint(25, 25)).red(), 120, 8)
        << "outside the 31-pixel mark, magnified";

    // Not hovered: a re-layout at another size brings the marker back onto its eye point.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(marker, &leave);
    EXPECT_EQ(marker->NormalPen().style(), Qt::NoPen);
    window->resize(1000, 800);
    settle();
    const QPoint wanted = onView(window->PhotoArea().LeftEyePoint);
    EXPECT_LE((marker->pos() + QPoint(40, 40) - wanted).manhattanLength(), 4);
}

// In each language the control panel is one width on both pages: switching pages through
// the window leaves the photo area, and the face frame where the operator left it, in place.
TEST_F(PhotoWindow, PageSwitchLeavesTheFrameWhereItWasLeft)
{
    receive(cameraPicture(1200, 800, {500, 300}, {700, 320}), 0);
    window->CameraSide().CameraReady = 1;
    for (const char* language : test::kLanguages) {
        SCOPED_TRACE(language);
        folder.write(language, test::readFile(test::sourceDataFile(language)));
        window->Language().SetLanguage(QString::fromLatin1(language));
        settle();
        // The operator makes the frame smaller (the bottom handle) and moves it.
        const QRect start = frame();
        const QPoint bottom(start.center().x(), start.bottom() - 5);
        drag(bottom, bottom + QPoint(0, -120));
        const QRect smaller = frame();
        drag(smaller.center(), smaller.center() + QPoint(30, 40));
        const QRect left = frame();
        ASSERT_EQ(left.size(), smaller.size());
        ASSERT_EQ(left.topLeft(), smaller.topLeft() + QPoint(30, 40));
        const QRect area = window->Form().pnlPhoto->geometry();
        const int width = window->Form().pnlControl->width();
        for (QToolButton* page : {window->Form().btnCameraControl, window->Form().btnPhotoPrepare,
                                  window->Form().btnCameraControl, window->Form().btnPhotoPrepare}) {
            SCOPED_TRACE(page->objectName().toStdString());
            test::clickOn(page);
            settle();
            ASSERT_TRUE(page->isChecked());
            EXPECT_EQ(window->Form().pnlControl->width(), width);
            EXPECT_EQ(window->Form().pnlPhoto->geometry(), area);
            EXPECT_EQ(frame(), left);
        }
    }
}

// A long template name does not widen the panel: the list shows it elided, whole in its
// tooltip and in its drop-down.
TEST_F(PhotoWindow, LongTemplateNameDoesNotWidenThePanel)
{
    QComboBox* list = window->Form().cbPrintouts;
    list->addItem(QStringLiteral("Paszport"));
    list->setCurrentIndex(0);
    settle();
    const int width = window->Form().pnlControl->width();
    const QString name =
        QStringLiteral("Zdjęcie do dowodu osobistego i paszportu 35x45 (2x2) na papierze 10x15 300 dpi");
    list->addItem(name);
    list->setCurrentIndex(1);
    settle();
    EXPECT_EQ(window->Form().pnlControl->width(), width);
    const QString shown = list->property("shownText").toString();
    EXPECT_EQ(list->toolTip(), name);
    EXPECT_LT(list->fontMetrics().horizontalAdvance(shown), list->fontMetrics().horizontalAdvance(name));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(test::clippedTexts(window.get()).join('\n').toStdString(), "");

    test::clickOn(list);
    QWidget* popup = list->view()->window();
    ASSERT_TRUE(test::pumpUntil([&] { return popup->isVisible(); }));
    EXPECT_GE(list->view()->viewport()->width(), list->view()->sizeHintForColumn(0));
    EXPECT_GE(list->view()->viewport()->width(), list->fontMetrics().horizontalAdvance(name));
    test::keyClick(popup, Qt::Key_Escape);
    EXPECT_TRUE(test::pumpUntil([&] { return !popup->isVisible(); }));
    EXPECT_EQ(list->currentText(), name);
}

TEST_F(PhotoWindow, PanelSwitchFollowsTheCamera)
{
    const struct {
        int cameraReady;
        int which;
        bool photoPanel;
    } cases[] = {{0, 0, true}, {0, 1, true}, {1, 1, true}, {1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "camera " << c.cameraReady << " panel " << c.which);
        window->CameraSide().CameraReady = c.cameraReady;
        window->Form().btnPhotoPrepare->setChecked(false);
        window->Form().btnCameraControl->setChecked(false);
        window->PhotoArea().ShowPanel(c.which);
        EXPECT_EQ(!window->Form().pnlPhotoCorr->isHidden(), c.photoPanel);
        EXPECT_EQ(!window->Form().pnlCameraControl->isHidden(), !c.photoPanel);
        EXPECT_EQ(window->Form().btnPhotoPrepare->isChecked(), c.photoPanel);
    }
}

// The restore of a sample or a browser picture goes back to where it came from: the sample's
// or the calibration's command runs again, the browser is asked for the picture it handed over.
TEST_F(PhotoWindow, RestoreAsksTheSourceOfASampleOrBrowserPicture)
{
    for (const char* file : {"P_paszport.bmp", "P_PJ.bmp", "PhotoKal.bmp", "FExifTest.jpg",
                             "VimagoKal.frf"})
        folder.write(QLatin1String(file), test::readFile(test::sourceDataFile(file)));
    int previews = 0;
    window->Engine().Report().OnShowOwnPreview = [&](TReport&) { ++previews; };
    const QImage blank = window->Photo().Picture();
    const struct {
        const char* marker;
        const char* status;  // what the source's command shows; null: none ran
        int previews;
    } cases[] = {
        {"P_paszport.bmp", "Przykład zdjęcia paszportowego. Wymagania 35x45mm jednolite tło.", 0},
        {"P_PJ.bmp", "Przykład zdjęcia do prawa jazdy. Wymagania 35x45mm jednolite tło.", 0},
        {"PhotoKal.bmp", "Zdjęcie przeznaczone do kalibracji drukarki", 1},
        {"Plik", nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        recorder.shown.clear();
        window->Photo().Take(blank, QLatin1String(c.marker));
        window->Form().SetStatusText(1, QStringLiteral("-"));
        window->Form().mnuPrzywrocZdjecie->setEnabled(true);
        window->Form().mnuPrzywrocZdjecie->trigger();
        EXPECT_FALSE(window->Form().mnuPrzywrocZdjecie->isEnabled());
        EXPECT_EQ(window->Photo().File(), QLatin1String(c.marker));
        EXPECT_EQ(previews, c.previews);
        if (c.status) {
            EXPECT_EQ(window->Form().StatusText(1), QString::fromUtf8(c.status));
            const QImage file(folder.file(QLatin1String(c.marker)));
            EXPECT_EQ(window->Photo().Picture().size(), file.size());
            EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join('\n').toStdString();
        } else {
            // No picture was handed over: the browser cannot give one back, the photo stays.
            EXPECT_EQ(window->Photo().Picture(), blank);
            ASSERT_EQ(recorder.shown.size(), 1u);
            EXPECT_TRUE(recorder.texts().join('\n').startsWith(
                QString::fromUtf8("Nie można przywrócić zdjęcia z pliku: ")));
        }
    }
}
