/*
 * Tests for the main window TfrmMain on a test program folder whose vimago.ini each test writes
 * before the window is built, with every message box and input question answered by a
 * RecordingMessages recorder installed through ScopedMessageService. A test builds the window, may
 * show and close it, then checks its components, the settings it read, what it wrote back to
 * vimago.ini, and which messages it showed. Fixture tests go through create() and end in TearDown;
 * the standalone tests set up their own folder and recorder and call DestroyDataModule themselves
 * before they end.
 */
#include "capture/datamodule/datamodule.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/widgets/imagebox.h"
#include "capture/widgets/sizerect.h"
#include "common/langfile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QGroupBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QPushButton>
#include <QSlider>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

// The main window on a program folder of its own, its message boxes recorded.
class MainWindow : public ::testing::Test {
protected:
    // Every fixture test ends here, whether or not it called CreateDataModule, so the next test
    // starts without the module this one left behind.
    void TearDown() override { DestroyDataModule(); }

    // The file is written before TfrmMain is constructed because construction reads the settings.
    // The caller's settings go after the ColorDepth line, inside [Ustawienia], and must end in a
    // newline: create("IsCamera=0\n") on a 24-bit screen writes
    // "[Ustawienia]\nColorDepth=24\nIsCamera=0\n".
    std::unique_ptr<TfrmMain> create(const QByteArray& settings)
    {
        // The screen's own depth, so that no depth warning comes in between.
        const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
        folder.write("vimago.ini", "[Ustawienia]\nColorDepth=" + depth + "\n" + settings);
        return std::make_unique<TfrmMain>();
    }
    QString stored(const char* key) const
    {
        // Loaded fresh from disk on each call, so this sees what the window actually wrote rather
        // than its in-memory settings; the "(absent)" marker tells a missing key apart from an
        // empty value.
        return IniDocument::load(folder.file("vimago.ini"))
            .value(QStringLiteral("Ustawienia"), QLatin1String(key))
            .value_or(QStringLiteral("(absent)"));
    }

    // The folder carries installation.ini, so the cipher key exists and enciphered values such as
    // FQuality can be written; MissingCipherKeyIsReportedAndNothingIsEnciphered shows what happens
    // without it.
    test::ProgramFolder folder{{QStringLiteral("installation.ini")}};
    RecordingMessages recorder;
    // Declared after the recorder, so it is destroyed first and never leaves the service pointing
    // at a destroyed recorder.
    ScopedMessageService service{&recorder};
};

TEST_F(MainWindow, HoldsEveryComponentByName)
{
    auto window = create("IsCamera=0\nDaneTeleAdresowe=Foto Studio\n");
    const char* const names[] = {
        "StWMDataCopy1", "TimerUpdateViewfinder", "TimerWakeUp", "pnlCameraInfo",
        "pnlApertureControl", "TrackBarAperture", "FotoView", "Foto", "Image", "imgObrys", "sr",
        "srLeftEye", "srRightEye", "srRGB", "gr1", "gr6", "gr7", "gr8", "Label32", "splitLine",
        "pnlControl", "btnPhotoPrepare", "btnCameraControl", "pnlCameraControl", "BtnVideo",
        "btnShoot", "btnBlizej", "btnDalej", "pnlViewControl", "TrackBarLight", "pnlPhotoCorr",
        "cbPrintouts", "lblDest", "btnZatwierdz", "btnZatwierdzExt", "popupZatwierdzExt",
        "mnuDrukuj4zdjcia1", "mnuTylkozapisdopliku1", "btnClear", "btnExtra", "Wyczy1",
        "mnuPrzywrocZdjecie", "Kalibracjadrukrki1", "Zdjcietestowe1", "Przykadzdjdoprawajazdy1",
        "btnReadFile", "btnKorektaKoloru", "btnRotateControl", "btnLeftEye", "btnRightEye",
        "btnRotate", "btnSelection", "btnRGB", "gbRGBPointed", "lblRPointed", "lblGPointed",
        "lblBPointed", "lblMeanRPointed", "lblMeanGPointed", "lblMeanBPointed", "gbReqBackgr",
        "lblBackgrReq", "btnShowBackgr", "lblBackgrOk", "pnlStatus", "SpeedButton1",
        "btnUstawienia", "ProgressBar", "btnInitCamera", "speedLanguage", "menuLanguage",
        "PLPolski1", "ENEnglish1", "FRFranais1", "NLNederlands1", "BitBtn1", "StatusBar",
        "N150DPIJpeg", "N1200DPIJpeg", "N300dpiTiff", "N720dpiBMP",
    };
    // Each name is looked up as an object name anywhere under the window; a failure message
    // carries the missing name.
    for (const char* name : names)
        EXPECT_TRUE(window->findChild<QObject*>(QLatin1String(name))) << name;
    EXPECT_EQ(window->objectName(), QStringLiteral("frmMain"));
    EXPECT_EQ(window->Settings().Ini.objectName(), QStringLiteral("Ini"));
    EXPECT_EQ(window->Engine().Report().Title, QStringLiteral("Wydruk"));
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("System rejestracji zdjęć do dokumentów"));
    // The global accessor returns the window that was just created.
    EXPECT_EQ(frmMain(), window.get());
}

