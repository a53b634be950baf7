// The printer defaults dialog: printer, paper and orientation chosen and stored.
#include "capture/dialogs/printerdefaults.h"

#include "capture/datamodule/settingsfile.h"
#include "common/langfile.h"
#include "common/radiogroup.h"
#include "platform/inifile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QTimer>

using namespace vimago;

namespace {

// The settings file as the main window's accessors treat it: missing keys give the default,
// written back when asked.
class FakeSettings : public PrinterSettingsAccess {
public:
    // An empty stored text counts as missing, so a stored UsePrinter of "" reads as the default
    // and, with writeBack, is written again.
    QString ReadSettingText(const QString& key, const QString& def, bool writeBack) override
    {
        if (values.contains(key) && !values[key].isEmpty())
            return values[key];
        if (writeBack)
            write(key, def);
        return def;
    }
    // A missing key reads as an empty string, which fails toInt, so missing and unparsable values
    // both give def; "garbage" and "" alike return def and, with writeBack, store it.
    int ReadSettingInt(const QString& key, int def, bool writeBack) override
    {
        bool ok = false;
        const int v = values.value(key).toInt(&ok);
        if (ok)
            return v;
        if (writeBack)
            write(key, QString::number(def));
        return def;
    }
    void WriteSettingText(const QString& key, const QString& text) override { write(key, text); }
    void WriteSettingInt(const QString& key, int value) override
    {
        write(key, QString::number(value));
    }
    // Every write updates the value and also appends "key=value" to the log, so tests can check
    // both the final state and which keys were written in what order.
    void write(const QString& key, const QString& value)
    {
        values[key] = value;
        writes << key + QLatin1Char('=') + value;
    }

    QMap<QString, QString> values;
    // Ordered log of writes; tests clear it just before the step whose writes they check.
    QStringList writes;
};

struct FakePrinter {
    PrinterEntry entry;
    QList<PaperEntry> papers;
    // Paper the driver reports as current; the paper-less fixture printer gives -1.
    int currentPaper;
};

class FakePrinters : public PrinterSystem {
public:
    QList<PrinterEntry> printers() override
    {
        QList<PrinterEntry> list;
        for (const FakePrinter& p : all)
            list << p.entry;
        return list;
    }
    PrinterEntry current() override
    {
        // An index outside the list gives a default-constructed PrinterEntry rather than reading
        // past the list.
        return currentIndex >= 0 && currentIndex < all.size() ? all[currentIndex].entry
                                                              : PrinterEntry{};
    }
    void makeCurrent(const PrinterEntry& printer) override
    {
        // Entries are matched with ==; a printer matching none leaves currentIndex unchanged, and
        // with duplicates the last match wins.
        for (int i = 0; i < all.size(); ++i)
            if (all[i].entry == printer)
                currentIndex = i;
    }
    QList<PaperEntry> papers(const PrinterEntry& printer) override { return find(printer).papers; }
    int currentPaper(const PrinterEntry& printer) override { return find(printer).currentPaper; }
    // Returns a copy; an unknown printer gives an empty FakePrinter, so its paper list is empty
    // and its current paper is 0.
    FakePrinter find(const PrinterEntry& printer) const
    {
        for (const FakePrinter& p : all)
            if (p.entry == printer)
                return p;
        return {};
    }

    QList<FakePrinter> all;
    int currentIndex = 0;
};

// Codes first, then width and height in tenths of a millimetre: 2159 is printed as 215.9mm and
// 1016 as 101.6mm.
const PaperEntry kA4{9, QStringLiteral("A4"), 2100, 2970};
const PaperEntry kLetter{1, QStringLiteral("Letter"), 2159, 2794};
const PaperEntry kPR4x6{186, QStringLiteral("PR (4x6)"), 1016, 1524};
const PaperEntry kPC4x6{501, QStringLiteral("PC (4x6)"), 1016, 1524};

class PrinterDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The C locale gives '.' as the decimal separator that the expected paper lines below rely
        // on; TearDown puts the system locale back.
        QLocale::setDefault(QLocale::c());
        // Four printers: one whose current paper (1, Letter) differs from its first line, one that
        // can also be found by a description unlike its queue name, one that lists a single paper,
        // and one with no papers at all.
        printers.all = {
            {{QStringLiteral("Office"), QStringLiteral("Office laser")}, {kA4, kLetter}, 1},
            {{QStringLiteral("DP-DS620"), QStringLiteral("DNP DS620")}, {kA4, kPR4x6}, 9},
            {{QStringLiteral("MITSUBISHI CPD90D"), QString()}, {kA4}, 9},
            {{QStringLiteral("Empty"), QString()}, {}, -1},
        };
        printers.currentIndex = 0;
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    FakeSettings settings;
    FakePrinters printers;
    TPrinterDefaultsLogic logic{settings, printers};
};

}  // namespace

