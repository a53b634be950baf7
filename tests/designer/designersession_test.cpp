#include "designer/designertexts.h"
#include "designer/printoutsfile.h"
#include "platform/inifile.h"
#include "common/qttexts.h"
#include "common/widgetmessages.h"
#include "platform/messages.h"
#include "tests/designer/designertest.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace vimago;
using test::ProgramFolder;

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(VIMAGO_SOURCE_DIR "/tests/designer/fixtures/") + QLatin1String(name);
}

QString attributeOf(pugi::xml_node template_, const char* property)
{
    return QString::fromUtf8(FirstDescendant(template_, property).attribute("Value").value());
}

// A started English designer on a copy of the shipped files.
struct StartedDesigner {
    ProgramFolder folder{test::englishDesignerFiles()};
    RecordingMessages shown;
    ScopedMessageService service{&shown};
    test::RecordingView view;
    TDesignerSession session{Edition::English, &view};
    TDesignerSession::StartResult result = session.Start("VimagoDrukEN");
};

// A designer started on a printouts file of the test's own (no file when `bytes` is null).
struct OnFile {
    OnFile(Edition edition, const char* executable, const char* file, const QByteArray* bytes,
           const QStringList& dataFiles = {"P_PaszportIcon.bmp", "Podstawowy.wmf"})
        : folder(dataFiles), session(edition)
    {
        if (bytes) folder.write(file, *bytes);
        result = session.Start(executable);
    }
    ProgramFolder folder;
    RecordingMessages shown;
    ScopedMessageService service{&shown};
    TDesignerSession session;
    TDesignerSession::StartResult result;
};

const char* const kTwoNamedAlike = R"(<?xml version="1.0" encoding="UTF-8"?>
<VimagoPrint version="01.60.000">
  <Printout PrintoutName="Twin"><PrintName Desc="n" Value="Twin"/><Width Desc="w" Value="100"/></Printout>
  <Printout PrintoutName="Defa1.0.000"><PrintName Desc="n" Value="Default"/><Width Desc="w" Value="1"/></Printout>
  <Printout PrintoutName="Twin"><PrintName Desc="n" Value="Twin"/><Width Desc="w" Value="200"/></Printout>
</VimagoPrint>
)";

}  // namespace

TEST(DesignerStart, ListsTheTemplatesAndShowsTheFirst)
{
    StartedDesigner d;
    ASSERT_EQ(d.result, TDesignerSession::StartResult::Ready);
    EXPECT_TRUE(d.shown.shown.empty()) << d.shown.texts().join('\n').toStdString();
    EXPECT_EQ(d.session.PrintoutsFileName(), "VimagoPrintoutsEN.xml");
    EXPECT_EQ(d.session.LanguageFile(), "English.ini");
    EXPECT_EQ(d.session.templates().EntryCount(), 8);
    EXPECT_EQ(d.session.selectedEntry(), 0);
    EXPECT_EQ(d.session.CurrentPrintout(), d.session.templates().EntryElement(0));
    EXPECT_EQ(d.session.StatusVersion(), "v. 1.0");
    EXPECT_FALSE(d.session.Loading());
    EXPECT_FALSE(d.session.RefreshPending());
    EXPECT_FALSE(d.session.Unsaved());
    EXPECT_EQ(d.session.panel().control("ePrintName")->text, "Passport 35x45 (2x2)");
    EXPECT_EQ(d.session.ShownBands().first(), "smbHeader");
    ASSERT_EQ(d.session.report().Pages.size(), 1u);
    EXPECT_EQ(d.session.report().Pages[0]->SizeMm(), QSizeF(100, 150));
    // The refresh wrote its printer settings back with their defaults.
    const IniDocument ini = IniDocument::load(d.folder.file("vimago.ini"));
    EXPECT_EQ(ini.value("Ustawienia", "PrinterOrientation"), QString("0"));
    EXPECT_EQ(ini.value("Ustawienia", "PrinterPaperSize"), QString("-1"));
    EXPECT_EQ(ini.value("Ustawienia", "UsePrinter"), QString(""));
}

