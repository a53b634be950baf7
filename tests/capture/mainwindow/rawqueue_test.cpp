// A queue without a paper list (a raw queue, no PPD) on the test print server: the printer
// defaults say so, and the sheet's job carries the template's page as its media.
#include "capture/datamodule/datamodule.h"
#include "capture/dialogs/passworddialog.h"
#include "capture/dialogs/printerdefaults.h"
#include "capture/dialogs/settingsdialog.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/languageswitch.h"
#include "common/langfile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "printout/reportpreview.h"
#include "tests/printout/reportpdf_test.h"
#include "tests/support/printjobs.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowpointer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <cups/pwg.h>
#include <gtest/gtest.h>

namespace vimago::test {
namespace {

// Each test gets its own program folder and message recorder, and it makes the main window only
// after it has written vimago.ini.
class RawQueue : public ::testing::Test {
protected:
    // Resets the process-wide state a run leaves behind: the window first, then the password
    // dialog, the language file and its name, and the data module. The next test starts without
    // any of them.
    void TearDown() override
    {
        window.reset();
        FreePasswordDialog();
        OpenLanguageFile(QString());
        SetLanguageFileName(QString());
        DestroyDataModule();
    }
    // Reads a key back from the Ustawienia section of the saved vimago.ini. A missing key gives
    // "(absent)", so a failed expectation shows that word rather than an empty string.
    QString stored(const char* key) const
    {
        return IniDocument::load(folder.file("vimago.ini"))
            .value(QStringLiteral("Ustawienia"), QLatin1String(key))
            .value_or(QStringLiteral("(absent)"));
    }

    ProgramFolder folder{{"installation.ini", "Polish.ini", "P_paszport.bmp", "VimagoPrintoutsPL.xml"}};
    RecordingMessages recorder;
    // Sends the program's messages to the recorder while the fixture lives. It is declared after
    // the recorder, so it is destroyed first and never points at a destroyed recorder.
    ScopedMessageService service{&recorder};
    std::unique_ptr<TfrmMain> window;
};

// The operator applies the printer defaults on the raw queue through the settings, then prints
// the passport sheet (100 x 150 mm) from its preview through the print dialog.
TEST_F(RawQueue, PrinterDefaultsSayNoPaperAndTheJobCarriesTheTemplatesPage)
{
    // Without a print server that has a queue with no paper list, the test is skipped rather than
    // failed.
    const auto server = testPrintServer();
    if (!server || server->plainQueue.isEmpty())
        GTEST_SKIP() << "no test print server with a plain queue (scripts/cups-test-server start)";
    folder.write("password.ini", readFile(VIMAGO_SOURCE_DIR "/cmake/firstinstall/password.ini"));
    // A ColorDepth that matches the screen and an address already given keep the start free of its
    // own prompts, and UsePrinter picks the raw queue.
    const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
    folder.write("vimago.ini", "[Ustawienia]\nIsCamera=0\nLanguage=Polish.ini\nColorDepth=" + depth
                                   + "\nDaneTeleAdresowe=Foto Studio\nUsePrinter="
                                   + server->plainQueue.toUtf8() + "\n");
    window = std::make_unique<TfrmMain>();
    TfrmMain& w = *window;
    w.show();
    const TMainForm& f = w.Form();

    QString said;
    int papers = -1;
    // Each handler is registered before the click that opens its dialog: the outer one catches the
    // settings, and the inner one catches the printer defaults opened from them. The settings are
    // cancelled afterwards, yet the applied defaults must already be in vimago.ini.
    whenModal<TfrmUstawienia>([&](TfrmUstawienia& settings) {
        whenModal<TfrmPrinterDefaults>([&](TfrmPrinterDefaults& dialog) {
            papers = dialog.lbPaperSizes->count();
            said = dialog.lblPaperSelected->text();
            clickOn(dialog.btnApply);
        });
        clickOn(settings.btnPrinterDefault);
        settings.reject();
    });
    clickOn(f.btnUstawienia);
    EXPECT_EQ(papers, 0);
    EXPECT_EQ(said.toStdString(), "Drukarka nie podaje listy papieru: arkusz zostanie wydrukowany "
                                  "w rozmiarze strony szablonu.");
    EXPECT_EQ(stored("UsePrinter"), server->plainQueue);
    EXPECT_EQ(stored("PrinterPaperSize").toStdString(), "256") << "the custom paper: the template's page";

    // The test-photo entry is in btnExtra's menu, and btnPhotoPrepare brings btnExtra up when it
    // is hidden.
    if (f.btnExtra->isHidden())
        clickOn(f.btnPhotoPrepare);
    ASSERT_TRUE(chooseFromMenu(f.btnExtra, f.Zdjcietestowe1));
    const int passport = f.cbPrintouts->findText(QStringLiteral("Paszport 35x45 (2x2)"));
    ASSERT_GE(passport, 0);
    f.cbPrintouts->setCurrentIndex(passport);
    bool printed = false;
    whenModal<TReportPreviewWindow>([&](TReportPreviewWindow& preview) {
        whenModal<QPrintDialog>([&](QPrintDialog& dialog) {
            // Clicks OK in any button box the print dialog has. printed shows that an OK button
            // was found, so a dialog without one fails the assertion below.
            for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
                if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
                    printed = true;
                    clickOn(ok);
                }
        });
        clickOn(preview.findChild<QToolButton*>(QStringLiteral("PrintB")));
        preview.reject();
    });
    clickOn(f.btnZatwierdz);
    ASSERT_TRUE(printed);
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('\n').toStdString();

    const QMap<QString, QString> job = jobAttributes(server->plainQueue, QStringLiteral("Paszport 35x45 (2x2)"));
    ASSERT_FALSE(job.isEmpty()) << "no job on the server";
    // A job without a media attribute gets "(none)", which names no PWG size, so the assertion
    // below fails and prints it.
    const QByteArray media = job.value("media", "(none)").toUtf8();
    const pwg_media_t* size = pwgMediaForPWG(media.constData());
    ASSERT_TRUE(size) << media.constData();
    // PWG sizes are in hundredths of a millimetre, so the 100 x 150 mm page is 10000 x 15000.
    EXPECT_EQ(size->width, 10000) << media.constData();
    EXPECT_EQ(size->length, 15000) << media.constData();
}

}  // namespace
}  // namespace vimago::test
