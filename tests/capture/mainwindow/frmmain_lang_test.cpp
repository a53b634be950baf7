#include "capture/datamodule/datamodule.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/dialogs/helpwindow.h"
#include "capture/dialogs/photobrowser.h"
#include "capture/widgets/imagebox.h"
#include "capture/mainwindow/languageswitch.h"
#include "capture/dialogs/passworddialog.h"
#include "capture/dialogs/printerdefaults.h"
#include "capture/dialogs/settingsdialog.h"
#include "printout/reportpage.h"
#include "printout/reportpreview.h"
#include "tests/capture/mainwindow/printoutoutput_test.h"
#include "tests/printout/memofit.h"
#include "common/controlkinds.h"
#include "common/langfile.h"
#include "common/qttexts.h"
#include "platform/inifile.h"
#include "common/widgetmessages.h"
#include "platform/messages.h"
#include "platform/printers.h"
#include "tests/support/programfolderbuild.h"
#include "tests/support/pump.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowpointer.h"

#include <QAbstractButton>
#include <QAction>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QFontMetricsF>
#include <QImage>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

using test::kLanguages;
const QString kPolishOnly = QStringLiteral("ąćęłńśźżĄĆĘŁŃŚŹŻ");

IniDocument shippedLanguage(const char* name)
{
    return IniDocument::fromText(test::readFile(test::sourceDataFile(name)));
}

// The text a translated component shows, as the language file writes it.
QString shownText(const QObject* component, bool hint)
{
    const ControlKindInfo& kind = controlKind(component);
    const auto read = hint ? kind.hint : kind.caption;
    return read ? EncodeLineBreaks(read(component)) : QString();
}

// The settings dialog and the photo browser as a test answers them.
struct StandInDialogs : TModalDialogs {
    std::function<bool(bool passwordFree)> settings = [](bool) { return false; };
    std::function<bool(QImage& picture, int& rotation)> browser = [](QImage&, int&) { return false; };
    bool RunSettingsDialog(bool passwordFree) override { return settings(passwordFree); }
    bool RunPhotoBrowser(QImage& picture, int& rotation) override { return browser(picture, rotation); }
};

// The main window on a program folder of its own with the shipped language, picture and
// password files; message boxes recorded.
class MainWindowLanguage : public ::testing::Test {
protected:
    MainWindowLanguage()
        : folder({"installation.ini", "Polish.ini", "English.ini", "French.ini", "Dutch.ini",
                  "P_paszport.bmp", "P_PJ.bmp", "PhotoKal.bmp", "FExifTest.jpg", "VimagoKal.frf",
                  "pomocvmEN.rtf"})
    {
    }
    void TearDown() override
    {
        window.reset();
        FreePasswordDialog();
        OpenLanguageFile(QString());
        UseQtTexts(QLocale::English);
        SetLanguageFileName(QString());
        setLanguageFileNameSource(nullptr);
        DestroyDataModule();
    }

    TfrmMain& create(const QByteArray& settings = "IsCamera=0\n")
    {
        const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
        folder.write("vimago.ini", "[Ustawienia]\nColorDepth=" + depth +
                                       "\nDaneTeleAdresowe=Foto Studio\n" + settings);
        window = std::make_unique<TfrmMain>();
        return *window;
    }
    QString stored(const char* key) const
    {
        return IniDocument::load(folder.file("vimago.ini"))
            .value(QStringLiteral("Ustawienia"), QLatin1String(key))
            .value_or(QStringLiteral("(absent)"));
    }
    void storePassword(const QString& password)
    {
        folder.write("password.ini", "[Autoryzacja]\nHaslo=" + Sha1Hex(password).toUtf8() + "\n");
    }

    test::ProgramFolder folder;
    RecordingMessages recorder;
    ScopedMessageService service{&recorder};
    StandInDialogs dialogs;
    std::unique_ptr<TfrmMain> window;
};

}  // namespace