TEST(DesignerStart, ReadIniWritesBackMissingEntriesOnly)
{
    StartedDesigner d;
    d.folder.write("vimago.ini", "[Ustawienia]\nPrinterOrientation=1\nUsePrinter=\n");
    EXPECT_EQ(d.session.ReadIniInt("PrinterOrientation", 0, true), 1);
    EXPECT_EQ(d.session.ReadIniText("UsePrinter", "PDF", true), "PDF");
    EXPECT_EQ(d.session.ReadIniText("Other", "x", false), "x");
    const IniDocument ini = IniDocument::load(d.folder.file("vimago.ini"));
    EXPECT_EQ(ini.value("Ustawienia", "UsePrinter"), QString("PDF"));
    EXPECT_FALSE(ini.value("Ustawienia", "Other").has_value());
}

// An older file is upgraded, written and reported; the written file is the golden one.
TEST(DesignerStart, UpgradesAnOlderFile)
{
    const QByteArray fileBytes = test::readFile(fixture("old-0140.xml"));
    OnFile d(Edition::English, "VimagoDrukEN", "VimagoPrintoutsEN.xml", &fileBytes);
    EXPECT_EQ(d.result, TDesignerSession::StartResult::Ready);
    EXPECT_EQ(d.shown.texts(), QStringList{"Config XML file was upgraded to version 01.60.000"});
    EXPECT_EQ(d.shown.shown[0].kind, MsgKind::Plain);
    EXPECT_EQ(d.folder.read("VimagoPrintoutsEN.xml"), test::readFile(fixture("old-0140.golden.xml")));
    EXPECT_EQ(d.session.templates().EntryNames(), QStringList{"Passport"});
    EXPECT_FALSE(d.session.Unsaved());
}

// An older file that cannot be written back is still shown, upgraded in memory, and left
// unchanged on disk; the failure is named and the changes wait for a save.
TEST(DesignerStart, UpgradeThatCannotBeWritten)
{
    ProgramFolder folder{{"P_PaszportIcon.bmp", "Podstawowy.wmf"}};
    const QByteArray old = test::readFile(fixture("old-0140.xml"));
    folder.write("VimagoPrintoutsEN.xml", old);
    QFile(folder.file("VimagoPrintoutsEN.xml")).setPermissions(QFileDevice::ReadOwner);
    RecordingMessages shown;
    ScopedMessageService service(&shown);
    TDesignerSession session(Edition::English);
    EXPECT_EQ(session.Start("VimagoDrukEN"), TDesignerSession::StartResult::Ready);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(shown.shown[0].text.contains("VimagoPrintoutsEN.xml"));
    EXPECT_EQ(folder.read("VimagoPrintoutsEN.xml"), old);
    EXPECT_TRUE(session.Unsaved());
    EXPECT_EQ(session.templates().EntryNames(), QStringList{"Passport"});
    EXPECT_TRUE(FirstDescendant(session.CurrentPrintout(), "PhotoBackgrFrom"));
}

