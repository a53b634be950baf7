// The capture program's windows on a 1024 x 768 screen: each, frame included, inside the
// screen's free area, in every language.
#include "capture/datamodule/datamodule.h"
#include "capture/dialogs/passworddialog.h"
#include "capture/dialogs/printerdefaults.h"
#include "capture/dialogs/settingsdialog.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/languageswitch.h"
#include "common/langfile.h"
#include "common/widgetmessages.h"
#include "platform/messages.h"
#include "platform/printers.h"
#include "printout/reportpreview.h"
#include "tests/support/pump.h"
#include "tests/support/screensize.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowpointer.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QInputDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace vimago::test {
namespace {

constexpr QSize kSmallScreen(1024, 768);

// Lists the windows that reach past the free area, one per line, for a failure message. The text
// is empty when the window fits.
std::string offScreen(QWidget* window)
{
    return windowsOffScreen({window}).join(QLatin1Char('\n')).toStdString();
}

// A program folder as installed, on the first settings, without the studio's address yet.
class SmallScreen : public ::testing::Test {
protected:
    void TearDown() override
    {
        window.reset();
        FreePasswordDialog();
        OpenLanguageFile(QString());
        SetLanguageFileName(QString());
        DestroyDataModule();
    }
    // Copies the installed files of all four languages and builds vimago.ini from the
    // first-install file. The added keys turn the camera off, list the four languages and set
    // ColorDepth to the screen's depth. No studio address is given, so the first start asks for
    // one.
    void makeFolder()
    {
        folder = std::make_unique<ProgramFolder>(QStringList{
            "installation.ini", "Polish.ini", "English.ini", "French.ini", "Dutch.ini",
            "P_paszport.bmp", "P_PJ.bmp", "PhotoKal.bmp", "VimagoKal.frf", "pomocvm.rtf",
            "pomocvmEN.rtf", "pomocvmFR.rtf", "pomocvmNL.rtf", "VimagoPrintoutsPL.xml",
            "VimagoPrintoutsEN.xml", "VimagoPrintoutsFR.xml", "VimagoPrintoutsNL.xml"});
        folder->write("password.ini", readFile(VIMAGO_SOURCE_DIR "/cmake/firstinstall/password.ini"));
        const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
        folder->write("vimago.ini", readFile(VIMAGO_SOURCE_DIR "/cmake/firstinstall/vimago.ini")
                                        + "\nIsCamera=0\nLangs=_PL_FR_EN_NL\nColorDepth=" + depth + "\n");
    }