// Each shipped file through its menu item: every key of the window's section shows on its
// component, the button and the printouts file follow, and "Language" is stored.
TEST_F(MainWindowLanguage, SwitchingTheShippedLanguages)
{
    TfrmMain& w = create();
    const struct {
        QAction* item;
        const char* file;
        const char* button;
        const char* printouts;
    } cases[] = {
        {w.Form().ENEnglish1, "English.ini", "EN", "VimagoPrintoutsEN.xml"},
        {w.Form().FRFranais1, "French.ini", "FR", "VimagoPrintoutsFR.xml"},
        {w.Form().NLNederlands1, "Dutch.ini", "NL", "VimagoPrintoutsNL.xml"},
        {w.Form().PLPolski1, "Polish.ini", "PL", "VimagoPrintoutsPL.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        c.item->trigger();
        EXPECT_EQ(stored("Language"), c.file);
        EXPECT_EQ(w.Language().LanguageFile(), c.file);
        EXPECT_EQ(LanguageFileName(), c.file);
        EXPECT_EQ(w.Form().speedLanguage->text(), c.button);
        EXPECT_EQ(w.Engine().Canvas()->XmlFileName, folder.file(c.printouts));
        EXPECT_TRUE(w.Form().btnInitCamera->text().isEmpty());

        const IniDocument file = shippedLanguage(c.file);
        const auto entries = file.entries("frmMain");
        ASSERT_GT(entries.size(), 30);
        for (const auto& [key, value] : entries) {
            const QStringList parts = key.split('.');
            ASSERT_GE(parts.size(), 2) << key.toStdString();
            if (parts.size() == 2) {
                EXPECT_EQ(w.windowTitle(), value);
                continue;
            }
            const QObject* component = w.findChild<QObject*>(parts[1]);
            ASSERT_TRUE(component) << key.toStdString();
            QString shown = shownText(component, parts[2] == "Hint");
            QString expected = value;
            if (expected.startsWith('"') && expected.endsWith('"'))
                expected = expected.mid(1, expected.size() - 2);
            if (parts[1] == "btnBlizej")
                expected += "*|*<<<|<<| < ";
            if (parts[1] == "btnDalej")
                expected = " > |>>|>>>*|*" + expected;
            EXPECT_EQ(shown, expected) << key.toStdString();
            if (QLatin1String(c.file) != QLatin1String("Polish.ini")) {
                for (QChar ch : kPolishOnly)
                    EXPECT_FALSE(shown.contains(ch)) << key.toStdString();
            }
        }
    }
}

// A window as the operator meets it, each tab page in turn: no text wider than its control
// and, where `clicks`, every control taking the clicks at its centre.
void expectWindowWhole(QWidget& window, const QString& what, bool clicks)
{
    const auto check = [&](const QString& page) {
        const QStringList clipped = test::clippedTexts(&window);
        EXPECT_TRUE(clipped.isEmpty())
            << what.toStdString() << page.toStdString() << ":\n" << clipped.join('\n').toStdString();
        const QStringList covered = clicks ? test::coveredControls(&window) : QStringList{};
        EXPECT_TRUE(covered.isEmpty())
            << what.toStdString() << page.toStdString() << ":\n" << covered.join('\n').toStdString();
    };
    const QList<QTabWidget*> tabs = window.findChildren<QTabWidget*>();
    if (tabs.isEmpty())
        check(QString());
    for (QTabWidget* pages : tabs) {
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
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
        folder.write(QLatin1String(name), test::readFile(test::sourceDataFile(name)));
    folder.write("password.ini", test::readFile(VIMAGO_SOURCE_DIR "/cmake/firstinstall/password.ini"));
    ScopedPrinterList printers(QList<PrinterEntry>{{"Studio_Photo", "Studio photo printer"}});
    TfrmMain& w = create(test::readFile(VIMAGO_SOURCE_DIR "/cmake/firstinstall/vimago.ini")
                             .replace("[Ustawienia]", "") + "\nIsCamera=0\n");
    w.show();
    w.resize(1280, 900);
    QApplication::processEvents();
    for (QAction* item : {w.Form().PLPolski1, w.Form().ENEnglish1, w.Form().FRFranais1,
                          w.Form().NLNederlands1}) {
        item->trigger();
        QApplication::processEvents();
        const QString what = LanguageFileName() + QStringLiteral(", ");
        ASSERT_GT(w.Form().cbPrintouts->count(), 0) << what.toStdString();
        w.Form().Zdjcietestowe1->trigger();  // a photo, and the printout's destination shown
        QApplication::processEvents();
        // The photo and the eye buttons lie on other controls by design: clicks are checked
        // by the photo area's own test.
        expectWindowWhole(w, what + "photo preparation", false);
        // The camera's panel as a connected camera shows it.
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
            test::whenModal<QDialog>([&](QDialog& dialog) {
                opened = true;
                QApplication::processEvents();
                expectWindowWhole(dialog, what + road.dialog, true);
                dialog.reject();
            });
            test::clickOn(road.opens);
            EXPECT_TRUE(opened) << what.toStdString() << road.dialog;
        }
        // The printer defaults open from the settings, over them.
        bool printerDefaults = false;
        test::whenModal<TfrmUstawienia>([&](TfrmUstawienia& settings) {
            test::whenModal<TfrmPrinterDefaults>([&](TfrmPrinterDefaults& dialog) {
                printerDefaults = true;
                QApplication::processEvents();
                expectWindowWhole(dialog, what + "printer defaults", true);
                dialog.reject();
            });
            test::clickOn(settings.btnPrinterDefault);
            settings.reject();
        });
        test::clickOn(w.Form().btnUstawienia);
        EXPECT_TRUE(printerDefaults) << what.toStdString();

        // With a password of the studio's the settings button asks for it first.
        const QByteArray installed = folder.read("password.ini");
        storePassword(QStringLiteral("Zakład1"));
        bool asked = false;
        test::whenModal<TPasswordDlg>([&](TPasswordDlg& dialog) {
            asked = true;
            QApplication::processEvents();
            expectWindowWhole(dialog, what + "password", true);
            test::clickOn(dialog.btnCancel);
        });
        test::clickOn(w.Form().btnUstawienia);
        EXPECT_TRUE(asked) << what.toStdString();
        folder.write("password.ini", installed);
    }
}

// The sheet's footer when the studio wrote none: the program's own text in the language in
// force, whole in its box at 600 dpi in the footer's font, and in the wider DejaVu Sans a
// desktop without that font draws instead.
TEST_F(MainWindowLanguage, DefaultFooterIsWholeInEveryLanguage)
{
    folder.write("VimagoPrintouts.xml", test::printoutsFile(test::everyKind()));
    TfrmMain& w = create();
    w.show();
    QApplication::processEvents();
    QStringList printed;
    w.Engine().Report().OnShowOwnPreview = [&](TReport& report) {
        for (const auto& object : report.Pages.at(0)->Objects) {
            if (object->Kind() != TReportObjectKind::Memo)
                continue;
            const auto& memo = static_cast<const TReportMemo&>(*object);
            const QString text = memo.Lines.join('\n');
            printed << text;
            test::expectMemoFits(memo);
        }
    };
    for (QAction* item : {w.Form().PLPolski1, w.Form().ENEnglish1, w.Form().FRFranais1,
                          w.Form().NLNederlands1}) {
        item->trigger();
        w.Engine().Canvas()->XmlFileName = folder.file("VimagoPrintouts.xml");
        w.Output().LoadPrintouts();
        w.Form().cbPrintouts->setCurrentIndex(w.Form().cbPrintouts->findText("Sheet printer"));
        w.Form().Zdjcietestowe1->trigger();
        test::clickOn(w.Form().btnZatwierdz);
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
    test::ProgramFolderBuild tree;
    ASSERT_NO_FATAL_FAILURE(tree.configure());
    ASSERT_NO_FATAL_FAILURE(tree.build());
    QByteArray studio;
    for (const QByteArray& line : test::readFile(tree.inFolder("English.ini")).split('\n')) {
        if (line.startsWith("DefaultPrintoutInfo="))
            continue;
        studio += (line.startsWith("frmReadImage.btnReadFile.Caption=")
                       ? QByteArray("frmReadImage.btnReadFile.Caption=\"  Burn\"")
                       : line) +
                  '\n';
    }
    studio.chop(1);
    test::writeFile(tree.inFolder("English.ini"), studio);
    ASSERT_NO_FATAL_FAILURE(tree.build());

    struct Home {
        QByteArray was = qgetenv("VIMAGO_HOME");
        ~Home() { qputenv("VIMAGO_HOME", was); }
    } home;
    qputenv("VIMAGO_HOME", QFile::encodeName(tree.folder()));
    const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
    test::writeFile(tree.inFolder("vimago.ini"), "[Ustawienia]\nColorDepth=" + depth +
                                                     "\nDaneTeleAdresowe=Foto Studio\nIsCamera=0\n"
                                                     "Language=English.ini\n");
    test::writeFile(tree.inFolder("VimagoPrintouts.xml"), test::printoutsFile(test::everyKind()));
    window = std::make_unique<TfrmMain>();
    TfrmMain& w = *window;
    w.Language().SetLanguage();
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.Form().btnUstawienia->text(), "Settings...");
    QString browserButton;
    test::whenModal<TfrmReadImage>([&](TfrmReadImage& browser) {
        browserButton = browser.btnReadFile->text();
        browser.reject();
    });
    w.Form().btnReadFile->click();
    EXPECT_EQ(browserButton, "  Burn");

    QStringList printed;
    w.Engine().Report().OnShowOwnPreview = [&](TReport& report) {
        for (const auto& object : report.Pages.at(0)->Objects) {
            if (object->Kind() == TReportObjectKind::Memo)
                printed << static_cast<const TReportMemo&>(*object).Lines.join('\n');
        }
    };
    w.Engine().Canvas()->XmlFileName = tree.inFolder("VimagoPrintouts.xml");
    w.Output().LoadPrintouts();
    w.Form().cbPrintouts->setCurrentIndex(w.Form().cbPrintouts->findText("Sheet printer"));
    w.Form().Zdjcietestowe1->trigger();
    w.Form().btnZatwierdz->click();
    EXPECT_EQ(printed.join(u'|').toStdString(),
              shippedLanguage("English.ini").value("Misc", "DefaultPrintoutInfo").value_or("(absent)").toStdString());
    EXPECT_TRUE(test::readFile(tree.inFolder("English.ini")).contains("frmReadImage.btnReadFile.Caption=\"  Burn\"\n"));
    window.reset();
}

// The next start applies the stored language; a missing file keeps the texts and still picks
// the printouts file by the name.
TEST_F(MainWindowLanguage, StoredAndMissingLanguage)
{
    {
        TfrmMain& w = create("IsCamera=0\nLanguage=English.ini\n");
        w.Language().SetLanguage();
        EXPECT_EQ(w.Form().btnUstawienia->text(), "Settings...");
        EXPECT_EQ(w.Engine().Canvas()->XmlFileName, folder.file("VimagoPrintoutsEN.xml"));
        EXPECT_EQ(stored("PrintXMLName"), "(absent)");
    }
    QFile::remove(folder.file("Dutch.ini"));
    TfrmMain& w = create("IsCamera=0\nLanguage=Dutch.ini\n");
    w.Language().SetLanguage();
    EXPECT_EQ(w.Form().btnUstawienia->text(), QStringLiteral("Ustawienia..."));
    EXPECT_EQ(w.Form().btnBlizej->text(), QStringLiteral("Bliżej\n<<<|<<| < "));
    EXPECT_EQ(w.Form().speedLanguage->text(), "NL");
    EXPECT_EQ(w.Engine().Canvas()->XmlFileName, folder.file("VimagoPrintoutsNL.xml"));
}

// "PrintXMLName" names a file of the program folder by the rule the designer keeps too; a name
// that reaches elsewhere leaves the Polish printouts file.
TEST_F(MainWindowLanguage, PrintoutsFileNameFromTheSettings)
{
    {
        TfrmMain& w = create("IsCamera=0\nLanguage=Polish.ini\nPrintXMLName=Studio.xml\n");
        w.Language().SetLanguage();
        EXPECT_EQ(w.Engine().Canvas()->XmlFileName, folder.file("Studio.xml"));
    }
    for (const char* name : test::kNamesOutsideTheProgramFolder) {
        TfrmMain& w = create(QByteArray("IsCamera=0\nLanguage=Polish.ini\nPrintXMLName=") + name + "\n");
        w.Language().SetLanguage();
        EXPECT_EQ(w.Engine().Canvas()->XmlFileName, folder.file("VimagoPrintoutsPL.xml")) << name;
    }
}

// The settings button behind the password: a wrong password or Cancel opens nothing and
// leaves the live-view button as it was; the right one opens the dialog.
TEST_F(MainWindowLanguage, SettingsButtonBehindThePassword)
{
    TfrmMain& w = create();
    w.show();  // the operator clicks on it
    storePassword(QStringLiteral("Zakład1"));
    QList<bool> opened;  // PasswordFree at each opening
    w.Dialogs().ReplaceModals(&dialogs);
    dialogs.settings = [&](bool passwordFree) {
        opened << passwordFree;
        return false;
    };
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
        opened.clear();
        recorder.shown.clear();
        test::whenModal<TPasswordDlg>([&](TPasswordDlg& dlg) {
            if (!c.typed) {
                test::clickOn(dlg.btnCancel);
                return;
            }
            dlg.ePassword->setText(QString::fromUtf8(c.typed));
            test::clickOn(dlg.btnOK);
        });
        test::clickOn(w.Form().btnUstawienia);
        EXPECT_EQ(opened, c.opens ? QList<bool>{false} : QList<bool>{});
        EXPECT_EQ(int(recorder.shown.size()), c.boxes) << recorder.texts().join('\n').toStdString();
        EXPECT_EQ(PasswordDlg(), nullptr);
    }
    // The installation's default password: no question, the old-password field free.
    folder.write("password.ini",
                 "[Autoryzacja]\nHaslo=DB08B1C659F11B0D07AE949C53B1610E682894BC\n");
    opened.clear();
    test::clickOn(w.Form().btnUstawienia);
    EXPECT_EQ(opened, QList<bool>{true});
    EXPECT_TRUE(w.Language().PasswordFree);
}