TEST_F(PrinterDefaults, WithoutStoredValuesTheCurrentPrinterAndItsPaperShowAndDefaultsAreWrittenBack)
{
    logic.FormShow();
    // The three defaults are written back in read order: orientation 0, an empty printer name and
    // paper -1.
    EXPECT_EQ(settings.writes, (QStringList{"PrinterOrientation=0", "UsePrinter=", "PrinterPaperSize=-1"}));
    EXPECT_EQ(logic.printerIndex(), 0);
    EXPECT_EQ(logic.printerName(), QStringLiteral("Office"));
    EXPECT_EQ(logic.printerNames(), (QStringList{"Office", "DP-DS620", "MITSUBISHI CPD90D", "Empty"}));
    EXPECT_EQ(logic.SelectedPaper(), 1);
    EXPECT_EQ(logic.paperLine(), 1);
    EXPECT_EQ(logic.paperSelectedText(), QStringLiteral("Wybrany papier: 1: Letter (215.9mm x 279.4mm)"));
    EXPECT_EQ(logic.orientation(), 0);
}

TEST_F(PrinterDefaults, StoredValuesChooseThePrinterAndThePaper)
{
    struct Case {
        const char* name;
        const char* printer;
        const char* paper;
        int index;
        int selected;
        int line;
    };
    const Case cases[] = {
        {"queue name in another case", "dp-ds620", "9", 1, 9, 0},
        {"description", "DNP DS620", "186", 1, 186, 1},
        {"fixed paper of the driver", "DP-DS620", "-1", 1, 186, 1},
        {"fixed paper not listed", "MITSUBISHI CPD90D", "-1", 2, 9, 0},
        {"paper the printer lacks", "Office", "186", 0, 9, 0},
        {"printer that is gone", "Gone", "1", 0, 1, 1},
        {"no papers: the template's page", "Empty", "9", 3, 256, -1},
    };
    for (const Case& k : cases) {
        settings.values = {{"UsePrinter", k.printer}, {"PrinterPaperSize", k.paper},
                           {"PrinterOrientation", "1"}};
        settings.writes.clear();
        // FormShow makes the chosen printer the program's current one, so each case starts again
        // from printer 0.
        printers.currentIndex = 0;
        logic.FormShow();
        EXPECT_TRUE(settings.writes.isEmpty()) << k.name;
        EXPECT_EQ(logic.printerIndex(), k.index) << k.name;
        EXPECT_EQ(printers.currentIndex, k.index) << k.name << ": the program's current printer";
        EXPECT_EQ(logic.SelectedPaper(), k.selected) << k.name;
        EXPECT_EQ(logic.paperLine(), k.line) << k.name;
        EXPECT_EQ(logic.orientation(), 1) << k.name;
    }
}

TEST_F(PrinterDefaults, StoredOrientationOutsideTheTwoCountsAsPortrait)
{
    // Only orientation is stored here, so each FormShow also writes back the printer and paper
    // defaults; the check is on the orientation value alone.
    for (const char* stored : {"1", "0", "2", "-1"}) {
        settings.values = {{"PrinterOrientation", stored}};
        logic.FormShow();
        EXPECT_EQ(logic.orientation(), QByteArray(stored) == "1" ? 1 : 0) << stored;
        logic.Apply();
        // Apply stores the normalised value, so a stored 2 or -1 is replaced by 0.
        EXPECT_EQ(settings.values.value("PrinterOrientation"), QByteArray(stored) == "1" ? "1" : "0");
    }
}

