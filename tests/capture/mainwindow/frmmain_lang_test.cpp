// The language the operator picks from the status bar's menu, and the one the start applies:
// the window's texts, the printouts file, the stored setting and Qt's own texts.
#include "tests/capture/mainwindow/frmmainlangtest.h"

#include "capture/mainwindow/frmmain_form.h"
#include "capture/mainwindow/languageswitch.h"
#include "common/controlkinds.h"
#include "common/langfile.h"
#include "common/widgetmessages.h"
#include "printout/photocanvas.h"
#include "printout/reportpreview.h"
#include "tests/support/pump.h"
#include "tests/support/windowpointer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace vimago::test {
namespace {

const QString kPolishOnly = QStringLiteral("ąćęłńśźżĄĆĘŁŃŚŹŻ");

// The text a translated component shows, as the language file writes it.
QString shownText(const QObject* component, bool hint)
{
    const ControlKindInfo& kind = controlKind(component);
    const auto read = hint ? kind.hint : kind.caption;
    return read ? EncodeLineBreaks(read(component)) : QString();
}

// Each shipped file through its menu item: every key of the window's section shows on its
// component, the button and the printouts file follow, and "Language" is stored.
TEST_F(MainWindowLanguage, SwitchingTheShippedLanguages)
{
    TfrmMain& w = start();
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
        ASSERT_NO_FATAL_FAILURE(pickLanguage(c.item));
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

// The next start applies the stored language; a missing file keeps the texts and still picks
// the printouts file by the name.
TEST_F(MainWindowLanguage, StoredAndMissingLanguage)
{
    {
        TfrmMain& w = start("IsCamera=0\nLanguage=English.ini\n");
        EXPECT_EQ(w.Form().btnUstawienia->text(), "Settings...");
        EXPECT_EQ(w.Engine().Canvas()->XmlFileName, folder.file("VimagoPrintoutsEN.xml"));
        EXPECT_EQ(stored("PrintXMLName"), "(absent)");
    }
    QFile::remove(folder.file("Dutch.ini"));
    TfrmMain& w = start("IsCamera=0\nLanguage=Dutch.ini\n");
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
        TfrmMain& w = start("IsCamera=0\nLanguage=Polish.ini\nPrintXMLName=Studio.xml\n");
        EXPECT_EQ(w.Engine().Canvas()->XmlFileName, folder.file("Studio.xml"));
    }
    for (const char* name : kNamesOutsideTheProgramFolder) {
        TfrmMain& w = start(QByteArray("IsCamera=0\nLanguage=Polish.ini\nPrintXMLName=") + name + "\n");
        EXPECT_EQ(w.Engine().Canvas()->XmlFileName, folder.file("VimagoPrintoutsPL.xml")) << name;
    }
}

// A sample's and the calibration photo's status texts speak the language the operator then
// picks from the status bar's menu.
TEST_F(MainWindowLanguage, SourceStatusTextsFollowTheLanguagePicked)
{
    TfrmMain& w = start("IsCamera=0\nLanguage=Polish.ini\n");
    const auto shipped = [](const char* file, const char* key) {
        return shippedLanguage(file).value("Misc", key).value_or("(absent)");
    };

    ASSERT_NO_FATAL_FAILURE(pickSource(w.Form().Zdjcietestowe1));
    EXPECT_EQ(w.Form().StatusText(1), shipped("Polish.ini", "sPassPhotoExample"));
    ASSERT_NO_FATAL_FAILURE(pickLanguage(w.Form().FRFranais1));
    EXPECT_EQ(w.Form().StatusText(1), shipped("French.ini", "sPassPhotoExample"));

    ASSERT_NO_FATAL_FAILURE(pickSource(w.Form().Przykadzdjdoprawajazdy1));
    ASSERT_NO_FATAL_FAILURE(pickLanguage(w.Form().NLNederlands1));
    EXPECT_EQ(w.Form().StatusText(1), shipped("Dutch.ini", "sDriverLicPhoto"));

    whenModal<TReportPreviewWindow>([](TReportPreviewWindow& preview) { closeWithEscape(preview); });
    ASSERT_NO_FATAL_FAILURE(pickSource(w.Form().Kalibracjadrukrki1));
    EXPECT_EQ(w.Form().StatusText(1), shipped("Dutch.ini", "sCalibrationPhoto"));
    ASSERT_NO_FATAL_FAILURE(pickLanguage(w.Form().ENEnglish1));
    EXPECT_EQ(w.Form().StatusText(1), shipped("English.ini", "sCalibrationPhoto"));
    ASSERT_NO_FATAL_FAILURE(pickLanguage(w.Form().PLPolski1));
    EXPECT_EQ(w.Form().StatusText(1), shipped("Polish.ini", "sCalibrationPhoto"));
}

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

// Qt's own texts speak the language in force: the studio-address question of the first start
// in Polish, then after each switch of the language menu a question box and the print dialog.
TEST_F(MainWindowLanguage, QtsOwnTextsFollowTheLanguage)
{
    const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
    folder.write("vimago.ini", "[Ustawienia]\nColorDepth=" + depth +
                                   "\nIsCamera=0\nLanguage=Polish.ini\nLangs=_PL_FR_EN_NL\n");
    for (const char* printouts : {"VimagoPrintoutsPL.xml", "VimagoPrintoutsEN.xml", "VimagoPrintoutsFR.xml",
                                  "VimagoPrintoutsNL.xml"})
        folder.write(printouts, readFile(sourceDataFile(printouts)));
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
            closeWithEscape(*d);
        }
    });
    watch.start(10);
    window->show();
    ASSERT_TRUE(pumpUntil([&] { return !asked.isEmpty(); }));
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
        ASSERT_NO_FATAL_FAILURE(pickLanguage(c.item));
        QStringList shown;
        whenModal<QMessageBox>([&](QMessageBox& box) {
            shown = buttonTexts(&box);
            closeWithEscape(box);  // No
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

}  // namespace
}  // namespace vimago::test