TEST_F(MainWindowLanguage, SampleAndCalibrationCommands)
{
    // With a printout list: each sample applies the selected printout again, which shows its
    // destination.
    for (const char* printouts : {"VimagoPrintoutsPL.xml", "VimagoPrintoutsEN.xml"})
        folder.write(QLatin1String(printouts), test::readFile(test::sourceDataFile(printouts)));
    TfrmMain& w = create();
    w.Language().SetLanguage(QStringLiteral("Polish.ini"));
    ASSERT_GT(w.Form().cbPrintouts->count(), 0);
    const auto reselected = [&](const std::function<void()>& command) {
        w.Form().lblDest->setText(QStringLiteral("-"));
        command();
        return w.Form().lblDest->text() != QStringLiteral("-");
    };
    EXPECT_TRUE(reselected([&] { w.Form().Zdjcietestowe1->trigger(); }));
    EXPECT_EQ(w.Photo().File(), "P_paszport.bmp");
    EXPECT_EQ(w.Form().FotoView->Picture().size(), QSize(600, 800));
    EXPECT_EQ(w.Engine().Canvas()->ExifPhoto->FileName, folder.file("FExifTest.jpg"));
    EXPECT_TRUE(w.Form().btnZatwierdz->isEnabled());
    EXPECT_EQ(w.Form().StatusText(1), QStringLiteral("Przykład zdjęcia paszportowego. Wymagania 35x45mm jednolite tło."));

    w.Form().ENEnglish1->trigger();
    EXPECT_TRUE(reselected([&] { w.Form().Przykadzdjdoprawajazdy1->trigger(); }));
    EXPECT_EQ(w.Photo().File(), "P_PJ.bmp");
    EXPECT_EQ(w.Form().StatusText(1), LangText(QString(), "sDriverLicPhoto"));

    // The restore command runs the sample's command again.
    const QImage sample = w.Form().FotoView->Picture();
    w.Photo().Edit([](QImage& picture) {
        picture.fill(Qt::black);
        return true;
    });
    w.Form().mnuPrzywrocZdjecie->setEnabled(true);
    EXPECT_TRUE(reselected([&] { w.Form().mnuPrzywrocZdjecie->trigger(); }));
    EXPECT_EQ(w.Form().FotoView->Picture(), sample);
    EXPECT_EQ(w.Photo().File(), "P_PJ.bmp");

    int previews = 0;
    w.Engine().Report().OnShowOwnPreview = [&](TReport& report) {
        ++previews;
        EXPECT_EQ(report.Title, LangText(QString(), "PrinterCalibration"));
        EXPECT_EQ(report.Pages.size(), 1u);
    };
    w.Form().Kalibracjadrukrki1->trigger();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(w.Photo().File(), "PhotoKal.bmp");
    EXPECT_FALSE(w.Form().btnZatwierdz->isEnabled());
    EXPECT_EQ(w.Form().StatusText(1), LangText(QString(), "sCalibrationPhoto"));

    QString value = "untouched";
    w.Language().frReportGetValue("fotoKal", value);
    EXPECT_EQ(value, folder.file("PhotoKal.bmp"));
    value = "untouched";
    w.Language().frReportGetValue("other", value);
    EXPECT_EQ(value, "untouched");
}

