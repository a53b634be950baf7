// The main window's shots on the simulated camera: the photo that arrives, the view it ends,
// the face frame it gets.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "capture/dialogs/photobrowser.h"
#include "capture/mainwindow/camerarules.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "capture/widgets/imagebox.h"
#include "capture/widgets/sizerect.h"
#include "picture/jpegcodec.h"
#include "tests/support/answeredboxes.h"
#include "tests/support/windowpointer.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace vimago::test {
namespace {

TEST_F(MainWindowCamera, ShotFromTheShootButtonArrivesAsTheNewPhoto)
{
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    main->Form().ProgressBar->setValue(0);
    test::clickOn(main->Form().btnShoot);
    EXPECT_EQ(form->EditPCDirectory->text(), main->Settings().PhotoFolder);
    EXPECT_FALSE(main->Form().BtnVideo->isChecked());
    // The live view ends once the pause after the release is over.
    EXPECT_TRUE(pumpUntil([&] { return !main->CameraSide().Camera().LiveViewRunning(); }));

    // The download fills "G7.jpg", its 100 % hands the photo on and ends the wait pointer.
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }));
    EXPECT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    EXPECT_EQ(main->Form().ProgressBar->value(), 100);
    const QString g7 = folder.file(QStringLiteral("G7.jpg"));
    EXPECT_EQ(readFile(g7), readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
    EXPECT_TRUE(QFileInfo(main->Photo().File()).absoluteFilePath().startsWith(
        QDir(folder.file(QStringLiteral("photos"))).absolutePath()));
    EXPECT_FALSE(main->Form().Foto->Picture().isNull());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The camera's own shutter while the selection view is open on a sample: the shot ends the
// view, and the sheet written next holds the shot, not the sample the view was made on.
TEST_F(MainWindowCamera, ShotArrivingDuringAViewEndsIt)
{
    QImage sample(600, 800, QImage::Format_BGR888);
    sample.fill(QColor(220, 30, 30));
    ASSERT_TRUE(sample.save(folder.file(QStringLiteral("P_paszport.bmp")), "BMP"));
    QImage shot(1200, 800, QImage::Format_BGR888);
    shot.fill(QColor(30, 40, 220));
    JpegEncodeOptions options;
    options.quality = 95;
    encodeJpegFile(shot, folder.file(QStringLiteral("SimPhoto.jpg")), options);
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));

    main->Form().Zdjcietestowe1->trigger();
    main->Form().btnSelection->click();
    ASSERT_EQ(main->Photo().View(), TPhotoView::Selection);
    ASSERT_EQ(inject(kEdsObjectEvent_DirItemRequestTransfer, 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    EXPECT_EQ(main->Photo().View(), TPhotoView::Normal);
    EXPECT_FALSE(main->Form().btnSelection->isChecked());
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("_WorkingBitmap.bmp"))));

    const int index = main->Form().cbPrintouts->findText(QStringLiteral("Plik BMP 35x45 (2x2) 300 dpi"));
    ASSERT_GE(index, 0);
    main->Form().cbPrintouts->setCurrentIndex(index);
    main->Form().btnZatwierdz->click();
    const QStringList sheets = QDir(folder.file(QStringLiteral("photos")))
                                   .entryList({QStringLiteral("FSET_*.bmp")}, QDir::Files);
    ASSERT_EQ(sheets.size(), 1) << main->Form().StatusText(1).toStdString();
    const QImage sheet =
        QImage(folder.file(QStringLiteral("photos/") + sheets[0])).convertToFormat(QImage::Format_RGB32);
    int red = 0, blue = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) {
            const QColor c = sheet.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 80 && c.blue() < 80;
            blue += c.blue() > 180 && c.red() < 80 && c.green() < 80;
        }
    EXPECT_EQ(red, 0);
    EXPECT_GT(blue, 0);
}

// The face the live view found places the face frame on the photo of that shot, and on no
// other: not on a sample, nor on a later shot taken without the live view.
TEST_F(MainWindowCamera, FaceFrameGoesOnTheFaceOnlyOnThePhotoItWasFoundOn)
{
    folder.write(QStringLiteral("P_paszport.bmp"), readFile(sourceDataFile(QStringLiteral("P_paszport.bmp"))));
    startShownWindow();
    // The face comes with a live frame of its own; the shot takes the one shown at its release.
    ASSERT_TRUE(pumpUntil([&] {
        return main->Form().btnShoot->isEnabled() && main->CameraSide().CameraFaceRect.Left > 0;
    }));
    const TFaceRect face = main->CameraSide().CameraFaceRect;
    const auto onFace = [&]() -> ::testing::AssertionResult {
        const auto frame = FaceFrameFromCamera({face.Left, face.Top, face.Right, face.Bottom},
                                               main->Form().FotoView->geometry(),
                                               main->Engine().Canvas()->GetAspectWidth(),
                                               main->Engine().Canvas()->GetAspectHeight());
        if (!frame)
            return ::testing::AssertionFailure() << "no face";
        // The frame rule keeps the frame whole on the photo, to the printout's proportion in
        // whole pixels: the face's frame, moved onto the photo where it sticks out.
        const QRect view = main->Form().FotoView->geometry();
        const QRect placed = main->Form().sr->geometry();
        const int left = std::clamp(frame->left(), view.left(), view.right() + 1 - placed.width());
        const int top = std::clamp(frame->top(), view.top(), view.bottom() + 1 - placed.height());
        // Within a hundredth of the view: the face is known in thousandths of the live image,
        // and the frame's edges are 1.6 face widths apart.
        const int nearX = std::max(2, view.width() / 100);
        const int near = std::max(2, view.height() / 100);
        // Centred on the face: the frame rule run after the placement keeps its centre.
        if (std::abs((placed.left() + placed.width() / 2) - (left + frame->width() / 2)) <= nearX
            && std::abs(placed.top() - top) <= near
            && std::abs(placed.width() - frame->width()) <= near
            && std::abs(placed.height() - frame->height()) <= near)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "frame " << placed.x() << "," << placed.y() << " " << placed.width() << "x"
               << placed.height() << ", on the face " << left << "," << top << " "
               << frame->width() << "x" << frame->height();
    };
    test::clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }));
    EXPECT_TRUE(onFace());
    const QString shot = main->Photo().File();

    main->Form().Zdjcietestowe1->trigger();
    ASSERT_EQ(main->Photo().File().toStdString(), "P_paszport.bmp");
    EXPECT_FALSE(onFace());

    test::clickOn(main->Form().btnCameraControl);
    ASSERT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    test::clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived && main->Photo().File() != shot
                                       && main->Photo().File() != QStringLiteral("P_paszport.bmp"); }));
    EXPECT_FALSE(onFace());
}

