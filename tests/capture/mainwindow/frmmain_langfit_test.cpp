// The texts of each shipped language where the operator meets them: whole on the main window's
// controls and its dialogs', and in the sheet's default footer, also from a rebuilt program
// folder whose language file the studio kept.
#include "tests/capture/mainwindow/frmmainlangtest.h"

#include "capture/dialogs/passworddialog.h"
#include "capture/dialogs/photobrowser.h"
#include "capture/dialogs/printerdefaults.h"
#include "capture/dialogs/settingsdialog.h"
#include "capture/mainwindow/frmmain_form.h"
#include "capture/mainwindow/languageswitch.h"
#include "platform/printers.h"
#include "printout/photocanvas.h"
#include "printout/reportpage.h"
#include "tests/capture/mainwindow/printoutoutput_test.h"
#include "tests/printout/memofit.h"
#include "tests/support/programfolderbuild.h"
#include "tests/support/windowpointer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace vimago::test {
namespace {

// A window as the operator meets it, each tab page in turn: no text wider than its control
// and, where `clicks`, every control taking the clicks at its centre.
void expectWindowWhole(QWidget& window, const QString& what, bool clicks)
{
    const auto check = [&](const QString& page) {
        const QStringList clipped = clippedTexts(&window);
        EXPECT_TRUE(clipped.isEmpty())
            << what.toStdString() << page.toStdString() << ":\n" << clipped.join('\n').toStdString();
        const QStringList covered = clicks ? coveredControls(&window) : QStringList{};
        EXPECT_TRUE(covered.isEmpty())
            << what.toStdString() << page.toStdString() << ":\n" << covered.join('\n').toStdString();
    };
    const QList<QTabWidget*> tabs = window.findChildren<QTabWidget*>();
    if (tabs.isEmpty())
        check(QString());
    for (QTabWidget* pages : tabs) {
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->isTabVisible(i)) {
                clickOn(pages->tabBar(), pages->tabBar()->tabRect(i).center());
                EXPECT_EQ(pages->currentIndex(), i) << what.toStdString() << pages->tabText(i).toStdString();
            } else {
                // A page the operator is never shown has its texts whole all the same.
                pages->setCurrentIndex(i);
            }
            QApplication::processEvents();
            check(QStringLiteral(", ") + pages->tabText(i));
        }
    }
}

