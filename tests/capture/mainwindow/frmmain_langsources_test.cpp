// The photo sources besides the camera (the samples, the calibration photo, the photo browser),
// the help button and the settings button behind the studio's password, each as the operator
// reaches it through the window.
#include "tests/capture/mainwindow/frmmainlangtest.h"

#include "capture/dialogs/helpwindow.h"
#include "capture/dialogs/passworddialog.h"
#include "capture/mainwindow/frmmain_form.h"
#include "capture/mainwindow/photoreception.h"
#include "capture/widgets/imagebox.h"
#include "common/langfile.h"
#include "picture/jpegcodec.h"
#include "printout/photocanvas.h"
#include "printout/reportpage.h"
#include "printout/reportpreview.h"
#include "tests/capture/mainwindow/printoutoutput_test.h"
#include "tests/support/pump.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace vimago::test {
namespace {

// The settings button behind the password: a wrong password or Cancel opens nothing and
// leaves the live-view button as it was; the right one opens the dialog.
TEST_F(MainWindowLanguage, SettingsButtonBehindThePassword)
{
    // The stored password is the one the dialog must get; the first case differs from it only in
    // the case of its first letter, so the check is case-sensitive.
    TfrmMain& w = start();
    storePassword(QStringLiteral("Zakład1"));
    QList<bool> opened;  // PasswordFree at each opening
    // With the modals replaced, the settings dialog becomes the lambda below: it records the
    // PasswordFree flag it was opened with and returns false without showing anything.
    w.Dialogs().ReplaceModals(&dialogs);
    dialogs.settings = [&](bool passwordFree) {
        opened << passwordFree;
        return false;
    };
    // Each case gives what is typed, whether settings must open, and how many message boxes
    // appear: one for the wrong password, none for Cancel or the right one.
    const struct {
        const char* typed;  // null: Cancel
        bool opens;
        int boxes;
    } cases[] = {
        {"zakład1", false, 1},
        {nullptr, false, 0},
        {"Zakład1", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
        // Both records are cleared on each turn, so the counts below belong to this case's click
        // alone.
        opened.clear();
        recorder.shown.clear();
        // The handler must be registered before the click at the settings button, since that click
        // shows the password dialog modally and the handler answers it.
        whenModal<TPasswordDlg>([&](TPasswordDlg& dlg) {
            if (!c.typed) {
                clickOn(dlg.btnCancel);
                return;
            }
            clickOn(dlg.ePassword);
            typeText(&dlg, QString::fromUtf8(c.typed));
            EXPECT_EQ(dlg.ePassword->text(), QString::fromUtf8(c.typed));
            clickOn(dlg.btnOK);
        });
        clickOn(w.Form().btnUstawienia);
        // A right password opens settings with PasswordFree false; a wrong one or Cancel opens
        // nothing.
        EXPECT_EQ(opened, c.opens ? QList<bool>{false} : QList<bool>{});
        EXPECT_EQ(int(recorder.shown.size()), c.boxes) << recorder.texts().join('\n').toStdString();
        // After every case, whichever button closed it, no password dialog is left behind.
        EXPECT_EQ(PasswordDlg(), nullptr);
    }
    // The installation's default password: no question, the old-password field free.
    folder.write("password.ini",
                 "[Autoryzacja]\nHaslo=DB08B1C659F11B0D07AE949C53B1610E682894BC\n");
    // No answer is prepared for this click: with the installation's default password the dialog
    // opens at once with PasswordFree true, and the window's language object keeps that flag set.
    opened.clear();
    clickOn(w.Form().btnUstawienia);
    EXPECT_EQ(opened, QList<bool>{true});
    EXPECT_TRUE(w.Language().PasswordFree);
}

TEST_F(MainWindowLanguage, SampleAndCalibrationCommands)
{
    // With a printout list: each sample applies the selected printout again, which shows its
    // destination.
    for (const char* printouts : {"VimagoPrintoutsPL.xml", "VimagoPrintoutsEN.xml"})
        folder.write(QLatin1String(printouts), readFile(sourceDataFile(printouts)));
    // No camera and the Polish language, so the sample's status text below is the fixed Polish
    // string; the combo box must have been filled from the copied printout lists.
    TfrmMain& w = start("IsCamera=0\nLanguage=Polish.ini\n");
    ASSERT_GT(w.Form().cbPrintouts->count(), 0);
    // The destination label is reset to "-" before the command; if the command writes it again,
    // the selected printout was applied anew.
    const auto reselected = [&](const QAction* command) {
        w.Form().lblDest->setText(QStringLiteral("-"));
        pickSource(command);
        return w.Form().lblDest->text() != QStringLiteral("-");
    };
    EXPECT_TRUE(reselected(w.Form().Zdjcietestowe1));
    EXPECT_EQ(w.Photo().File(), "P_paszport.bmp");
    EXPECT_EQ(w.Form().FotoView->Picture().size(), QSize(600, 800));
    // The sample also points the canvas's EXIF photo at FExifTest.jpg in the program folder.
    EXPECT_EQ(w.Engine().Canvas()->ExifPhoto->FileName, folder.file("FExifTest.jpg"));
    EXPECT_TRUE(w.Form().btnZatwierdz->isEnabled());
    EXPECT_EQ(w.Form().StatusText(1), QStringLiteral("Przykład zdjęcia paszportowego. Wymagania 35x45mm jednolite tło."));

    ASSERT_NO_FATAL_FAILURE(pickLanguage(w.Form().ENEnglish1));
    EXPECT_TRUE(reselected(w.Form().Przykadzdjdoprawajazdy1));
    EXPECT_EQ(w.Photo().File(), "P_PJ.bmp");
    // After switching to English the status text is whatever the language file holds for
    // sDriverLicPhoto.
    EXPECT_EQ(w.Form().StatusText(1), LangText(QString(), "sDriverLicPhoto"));

    // The restore command runs the sample's command again: the levelled photo gives way to the
    // sample as it came.
    const QImage sample = w.Form().FotoView->Picture();
    // Levelling the eyes at these two points must change the picture, otherwise the restore check
    // at the end would prove nothing.
    ASSERT_NO_FATAL_FAILURE(levelEyes({180, 300}, {420, 380}));
    ASSERT_NE(w.Form().FotoView->Picture(), sample);
    EXPECT_TRUE(reselected(w.Form().mnuPrzywrocZdjecie));
    EXPECT_EQ(w.Form().FotoView->Picture(), sample);
    EXPECT_EQ(w.Photo().File(), "P_PJ.bmp");

    int previews = 0;
    // The report's own preview is replaced by a counter, so the calibration report (one page,
    // titled from PrinterCalibration) is checked with no window shown.
    w.Engine().Report().OnShowOwnPreview = [&](TReport& report) {
        ++previews;
        EXPECT_EQ(report.Title, LangText(QString(), "PrinterCalibration"));
        EXPECT_EQ(report.Pages.size(), 1u);
    };
    ASSERT_NO_FATAL_FAILURE(pickSource(w.Form().Kalibracjadrukrki1));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(w.Photo().File(), "PhotoKal.bmp");
    // Unlike the samples, the calibration photo leaves the accept button off.
    EXPECT_FALSE(w.Form().btnZatwierdz->isEnabled());
    EXPECT_EQ(w.Form().StatusText(1), LangText(QString(), "sCalibrationPhoto"));

    QString value = "untouched";
    // Only the name "fotoKal" is filled, with the calibration photo's full path; any other name
    // leaves the value as it was, shown by the "untouched" marker.
    w.Language().frReportGetValue("fotoKal", value);
    EXPECT_EQ(value, folder.file("PhotoKal.bmp"));
    value = "untouched";
    w.Language().frReportGetValue("other", value);
    EXPECT_EQ(value, "untouched");
}

TEST_F(MainWindowLanguage, BrowserPicture)
{
    TfrmMain& w = start();
    QImage picture(640, 480, QImage::Format_BGR888);
    picture.fill(Qt::darkCyan);
    // The stubbed browser returns ok: false on the first click, a cancelled browse that keeps the
    // sample; true on the second, handing over the 640 x 480 picture and a rotation of 90.
    bool ok = false;
    w.Dialogs().ReplaceModals(&dialogs);
    dialogs.browser = [&](QImage& p, int& rotation) {
        p = picture;
        rotation = 90;
        return ok;
    };
    ASSERT_NO_FATAL_FAILURE(pickSource(w.Form().Zdjcietestowe1));
    clickOn(w.Form().btnReadFile);  // cancelled
    EXPECT_EQ(w.Photo().File(), "P_paszport.bmp");
    ok = true;
    clickOn(w.Form().btnReadFile);
    EXPECT_EQ(w.Photo().File(), "Plik");
    EXPECT_EQ(w.Form().FotoView->Picture(), picture);
    EXPECT_EQ(w.Language().BrowserRotation(), 90);
    // The status text is built from the picture's size, 640 x 480 here.
    EXPECT_EQ(w.Form().StatusText(1), QStringLiteral("Zdjęcie 640x480 pikseli"));
    EXPECT_FALSE(w.Form().mnuPrzywrocZdjecie->isEnabled());
}

TEST_F(MainWindowLanguage, HelpButton)
{
    TfrmMain& w = start();
    ASSERT_NO_FATAL_FAILURE(pickLanguage(w.Form().ENEnglish1));
    QString shownFile;
    // The help window is checked while it is modal (its last load reports Shown) and closed by its
    // button; afterwards no TfrmHelp child of the window remains.
    whenModal<TfrmHelp>([&](TfrmHelp& help) {
        shownFile = help.windowTitle();
        EXPECT_EQ(help.lastLoad(), THelpLogic::Load::Shown);
        clickOn(help.btnClose);
    });
    clickOn(w.Form().SpeedButton1);
    EXPECT_FALSE(shownFile.isEmpty());
    EXPECT_EQ(w.findChildren<TfrmHelp*>().size(), 0);
}

// The calibration opens the report's own preview window, from which the operator prints.
TEST_F(MainWindowLanguage, CalibrationPreviewWindow)
{
    TfrmMain& w = start();
    QString title;
    int pages = -1;
    bool wholePage = false;
    // The preview must open on its single page in whole-page view; Escape closes it.
    whenModal<TReportPreviewWindow>([&](TReportPreviewWindow& preview) {
        title = preview.windowTitle();
        pages = preview.Preview()->PageCount();
        wholePage = preview.Preview()->IsWholePage();
        closeWithEscape(preview);
    });
    ASSERT_NO_FATAL_FAILURE(pickSource(w.Form().Kalibracjadrukrki1));
    EXPECT_EQ(title, QStringLiteral("Kalibracja drukarki"));
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(wholePage);
    EXPECT_EQ(w.Form().StatusText(1), QStringLiteral("Zdjęcie przeznaczone do kalibracji drukarki"));
}

// The passport sample with a JPEG-with-EXIF printout, through the accept road: the selection
// goes to "VimagoTemp.bmp" and the photo carries the EXIF block of "FExifTest.jpg".
TEST_F(MainWindowLanguage, PassportSampleToAnExifPhoto)
{
    // The EXIF block of the written photo is read back with exiv2, so the test cannot run without
    // it.
    if (!haveTool("exiv2"))
        GTEST_SKIP() << "exiv2 is needed";
    folder.write("VimagoPrintoutsPL.xml", printoutsFile(everyKind()));
    // PathFoto points into the temporary folder, so the JPEG written on accept can be found under
    // Foto; the window is shown and exposed before the printout is picked.
    TfrmMain& w = create("IsCamera=0\nLanguage=Polish.ini\nPathFoto=" + folder.file("Foto").toUtf8() + "\n");
    w.resize(1280, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_NO_FATAL_FAILURE(pickPrintout(QStringLiteral("Photo EXIF")));
    // Cleared here so any messages reported at the photo count come from the accept alone.
    recorder.shown.clear();

    ASSERT_NO_FATAL_FAILURE(pickSource(w.Form().Zdjcietestowe1));
    EXPECT_TRUE(w.Form().btnZatwierdz->isEnabled());
    EXPECT_FALSE(w.Form().btnZatwierdzExt->isEnabled());  // no other output for an EXIF photo
    clickOn(w.Form().btnZatwierdz);

    EXPECT_EQ(w.Output().SelectionFile(), folder.file("Foto/VimagoTemp.bmp"));
    EXPECT_FALSE(QImage(w.Output().SelectionFile()).isNull());
    const QStringList photos =
        QDir(folder.file("Foto")).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    ASSERT_EQ(photos.size(), 1) << recorder.texts().join('\n').toStdString();
    QByteArray out;
    // "-K Exif.Image.Make -Pv" prints just that tag's value, which must be the one carried over
    // from FExifTest.jpg.
    ASSERT_EQ(runTool("exiv2", {"-q", "-K", "Exif.Image.Make", "-Pv", folder.file("Foto/" + photos[0])},
                      &out),
              0);
    EXPECT_EQ(out.trimmed(), "Vimago Studio");
    clickOn(w.Form().BitBtn1);  // Close
    // The Close button hides the window.
    EXPECT_FALSE(w.isVisible());
}

// A command that fails reaches the application's error handler, whichever topic's control
// ran it: nothing escapes into Qt's signal delivery.
TEST_F(MainWindowLanguage, FailingCommandsReachTheErrorHandler)
{
    // The real Polish printout list is copied, so the sample command has a printout to apply.
    folder.write("VimagoPrintoutsPL.xml", readFile(sourceDataFile("VimagoPrintoutsPL.xml")));
    TfrmMain& w = start("IsCamera=0\nLanguage=Polish.ini\nPathFoto=" + folder.file("Foto").toUtf8() + "\n");
    const struct {
        const char* name;
        std::function<QString()> prepare;  // the file the error names
        QAction* command;
    } cases[] = {
        {"sample missing from the program folder",
         [&] {
             // With the sample deleted from the program folder, its command cannot load it, and
             // the error must name this path.
             QFile::remove(folder.file("P_paszport.bmp"));
             return folder.file("P_paszport.bmp");
         },
         w.Form().Zdjcietestowe1},
        {"camera photo gone before its restore",
         [&] {
             // A grey JPEG left as the camera download is received through PhotoTaken; levelling
             // the eyes makes the restore read the photo's file again, and that file is then
             // deleted.
             QImage shot(600, 800, QImage::Format_BGR888);
             shot.fill(QColor(120, 120, 120));
             encodeJpegFile(shot, folder.file(kCameraDownloadFile));
             w.PhotoArea().PhotoTaken();
             EXPECT_TRUE(waitForCameraJobs());
             const QString file = w.Photo().File();
             EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
             levelEyes({180, 300}, {420, 380});
             QFile::remove(file);
             return file;
         },
         w.Form().mnuPrzywrocZdjecie},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString named = c.prepare();
        // A fatal failure inside prepare, such as one from levelEyes, does not leave the loop on
        // its own, so it is checked here.
        ASSERT_FALSE(HasFatalFailure());
        recorder.shown.clear();
        // The failure must be handled inside the command: no exception, exactly one Error message,
        // and its text naming the file.
        EXPECT_NO_THROW(pickSource(c.command));
        ASSERT_EQ(recorder.shown.size(), 1u) << recorder.texts().join('\n').toStdString();
        EXPECT_EQ(recorder.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(recorder.shown[0].text.contains(named)) << recorder.texts().join('\n').toStdString();
    }
}

}  // namespace
}  // namespace vimago::test