TEST_F(MainWindowLanguage, BrowserPicture)
{
    TfrmMain& w = create();
    w.show();  // the operator clicks on it
    QImage picture(640, 480, QImage::Format_BGR888);
    picture.fill(Qt::darkCyan);
    bool ok = false;
    w.Dialogs().ReplaceModals(&dialogs);
    dialogs.browser = [&](QImage& p, int& rotation) {
        p = picture;
        rotation = 90;
        return ok;
    };
    w.Form().Zdjcietestowe1->trigger();
    test::clickOn(w.Form().btnReadFile);  // cancelled
    EXPECT_EQ(w.Photo().File(), "P_paszport.bmp");
    ok = true;
    test::clickOn(w.Form().btnReadFile);
    EXPECT_EQ(w.Photo().File(), "Plik");
    EXPECT_EQ(w.Form().FotoView->Picture(), picture);
    EXPECT_EQ(w.Language().BrowserRotation(), 90);
    EXPECT_EQ(w.Form().StatusText(1), QStringLiteral("Zdjęcie 640x480 pikseli"));
    EXPECT_FALSE(w.Form().mnuPrzywrocZdjecie->isEnabled());
}

TEST_F(MainWindowLanguage, HelpButton)
{
    TfrmMain& w = create();
    w.show();  // the operator clicks on it
    w.Form().ENEnglish1->trigger();
    QString shownFile;
    test::whenModal<TfrmHelp>([&](TfrmHelp& help) {
        shownFile = help.windowTitle();
        EXPECT_EQ(help.lastLoad(), THelpLogic::Load::Shown);
        help.close();
    });
    test::clickOn(w.Form().SpeedButton1);
    EXPECT_FALSE(shownFile.isEmpty());
    EXPECT_EQ(w.findChildren<TfrmHelp*>().size(), 0);
}

