/*
 * Tests of the settings dialog TfrmUstawienia, built on SettingsFixture, which supplies the
 * settings fields, the recording host, the remote-camera window, the message box and the stored
 * keys. The fixture installs a factory, and ShowSettingsDialog uses it to create the dialog and
 * show it modally. The instance then remains reachable through frmUstawienia() until
 * FreeSettingsDialog releases it. Tests act on the dialog from a callback run once it is modal,
 * and afterwards check the stored keys, the messages shown and the override cursor. Closing the
 * dialog stores its settings, whether it was closed by OK or by the close box.
 */
#include "capture/datamodule/datamodule.h"
#include "capture/dialogs/settingsdialog.h"
#include "common/langfile.h"
#include "common/radiogroup.h"
#include "tests/capture/dialogs/settingstest.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace vimago;
using namespace vimago::settingstest;

namespace {

using test::type;

class SettingsDialog : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Each dialog shares the fixture's host, remote and services, so tests can check calls on
        // them.
        setSettingsDialogFactory([this] {
            return std::make_unique<TfrmUstawienia>(refs(), host, remote, services);
        });
    }
    void TearDown() override
    {
        // The dialog is freed while the factory and language file are still in place, then both
        // are reset for the next test.
        FreeSettingsDialog();
        setSettingsDialogFactory(nullptr);
        OpenLanguageFile(QString());
        SettingsFixture::TearDown();
    }
    // Runs `work` on the modal dialog once it is up, then shows it through ShowSettingsDialog.
    bool showWith(bool passwordFree, const std::function<void(TfrmUstawienia&)>& work)
    {
        // The callback notes the override cursor as it was when the dialog became modal, before
        // the work runs.
        test::whenModal<TfrmUstawienia>([&](TfrmUstawienia& dlg) {
            if (QApplication::overrideCursor())
                shownWith = QApplication::overrideCursor()->shape();
            work(dlg);
        });
        return ShowSettingsDialog(passwordFree);
    }

    SettingsServices services;
    // BlankCursor marks "no override cursor seen", because the expected shape is ArrowCursor.
    Qt::CursorShape shownWith = Qt::BlankCursor;
};

TEST_F(SettingsDialog, ComponentsShowTheSettings)
{
    fields.UseZarvDevice = true;
    fields.CameraOrientation = 270;
    fields.UseCamera = true;
    newerEOS = false;
    // Built directly, not through ShowSettingsDialog, so FormShow and show are called by hand.
    TfrmUstawienia dlg(refs(), host, remote, services);
    for (const char* name :
         {"eDaneTeleadresowe", "eOldPass", "eUPass1", "eUPass2", "btnUEdit", "chkZarvDevice",
          "chkLEDlight", "chkViewControl", "chkCanon", "btnCanonSetup", "rbOnlineNone",
          "rbOnlineCanon", "gbCameraAngle", "rbUp", "rbLeft", "rbRight", "lblCameraOrientation",
          "gbFocusMode", "rbFaceDetection", "rbManualFocus", "rgFileNameFormat",
          "rgFileStructure", "eFotoPath", "btnFotoPath", "ePrintoutInfo", "chkNoPrintoutInfo",
          "rgPrintTemplateFile", "btnPrinterDefault", "btnPrintTemplates", "jtKompresja",
          "lblVersion", "btnOK", "btnCancel", "imgLogo"})
        EXPECT_TRUE(dlg.findChild<QObject*>(name)) << name;
    EXPECT_EQ(dlg.windowTitle(), "Ustawienia do programu");
    // 80 is the value before FormShow; FormShow replaces it with 78.
    EXPECT_EQ(dlg.jtKompresja->value(), 80);
    EXPECT_EQ(dlg.eOldPass->echoMode(), QLineEdit::Password);

    dlg.FormShow();
    dlg.show();
    EXPECT_EQ(dlg.eDaneTeleadresowe->text(), fields.StudioAddress);
    EXPECT_TRUE(dlg.chkZarvDevice->isChecked());
    EXPECT_TRUE(dlg.chkLEDlight->isEnabled());
    // A stored orientation of 270 checks rbRight and gives the glyph "F"; a stored 90 gives rbLeft
    // and "E".
    EXPECT_TRUE(dlg.rbRight->isChecked());
    EXPECT_FALSE(dlg.rbRight->isVisible());
    EXPECT_EQ(dlg.lblCameraOrientation->property("glyph").toString(), "F");
    EXPECT_FALSE(dlg.gbFocusMode->isVisible());
    EXPECT_TRUE(dlg.btnCanonSetup->isVisible());
    EXPECT_FALSE(dlg.btnCancel->isVisible());
    EXPECT_FALSE(dlg.rgPrintTemplateFile->isVisible());
    EXPECT_EQ(dlg.jtKompresja->value(), 78);
    EXPECT_FALSE(dlg.PageControl1->isTabVisible(1));
    dlg.close();
    EXPECT_EQ(stored("OrientacjaAparatu"), "270");
}