// In each shipped language, on the installation's first settings: the main window in both
// panels with a photo and a printout, and the dialogs it opens (where, too, every control
// takes the clicks at its centre).
TEST_F(MainWindowLanguage, TextsFitTheirControlsInEveryLanguage)
{
    for (const char* name : {"pomocvm.rtf", "pomocvmFR.rtf", "pomocvmNL.rtf", "VimagoPrintoutsPL.xml",
                             "VimagoPrintoutsEN.xml", "VimagoPrintoutsFR.xml", "VimagoPrintoutsNL.xml"})
        folder.write(QLatin1String(name), readFile(sourceDataFile(name)));
    folder.write("password.ini", readFile(VIMAGO_SOURCE_DIR "/cmake/firstinstall/password.ini"));
    ScopedPrinterList printers(QList<PrinterEntry>{{"Studio_Photo", "Studio photo printer"}});
    TfrmMain& w = start(readFile(VIMAGO_SOURCE_DIR "/cmake/firstinstall/vimago.ini")
                            .replace("[Ustawienia]", "") + "\nIsCamera=0\n");
    w.resize(1280, 900);
    QApplication::processEvents();
    for (QAction* item : {w.Form().PLPolski1, w.Form().ENEnglish1, w.Form().FRFranais1,
                          w.Form().NLNederlands1}) {
        ASSERT_NO_FATAL_FAILURE(pickLanguage(item));
        QApplication::processEvents();
        const QString what = LanguageFileName() + QStringLiteral(", ");
        ASSERT_GT(w.Form().cbPrintouts->count(), 0) << what.toStdString();
        // A photo, and the printout's destination shown.
        ASSERT_NO_FATAL_FAILURE(pickSource(w.Form().Zdjcietestowe1));
        QApplication::processEvents();
        // The photo and the eye buttons lie on other controls by design: clicks are checked
        // by the photo area's own test.
        expectWindowWhole(w, what + "photo preparation", false);
        // The camera's panel as a connected camera shows it (without a camera its button is
        // off).
        w.Form().pnlPhotoCorr->hide();
        w.Form().pnlCameraControl->show();
        QApplication::processEvents();
        expectWindowWhole(w, what + "camera control", false);
        w.Form().pnlCameraControl->hide();
        w.Form().pnlPhotoCorr->show();

        const struct {
            const char* dialog;
            QAbstractButton* opens;
        } roads[] = {
            {"help", w.Form().SpeedButton1},
            {"settings", w.Form().btnUstawienia},
            {"colour correction", w.Form().btnKorektaKoloru},
            {"photo browser", w.Form().btnReadFile},
        };
        for (const auto& road : roads) {
            bool opened = false;
            whenModal<QDialog>([&](QDialog& dialog) {
                opened = true;
                QApplication::processEvents();
                expectWindowWhole(dialog, what + road.dialog, true);
                closeWithEscape(dialog);
            });
            clickOn(road.opens);
            EXPECT_TRUE(opened) << what.toStdString() << road.dialog;
        }
        // The printer defaults open from the settings, over them.
        bool printerDefaults = false;
        whenModal<TfrmUstawienia>([&](TfrmUstawienia& settings) {
            whenModal<TfrmPrinterDefaults>([&](TfrmPrinterDefaults& dialog) {
                printerDefaults = true;
                QApplication::processEvents();
                expectWindowWhole(dialog, what + "printer defaults", true);
                closeWithEscape(dialog);
            });
            clickOn(settings.btnPrinterDefault);
            closeWithEscape(settings);
        });
        clickOn(w.Form().btnUstawienia);
        EXPECT_TRUE(printerDefaults) << what.toStdString();

        // With a password of the studio's the settings button asks for it first.
        const QByteArray installed = folder.read("password.ini");
        storePassword(QStringLiteral("Zakład1"));
        bool asked = false;
        whenModal<TPasswordDlg>([&](TPasswordDlg& dialog) {
            asked = true;
            QApplication::processEvents();
            expectWindowWhole(dialog, what + "password", true);
            clickOn(dialog.btnCancel);
        });
        clickOn(w.Form().btnUstawienia);
        EXPECT_TRUE(asked) << what.toStdString();
        folder.write("password.ini", installed);
    }
}

// The sheet's footer when the studio wrote none: the program's own text in the language in
// force, whole in its box at 600 dpi in the footer's font, and in the wider DejaVu Sans a
// desktop without that font draws instead.
TEST_F(MainWindowLanguage, DefaultFooterIsWholeInEveryLanguage)
{
    for (const char* name : {"VimagoPrintoutsPL.xml", "VimagoPrintoutsEN.xml", "VimagoPrintoutsFR.xml",
                             "VimagoPrintoutsNL.xml"})
        folder.write(QLatin1String(name), printoutsFile(everyKind()));
    TfrmMain& w = start();
    QStringList printed;
    w.Engine().Report().OnShowOwnPreview = [&](TReport& report) {
        for (const auto& object : report.Pages.at(0)->Objects) {
            if (object->Kind() != TReportObjectKind::Memo)
                continue;
            const auto& memo = static_cast<const TReportMemo&>(*object);
            const QString text = memo.Lines.join('\n');
            printed << text;
            expectMemoFits(memo);
        }
    };
    for (QAction* item : {w.Form().PLPolski1, w.Form().ENEnglish1, w.Form().FRFranais1,
                          w.Form().NLNederlands1}) {
        ASSERT_NO_FATAL_FAILURE(pickLanguage(item));
        ASSERT_NO_FATAL_FAILURE(pickPrintout(QStringLiteral("Sheet printer")));
        ASSERT_NO_FATAL_FAILURE(pickSource(w.Form().Zdjcietestowe1));
        clickOn(w.Form().btnZatwierdz);
    }
    ASSERT_EQ(printed.size(), 4) << printed.join('\n').toStdString();
    for (int i = 0; i < 4; ++i) {
        const IniDocument file = shippedLanguage(kLanguages[i]);
        EXPECT_EQ(printed[i], file.value("Misc", "DefaultPrintoutInfo").value_or(QStringLiteral("(absent)")))
            << kLanguages[i];
    }
}

