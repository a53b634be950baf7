// The remote-control window's parameters page on the simulated camera.
#include "tests/camera/remotewindow/formremotetest.h"
#include "tests/support/pump.h"
#include "tests/support/windowpointer.h"

#include "camera/remotewindow/styleshiftforms.h"
#include "common/langfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QApplication>
#include <QKeyEvent>

using namespace vimago;
using namespace vimago::test;

namespace {

// Keys as the operator types them.
void typeText(QWidget* w, const QString& text)
{
    // Each character goes out as its own KeyPress, with no key code and the character as its text,
    // so the widget's own key handling inserts it as typing would; no KeyRelease follows.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

}  // namespace

// Each test starts with the remote process running, through SetUp, before any window is shown.
class ParametersPage : public RemoteWindow {
protected:
    void SetUp() override
    {
        startRemote();
        // Boxes from the start are cleared after startRemote, so a test's later check that no box
        // was shown covers only its own steps.
        boxes.shown.clear();
    }
    // The window shown and its parameters page chosen, as the operator reaches the page's
    // buttons: by a click on its tab.
    void openParametersPage()
    {
        form->show();
        // The camera read must finish before the tab is clicked; otherwise its results could land
        // on the page after the test has changed the controls.
        ASSERT_TRUE(waitForCameraJobs());  // the showing's read is a camera job
        QTabBar* tabs = form->PageControl->tabBar();
        // The page is reached by clicking the centre of its tab, found through indexOf, so the tab
        // bar's own click handling picks the page.
        clickOn(tabs, tabs->tabRect(form->PageControl->indexOf(form->TabSheetParameters)).center());
        ASSERT_EQ(form->PageControl->currentWidget(), form->TabSheetParameters);
        // Cleared again here because showing and its read may raise boxes that the test is not
        // about.
        boxes.shown.clear();
    }
    // Reads four bytes of the property straight from the simulated camera through the EDS calls,
    // bypassing the window, so the check sees what the camera took. A failed read fails the
    // expectation and returns 0.
    uint32_t cameraCode(EdsPropertyID id)
    {
        uint32_t v = 0;
        EXPECT_EQ(eds().EdsGetPropertyData(form->CamRemote->Session().Camera(), id, 0, 4, &v), 0u);
        return v;
    }
};

TEST_F(ParametersPage, EveryControlIsOnItsPageUnderItsName)
{
    // Each entry of the parameter table names its control, and optionally its label. The control
    // must sit under the About page or the Parameters page as the entry says, and the label must
    // show the caption decoded as UTF-8.
    for (int p = 0; p < kShootingParamCount; ++p) {
        const ShootingParamInfo& info = shootingParamInfo(p);
        auto* control = form->findChild<QWidget*>(QLatin1String(info.control));
        ASSERT_TRUE(control) << info.control;
        QWidget* page = info.onAboutPage ? form->TabSheetAbout : form->TabSheetParameters;
        EXPECT_TRUE(page->isAncestorOf(control)) << info.control;
        if (info.labelName) {
            auto* label = form->findChild<QLabel*>(QLatin1String(info.labelName));
            ASSERT_TRUE(label) << info.labelName;
            EXPECT_EQ(label->text(), QString::fromUtf8(info.caption));
        }
    }
    // These controls are not in the table, so each is looked up by name under the Parameters page
    // alone.
    for (const char* name : {"EditWhiteBalanceKelvin", "ButtonWhiteBalanceShift", "ButtonPictureStyle",
                             "ButtonGetCamSet", "ButtonSetCameraSettings", "ButtonSaveParameters",
                             "ButtonLoadParameters", "chkInnaLampa", "chkViewControl", "chkInitFromFile"})
        EXPECT_TRUE(form->TabSheetParameters->findChild<QWidget*>(QLatin1String(name))) << name;
    EXPECT_TRUE(form->LabelWarning->font().bold());
    // Among these lists only ISO accepts typed text.
    EXPECT_TRUE(form->ComboBoxImageMode->isEditable() == false && form->ComboBoxTv->isEditable() == false
                && form->ComboBoxAv->isEditable() == false);
    EXPECT_TRUE(form->ComboBoxISO->isEditable());
}

TEST_F(ParametersPage, StartFillsTheListsAndShowingReadsTheCamera)
{
    // Checked before the window is shown: the lists are filled by the start itself, and the second
    // picture's quality stays disabled.
    EXPECT_EQ(form->ComboBoxQuality->count(), 4);
    EXPECT_EQ(form->ComboBoxQuality->itemText(3), QStringLiteral("Super Fine"));
    EXPECT_EQ(form->ComboBoxQualityPic2->count(), 5);
    EXPECT_EQ(form->ComboBoxTv->itemText(kTvItem1_60), QStringLiteral("1/60"));
    EXPECT_FALSE(form->ComboBoxQualityPic2->isEnabled());

    // The read comes only from showing the window, so the controls hold the camera's values only
    // after its camera job.
    form->show();
    ASSERT_TRUE(waitForCameraJobs());  // the showing's read is a camera job
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(form->ComboBoxImageMode->currentText(), QStringLiteral("Manual mode"));
    EXPECT_EQ(form->ComboBoxImageMode->currentIndex(), kImageModeItemManual);
    EXPECT_EQ(form->ComboBoxISO->currentText(), QStringLiteral("100"));
    EXPECT_EQ(form->ComboBoxQuality->currentText(), QStringLiteral("Fine"));
    EXPECT_FALSE(form->ComboBoxExpComp->isEnabled());
    for (QComboBox* box : {form->ComboBoxAv, form->ComboBoxTv, form->ComboBoxISO})
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_TRUE(form->ButtonSetCameraSettings->isEnabled());
    form->hide();
}

TEST_F(ParametersPage, ChosenItemsGoToTheCameraAndThePageShowsWhatItTook)
{
    openParametersPage();
    // The camera's settings are read first, so every list holds the camera's value before two of
    // them are changed.
    form->ButtonGetCamSetClick();
    ASSERT_TRUE(waitForCameraJobs());  // the read is a camera job
    // The Av items sit one below their RemoteFormat values, as this index arithmetic assumes; the
    // text check below confirms that item 8.0 was picked. The Tv list is indexed through its own
    // item constants instead.
    form->ComboBoxAv->setCurrentIndex(RemoteFormatAV8_0 - 1);
    form->ComboBoxTv->setCurrentIndex(kTvItem1_125);
    test::clickOn(form->ButtonSetCameraSettings);
    ASSERT_TRUE(waitForCameraJobs());  // the write is a camera job
    EXPECT_TRUE(boxes.shown.empty());
    // The raw camera code is compared with AvToCode, so the check covers the whole way from list
    // item to format value to code.
    EXPECT_EQ(cameraCode(kEdsPropID_Av), AvToCode(RemoteFormatAV8_0));
    EXPECT_EQ(cameraCode(kEdsPropID_Tv), TvToCode(RemoteFormatTV1_125));
    EXPECT_EQ(form->ComboBoxAv->currentText(), QStringLiteral("8.0"));

    // The flash shot's record moves the shutter speed alone.
    form->ComboBoxTv->setCurrentIndex(kTvItem1_60);
    // Av is moved to its first item but must stay at 8.0 in the camera. The flash shot's write,
    // SetRemoteParameters(true), sends the shutter speed alone.
    form->ComboBoxAv->setCurrentIndex(0);
    form->SetRemoteParameters(true);
    EXPECT_EQ(cameraCode(kEdsPropID_Tv), TvToCode(RemoteFormatTV1_60));
    EXPECT_EQ(cameraCode(kEdsPropID_Av), AvToCode(RemoteFormatAV8_0));
}

TEST_F(ParametersPage, ParameterFileIsSavedUnderTheModelAndLoadedBack)
{
    openParametersPage();
    form->ButtonGetCamSetClick();
    ASSERT_TRUE(waitForCameraJobs());  // the read is a camera job
    form->ComboBoxAv->setCurrentIndex(RemoteFormatAV5_6 - 1);
    test::clickOn(form->ButtonSaveParameters);
    ASSERT_TRUE(waitForCameraJobs());  // the write and the save are camera jobs
    // The file is named after the camera model followed by "RemoteParamFile.dta", in the test
    // folder; its size must match the record size exactly.
    const QString path = folder.file(QStringLiteral("Canon EOS 1100D v3RemoteParamFile.dta"));
    EXPECT_EQ(form->ParameterFileName(), path);
    ASSERT_EQ(readFile(path).size(), kRemoteParametersFileSize);

    // Av is written as 11.0 and confirmed in the camera first, so the load has a different value
    // to undo.
    form->ComboBoxAv->setCurrentIndex(RemoteFormatAV11_0 - 1);
    test::clickOn(form->ButtonSetCameraSettings);
    ASSERT_TRUE(waitForCameraJobs());  // the write is a camera job
    ASSERT_EQ(cameraCode(kEdsPropID_Av), AvToCode(RemoteFormatAV11_0));
    test::clickOn(form->ButtonLoadParameters);
    ASSERT_TRUE(waitForCameraJobs());  // the load is a camera job
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(cameraCode(kEdsPropID_Av), AvToCode(RemoteFormatAV5_6));
    EXPECT_EQ(form->ComboBoxAv->currentText(), QStringLiteral("5.6"));
}

TEST_F(ParametersPage, FlashDeviceLocksTheControlsOnEveryRead)
{
    // Both zarv flags are set on the host; the window is not shown, so the lock follows from the
    // read alone.
    host.zarv = true;
    host.zarvLed = true;
    form->chkViewControl->setChecked(true);
    form->ButtonGetCamSetClick();
    ASSERT_TRUE(waitForCameraJobs());  // the read is a camera job
    EXPECT_EQ(form->ComboBoxTv->currentText(), QStringLiteral("1/60"));
    for (QWidget* w : std::initializer_list<QWidget*>{form->ComboBoxImageMode, form->ComboBoxTv,
                                                      form->ComboBoxISO, form->ComboBoxAv,
                                                      form->ComboBoxWhiteBalance, form->chkInnaLampa,
                                                      form->chkViewControl})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The read also unchecks the view-control box that the test checked before it.
    EXPECT_FALSE(form->chkViewControl->isChecked());
}

TEST_F(ParametersPage, OtherFlashBoxSetByCodeRunsItsHandler)
{
    form->ButtonGetCamSetClick();
    ASSERT_TRUE(waitForCameraJobs());  // the read is a camera job
    // Checking the box from code still runs its handler, which starts a camera write.
    form->chkInnaLampa->setChecked(true);  // as the settings dialog does
    ASSERT_TRUE(waitForCameraJobs());  // the write is a camera job
    EXPECT_TRUE(host.otherFlash);
    EXPECT_EQ(form->ComboBoxImageMode->currentIndex(), kImageModeItemManual);
    EXPECT_FALSE(form->ComboBoxImageMode->isEnabled());
    // With the other flash, the image mode is locked to manual and 1/125 reaches the camera as
    // well as the list.
    EXPECT_EQ(form->ComboBoxTv->currentText(), QStringLiteral("1/125"));
    EXPECT_EQ(cameraCode(kEdsPropID_Tv), TvToCode(RemoteFormatTV1_125));
    EXPECT_TRUE(form->chkViewControl->isEnabled());

    // NewerEOS is set before the box is unchecked; with it set, the view-control box ends up
    // disabled.
    form->NewerEOS = true;
    form->chkInnaLampa->setChecked(false);
    ASSERT_TRUE(waitForCameraJobs());  // the read is a camera job
    EXPECT_FALSE(host.otherFlash);
    EXPECT_FALSE(form->chkViewControl->isEnabled());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ParametersPage, TypingTextSelectsNoItemAndABadKelvinIsReported)
{
    openParametersPage();
    form->ButtonGetCamSetClick();
    ASSERT_TRUE(waitForCameraJobs());  // the read is a camera job
    form->ComboBoxQuality->lineEdit()->clear();
    typeText(form->ComboBoxQuality->lineEdit(), QStringLiteral("RAW"));
    // The typed text "RAW" leaves no list item current (index -1), yet it still enables the second
    // picture's quality.
    EXPECT_EQ(form->ComboBoxQuality->currentIndex(), -1);
    EXPECT_EQ(form->ComboBoxQuality->currentText(), QStringLiteral("RAW"));
    EXPECT_TRUE(form->ComboBoxQualityPic2->isEnabled()) << "a RAW picture has a second one";

    // Enter keeps the typed text: no item is picked and nothing of it reaches the camera.
    const uint32_t whiteBalanceBefore = cameraCode(kEdsPropID_WhiteBalance);
    // The camera must not already be on Kelvin; otherwise the unchanged value checked after the
    // write would prove nothing.
    ASSERT_NE(whiteBalanceBefore, uint32_t(WhiteBalanceToCode(RemoteFormatWBKelvin)));
    // Both Return and the keypad's Enter, sent with the keypad modifier as a keypad sends it, must
    // leave the typed text unmatched rather than pick or add an item.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        form->ComboBoxWhiteBalance->lineEdit()->clear();
        typeText(form->ComboBoxWhiteBalance->lineEdit(), QStringLiteral("Kelvin"));
        QKeyEvent enter(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QApplication::sendEvent(form->ComboBoxWhiteBalance->lineEdit(), &enter);
        EXPECT_EQ(form->ComboBoxWhiteBalance->currentIndex(), -1) << key;
        EXPECT_EQ(form->ComboBoxWhiteBalance->currentText(), QStringLiteral("Kelvin"));
    }
    form->EditWhiteBalanceKelvin->setText(QStringLiteral("5200"));
    test::clickOn(form->ButtonSetCameraSettings);
    ASSERT_TRUE(waitForCameraJobs());  // the write is a camera job
    EXPECT_TRUE(boxes.shown.empty());
    // No item is current, so the write leaves the camera's white balance as it was, whatever the
    // Kelvin field holds.
    EXPECT_EQ(cameraCode(kEdsPropID_WhiteBalance), whiteBalanceBefore);

    form->ComboBoxWhiteBalance->setCurrentIndex(RemoteFormatWBKelvin - 1);
    // setCurrentIndex from code does not emit textActivated in Qt, so the test emits it itself to
    // run the handler that enables the Kelvin field.
    emit form->ComboBoxWhiteBalance->textActivated(form->ComboBoxWhiteBalance->currentText());
    ASSERT_TRUE(form->EditWhiteBalanceKelvin->isEnabled());
    form->EditWhiteBalanceKelvin->clear();
    // A single non-digit typed into the Kelvin field is enough to raise the error box.
    typeText(form->EditWhiteBalanceKelvin, QStringLiteral("x"));
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().kind, MsgKind::Error);
    EXPECT_EQ(boxes.shown.back().text, QStringLiteral("'x' is not a valid integer value"));
}