// A printer without a paper list (a raw queue): the dialog says so, and applying stores the
// custom paper, which prints on the template's page, never 0.
TEST_F(PrinterDefaults, EmptyPaperListSaysSoAndStoresTheTemplatesPage)
{
    settings.values = {{"UsePrinter", "Empty"}};
    logic.FormShow();
    EXPECT_TRUE(logic.paperLines().isEmpty());
    EXPECT_EQ(logic.SelectedPaper(), 256);
    EXPECT_EQ(logic.paperSelectedText(),
              QStringLiteral("Drukarka nie podaje listy papieru: arkusz zostanie wydrukowany w "
                             "rozmiarze strony szablonu."));
    logic.Apply();
    EXPECT_EQ(settings.values.value("PrinterPaperSize"), QStringLiteral("256"));
}

TEST_F(PrinterDefaults, ChangingThePrinterResetsOrientationAndPaperAndMakesItCurrent)
{
    settings.values = {{"UsePrinter", "Office"}, {"PrinterPaperSize", "9"}, {"PrinterOrientation", "1"}};
    logic.FormShow();
    // Changing the printer drops the stored paper and orientation: orientation goes to 0 and the
    // paper is picked afresh for DP-DS620, giving 186.
    logic.cbPrintersChange(1);
    EXPECT_EQ(logic.orientation(), 0);
    EXPECT_EQ(logic.printerName(), QStringLiteral("DP-DS620"));
    EXPECT_EQ(logic.SelectedPaper(), 186);
    EXPECT_EQ(printers.currentIndex, 1);
    // Returning to Office does not bring back the stored 9; the driver's current paper 1 is used
    // instead.
    logic.cbPrintersChange(0);
    EXPECT_EQ(logic.SelectedPaper(), 1) << "the printer's current paper";
}

TEST_F(PrinterDefaults, ClickedPaperIsStoredWithThePrinterAndOrientationOnApply)
{
    logic.FormShow();
    logic.lbPaperSizesClick(0);
    EXPECT_EQ(logic.paperSelectedText(), QStringLiteral("Wybrany papier: 9: A4 (210.0mm x 297.0mm)"));
    logic.lbPaperSizesClick(7);  // no such line: nothing changes
    EXPECT_EQ(logic.SelectedPaper(), 9);
    logic.setOrientation(1);
    settings.writes.clear();
    logic.Apply();
    // Apply writes in the order paper, printer, orientation, not in the order FormShow reads the
    // keys.
    EXPECT_EQ(settings.writes,
              (QStringList{"PrinterPaperSize=9", "UsePrinter=Office", "PrinterOrientation=1"}));
}

TEST_F(PrinterDefaults, PaperLinesUseTheLocalesDecimalSeparator)
{
    QLocale::setDefault(QLocale(QLocale::Polish));
    // Sizes keep one decimal and take the default locale's separator: 1016 tenths gives "101,6" in
    // Polish and "101.6" in C.
    EXPECT_EQ(TPrinterDefaultsLogic::PaperLine(kPR4x6), QStringLiteral("186: PR (4x6) (101,6mm x 152,4mm)"));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(TPrinterDefaultsLogic::PaperLine(kPR4x6), QStringLiteral("186: PR (4x6) (101.6mm x 152.4mm)"));
}