TEST_F(MainWindow, ComponentsStartAsTheOperatorFirstSeesThem)
{
    auto window = create("IsCamera=0\nDaneTeleAdresowe=Foto Studio\n");
    EXPECT_EQ(window->Form().TimerUpdateViewfinder->interval(), 50);
    EXPECT_TRUE(window->Form().TimerUpdateViewfinder->isActive());
    EXPECT_FALSE(window->Form().TimerWakeUp->isActive());
    EXPECT_EQ(window->Form().TrackBarAperture->minimum(), 18);
    EXPECT_EQ(window->Form().TrackBarAperture->maximum(), 26);
    EXPECT_EQ(window->Form().TrackBarAperture->value(), 20);
    EXPECT_EQ(window->Form().TrackBarLight->minimum(), 10);
    EXPECT_EQ(window->Form().TrackBarLight->maximum(), 24);
    EXPECT_EQ(window->Form().TrackBarLight->value(), 16);
    EXPECT_FALSE(window->Form().btnZatwierdz->isEnabled());
    EXPECT_FALSE(window->Form().btnZatwierdzExt->isEnabled());
    EXPECT_FALSE(window->Form().mnuPrzywrocZdjecie->isEnabled());
    EXPECT_EQ(window->Form().sr->PopupMenu(), window->Form().popupZatwierdzExt);
    EXPECT_EQ(window->Form().btnExtra->menu(), window->Form().popupExtra);
    EXPECT_EQ(window->Form().speedLanguage->menu(), window->Form().menuLanguage);
    QStringList languageItems;
    for (const QAction* item : window->Form().menuLanguage->actions())
        languageItems << item->objectName();
    // The menu order is Polish, French, English, Dutch, which differs from the object-name order
    // checked above.
    EXPECT_EQ(languageItems, (QStringList{"PLPolski1", "FRFranais1", "ENEnglish1", "NLNederlands1"}));
    EXPECT_EQ(window->Form().sr->Left(), 159);
    EXPECT_EQ(window->Form().sr->Width(), 350);
    EXPECT_EQ(window->Form().sr->Height(), 450);
    QList<int> tags;
    for (QAction* item : window->Form().jpegDpiItems)
        tags.append(item->data().toInt());
    // Each JPEG resolution item keeps its dots-per-inch value in its action data.
    EXPECT_EQ(tags, (QList<int>{150, 300, 360, 600, 720, 1200}));
    EXPECT_GE(window->Form().pnlControl->width(), 180);
    EXPECT_EQ(window->Form().StatusPanel[0]->width(), 200);
    window->Form().SetStatusText(1, QStringLiteral("Brak zdjęcia"));
    EXPECT_EQ(window->Form().StatusText(1), QStringLiteral("Brak zdjęcia"));
    // Panel 2 was never set, so it stays empty while panel 1 shows the text just set.
    EXPECT_EQ(window->Form().StatusText(2), QString());

    // One eye button down at most.
    window->Form().btnLeftEye->setChecked(true);
    // Checking the right eye clears the left, so the two buttons behave as an exclusive pair.
    window->Form().btnRightEye->setChecked(true);
    EXPECT_FALSE(window->Form().btnLeftEye->isChecked());
    window->Form().btnRightEye->setChecked(false);
    // Unchecking the right eye does not bring the left one back, so both can end up up.
    EXPECT_FALSE(window->Form().btnLeftEye->isChecked());
}