TEST_F(ParametersPage, WritingOutsideTheRemoteProcessDoesNothing)
{
    form->StopRemoteProcess();
    // The log is cleared after stopping, so calls("Eds") sees only what the write below does: no
    // EDS call at all.
    clearLog();
    form->ButtonSetCameraSettingsClick();
    ASSERT_TRUE(waitForCameraJobs());  // the write is a camera job
    EXPECT_TRUE(calls("Eds").empty());
}

TEST_F(ParametersPage, CameraRecordReachesTheStyleAndShiftWindows)
{
    // Both windows are locals handed to the form and detached again at the end, so the form keeps
    // no pointer to them once they are destroyed.
    TFormPictureStyle style{QString()};
    TFormWhitebalanceShift shift{QString()};
    form->FormPictureStyle = &style;
    form->FormWhitebalanceShift = &shift;
    // The record is zero-initialised; only the shift and style fields are set, and all of them are
    // enabled.
    RemoteParametersType r{};
    r.WBShiftEnabled = 1;
    r.WBShiftAmberBlue = -4;
    r.WBShiftGreenMagenta = 2;
    r.PictureStyleEnabled = 1;
    r.PictureStyle = 3;
    form->ParametersToDialog(r);
    EXPECT_EQ(shift.TrackBarWBShiftAB->value(), -4);
    EXPECT_EQ(shift.TrackBarWBShiftGM->value(), 2);
    EXPECT_EQ(style.ComboBoxPictureStyle->currentIndex(), 3);
    // The shift button is enabled before the record is built back; the test then expects the shift
    // window's values in it.
    form->ButtonWhiteBalanceShift->setEnabled(true);
    const RemoteParametersType built = form->DialogToParameters();
    EXPECT_EQ(built.WBShiftEnabled, 1);
    EXPECT_EQ(built.WBShiftAmberBlue, -4);
    form->FormPictureStyle = nullptr;
    form->FormWhitebalanceShift = nullptr;
}