TEST_F(PrinterDefaults, DialogShowsTheStateAndCancelStoresNothing)
{
    settings.values = {{"UsePrinter", "Office"}, {"PrinterPaperSize", "9"}, {"PrinterOrientation", "1"}};
    TfrmPrinterDefaults dialog(settings, printers);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Domyślna drukarka w programie"));
    EXPECT_EQ(dialog.cbPrinters->currentText(), QStringLiteral("Office"));
    EXPECT_EQ(dialog.lblPrinter->text(), QStringLiteral("Office"));
    EXPECT_EQ(dialog.lbPaperSizes->count(), 2);
    // Stored paper 9 is A4, the first line of Office's list.
    EXPECT_EQ(dialog.lbPaperSizes->currentRow(), 0);
    EXPECT_EQ(dialog.rgOrientation->itemIndex(), 1);
    EXPECT_TRUE(dialog.lblPrinter->font().bold());
    EXPECT_EQ(dialog.btnApply->text(), QStringLiteral("Zastosuj\nzmiany"));
    EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("  Anuluj"));

    dialog.cbPrinters->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the same
    // handler as a user's choice.
    emit dialog.cbPrinters->activated(1);
    EXPECT_EQ(dialog.rgOrientation->itemIndex(), 0);
    EXPECT_EQ(dialog.lbPaperSizes->currentItem()->text(), QStringLiteral("186: PR (4x6) (101.6mm x 152.4mm)"));
    settings.writes.clear();
    // Cancel stores nothing, but the printer chosen in the list was already made current when it
    // was chosen.
    dialog.btnCancel->click();
    EXPECT_TRUE(settings.writes.isEmpty());
    EXPECT_EQ(printers.currentIndex, 1) << "the chosen printer stays current";
}

TEST_F(PrinterDefaults, ApplyInTheModalDialogStoresTheClickedPaper)
{
    // The single-shot timer runs only once ShowPrinterDefaults has entered its modal loop, so
    // activeModalWidget is then the dialog.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmPrinterDefaults*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->lbPaperSizes->setCurrentRow(0);
        dialog->rgOrientation->setItemIndex(1);
        dialog->btnApply->click();
    });
    // Clicking Apply inside the loop accepts the dialog, so its result is Accepted.
    EXPECT_EQ(ShowPrinterDefaults(settings, printers), int(QDialog::Accepted));
    EXPECT_EQ(settings.values.value("PrinterPaperSize"), QStringLiteral("9"));
    EXPECT_EQ(settings.values.value("UsePrinter"), QStringLiteral("Office"));
    EXPECT_EQ(settings.values.value("PrinterOrientation"), QStringLiteral("1"));
}

TEST(PrinterDefaultsOnCups, TheTestQueueListsItsPapersAndIsStoredByItsName)
{
    const QString queue = qEnvironmentVariable("VIMAGO_TEST_PDF_QUEUE");
    const QString server = qEnvironmentVariable("CUPS_SERVER");
    // Runs only against a test print server named by both variables; without them the test is
    // skipped.
    if (server.isEmpty() || queue.isEmpty())
        GTEST_SKIP() << "no test print server (scripts/cups-test-server start sets CUPS_SERVER)";
    // A server given as an absolute path is a local socket, and a missing one means the server is
    // not running.
    if (server.startsWith(QLatin1Char('/')) && !QFileInfo::exists(server))
        GTEST_SKIP() << "the test print server is not running at " << server.toStdString();
    FakeSettings settings;
    // Stored in lower case, so finding the queue relies on case-insensitive matching, while Apply
    // below stores the queue's real name.
    settings.values = {{"UsePrinter", queue.toLower()}};
    TPrinterDefaultsLogic logic(settings, SystemPrinters());
    logic.FormShow();
    EXPECT_EQ(logic.printerName(), queue);
    EXPECT_EQ(currentPrinter().queueName, queue);
    ASSERT_FALSE(logic.paperLines().isEmpty());
    EXPECT_GE(logic.paperLine(), 0);
    // The queue's own default paper, which the stored -1 left to it.
    EXPECT_EQ(logic.SelectedPaper(), SystemPrinters().currentPaper({queue, QString()}));
    // Exactly one line may start with A4's code, name and width, so the queue must list A4 once
    // with a width starting at 210; on failure all lines are printed.
    EXPECT_TRUE(logic.paperLines().filter(QStringLiteral("9: A4 (210")).size() == 1)
        << logic.paperLines().join(QLatin1Char('\n')).toStdString();
    logic.Apply();
    EXPECT_EQ(settings.values.value("UsePrinter"), queue);
}