// A browser picture taken over while the camera is connected: the status bar tells its size.
TEST_F(MainWindowCamera, BrowserPictureWithTheCameraConnectedShowsItsSize)
{
    folder.write(QStringLiteral("FExifTest.jpg"), readFile(sourceDataFile(QStringLiteral("FExifTest.jpg"))));
    startShownWindow();
    test::clickOn(main->Form().btnPhotoPrepare);
    ASSERT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    whenModal<TfrmReadImage>([&](TfrmReadImage& browser) {
        ASSERT_TRUE(browser.SelectFile(folder.file(QStringLiteral("FExifTest.jpg"))));
        test::clickOn(browser.btnReadFile);
    });
    test::clickOn(main->Form().btnReadFile);
    ASSERT_EQ(main->Photo().File().toStdString(), "Plik");
    const QSize size = main->Form().FotoView->Picture().size();
    EXPECT_EQ(main->Form().StatusText(1).toStdString(),
              QStringLiteral("Zdjęcie %1x%2 pikseli").arg(size.width()).arg(size.height()).toStdString());
    EXPECT_TRUE(form->RemoteProcessStarted);
}

// A release the camera refuses during the live view (its autofocus found nothing to focus
// on): after the error's box the window is as after no shot, with the photo it had, the live
// view ended with its frame, lens buttons and status; the next shot arrives.
TEST_F(MainWindowCamera, FailedReleaseLeavesTheWindowAsWithoutTheShot)
{
    AnsweredBoxes realBoxes;
    showWindow(QByteArray(kOneBody) + "[Faults]\nEdsSendCommand.0x0=0x8D01,1,1\n");
    ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
    ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
    ASSERT_TRUE(waitForCameraJobs());
    const QImage photo = main->Form().FotoView->Picture();
    const QSize size = main->Photo().Loaded().size();
    ASSERT_FALSE(photo.isNull());

    // The live view again, on the camera's page, with its frames and their status.
    if (!main->Form().btnCameraControl->isChecked())
        test::clickOn(main->Form().btnCameraControl);
    test::clickOn(main->Form().BtnVideo);
    ASSERT_TRUE(pumpUntil([&] {
        return main->CameraSide().Camera().LiveViewRunning() && main->Form().btnShoot->isEnabled()
            && main->Form().StatusText(1).startsWith(QStringLiteral("Podgląd "));
    }));
    ASSERT_TRUE(waitForCameraJobs());
    ASSERT_TRUE(main->Form().btnDalej->isEnabled());
    test::clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return !realBoxes.texts.empty() && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(waitForCameraJobs());
    letTheLoopTurn();
    ASSERT_EQ(realBoxes.texts.size(), 1) << realBoxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(realBoxes.texts[0].contains(QLatin1String("0x00008D01"))) << realBoxes.texts[0].toStdString();
    EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    EXPECT_FALSE(main->Form().BtnVideo->isChecked());
    EXPECT_FALSE(main->Form().Image->isVisible()) << "the last live frame stays up";
    EXPECT_FALSE(main->Form().btnDalej->isEnabled());
    EXPECT_FALSE(main->Form().btnBlizej->isEnabled());
    EXPECT_FALSE(form->ViewfinderActive);
    EXPECT_TRUE(main->Form().btnShoot->isEnabled());
    EXPECT_EQ(main->Form().StatusText(1).toStdString(),
              QStringLiteral("Zdjęcie %1x%2 pikseli").arg(size.width()).arg(size.height()).toStdString());
    EXPECT_TRUE(main->Form().FotoView->Picture() == photo) << "the photo went for a shot that did not come";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const size_t downloads = calls("EdsDownload ").size();
    ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
    EXPECT_EQ(calls("EdsDownload ").size(), downloads + 1);
    EXPECT_EQ(realBoxes.texts.size(), 1) << realBoxes.texts.join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace vimago::test