// Runs on the plain RemoteWindow fixture, and it restarts the window for each language so the new
// widgets take their texts.
TEST_F(RemoteWindow, ParametersPageTakesTheLanguageFile)
{
    struct Case {
        const char* file;
        const char* getButton;
        const char* otherFlash;
        const char* warningStart;
    };
    const Case cases[] = {
        {"English.ini", "&Get camera settings", "Canon works with another flash lamp", "WARNING! "},
        {"Polish.ini", "&Pokaż ustawienia", "Canon współpracuje z inną lampą", "UWAGA! "},
        {"French.ini", "&Lire les réglages de l'appareil", "Le Canon travaille avec un autre flash",
         "ATTENTION ! "},
        {"Dutch.ini", "Camera-instellingen &ophalen", "De Canon werkt met een andere flitser", "LET OP! "},
    };
    for (const Case& k : cases) {
        const QString name = QString::fromLatin1(k.file);
        // Each language file is copied from the source data into the test folder before it is
        // opened.
        ASSERT_TRUE(QFile::copy(sourceDataFile(name), folder.file(name))) << k.file;
        ASSERT_TRUE(OpenLanguageFile(name)) << k.file;
        closeWindow();
        startWindow();
        EXPECT_EQ(form->ButtonGetCamSet->text(), QString::fromUtf8(k.getButton)) << k.file;
        EXPECT_EQ(form->chkInnaLampa->text(), QString::fromUtf8(k.otherFlash)) << k.file;
        EXPECT_TRUE(form->LabelWarning->text().startsWith(QString::fromUtf8(k.warningStart))) << k.file;
        // The warning label must hold exactly three lines in every language.
        EXPECT_EQ(form->LabelWarning->text().count(QLatin1Char('\n')), 2) << k.file;
    }
    OpenLanguageFile(QString());
}