TEST_F(MainWindow, CreationReadsTheSettingsAndMaximises)
{
    auto window = create("IsCamera=0\nZarvDeviceApertureIndex=21\n");
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(window->Settings().UseCamera);
    // Read from ZarvDeviceApertureIndex, so the ini key and the setting have different names.
    EXPECT_EQ(window->Settings().ZarvApertureIndex, 21);
    EXPECT_EQ(window->PhotoArea().LastFrameWidth, 350);
    EXPECT_EQ(window->PhotoArea().LastFrameHeight, 450);
    EXPECT_EQ(window->CameraSide().CameraReady, 0);
    EXPECT_TRUE(window->Language().PasswordFree);
    ASSERT_TRUE(window->Engine().Canvas());
    EXPECT_EQ(window->Engine().Canvas()->GetReport(), &window->Engine().Report());
    EXPECT_EQ(window->Engine().Canvas()->Parser, &window->Engine().Parser());
    // No message at all, not even a depth warning, because create wrote the screen's own depth.
    EXPECT_TRUE(recorder.shown.empty());
}

TEST_F(MainWindow, StrictSettingErrorIsShownAndTheWindowIsNotMaximised)
{
    auto window = create("IsCamera=0\nProporcjaY=half\n");
    // "half" in ProporcjaY gives exactly one error box, with the integer conversion text shown as
    // is.
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(recorder.shown[0].text, QStringLiteral("'half' is not a valid integer value"));
    // After a setting error the window stays unmaximised, unlike
    // CreationReadsTheSettingsAndMaximises.
    EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
    // Keys before it were read; the creation defaults stand for the rest.
    EXPECT_EQ(window->Settings().GuideXPercent, 50);
    // The ini here has no aperture key, so 22 is the value in place when creation ends; compare 21
    // when the key is given.
    EXPECT_EQ(window->Settings().ZarvApertureIndex, 22);
}

TEST_F(MainWindow, ShowingStoresDepthAddressAndQuality)
{
    auto window = create("IsCamera=0\nLangs=_PL_EN\n");
    // Queued answer to the studio-address question that the showing asks, because DaneTeleAdresowe
    // is missing from this ini.
    recorder.inputs = {QStringLiteral("Foto Studio, ul. Długa 1")};
    window->PhotoArea().LeftEyePoint = QPoint(5, 5);
    window->PhotoArea().EyesLevelled = true;
    window->Form().srRGB->show();
    window->show();
    EXPECT_EQ(stored("DaneTeleAdresowe"), QString::fromUtf8("Foto Studio, ul. Długa 1"));
    EXPECT_EQ(window->Settings().StudioAddress, QString::fromUtf8("Foto Studio, ul. Długa 1"));
    EXPECT_NE(stored("ColorDepth"), QStringLiteral("(absent)"));
    ASSERT_NE(stored("FQuality"), QStringLiteral("(absent)"));
    // FQuality is stored enciphered; deciphered it is an 11-character field, three spaces, a sign
    // and seven digits, so 78 reads "   +0000078".
    EXPECT_EQ(DecryptText(stored("FQuality")), QStringLiteral("   +0000078"));
    EXPECT_EQ(window->Settings().JpegQuality, 78);
    EXPECT_EQ(window->PhotoArea().LeftEyePoint, QPoint());
    EXPECT_FALSE(window->PhotoArea().EyesLevelled);
    // The showing resets the eye marks and hides the RGB frame that was set up before it.
    EXPECT_FALSE(window->Form().srRGB->isVisible());
    // The showing ends with a clear: the blank photo shaped by the camera orientation (0).
    EXPECT_EQ(window->Form().FotoView->Picture().size(), QSize(1600, 1200));
    EXPECT_FALSE(window->Form().Image->isVisible());
    EXPECT_TRUE(window->Form().speedLanguage->isVisible());
    EXPECT_TRUE(window->Form().PLPolski1->isVisible());
    EXPECT_TRUE(window->Form().ENEnglish1->isVisible());
    // Langs=_PL_EN leaves only the PL and EN items visible; French and Dutch are hidden.
    EXPECT_FALSE(window->Form().FRFranais1->isVisible());
    EXPECT_FALSE(window->Form().NLNederlands1->isVisible());
    // Without a camera the start ends on the photo-preparation panel with the area cleared.
    EXPECT_TRUE(window->Form().pnlPhotoCorr->isVisible());
    EXPECT_FALSE(window->Form().pnlCameraControl->isVisible());
    EXPECT_FALSE(window->Form().btnInitCamera->isChecked());
    EXPECT_EQ(window->Form().StatusText(1), QString::fromUtf8("Brak zdjęcia"));
    // Absent after the whole start: keys only other windows write.
    for (const char* key : {"FileNameFormat", "FilePathStructure", "Language", "PrintXMLName"})
        EXPECT_EQ(stored(key), QStringLiteral("(absent)")) << key;
    window->close();
}