TEST(PrinterDefaultsTexts, DialogTakesTheLanguageFileInUseAtShowing)
{
    struct Case {
        const char* file;
        const char* caption;
        const char* cancel;
        const char* apply;
        const char* landscape;
        const char* selected;
    };
    const Case cases[] = {
        {"English.ini", "Default printer of the program", "  Cancel", "Apply\nchanges", "Landscape",
         "The printer lists no paper: the sheet is printed at the template's page size."},
        {"Dutch.ini", "Standaardprinter van het programma", "  Annuleren", "Wijzigingen\ntoepassen",
         "Liggend", "De printer geeft geen papierlijst: het vel wordt afgedrukt op het paginaformaat "
                    "van de sjabloon."},
    };
    for (const Case& k : cases) {
        // The folder lives for one iteration, holding that language file while the dialog reads
        // it.
        test::ProgramFolder folder({QString::fromLatin1(k.file)});
        ASSERT_TRUE(OpenLanguageFile(QString::fromLatin1(k.file)));
        FakeSettings settings;
        FakePrinters printers;
        // A printer without papers makes the paper label show the translated no-list text.
        printers.all = {{{QStringLiteral("Empty"), QString()}, {}, -1}};
        TfrmPrinterDefaults dialog(settings, printers);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(k.caption));
        EXPECT_EQ(dialog.btnCancel->text(), QString::fromUtf8(k.cancel));
        EXPECT_EQ(dialog.btnApply->text(), QString::fromUtf8(k.apply));
        EXPECT_EQ(dialog.rgOrientation->item(1), QString::fromUtf8(k.landscape));
        EXPECT_EQ(dialog.lblPaperSelected->text(), QString::fromUtf8(k.selected));
        dialog.reject();
    }
    // Opens no language file, so later tests see the untranslated texts.
    OpenLanguageFile(QString());
}

TEST(PrinterDefaultsSettingsFile, KeysAreWrittenBackAtShowingAndStoredOnApplyInVimagoIni)
{
    test::ProgramFolder folder;
    // CRLF lines and a leading comment check that storing keeps the rest of the file as it was.
    folder.write(QStringLiteral("vimago.ini"),
                 "; the studio's settings\r\n[Ustawienia]\r\nPathFoto=/photos/\r\n");
    TMainSettings main;
    main.SetIniFileName();
    MainSettingsPrinterAccess access(main);
    FakePrinters printers;
    printers.all = {{{QStringLiteral("DP-DS620"), QString()}, {kA4, kPR4x6}, 9}};
    TPrinterDefaultsLogic logic(access, printers);
    logic.FormShow();
    IniDocument shown = IniDocument::load(folder.file(QStringLiteral("vimago.ini")));
    EXPECT_EQ(shown.value("Ustawienia", "PrinterOrientation"), QStringLiteral("0"));
    // UsePrinter is written back as an empty value, which differs from an absent key
    // (std::nullopt).
    EXPECT_EQ(shown.value("Ustawienia", "UsePrinter"), std::optional<QString>(QString()));
    EXPECT_EQ(shown.value("Ustawienia", "PrinterPaperSize"), QStringLiteral("-1"));
    EXPECT_EQ(shown.value("Ustawienia", "PathFoto"), QStringLiteral("/photos/"));
    // Stored -1 leaves the paper to the printer, which here yields 186 rather than its current 9.
    EXPECT_EQ(logic.SelectedPaper(), 186) << "the driver's fixed paper";

    logic.setOrientation(1);
    logic.Apply();
    const QByteArray bytes = folder.read(QStringLiteral("vimago.ini"));
    EXPECT_TRUE(bytes.startsWith("; the studio's settings")) << "other lines are kept";
    IniDocument stored = IniDocument::load(folder.file(QStringLiteral("vimago.ini")));
    EXPECT_EQ(stored.value("Ustawienia", "PrinterPaperSize"), QStringLiteral("186"));
    EXPECT_EQ(stored.value("Ustawienia", "UsePrinter"), QStringLiteral("DP-DS620"));
    EXPECT_EQ(stored.value("Ustawienia", "PrinterOrientation"), QStringLiteral("1"));
}