TEST_F(SettingsDialog, ShownModallyAndStoredWhenClosedByTheCloseBox)
{
    fields.UseZarvDevice = false;
    fields.StudioAddress.clear();
    // The address was cleared, so the dialog asks for one and gets this input.
    box.inputs = {QStringLiteral("Studio Foto")};
    bool oldPassEnabled = true;
    const bool result = showWith(true, [&](TfrmUstawienia& dlg) {
        oldPassEnabled = dlg.eOldPass->isEnabled();
        dlg.chkZarvDevice->click();
        EXPECT_TRUE(dlg.chkLEDlight->isEnabled());
        dlg.rbLeft->click();
        EXPECT_EQ(dlg.lblCameraOrientation->property("glyph").toString(), "E");
        dlg.rgFileNameFormat->button(2)->click();
        dlg.close();
    });
    // The close box gives false, yet the settings changed in the dialog are still stored.
    EXPECT_FALSE(result) << "the close box is no OK";
    EXPECT_EQ(shownWith, Qt::ArrowCursor);
    EXPECT_FALSE(QApplication::overrideCursor());
    // A password-free showing keeps the old-password field disabled.
    EXPECT_FALSE(oldPassEnabled);
    ASSERT_TRUE(frmUstawienia());
    EXPECT_TRUE(frmUstawienia()->RestartRequired());
    // FreeSettingsDialog returns true while a dialog is held and leaves frmUstawienia() null.
    EXPECT_TRUE(FreeSettingsDialog());
    EXPECT_FALSE(frmUstawienia());
    EXPECT_EQ(stored("ZarvDevice"), "1");
    EXPECT_EQ(stored("OrientacjaAparatu"), "90");
    EXPECT_EQ(stored("FileNameFormat"), "2");
    EXPECT_EQ(stored("DaneTeleAdresowe"), "Studio Foto");
    EXPECT_EQ(box.texts().last(), "Efekt zmiany tego ustawienia będzie widoczny po restarcie programu");
}

// A studio address and a footer longer than the limit (written by hand, or by another
// program) are shown whole and stored back unchanged while the operator changes nothing.
// Typing adds nothing to such a text, deleting shortens it, and a text typed anew takes at
// most 119 characters.
TEST_F(SettingsDialog, LongStoredTextsStayWholeUnlessTheOperatorTypes)
{
    const QString address(150, QLatin1Char('a'));
    const QString footer(140, QLatin1Char('f'));
    fields.StudioAddress = address;
    host.WriteSettingText(QStringLiteral("PrintoutInfo"), footer);
    showWith(true, [&](TfrmUstawienia& dlg) {
        EXPECT_EQ(dlg.eDaneTeleadresowe->text(), address);
        EXPECT_EQ(dlg.ePrintoutInfo->text(), footer);
        dlg.close();
    });
    EXPECT_EQ(stored("DaneTeleAdresowe"), address);
    EXPECT_EQ(stored("PrintoutInfo"), footer);
    FreeSettingsDialog();

    // Sends only a key press, and straight to the widget, without a release or a focus change.
    const auto key = [](QWidget* target, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(target, &press);
    };
    showWith(true, [&](TfrmUstawienia& dlg) {
        key(dlg.eDaneTeleadresowe, Qt::Key_End);
        type(dlg.eDaneTeleadresowe, QStringLiteral("b"));
        EXPECT_EQ(dlg.eDaneTeleadresowe->text(), address);
        key(dlg.eDaneTeleadresowe, Qt::Key_Backspace);
        type(dlg.eDaneTeleadresowe, QStringLiteral("b"));
        EXPECT_EQ(dlg.eDaneTeleadresowe->text(), QString(149, QLatin1Char('a')));
        // Ctrl+A selects the whole footer, so the typed text replaces it and only 119 of the 130
        // characters are kept.
        key(dlg.ePrintoutInfo, Qt::Key_A, Qt::ControlModifier);
        type(dlg.ePrintoutInfo, QString(130, QLatin1Char('x')));
        EXPECT_EQ(dlg.ePrintoutInfo->text(), QString(119, QLatin1Char('x')));
        dlg.close();
    });
    EXPECT_EQ(stored("DaneTeleAdresowe"), QString(149, QLatin1Char('a')));
    EXPECT_EQ(stored("PrintoutInfo"), QString(119, QLatin1Char('x')));
}