TEST_F(MainWindow, QualityThatDoesNotDecipherIsReportedOnceAndReplacedByTheDefault)
{
    ASSERT_TRUE(CreateDataModule());
    // Not Base64, another installation's key, a number that is none.
    const QString notAQuality = EncryptText(QStringLiteral("   +00000x7"));
    // Each bad value gets a fresh window and a cleared recorder; SCOPED_TRACE tags any failure
    // with the value under test.
    for (const QString& bad : {QStringLiteral("@@@@"), QStringLiteral("AAAAAAAAAAA="), notAQuality}) {
        SCOPED_TRACE(bad.toStdString());
        recorder.shown.clear();
        auto window = create("IsCamera=0\nDaneTeleAdresowe=Foto\nOnlineView=2\nFQuality=" +
                             bad.toLatin1() + "\n");
        // Hidden first, so seeing it shown again at the end proves the showing went past the error
        // to its last steps.
        window->Form().Image->hide();
        window->show();
        ASSERT_EQ(recorder.shown.size(), 1u) << recorder.texts().join('|').toStdString();
        EXPECT_EQ(recorder.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(recorder.shown[0].text.contains(QLatin1String("FQuality")))
            << recorder.shown[0].text.toStdString();
        // The showing went on to its end.
        EXPECT_FALSE(window->Form().Image->isHidden());
        EXPECT_TRUE(window->PhotoArea().PhotoAreaReady);
        EXPECT_EQ(window->Form().StatusText(1), QString::fromUtf8("Brak zdjęcia"));
        EXPECT_EQ(window->Settings().JpegQuality, 78);
        // The bad value is replaced on disk with the enciphered default, which is why the next
        // window below shows no message.
        EXPECT_EQ(DecryptText(stored("FQuality")), QStringLiteral("   +0000078"));
        window->close();

        // The next start is clean.
        recorder.shown.clear();
        // Built directly rather than through create, so vimago.ini is not rewritten and the window
        // reads what the previous one left.
        TfrmMain next;
        next.show();
        EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join('|').toStdString();
        EXPECT_EQ(next.Settings().JpegQuality, 78);
        next.close();
    }
}

TEST_F(MainWindow, ClosingStopsTheFrameTimerAndFreesTheEngine)
{
    auto window = create("IsCamera=0\nDaneTeleAdresowe=Foto\n");
    window->show();
    window->close();
    EXPECT_FALSE(window->Form().TimerUpdateViewfinder->isActive());
    // Closing frees the engine's canvas, so Canvas() comes back null afterwards.
    EXPECT_FALSE(window->Engine().Canvas());
}

}  // namespace