// A file newer than the program is refused with the error box and left as it was.
TEST(DesignerStart, RefusesANewerFileAndLeavesItAlone)
{
    QByteArray bytes = test::readFile(test::sourceDataFile("VimagoPrintoutsFR.xml"));
    bytes.replace("version=\"01.60.000\"", "version=\"01.70.000\"");
    OnFile d(Edition::French, "VimagoDrukFR", "VimagoPrintoutsFR.xml", &bytes, {"P_PaszportIcon.bmp"});
    EXPECT_EQ(d.result, TDesignerSession::StartResult::NewerFile);
    ASSERT_EQ(d.shown.shown.size(), 1u);
    EXPECT_EQ(d.shown.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(d.shown.shown[0].text, designerText(Edition::French, designer_text::FileNewerThanProgram));
    EXPECT_EQ(d.folder.read("VimagoPrintoutsFR.xml"), bytes);
    EXPECT_EQ(d.session.templates().EntryCount(), 0);
}

// A missing, empty, malformed or foreign file is named in the error, nothing is listed, and
// nothing is written over it, also by the later actions.
TEST(DesignerStart, UnreadableFileIsNeitherShownNorWritten)
{
    struct Case {
        const char* what;
        const char* bytes;  // nullptr: no file
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"malformed", "<VimagoPrint version=\"01.40.000\"><Printout PrintoutName=\"a\">"},
        {"foreign", "<html version=\"01.40.000\"><Printout PrintoutName=\"a\"/></html>"},
    };
    for (const Case& c : cases) {
        const QByteArray bytes(c.bytes);
        OnFile d(Edition::English, "VimagoDrukEN.exe", "VimagoPrintoutsEN.xml",
                 c.bytes ? &bytes : nullptr);
        EXPECT_EQ(d.result, TDesignerSession::StartResult::Unreadable) << c.what;
        ASSERT_EQ(d.shown.shown.size(), 1u) << c.what;
        EXPECT_EQ(d.shown.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(d.shown.shown[0].text.startsWith(
            designerText(Edition::English, designer_text::PrintoutsFileUnreadable)));
        EXPECT_TRUE(d.shown.shown[0].text.contains("VimagoPrintouts")) << c.what;
        EXPECT_FALSE(d.session.DocumentLoaded());
        EXPECT_EQ(d.session.templates().EntryCount(), 0);
        EXPECT_FALSE(d.session.CurrentPrintout());
        d.session.CommitEditedValue();
        d.session.Refresh();
        EXPECT_FALSE(d.session.Unsaved());
        if (c.bytes) {
            EXPECT_EQ(d.folder.read("VimagoPrintoutsEN.xml"), QByteArray(c.bytes)) << c.what;
        }
    }
}

// Without a usable "PrintXMLName" the Polish edition takes its own file.
TEST(DesignerStart, PolishFileFromTheSettings)
{
    ProgramFolder folder{{"VimagoPrintoutsPL.xml", "VimagoPrintoutsEN.xml", "P_PaszportIcon.bmp"}};
    RecordingMessages shown;
    ScopedMessageService service(&shown);
    struct Case {
        const char* setting;
        const char* file;
    };
    const Case cases[] = {
        {"VimagoPrintoutsEN.xml", "VimagoPrintoutsEN.xml"},
        {"../VimagoPrintoutsEN.xml", "VimagoPrintoutsPL.xml"},
        {"", "VimagoPrintoutsPL.xml"},
    };
    for (const Case& c : cases) {
        folder.write("vimago.ini", QByteArray("[Ustawienia]\nPrintXMLName=") + c.setting + "\n");
        TDesignerSession session(Edition::Polish);
        session.Start("VimagoDruk");
        EXPECT_EQ(session.PrintoutsFileName(), QLatin1String(c.file)) << c.setting;
    }
    // The capture program keeps the same rule (its main window's language test).
    for (const char* name : test::kNamesOutsideTheProgramFolder) {
        if (!QString::fromLatin1(name).contains('/') && QLatin1String(name) != QLatin1String(".") &&
            QLatin1String(name) != QLatin1String(".."))
            folder.write(name, folder.read("VimagoPrintoutsEN.xml"));
        folder.write("vimago.ini", QByteArray("[Ustawienia]\nPrintXMLName=") + name + "\n");
        TDesignerSession session(Edition::Polish);
        session.Start("VimagoDruk");
        EXPECT_EQ(session.PrintoutsFileName(), QLatin1String("VimagoPrintoutsPL.xml")) << name;
    }
}

// Entries keep their own elements: with two templates of one name, the second entry edits
// the second template, and the first selection is the first entry's own.
TEST(DesignerPanel, EditsLandOnTheEntrysOwnElement)
{
    const QByteArray bytes = kTwoNamedAlike;
    OnFile d(Edition::English, "VimagoDrukEN", "VimagoPrintoutsEN.xml", &bytes);
    ASSERT_EQ(d.result, TDesignerSession::StartResult::Ready);
    const auto& entries = d.session.templates();
    ASSERT_EQ(entries.EntryCount(), 2);
    EXPECT_EQ(d.session.CurrentPrintout(), entries.EntryElement(0));
    EXPECT_EQ(d.session.panel().control("eWidth")->text, "100");

    d.session.SelectTemplate(1);
    EXPECT_EQ(d.session.panel().control("eWidth")->text, "200");
    d.session.EditText("eWidth", "250");
    d.session.CommitEditedValue();
    EXPECT_EQ(attributeOf(entries.EntryElement(1), "Width"), "250");
    EXPECT_EQ(attributeOf(entries.EntryElement(0), "Width"), "100");
    EXPECT_EQ(attributeOf(entries.Elements()[1], "Width"), "1");  // the default template
}

// Filling and storing: decimal millimetres in either separator and a list value outside
// its choices come back as they were; "----" shows 300 and is kept for the printer.
TEST(DesignerPanel, StoringKeepsWhatTheOperatorDidNotEdit)
{
    QByteArray bytes = test::readFile(test::sourceDataFile("VimagoPrintoutsEN.xml"));
    bytes.replace("<Width Desc=\"Page width [mm]\" Value=\"100\"/>",
                  "<Width Desc=\"Page width [mm]\" Value=\"101,6\"/>");
    bytes.replace("<Height Desc=\"Page height [mm]\" Value=\"150\"/>",
                  "<Height Desc=\"Page height [mm]\" Value=\"152.4\"/>");
    bytes.replace("<PhotoCols Desc=\"Columns\" Value=\"2\"", "<PhotoCols Desc=\"Columns\" Value=\"12\"");
    OnFile d(Edition::English, "VimagoDrukEN", "VimagoPrintoutsEN.xml", &bytes);
    ASSERT_EQ(d.result, TDesignerSession::StartResult::Ready);
    const pugi::xml_node current = d.session.CurrentPrintout();
    EXPECT_EQ(d.session.panel().control("ePrintDPI")->value, 300);
    EXPECT_EQ(d.session.panel().control("ePhotoCols")->selected, -1);
    d.session.EditText("eMargin", "4,5");
    d.session.CommitEditedValue();
    EXPECT_EQ(attributeOf(current, "Width"), "101,6");
    EXPECT_EQ(attributeOf(current, "Height"), "152.4");
    EXPECT_EQ(attributeOf(current, "PhotoCols"), "12");
    EXPECT_EQ(attributeOf(current, "PrintDPI"), "----");
    EXPECT_EQ(attributeOf(current, "Margin"), "4,5");
    EXPECT_TRUE(d.session.Unsaved());
    EXPECT_EQ(d.session.report().Pages[0]->SizeMm(), QSizeF(101.6, 152.4));

    // Another output kind than the printer turns "----" into 300.
    d.session.EditSelection("ePrintDest", 1);
    EXPECT_EQ(d.session.ShownBands().at(1), "smbPrintDPI");
    d.session.CommitEditedValue();
    EXPECT_EQ(attributeOf(current, "PrintDest"), "BMP image");
    EXPECT_EQ(attributeOf(current, "PrintDPI"), "300");
    d.session.EditSelection("ePrintDest", 4);
    EXPECT_EQ(d.session.ShownBands(),
              (QStringList{"smbHeader", "smbJpegPhoto", "smbCommon", "JvScrollMaxBand1"}));
    // A DPI preset sets the spin edit.
    EXPECT_TRUE(d.session.ChooseDpiPreset(3));
    EXPECT_EQ(d.session.panel().control("ePrintDPI")->storedText(), "600");
}

// The name edited and left renames the list entry in place and keeps it selected.
TEST(DesignerPanel, RenamingInPlace)
{
    StartedDesigner d;
    d.session.SelectTemplate(2);
    d.view.renamed.clear();
    d.session.EditText("ePrintName", "Visa 50x50");
    d.session.CommitEditedValue();
    EXPECT_EQ(d.view.renamed, QList<int>{2});
    EXPECT_EQ(d.session.templates().EntryName(2), "Visa 50x50");
    EXPECT_EQ(d.session.selectedEntry(), 2);
    EXPECT_EQ(d.session.canvas().PrintoutName, "Visa 50x50");
    EXPECT_EQ(d.session.StatusVersion(), "  Changes!");
}

// Change tracking: edits set RefreshPending; leaving stores and marks changed; without
// automatic refresh the preview waits until the box is checked again.
TEST(DesignerPanel, ChangeTrackingAndRefresh)
{
    StartedDesigner d;
    d.session.SetAutoRefresh(false);
    d.session.EditText("eWidth", "120");
    EXPECT_TRUE(d.session.RefreshPending());
    EXPECT_FALSE(d.session.Unsaved());
    d.session.CommitEditedValue();
    EXPECT_TRUE(d.session.Unsaved());
    EXPECT_TRUE(d.session.RefreshPending());
    EXPECT_EQ(d.session.report().Pages[0]->SizeMm(), QSizeF(100, 150));
    d.session.SetAutoRefresh(true);
    EXPECT_FALSE(d.session.RefreshPending());
    EXPECT_EQ(d.session.report().Pages[0]->SizeMm(), QSizeF(120, 150));

    // Checking the box with an edit still in its control stores it and shows it.
    d.session.SetAutoRefresh(false);
    d.session.EditText("eWidth", "110");
    d.session.SetAutoRefresh(true);
    EXPECT_EQ(attributeOf(d.session.CurrentPrintout(), "Width"), "110");
    EXPECT_EQ(d.session.report().Pages[0]->SizeMm(), QSizeF(110, 150));

    // A switch of template first stores the edit still in a control.
    d.session.EditText("eHeight", "160");
    const pugi::xml_node before = d.session.CurrentPrintout();
    d.session.SelectTemplate(1);
    EXPECT_EQ(attributeOf(before, "Height"), "160");
    EXPECT_FALSE(d.session.RefreshPending());
}

TEST(DesignerPanel, OutOfMarginsStatus)
{
    StartedDesigner d;
    d.session.SetShowWarnings(false);
    d.session.EditText("eWidth", "60");
    d.session.CommitEditedValue();
    EXPECT_EQ(d.session.StatusMargins(), "WARNING! Out of margins");
    d.session.EditText("eWidth", "100");
    d.session.CommitEditedValue();
    EXPECT_EQ(d.session.StatusMargins(), "");
    // A value that does not convert is named in the status; the preview keeps its page.
    d.session.EditText("eWidth", "abc");
    d.session.CommitEditedValue();
    EXPECT_TRUE(d.session.StatusMargins().contains("abc")) << d.session.StatusMargins().toStdString();
}

// The close confirmation: only with unsaved changes, and only Yes closes.
TEST(DesignerClose, Confirmation)
{
    struct Case {
        bool unsaved;
        std::vector<MsgResult> answers;
        bool closes;
        size_t asked;
    };
    const Case cases[] = {
        {false, {}, true, 0},
        {true, {MsgResult::No}, false, 1},
        {true, {MsgResult::Cancel}, false, 1},
        {true, {}, false, 1},  // Enter on the default button
        {true, {MsgResult::Yes}, true, 1},
    };
    for (const Case& c : cases) {
        for (bool endAction : {false, true}) {
            StartedDesigner d;
            if (c.unsaved) d.session.MarkChanged();
            d.shown.answers = c.answers;
            const bool closes = endAction ? d.session.EndProgram() : d.session.ConfirmClose();
            EXPECT_EQ(closes, c.closes);
            ASSERT_EQ(d.shown.shown.size(), c.asked);
            if (c.asked) {
                EXPECT_EQ(d.shown.shown[0].kind, MsgKind::Confirmation);
                EXPECT_EQ(d.shown.shown[0].buttons, MsgButtons::YesNoDefaultNo);
                EXPECT_EQ(d.shown.shown[0].text,
                          "WARNING! Not saved changes. Are you sure to end program?");
            }
            // After the end action's Yes, closing the window asks no second question.
            if (endAction && closes) {
                EXPECT_TRUE(d.session.ConfirmClose());
                EXPECT_EQ(d.shown.shown.size(), c.asked);
            }
        }
    }
}

// Contour files: in the program folder stored by name, elsewhere by path, missing ones
// fall back to "Podstawowy.wmf"; a browse that is cancelled or names no file changes nothing.
TEST(DesignerContour, Resolution)
{
    StartedDesigner d;
    QTemporaryDir other;
    const QString outside = other.filePath("Own.wmf");
    QFile::copy(test::sourceDataFile("Podstawowy.wmf"), outside);
    d.folder.write("Broken.wmf", "not a metafile");
    struct Case {
        QString name;
        QString browseAnswer;
        bool browse;
        QString stored;
        bool loads;
    };
    const Case cases[] = {
        {"Podstawowy.wmf", "", false, "Podstawowy.wmf", true},
        {d.folder.file("Podstawowy.wmf"), "", false, "Podstawowy.wmf", true},
        {outside, "", false, outside, true},
        {"Missing.wmf", "", false, "Podstawowy.wmf", true},
        {"", "", false, "Podstawowy.wmf", true},
        {"Broken.wmf", "", false, "Broken.wmf", false},
        {"Podstawowy.wmf", outside, true, outside, true},
        {"Podstawowy.wmf", other.filePath("None.wmf"), true, "Podstawowy.wmf", true},
    };
    for (const Case& c : cases) {
        d.view.contourAnswer = c.browseAnswer;
        EXPECT_EQ(d.session.ResolveContourFile(c.name, c.browse), c.stored) << c.name.toStdString();
        EXPECT_EQ(d.session.contour().isNull(), !c.loads) << c.name.toStdString();
        EXPECT_EQ(d.session.ContourError().isEmpty(), c.loads) << c.name.toStdString();
    }
    // Browsing from the panel marks the edit.
    d.view.contourAnswer = outside;
    d.session.BrowseContour();
    EXPECT_EQ(d.session.panel().control("ePhotoPattern")->text, outside);
    EXPECT_TRUE(d.session.RefreshPending());
}

// A DOCTYPE with entities is not processed: nothing is read from elsewhere and the
// reference stays text.
TEST(DesignerStart, NoDtdOrExternalEntities)
{
    QTemporaryDir elsewhere;
    test::writeFile(elsewhere.filePath("secret.txt"), "SECRET");
    const QByteArray xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE VimagoPrint [<!ENTITY x SYSTEM \"file://" +
        elsewhere.filePath("secret.txt").toUtf8() +
        "\"><!ENTITY y \"YYYY\">]>\n<VimagoPrint version=\"01.60.000\">"
        "<Printout PrintoutName=\"Defa1.0.000\"/><Printout PrintoutName=\"A\">"
        "<PrintName Desc=\"n\" Value=\"&x;&y;\"/></Printout></VimagoPrint>";
    OnFile d(Edition::English, "VimagoDrukEN", "VimagoPrintoutsEN.xml", &xml);
    ASSERT_EQ(d.result, TDesignerSession::StartResult::Ready);
    const QString name = d.session.panel().control("ePrintName")->text;
    EXPECT_FALSE(name.contains("SECRET"));
    EXPECT_FALSE(name.contains("YYYY"));
}

// Each edition speaks its language in Qt's own texts too: a question box's buttons and the
// print dialog's labels.
TEST(DesignerStart, QtsOwnTextsInTheEditionsLanguage)
{
    const struct {
        Edition edition;
        const char* executable;
        const char* printouts;
        QStringList texts;
    } cases[] = {
        {Edition::Polish, "VimagoDruk", "VimagoPrintoutsPL.xml", {"&Tak", "&Nie", "&Nazwa:", "&Opcje >>"}},
        {Edition::English, "VimagoDrukEN", "VimagoPrintoutsEN.xml", {"&Yes", "&No", "&Name:", "&Options >>"}},
        {Edition::French, "VimagoDrukFR", "VimagoPrintoutsFR.xml", {"&Oui", "&Non", "&Nom :", "Annuler"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        const QByteArray printouts = test::readFile(test::sourceDataFile(c.printouts));
        OnFile d(c.edition, c.executable, c.printouts, &printouts,
                 {"English.ini", "French.ini", "P_PaszportIcon.bmp", "Podstawowy.wmf"});
        ASSERT_EQ(d.result, TDesignerSession::StartResult::Ready);
        QStringList shown;
        WidgetMessages boxes;
        ScopedMessageService real(&boxes);
        test::whenModal<QMessageBox>([&](QMessageBox& box) {
            for (const QAbstractButton* b : box.findChildren<QAbstractButton*>())
                shown << b->text();
            box.reject();
        });
        messages().show(MsgKind::Confirmation, QString(), QStringLiteral("?"), MsgButtons::YesNo);
        QPrinter printer;
        QPrintDialog dialog(&printer);
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            shown << l->text();
        for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
            shown << b->text();
        for (const QString& t : c.texts)
            EXPECT_TRUE(shown.contains(t)) << t.toStdString() << " in " << shown.join('|').toStdString();
    }
    UseQtTexts(QLocale::English);
}
