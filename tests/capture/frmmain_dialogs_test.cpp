/*
 * Drives the main window's settings button and photo browser end to end, each through its real
 * modal dialog. The fixture gives the window a program folder whose vimago.ini and password.ini
 * are written before the window is built. The dialog's handler is registered before the click that
 * opens the dialog, and the checks after the click read what it recorded and what reached
 * vimago.ini.
 */
#include "capture/datamodule.h"
#include "capture/frmmain.h"
#include "capture/imagebox.h"
#include "capture/passworddialog.h"
#include "capture/photobrowser.h"
#include "capture/settingsdialog.h"
#include "common/langfile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace vimago;

namespace {

// The main window on a program folder of its own, whose password is the installation's.
class MainWindowDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ColorDepth is set to the primary screen's own depth, so the stored setting agrees with
        // the screen the window runs on.
        const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
        folder.write("vimago.ini", "[Ustawienia]\nColorDepth=" + depth +
                                       "\nDaneTeleAdresowe=Foto Studio\nIsCamera=0\n");
        // The password file gets the installation's default digest, so the settings test can
        // expect the old-password box to be disabled.
        const std::optional<QString> digest =
            readProfileValue(folder.file("installation.ini"), "Installation", "DefaultPasswordDigest");
        ASSERT_TRUE(digest);
        folder.write("password.ini", "[Autoryzacja]\nHaslo=" + digest->toUtf8() + "\n");
        window = std::make_unique<TfrmMain>();
        window->ConnectLanguageControls();
        // What the window's showing reads and writes: the address and the enciphered quality.
        window->StudioAddress = QStringLiteral("Foto Studio");
        window->LoadQualitySettings();
    }
    // The window goes first, then the password dialog, the language file and the data module.
    void TearDown() override
    {
        window.reset();
        FreePasswordDialog();
        OpenLanguageFile(QString());
        DestroyDataModule();
    }
    // Reads vimago.ini anew on each call, so it shows what the dialog saved. A missing key yields
    // "(absent)", which fails a comparison instead of breaking an optional access.
    QString stored(const char* key) const
    {
        return IniDocument::load(folder.file("vimago.ini"))
            .value(QStringLiteral("Ustawienia"), QLatin1String(key))
            .value_or(QStringLiteral("(absent)"));
    }
    test::ProgramFolder folder{{"installation.ini", "FExifTest.jpg"}};
    RecordingMessages recorder;
    // Declared after the recorder, so it is destroyed first and messages never reach a recorder
    // that is gone.
    ScopedMessageService service{&recorder};
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindowDialogs, SettingsButtonOpensTheDialogOnTheWindowsSettings)
{
    // Starts true, so if the dialog never appeared the check below fails.
    bool oldPassEnabled = true;
    test::whenModal<TfrmUstawienia>([&](TfrmUstawienia& dlg) {
        oldPassEnabled = dlg.eOldPass->isEnabled();
        EXPECT_EQ(dlg.eDaneTeleadresowe->text(), "Foto Studio");
        EXPECT_EQ(dlg.eFotoPath->text(), window->PhotoFolder);
        dlg.chkNoPrintoutInfo->click();
        dlg.btnOK->click();
    });
    window->btnUstawienia->click();
    EXPECT_FALSE(oldPassEnabled) << "the installation's password needs no old one";
    EXPECT_FALSE(frmUstawienia()) << "freed after closing";
    EXPECT_EQ(stored("PrintoutInfo"), QString(QChar(0xA0)));
    EXPECT_EQ(stored("IsCamera"), "0");
    EXPECT_EQ(stored("PathFoto"), window->PhotoFolder);
    // The quality is stored enciphered; only its decrypted text is compared.
    EXPECT_TRUE(DecryptText(stored("FQuality")).startsWith("   +00000"));
    for (const QString& text : recorder.texts())
        EXPECT_FALSE(text.contains("Program zakończy")) << "no restart was needed";
}

TEST_F(MainWindowDialogs, BrowserPictureTakenOverAndRestored)
{
    ASSERT_TRUE(window->frmReadImage);
    EXPECT_EQ(window->frmReadImage->parent(), window.get());
    // Given with a trailing slash, while the browser reports the absolute path without it.
    window->PhotoFolder = folder.path() + "/";
    test::whenModal<TfrmReadImage>([&](TfrmReadImage& browser) {
        EXPECT_EQ(browser.CurrentFolder(), QDir(folder.path()).absolutePath());
        ASSERT_TRUE(browser.SelectFile(folder.file("FExifTest.jpg")));
        browser.btnRotateLeft->click();
        browser.btnReadFile->click();
    });
    window->btnReadFile->click();
    EXPECT_EQ(window->PhotoFile, "Plik");
    // One left turn in the browser reaches the window as 90.
    EXPECT_EQ(window->BrowserRotation, 90);
    EXPECT_EQ(window->FotoView->Picture().size(), QSize(615, 480));
    EXPECT_EQ(window->PhotoCanvas->ExifPhoto->FileName, folder.file("FExifTest.jpg"));

    // The restore reloads the browser's picture and turns it again.
    window->FotoView->setPicture(QImage(10, 10, QImage::Format_BGR888));
    // The 10 x 10 picture set above must be replaced by the browser's turned picture.
    window->mnuPrzywrocZdjecieClick();
    EXPECT_EQ(window->FotoView->Picture().size(), QSize(615, 480));
    EXPECT_EQ(window->frmReadImage->TotalRotation(), 90);
}

}  // namespace