namespace {

TEST_F(MainWindow, LanguageFilesNameItsComponentsAndTranslateThem)
{
    auto window = create("IsCamera=0\n");
    for (const char* name : {"Polish.ini", "English.ini", "French.ini", "Dutch.ini"}) {
        const IniDocument doc = IniDocument::load(test::sourceDataFile(QLatin1String(name)));
        const QStringList keys = doc.keys(QStringLiteral("frmMain"));
        // More than 30 keys guards against an empty or misnamed frmMain section passing the loop
        // below unnoticed.
        EXPECT_GT(keys.size(), 30) << name;
        for (const QString& key : keys) {
            const QStringList parts = key.split(QLatin1Char('.'));
            // Only keys of three dot-separated parts name a component, in the middle part; keys of
            // any other shape are not checked here.
            if (parts.size() == 3) {
                EXPECT_TRUE(window->findChild<QObject*>(parts[1]))
                    << name << " " << key.toStdString();
            }
        }
    }
    const IniDocument english = IniDocument::load(test::sourceDataFile(QStringLiteral("English.ini")));
    // The English texts are applied straight from the source data file, without changing the
    // language setting.
    ApplyFormTexts(window.get(), LanguageFile(QStringLiteral("English.ini"), english));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Document photo registration system"));
    EXPECT_EQ(window->Form().btnZatwierdz->text(), QStringLiteral("Print"));
    EXPECT_EQ(window->Form().btnRightEye->text(), QStringLiteral("R"));
    EXPECT_EQ(window->Form().btnRightEye->toolTip(), QStringLiteral("Marking the right eye"));
    EXPECT_EQ(window->Form().mnuPrzywrocZdjecie->text().toStdString(), "Restore original photo");
    EXPECT_EQ(window->Form().gbReqBackgr->title(), QStringLiteral("Required background"));
}

}  // namespace