    // makeFolder creates it, not the fixture, so a run on another screen size builds no folder.
    std::unique_ptr<ProgramFolder> folder;
    RecordingMessages recorder;
    ScopedMessageService service{&recorder};
    std::unique_ptr<TfrmMain> window;
};

// The main window as the program shows it, the address prompt of the first start, and every
// window the operator opens from it, the print preview's page whole without scrolling.
TEST_F(SmallScreen, CaptureWindowsFitTheScreen)
{
    // On any screen other than 1024 x 768 the test ends here and counts as passed.
    if (!runsOnScreen(kSmallScreen))
        return;
    makeFolder();
    // While the test runs, the program sees only this one printer.
    ScopedPrinterList printers(QList<PrinterEntry>{{"Studio_Photo", "Studio photo printer"}});
    window = std::make_unique<TfrmMain>();
    TfrmMain& w = *window;
    {
        // The first start asks for the address in a box of its own.
        WidgetMessages boxes;
        // Inside this block messages go to real widget boxes instead of the recorder, so the
        // address prompt comes up as a real dialog that can be measured.
        ScopedMessageService onScreen(&boxes);
        bool asked = false;
        whenModal<QInputDialog>([&](QInputDialog& prompt) {
            asked = true;
            // Pending events are handled first, so the prompt's size and place are settled before
            // they are measured.
            QApplication::processEvents();
            EXPECT_TRUE(windowsOffScreen({&prompt}).isEmpty()) << offScreen(&prompt);
            prompt.setTextValue(QStringLiteral("Foto Studio"));
            prompt.accept();
        });
        // Showing the window brings up the first-start prompt, which is why the handler is
        // registered before it.
        w.show();
        EXPECT_TRUE(asked);
    }
    // The window is measured only after it is exposed on the screen.
    ASSERT_TRUE(pumpUntil([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }));
    EXPECT_TRUE(windowsOffScreen({&w}).isEmpty()) << offScreen(&w);

    const TMainForm& f = w.Form();
    // Each language is chosen from the language menu and every window is checked again in it. what
    // puts the language file's name into each failure message.
    for (QAction* language : {f.PLPolski1, f.ENEnglish1, f.FRFranais1, f.NLNederlands1}) {
        ASSERT_TRUE(chooseFromMenu(f.speedLanguage, language));
        const std::string what = LanguageFileName().toStdString() + ", ";
        EXPECT_TRUE(windowsOffScreen({&w}).isEmpty()) << what << offScreen(&w);
        // A photo, so that the colour correction opens.
        if (f.btnExtra->isHidden())
            clickOn(f.btnPhotoPrepare);
        ASSERT_TRUE(chooseFromMenu(f.btnExtra, f.Zdjcietestowe1));
        // Each button opens a modal dialog, and whenModal<QDialog> catches whichever one appears.
        // The name is used only in the failure message.
        const struct {
            const char* dialog;
            QAbstractButton* opens;
        } roads[] = {
            {"help", f.SpeedButton1},
            {"settings", f.btnUstawienia},
            {"colour correction", f.btnKorektaKoloru},
            {"photo browser", f.btnReadFile},
        };
        for (const auto& road : roads) {
            bool opened = false;
            whenModal<QDialog>([&](QDialog& dialog) {
                opened = true;
                QApplication::processEvents();
                EXPECT_TRUE(windowsOffScreen({&dialog}).isEmpty()) << what << offScreen(&dialog);
                dialog.reject();
            });
            clickOn(road.opens);
            // A button that opens no dialog fails here rather than passing without a check.
            EXPECT_TRUE(opened) << what << road.dialog;
        }
        // The printer defaults open over the settings.
        bool printerDefaults = false;
        // The printer defaults can only be reached from inside the settings, so their handler is
        // registered within the settings handler, before its button is clicked.
        whenModal<TfrmUstawienia>([&](TfrmUstawienia& settings) {
            whenModal<TfrmPrinterDefaults>([&](TfrmPrinterDefaults& dialog) {
                printerDefaults = true;
                QApplication::processEvents();
                EXPECT_TRUE(windowsOffScreen({&dialog}).isEmpty()) << what << offScreen(&dialog);
                dialog.reject();
            });
            clickOn(settings.btnPrinterDefault);
            settings.reject();
        });
        clickOn(f.btnUstawienia);
        EXPECT_TRUE(printerDefaults) << what;

        // The calibration's print preview: the whole page in view, nothing to scroll.
        bool previewed = false;
        whenModal<TReportPreviewWindow>([&](TReportPreviewWindow& preview) {
            previewed = true;
            // The preview must be exposed before its page fit and scroll bars mean anything.
            ASSERT_TRUE(pumpUntil([&] { return preview.windowHandle()->isExposed(); }));
            QApplication::processEvents();
            EXPECT_TRUE(windowsOffScreen({&preview}).isEmpty()) << what << offScreen(&preview);
            // The page is shown whole and neither scroll bar of the inner graphics view is
            // visible, so no part of the page needs scrolling.
            EXPECT_TRUE(preview.Preview()->IsWholePage());
            const auto* view = preview.Preview()->View()->findChild<QGraphicsView*>();
            ASSERT_TRUE(view);
            EXPECT_FALSE(view->verticalScrollBar()->isVisible()) << what;
            EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << what;
            preview.reject();
        });
        // btnExtra is checked again before its menu is used, as it was before the test photo.
        if (f.btnExtra->isHidden())
            clickOn(f.btnPhotoPrepare);
        ASSERT_TRUE(chooseFromMenu(f.btnExtra, f.Kalibracjadrukrki1));
        EXPECT_TRUE(previewed) << what;
    }
}

}  // namespace
}  // namespace vimago::test