TEST_F(SettingsDialog, PasswordTypedAndChangedThroughTheWindow)
{
    // The password file holds the SHA-1 hex digest of the password under [Autoryzacja] Haslo.
    writeProfileString("Autoryzacja", "Haslo", Sha1Hex("stare1"), RecordingHost::passwordFile());
    EXPECT_TRUE(showWith(false, [&](TfrmUstawienia& dlg) {
        EXPECT_TRUE(dlg.eOldPass->isEnabled());
        type(dlg.eOldPass, "stare1");
        type(dlg.eUPass1, "nowe12");
        type(dlg.eUPass2, "nowe12");
        // With the right old password and two matching new ones, the new digest is stored and a
        // message is shown first.
        dlg.btnUEdit->click();
        type(dlg.eDaneTeleadresowe, " 2");
        dlg.btnOK->click();
    }));
    EXPECT_EQ(host.ReadPasswordDigest(), Sha1Hex("nowe12"));
    EXPECT_EQ(box.texts().first(), "Hasło zostało zmienione");
    // OK stores the address and also writes it back into the fields, so both end with the typed "
    // 2".
    EXPECT_EQ(stored("DaneTeleAdresowe"), fields.StudioAddress);
    EXPECT_TRUE(fields.StudioAddress.endsWith(" 2"));
}

TEST_F(SettingsDialog, OpeningFailuresAreReported)
{
    // A quality entry that is no number does not keep the dialog shut: it opens with the
    // default, which its close stores enciphered.
    setStored("FQuality", "garbage");
    int shownQuality = -1;
    showWith(true, [&](TfrmUstawienia& dlg) {
        shownQuality = dlg.jtKompresja->value();
        dlg.close();
    });
    EXPECT_EQ(shownQuality, 78);
    // Quality is stored enciphered, and its deciphered form is the value padded to a fixed width
    // with a sign.
    EXPECT_EQ(DecryptText(stored("FQuality").value_or(QString())), QStringLiteral("   +0000078"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join('|').toStdString();
    // No dialog at all.
    setSettingsDialogFactory(nullptr);
    FreeSettingsDialog();
    EXPECT_FALSE(ShowSettingsDialog(true));
    ASSERT_EQ(box.texts().size(), 1);
    for (const QString& text : box.texts())
        EXPECT_EQ(text, "Niepowodzenie przy otwarciu formularza z ustawieniami użytkownika!");
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(SettingsDialog, TranslatedByTheLanguageFileInUse)
{
    folder.write("English.ini", test::readFile(test::sourceDataFile("English.ini")));
    languageFile = QStringLiteral("English.ini");
    EXPECT_TRUE(showWith(true, [&](TfrmUstawienia& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Program settings");
        EXPECT_EQ(dlg.rgFileStructure->item(1), "Year/Month");
        EXPECT_EQ(dlg.btnPrintTemplates->text(), "Edit printout\ntemplates");
        dlg.accept();
    }));
}

TEST_F(SettingsDialog, EveryKeyOfTheLanguageSectionsNamesAComponent)
{
    TfrmUstawienia dlg(refs(), host, remote, services);
    for (const char* language : {"Polish.ini", "English.ini", "French.ini", "Dutch.ini"}) {
        const IniDocument doc = IniDocument::fromText(test::readFile(test::sourceDataFile(language)));
        const QStringList keys = doc.keys("frmUstawienia");
        // More than 40 keys per file checks that the section was really read.
        EXPECT_GT(keys.size(), 40) << language;
        for (const QString& key : keys) {
            const QStringList parts = key.split('.');
            ASSERT_GE(parts.size(), 2) << key.toStdString();
            EXPECT_EQ(parts[0], "frmUstawienia");
            // Keys of the form frmUstawienia.name.property must name a child of the dialog;
            // two-part keys are not checked.
            if (parts.size() > 2) {
                EXPECT_TRUE(dlg.findChild<QObject*>(parts[1])) << language << " " << key.toStdString();
            }
        }
    }
}

TEST_F(SettingsDialog, ButtonsCallTheirWindows)
{
    int printerDefaults = 0;
    QStringList started;
    // Every button goes through a service hook, so the test counts calls instead of opening other
    // windows.
    services.showPrinterDefaults = [&] { ++printerDefaults; };
    services.runProgram = [&](const DesignerCommand& c) {
        started << c.program;
        return true;
    };
    services.versionText = [] { return QStringLiteral("v. 3.1.0.7"); };
    languageFile = QStringLiteral("English.ini");
    fields.UseCamera = true;
    EXPECT_TRUE(showWith(true, [&](TfrmUstawienia& dlg) {
        EXPECT_EQ(dlg.lblVersion->text(), "v. 3.1.0.7");
        dlg.btnPrinterDefault->click();
        dlg.btnCanonSetup->click();
        dlg.btnPrintTemplates->click();
        // Clearing this box hides the setup button, disables its online choice and stores IsCamera
        // as 0 on OK.
        dlg.chkCanon->click();
        EXPECT_FALSE(dlg.btnCanonSetup->isVisible());
        EXPECT_FALSE(dlg.rbOnlineCanon->isEnabled());
        dlg.btnOK->click();
    }));
    EXPECT_EQ(printerDefaults, 1);
    EXPECT_EQ(remote.modalShows, 1);
    // With English.ini in use, the templates button starts the English designer program.
    EXPECT_EQ(started, QStringList{"VimagoDrukEN"});
    EXPECT_EQ(host.loadPrintouts, 2);
    EXPECT_EQ(stored("IsCamera"), "0");
}

}  // namespace