namespace {

TEST_F(MainWindow, ClosingItTellsTheProgramOnce)
{
    auto window = create("IsCamera=0\nDaneTeleAdresowe=Foto\n");
    int closed = 0;
    QObject::connect(window.get(), &TfrmMain::Closed, [&] { ++closed; });
    window->show();
    window->close();
    // One close emits Closed exactly once.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace

namespace {

// No installation file: no cipher key. Both the creation and the showing say so, the rest of
// the settings still load, and no enciphered value is written.
TEST(MainWindowInstallation, MissingCipherKeyIsReportedAndNothingIsEnciphered)
{
    // No installation.ini in this folder, hence no cipher key.
    test::ProgramFolder folder;
    RecordingMessages recorder;
    ScopedMessageService service{&recorder};
    folder.write("vimago.ini", "[Ustawienia]\nIsCamera=0\nDaneTeleAdresowe=Foto\nColorDepth=" +
                                   QByteArray::number(QGuiApplication::primaryScreen()->depth()) +
                                   "\nProporcjaX=40\n");
    {
        TfrmMain window;
        ASSERT_EQ(recorder.shown.size(), 1u);
        EXPECT_EQ(recorder.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(recorder.shown[0].text.contains(QString::fromUtf8("klucza szyfru")))
            << recorder.shown[0].text.toStdString();
        // ProporcjaX=40 is still read despite the key error, so the error does not stop the
        // settings from loading.
        EXPECT_EQ(window.Settings().GuideXPercent, 40);
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        // Reported once, at the creation: the showing goes on to its end without the cipher.
        window.show();
        // Still one message after the showing, so the missing key is reported only at creation.
        EXPECT_EQ(recorder.shown.size(), 1u) << recorder.texts().join('|').toStdString();
        EXPECT_TRUE(window.PhotoArea().PhotoAreaReady);
        EXPECT_EQ(window.Form().StatusText(1), QString::fromUtf8("Brak zdjęcia"));
        EXPECT_EQ(window.Settings().JpegQuality, 78);
        window.close();
    }
    DestroyDataModule();
    // Checked only after the data module is gone and the window destroyed, so every write has
    // already happened.
    EXPECT_FALSE(test::readFile(folder.file("vimago.ini")).contains("FQuality"));
}

}  // namespace

namespace {

// Asks for the studio address and, while asked, the program is told to end.
class EndingDuringTheQuestion : public RecordingMessages {
public:
    std::function<void()> duringInput;
    std::optional<QString> input(const QString& title, const QString& prompt,
                                 const QString& initial, bool password) override
    {
        // The hook runs before the recorded answer is returned, so whatever it does happens while
        // the window is still inside its input question.
        if (duringInput)
            duringInput();
        return RecordingMessages::input(title, prompt, initial, password);
    }
};

TEST(MainWindowEnd, CloseRequestedDuringTheShowingWaitsForItsEnd)
{
    test::ProgramFolder folder{{QStringLiteral("installation.ini")}};
    EndingDuringTheQuestion recorder;
    ScopedMessageService service{&recorder};
    folder.write("vimago.ini", "[Ustawienia]\nIsCamera=0\nColorDepth=" +
                                   QByteArray::number(QGuiApplication::primaryScreen()->depth()) +
                                   "\n");
    {
        TfrmMain window;
        // The close is requested from inside the address question, partway through show().
        recorder.duringInput = [&] { window.RequestClose(); };
        window.show();
        // The showing ran to its end first: the quality was still stored.
        EXPECT_TRUE(window.isVisible());
        // FQuality is written after the address question, so finding it proves the showing
        // finished before the close took effect.
        EXPECT_TRUE(test::readFile(folder.file("vimago.ini")).contains("FQuality="));
        QElapsedTimer clock;
        clock.start();
        // Pumps events in 20 ms slices for up to 10 s, so the deferred close has a chance to run;
        // a close that never comes fails the check below instead of hanging.
        while (window.isVisible() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.Engine().Canvas());
    }
    DestroyDataModule();
}

}  // namespace

namespace {

// The first start on a program folder made the way the build makes build/bin: the shipped
// files, then the installation's first files where the folder has none yet. The printouts
// are listed and the language menu is offered; the studio's own settings file survives the
// next build.
TEST(MainWindowFirstStart, ShippedSettingsListThePrintoutsAndOfferTheLanguages)
{
    test::ProgramFolder folder;
    // Two steps, each expected to exit with 0: copy the shipped data directory into the folder,
    // then run CopyIfMissing.cmake with the firstinstall sources, which only fills in files the
    // folder lacks.
    const auto build = [&] {
        EXPECT_EQ(test::runTool(QStringLiteral("cmake"),
                                {QStringLiteral("-E"), QStringLiteral("copy_directory"),
                                 QStringLiteral(VIMAGO_SOURCE_DIR "/data"), folder.path()}),
                  0);
        EXPECT_EQ(test::runTool(QStringLiteral("cmake"),
                                {QStringLiteral("-DSOURCE_DIR=" VIMAGO_SOURCE_DIR "/cmake/firstinstall"),
                                 QStringLiteral("-DTARGET_DIR=") + folder.path(), QStringLiteral("-P"),
                                 QStringLiteral(VIMAGO_SOURCE_DIR "/cmake/CopyIfMissing.cmake")}),
                  0);
    };
    build();
    // vimago.ini must exist after the build, or the window below would start without settings.
    ASSERT_TRUE(QFileInfo::exists(folder.file("vimago.ini")));
    RecordingMessages recorder;
    recorder.inputs = {QStringLiteral("Foto Studio, ul. Długa 1")};
    ScopedMessageService service{&recorder};
    {
        TfrmMain window;
        window.show();
        // On a first start the shipped settings select Polish, so the caption, printout list and
        // language button below are in Polish.
        EXPECT_EQ(window.Language().LanguageFile(), "Polish.ini");
        EXPECT_EQ(window.Form().lblPrintoutCaption->text(), "Szablon wydruku");
        EXPECT_GT(window.Form().cbPrintouts->count(), 0);
        EXPECT_GE(window.Form().cbPrintouts->findText(QStringLiteral("Paszport 35x45 (2x2)")), 0);
        EXPECT_FALSE(window.Form().lblDest->text().isEmpty());
        EXPECT_TRUE(window.Form().speedLanguage->isVisible());
        EXPECT_EQ(window.Form().speedLanguage->text(), "PL");
        for (QAction* item : {window.Form().PLPolski1, window.Form().ENEnglish1, window.Form().FRFranais1, window.Form().NLNederlands1})
            EXPECT_TRUE(item->isVisible()) << item->objectName().toStdString();
        window.close();
    }
    DestroyDataModule();

    // The studio's file, as the start and the operator left it, stays as it is.
    QByteArray own = folder.read("vimago.ini");
    ASSERT_TRUE(own.contains("DaneTeleAdresowe="));
    // Changing the stored language gives the file a content the shipped copies do not have, so the
    // check after the rebuild can tell whether the file was replaced.
    own.replace("Language=Polish.ini", "Language=English.ini");
    folder.write("vimago.ini", own);
    build();
    // Byte-for-byte equal after the second build, so neither the directory copy nor the fill-in
    // step replaced the studio's own file.
    EXPECT_EQ(folder.read("vimago.ini"), own);
    // The build put one into its own program folder as well.
    EXPECT_TRUE(QFileInfo::exists(test::binFile(QStringLiteral("vimago.ini"))));
}

}  // namespace