// The calibration opens the report's own preview window, from which the operator prints.
TEST_F(MainWindowLanguage, CalibrationPreviewWindow)
{
    TfrmMain& w = create();
    QString title;
    int pages = -1;
    bool wholePage = false;
    test::whenModal<TReportPreviewWindow>([&](TReportPreviewWindow& preview) {
        title = preview.windowTitle();
        pages = preview.Preview()->PageCount();
        wholePage = preview.Preview()->IsWholePage();
        preview.reject();
    });
    w.Form().Kalibracjadrukrki1->trigger();
    EXPECT_EQ(title, QStringLiteral("Kalibracja drukarki"));
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(wholePage);
    EXPECT_EQ(w.Form().StatusText(1), QStringLiteral("Zdjęcie przeznaczone do kalibracji drukarki"));
}

// A sample's and the calibration photo's status texts speak the language the operator then
// picks from the status bar's menu; every menu is opened and picked from through the window.
TEST_F(MainWindowLanguage, SourceStatusTextsFollowTheLanguagePicked)
{
    TfrmMain& w = create("IsCamera=0\nLangs=_PL_FR_EN_NL\n");
    w.Language().SetLanguage(QStringLiteral("Polish.ini"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const auto shipped = [](const char* file, const char* key) {
        return shippedLanguage(file).value("Misc", key).value_or("(absent)");
    };
    const auto pickLanguage = [&](const QAction* item) {
        ASSERT_TRUE(test::chooseFromMenu(w.Form().speedLanguage, item));
    };
    const auto pickSource = [&](const QAction* item) {
        if (w.Form().btnExtra->isHidden())
            test::clickOn(w.Form().btnPhotoPrepare);
        ASSERT_TRUE(test::chooseFromMenu(w.Form().btnExtra, item));
    };

    pickSource(w.Form().Zdjcietestowe1);
    EXPECT_EQ(w.Form().StatusText(1), shipped("Polish.ini", "sPassPhotoExample"));
    pickLanguage(w.Form().FRFranais1);
    EXPECT_EQ(w.Form().StatusText(1), shipped("French.ini", "sPassPhotoExample"));

    pickSource(w.Form().Przykadzdjdoprawajazdy1);
    pickLanguage(w.Form().NLNederlands1);
    EXPECT_EQ(w.Form().StatusText(1), shipped("Dutch.ini", "sDriverLicPhoto"));

    test::whenModal<TReportPreviewWindow>([](TReportPreviewWindow& preview) { preview.reject(); });
    pickSource(w.Form().Kalibracjadrukrki1);
    EXPECT_EQ(w.Form().StatusText(1), shipped("Dutch.ini", "sCalibrationPhoto"));
    pickLanguage(w.Form().ENEnglish1);
    EXPECT_EQ(w.Form().StatusText(1), shipped("English.ini", "sCalibrationPhoto"));
    pickLanguage(w.Form().PLPolski1);
    EXPECT_EQ(w.Form().StatusText(1), shipped("Polish.ini", "sCalibrationPhoto"));
}

// The passport sample with a JPEG-with-EXIF printout, through the accept road: the selection
// goes to "VimagoTemp.bmp" and the photo carries the EXIF block of "FExifTest.jpg".
TEST_F(MainWindowLanguage, PassportSampleToAnExifPhoto)
{
    if (!test::haveTool("exiv2"))
        GTEST_SKIP() << "exiv2 is needed";
    folder.write("VimagoPrintouts.xml", test::printoutsFile(test::everyKind()));
    TfrmMain& w = create("IsCamera=0\nPathFoto=" + folder.file("Foto").toUtf8() + "\n");
    w.resize(1280, 900);
    w.show();
    QApplication::processEvents();
    w.Engine().Canvas()->XmlFileName = folder.file("VimagoPrintouts.xml");
    w.Output().LoadPrintouts();
    w.Form().cbPrintouts->setCurrentIndex(w.Form().cbPrintouts->findText("Photo EXIF"));
    QApplication::processEvents();
    recorder.shown.clear();

    w.Form().Zdjcietestowe1->trigger();
    EXPECT_TRUE(w.Form().btnZatwierdz->isEnabled());
    EXPECT_FALSE(w.Form().btnZatwierdzExt->isEnabled());  // no other output for an EXIF photo
    test::clickOn(w.Form().btnZatwierdz);

    EXPECT_EQ(w.Output().SelectionFile(), folder.file("Foto/VimagoTemp.bmp"));
    EXPECT_FALSE(QImage(w.Output().SelectionFile()).isNull());
    const QStringList photos =
        QDir(folder.file("Foto")).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    ASSERT_EQ(photos.size(), 1) << recorder.texts().join('\n').toStdString();
    QByteArray out;
    ASSERT_EQ(test::runTool("exiv2", {"-q", "-K", "Exif.Image.Make", "-Pv",
                                      folder.file("Foto/" + photos[0])},
                            &out),
              0);
    EXPECT_EQ(out.trimmed(), "Vimago Studio");
    w.close();
}

// A command that fails reaches the application's error handler, whichever topic's control
// ran it: nothing escapes into Qt's signal delivery.
TEST_F(MainWindowLanguage, FailingCommandsReachTheErrorHandler)
{
    TfrmMain& w = create();
    const struct {
        const char* name;
        std::function<void()> prepare;
        QAction* command;
        QString named;  // the file the error names
    } cases[] = {
        {"sample missing from the program folder",
         [&] { QFile::remove(folder.file("P_paszport.bmp")); }, w.Form().Zdjcietestowe1,
         folder.file("P_paszport.bmp")},
        {"camera photo gone before its restore",
         [&] {
             w.Photo().ReceiveCamera(QImage(8, 8, QImage::Format_BGR888),
                                     folder.file("Foto/F_gone.jpg"), QString());
             w.Form().mnuPrzywrocZdjecie->setEnabled(true);
         },
         w.Form().mnuPrzywrocZdjecie, folder.file("Foto/F_gone.jpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        recorder.shown.clear();
        EXPECT_NO_THROW(c.command->trigger());
        ASSERT_EQ(recorder.shown.size(), 1u) << recorder.texts().join('\n').toStdString();
        EXPECT_EQ(recorder.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(recorder.shown[0].text.contains(c.named)) << recorder.texts().join('\n').toStdString();
    }
}

namespace {

QStringList buttonTexts(const QWidget* dialog)
{
    QStringList texts;
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        texts << b->text();
    return texts;
}

QStringList labelTexts(const QWidget* dialog)
{
    QStringList texts;
    for (const QLabel* l : dialog->findChildren<QLabel*>())
        texts << l->text();
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        texts << b->text();
    return texts;
}

}  // namespace

// Qt's own texts speak the language in force: the studio-address question of the first start
// in Polish, then after each switch of the language menu a question box and the print dialog.
TEST_F(MainWindowLanguage, QtsOwnTextsFollowTheLanguage)
{
    const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
    folder.write("vimago.ini", "[Ustawienia]\nColorDepth=" + depth + "\nIsCamera=0\nLanguage=Polish.ini\n");
    for (const char* printouts : {"VimagoPrintoutsPL.xml", "VimagoPrintoutsEN.xml", "VimagoPrintoutsFR.xml",
                                  "VimagoPrintoutsNL.xml"})
        folder.write(printouts, test::readFile(test::sourceDataFile(printouts)));
    WidgetMessages boxes;
    ScopedMessageService real(&boxes);
    window = std::make_unique<TfrmMain>();
    // The question comes while the window shows, after events the start itself processes.
    QStringList asked;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            watch.stop();
            asked = buttonTexts(d);
            d->reject();
        }
    });
    watch.start(10);
    window->show();
    ASSERT_TRUE(test::pumpUntil([&] { return !asked.isEmpty(); }));
    EXPECT_TRUE(asked.contains(QStringLiteral("Anuluj"))) << asked.join('|').toStdString();

    const struct {
        QAction* item;
        QStringList buttons;
        QStringList printDialog;
    } cases[] = {
        {window->Form().ENEnglish1, {"&Yes", "&No"},
         {"&Name:", "Location:", "Type:", "Output &file:", "&Options >>"}},
        {window->Form().PLPolski1, {"&Tak", "&Nie"},
         {"&Nazwa:", "Położenie:", "Typ:", "&Plik wyjściowy:", "&Opcje >>"}},
        {window->Form().FRFranais1, {"&Oui", "&Non"},
         {"&Nom :", "Emplacement :", "Type :", "&Fichier de sortie :", "Annuler"}},
        {window->Form().NLNederlands1, {"&Ja", "&Nee"},
         {"&Naam:", "Locatie:", "Type:", "&Uitvoerbestand:", "&Opties >>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons.join('/').toStdString());
        c.item->trigger();
        QStringList shown;
        test::whenModal<QMessageBox>([&](QMessageBox& box) {
            shown = buttonTexts(&box);
            box.reject();
        });
        messages().show(MsgKind::Confirmation, QString(), QStringLiteral("?"), MsgButtons::YesNo);
        for (const QString& b : c.buttons)
            EXPECT_TRUE(shown.contains(b)) << shown.join('|').toStdString();

        QPrinter printer;
        QPrintDialog dialog(&printer, window.get());
        const QStringList texts = labelTexts(&dialog);
        for (const QString& t : c.printDialog)
            EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.join('|').toStdString();
    }
}