// An English studio's language file, kept by a rebuild because burning was enabled in it, from
// before the default footer's text came in: the rebuilt program folder prints that text in
// English and still burns from the photo browser.
TEST_F(MainWindowLanguage, RebuiltFolderGivesAKeptLanguageFileItsNewTexts)
{
    ProgramFolderBuild tree;
    ASSERT_NO_FATAL_FAILURE(tree.configure());
    ASSERT_NO_FATAL_FAILURE(tree.build());
    QByteArray studio;
    for (const QByteArray& line : readFile(tree.inFolder("English.ini")).split('\n')) {
        if (line.startsWith("DefaultPrintoutInfo="))
            continue;
        studio += (line.startsWith("frmReadImage.btnReadFile.Caption=")
                       ? QByteArray("frmReadImage.btnReadFile.Caption=\"  Burn\"")
                       : line) +
                  '\n';
    }
    studio.chop(1);
    writeFile(tree.inFolder("English.ini"), studio);
    ASSERT_NO_FATAL_FAILURE(tree.build());

    struct Home {
        QByteArray was = qgetenv("VIMAGO_HOME");
        ~Home() { qputenv("VIMAGO_HOME", was); }
    } home;
    qputenv("VIMAGO_HOME", QFile::encodeName(tree.folder()));
    const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
    writeFile(tree.inFolder("vimago.ini"), "[Ustawienia]\nColorDepth=" + depth +
                                               "\nDaneTeleAdresowe=Foto Studio\nIsCamera=0\n"
                                               "Language=English.ini\n");
    // The English printouts file the start loads: one of each kind.
    writeFile(tree.inFolder("VimagoPrintoutsEN.xml"), printoutsFile(everyKind()));
    window = std::make_unique<TfrmMain>();
    TfrmMain& w = *window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.Form().btnUstawienia->text(), "Settings...");
    QString browserButton;
    whenModal<TfrmReadImage>([&](TfrmReadImage& browser) {
        browserButton = browser.btnReadFile->text();
        clickOn(browser.btnCancel);
    });
    clickOn(w.Form().btnReadFile);
    EXPECT_EQ(browserButton, "  Burn");

    QStringList printed;
    w.Engine().Report().OnShowOwnPreview = [&](TReport& report) {
        for (const auto& object : report.Pages.at(0)->Objects) {
            if (object->Kind() == TReportObjectKind::Memo)
                printed << static_cast<const TReportMemo&>(*object).Lines.join('\n');
        }
    };
    ASSERT_NO_FATAL_FAILURE(pickPrintout(QStringLiteral("Sheet printer")));
    ASSERT_NO_FATAL_FAILURE(pickSource(w.Form().Zdjcietestowe1));
    clickOn(w.Form().btnZatwierdz);
    EXPECT_EQ(printed.join(u'|').toStdString(),
              shippedLanguage("English.ini").value("Misc", "DefaultPrintoutInfo").value_or("(absent)").toStdString());
    EXPECT_TRUE(readFile(tree.inFolder("English.ini")).contains("frmReadImage.btnReadFile.Caption=\"  Burn\"\n"));
    window.reset();
}

}  // namespace
}  // namespace vimago::test
