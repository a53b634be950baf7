/*
 * Tests how language files are opened, looked up and applied to windows, and how translation
 * templates are written from windows. A fixture writes ini text into a temporary program folder
 * and opens it by bare name. TranslateForms then sets texts on the test window from
 * makeLangWindow, and WriteLanguageTemplate writes a window's translatable texts as keys of a
 * section named after the window. Stored line breaks travel as the token "*|*", which LangText
 * turns into CR LF and controls show as LF. Results are read back through IniDocument or the
 * controls' own getters.
 */
#include "common/langfile.h"
#include "common/radiogroup.h"
#include "platform/codepage.h"
#include "platform/inifile.h"
#include "tests/common/langwindow.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

// Folder of the golden ini files; the path is fixed at build time from the source folder.
const QString kFixtures = QStringLiteral(VIMAGO_SOURCE_DIR "/tests/common/fixtures/");

// Every test leaves no language file open behind it.
struct LangFixture : ::testing::Test {
    // Temporary program folder, the only place OpenLanguageFile finds files, and only by bare
    // name.
    test::ProgramFolder folder;
    // Clearing the current file here keeps a file opened by one test from changing the texts
    // another test expects.
    void TearDown() override { OpenLanguageFile(QString()); }
    // Writes the bytes under the given name in the program folder and opens that file, which makes
    // it the current language file; a null result means it did not open.
    LanguageFilePtr open(const QByteArray& bytes, const QString& name = "English.ini")
    {
        folder.write(name, bytes);
        return OpenLanguageFile(name);
    }
};

}  // namespace

// "*|*" stands for one CR LF pair. Each case is checked in both directions, including breaks at
// either end and the empty string.
TEST(LineBreaks, EncodeAndDecode)
{
    struct Case {
        QString decoded;
        QString encoded;
    } cases[] = {
        {"a\r\nb\r\nc", "a*|*b*|*c"},
        {"\r\nstart", "*|*start"},
        {"end\r\n", "end*|*"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeLineBreaks(c.encoded), c.decoded) << qPrintable(c.encoded);
        EXPECT_EQ(EncodeLineBreaks(c.decoded), c.encoded) << qPrintable(c.encoded);
    }
    // A lone CR or LF stays; one pass never makes a new occurrence.
    EXPECT_EQ(EncodeLineBreaks("a\rb\nc"), QString("a\rb\nc"));
    // Decoding scans left to right without re-reading what it has matched. In "**|*|*" the first
    // match starts at the second character and takes the star that a later "*|*" would need. The
    // result is "*", then CR LF, then "|*".
    EXPECT_EQ(DecodeLineBreaks("**|*|*"), QString("*\r\n|*"));
    EXPECT_EQ(DecodeLineBreaks("x*|*y*|*z").count("\r\n"), 2);
}

TEST_F(LangFixture, TemplateOfAWindowMatchesTheGoldenFile)
{
    // The file already holds another section and an older caption for the window, so the golden
    // file also fixes how that earlier content is merged with the newly written section.
    folder.write("Custom.ini", "[Kept]\nOther=stays\n[frmTest]\nfrmTest.Caption=alt\n");
    test::LangWindow w = test::makeLangWindow();
    ASSERT_TRUE(WriteLanguageTemplate({w.window.get()}, folder.file("Custom.ini")));
    EXPECT_EQ(QString::fromUtf8(folder.read("Custom.ini")),
              QString::fromUtf8(test::readFile(kFixtures + "Custom.ini")));
}

TEST_F(LangFixture, ApplicationTemplateGoesToCustomIniInTheProgramFolder)
{
    test::LangWindow w = test::makeLangWindow();
    // Called with no windows, it writes the application's windows to Custom.ini in the program
    // folder; the test window only needs to exist.
    ASSERT_TRUE(WriteLanguageTemplate());
    const IniDocument doc = IniDocument::load(folder.file("Custom.ini"));
    // The label's Polish text contains the token literally, and the template keeps it as it is.
    EXPECT_EQ(doc.value("frmTest", "frmTest.lblName.Caption"), QString("Imię*|*i nazwisko"));
    // Qt's own windows (none named) are not listed.
    for (const QString& s : doc.sections())
        EXPECT_FALSE(s.isEmpty());
}

TEST_F(LangFixture, RoundTripThroughTheTemplateSetsEveryText)
{
    // Written from the Polish window, every value edited, read back into a fresh window.
    {
        // The source window is destroyed before the file is edited; the translation below goes to
        // a new window.
        test::LangWindow polish = test::makeLangWindow();
        ASSERT_TRUE(WriteLanguageTemplate({polish.window.get()}, folder.file("Custom.ini")));
    }
    IniDocument edited = IniDocument::load(folder.file("Custom.ini"));
    const auto entries = edited.entries("frmTest");
    // The test window yields 26 template entries, so a change in makeLangWindow or in what the
    // template writes shows up here first.
    ASSERT_EQ(entries.size(), 26);
    for (const auto& kv : entries)
        edited.setValue("frmTest", kv.first, "EN " + kv.second);
    // outStatus has no template entry, so its key is added by hand to show it is still translated
    // when the file holds one.
    edited.setValue("frmTest", "frmTest.outStatus.Caption", "EN status");
    ASSERT_TRUE(edited.save(folder.file("English.ini")));

    test::LangWindow w = test::makeLangWindow();
    const LanguageFilePtr file = OpenLanguageFile("English.ini");
    ASSERT_TRUE(file);
    // The null window in the list must be skipped without stopping the windows after it.
    TranslateForms({nullptr, w.window.get()}, file);

    EXPECT_EQ(w.window->windowTitle(), QString("EN Okno testowe"));
    // The template stored "*|*", and applied to a label it becomes a plain LF.
    EXPECT_EQ(w.lblName->text(), QString("EN Imię\ni nazwisko"));
    EXPECT_EQ(w.btnSave->toolTip(), QString("EN Zapisuje\nplik"));
    EXPECT_EQ(w.miFile->title(), QString("EN &Plik"));
    EXPECT_EQ(w.miOpen->text(), QString("EN &Otwórz..."));
    EXPECT_EQ(w.miOpen->statusTip(), QString("EN Otwiera zdjęcie"));
    EXPECT_EQ(w.rgOutput->item(2), QString("EN Plik JPEG"));
    EXPECT_EQ(w.rgOutput->title(), QString("EN Wyjście"));
    // Memo lines are keyed one by one, so each line got its own prefix.
    EXPECT_EQ(w.mInfo->toPlainText(), QString("EN Pierwsza linia\nEN Druga linia"));
    EXPECT_EQ(w.cbPaper->itemText(1), QString("EN 10 x 15 cm"));
    EXPECT_EQ(w.pcPages->tabText(0), QString("EN Ogólne"));
    EXPECT_EQ(w.lblInside->text(), QString("EN W zakładce"));
    // Not written to the template, but translated when the file has a key for it.
    EXPECT_EQ(w.outStatus->text(), QString("EN status"));
    // mBound had no template entry, so it keeps its Polish text.
    EXPECT_EQ(w.mBound->toPlainText(), QString("związana"));

    // The translated window writes back exactly the edited texts.
    ASSERT_TRUE(WriteLanguageTemplate({w.window.get()}, folder.file("Again.ini")));
    const IniDocument again = IniDocument::load(folder.file("Again.ini"));
    for (const auto& kv : entries)
        EXPECT_EQ(again.value("frmTest", kv.first), "EN " + kv.second) << qPrintable(kv.first);
}

// One file exercises the per-property rules. Section and key names match without regard to case,
// but a memo line's value is compared case-sensitively.
TEST_F(LangFixture, CaptionsHintsAndLinesByTheirRules)
{
    test::LangWindow w = test::makeLangWindow();
    w.mInfo->setPlainText("one\ntwo");
    const LanguageFilePtr file = open(
        "[FRMTEST]\r\n"
        "FRMTEST.LBLNAME.CAPTION=Upper*|*case\r\n"
        "frmtest.btnsave.caption=\r\n"        // empty: keeps the caption
        "frmTest.btnSave.Hint=\r\n"           // empty: keeps the hint
        "frmTest.mInfo.Lines[0]=\r\n"         // empty: empties the line
        "frmTest.mInfo.lines[1]=a*|*b\r\n"    // set unchanged
        "frmTest.mInfo.lines[2]=added?\r\n"   // beyond the count: nothing
        "frmTest.mNotes.lines[0]=fsdef\r\n"   // keeps
        "frmTest.mNotes.lines[1]=FSDEF\r\n"   // case-sensitive: replaces
        "frmTest.mBound.lines[0]=bound\r\n"   // data-bound memo: left alone
        "frmTest.rgOutput.items[1]=\r\n"      // empty item: kept
        "frmTest.rgOutput.items[3]=fourth\r\n"
        "frmTest.cbPaper.ITEMS[0]=Letter\r\n"
        "frmTest.sbZoom.Caption=Zoom*|*in\r\n");
    ASSERT_TRUE(file);
    TranslateForms({w.window.get()}, file);
    EXPECT_EQ(w.lblName->text(), QString("Upper\ncase"));
    EXPECT_EQ(w.btnSave->text(), QString("&Zapisz"));
    EXPECT_EQ(w.btnSave->toolTip(), QString("Zapisuje\nplik"));
    EXPECT_EQ(w.mInfo->toPlainText(), QString("\na*|*b"));
    EXPECT_EQ(w.mNotes->toPlainText(), QString("mNotes\nFSDEF"));
    EXPECT_EQ(w.mBound->toPlainText(), QString("związana"));
    // Items 0 and 2 had no keys, item 1's value was empty and item 3 is past the end, so the three
    // items come through unchanged.
    EXPECT_EQ(w.rgOutput->items(), QStringList({"Drukarka", "Plik BMP", "Plik JPEG"}));
    // Setting item 0 replaces its text without adding items.
    EXPECT_EQ(w.cbPaper->count(), 2);
    EXPECT_EQ(w.cbPaper->itemText(0), QString("Letter"));
    // A tool button is treated as a button, so the token in its caption becomes an LF.
    EXPECT_EQ(w.sbZoom->text(), QString("Zoom\nin"));
    // The file has no frmTest.Caption key, so the title stays.
    EXPECT_EQ(w.window->windowTitle(), QString("Okno testowe"));
}

// The open file has no section for the window, yet TranslateForms still turns "*|*" in existing
// captions into LF for labels and push buttons; a check box keeps the token.
TEST_F(LangFixture, DefinedCaptionsBreakIntoLinesOnlyForLabelsAndButtons)
{
    test::LangWindow w = test::makeLangWindow();
    w.btnSave->setText("Zapisz*|*teraz");
    w.chkExif->setText("Zapisz*|*EXIF");
    ASSERT_TRUE(open("[Misc]\nx=y\n"));
    TranslateForms({w.window.get()}, CurrentLanguageFile());
    EXPECT_EQ(w.lblName->text(), QString("Imię\ni nazwisko"));
    EXPECT_EQ(w.btnSave->text(), QString("Zapisz\nteraz"));
    EXPECT_EQ(w.chkExif->text(), QString("Zapisz*|*EXIF"));
}

// Checks which texts the template leaves out: a caption equal to its control's name, a caption of
// "-", the separator action, a memo whose first line is its own name, the data-bound memo and a
// plain widget without a tooltip.
TEST_F(LangFixture, TemplateSkipsOwnNamesSeparatorsAndOutComponents)
{
    test::LangWindow w = test::makeLangWindow();
    w.btnSave->setText("-");
    w.window->setWindowTitle("frmTest");
    ASSERT_TRUE(WriteLanguageTemplate({w.window.get()}, folder.file("Custom.ini")));
    const IniDocument doc = IniDocument::load(folder.file("Custom.ini"));
    const QStringList keys = doc.keys("frmTest");
    for (const char* absent : {"frmTest.Caption", "frmTest.btnSave.Caption", "frmTest.N1.Caption",
                               "frmTest.miSelf.Caption", "frmTest.lblSame.Caption",
                               "frmTest.outStatus.Caption", "frmTest.mNotes.Lines[0]",
                               "frmTest.mBound.Lines[0]", "frmTest.pnlTitle.Hint"})
        EXPECT_FALSE(keys.contains(absent)) << absent;
    // OutUpper is written while outStatus is not, so the distinction depends on case.
    EXPECT_TRUE(keys.contains("frmTest.OutUpper.Caption"));
    // btnSave's hint is still written when its "-" caption is skipped.
    EXPECT_TRUE(keys.contains("frmTest.btnSave.Hint"));

    // An empty window caption is written, empty.
    w.window->setWindowTitle(QString());
    ASSERT_TRUE(WriteLanguageTemplate({w.window.get()}, folder.file("Custom.ini")));
    EXPECT_EQ(IniDocument::load(folder.file("Custom.ini")).value("frmTest", "frmTest.Caption"),
              QString());
}

// Leading blanks and double quotes must survive writing and opening again; for example, "
// Wczytaj" keeps both blanks and "\"EXIF\"" keeps its quotes.
TEST_F(LangFixture, TemplateKeepsLeadingBlanksAndQuotes)
{
    test::LangWindow w = test::makeLangWindow();
    w.btnSave->setText("  Wczytaj");
    w.chkExif->setText("\"EXIF\"");
    w.cbPaper->setItemText(0, " elementów");
    ASSERT_TRUE(WriteLanguageTemplate({w.window.get()}, folder.file("English.ini")));
    const LanguageFilePtr file = OpenLanguageFile("English.ini");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->value("frmTest", "frmTest.btnSave.Caption"), QString("  Wczytaj"));
    EXPECT_EQ(file->value("frmTest", "frmTest.chkExif.Caption"), QString("\"EXIF\""));
    EXPECT_EQ(file->value("frmTest", "frmTest.cbPaper.Items[0]"), QString(" elementów"));
}

TEST_F(LangFixture, TemplateWriteFailureReportsFalseAndKeepsNothingHalfWritten)
{
    test::LangWindow w = test::makeLangWindow();
    folder.write("Custom.ini", "[frmTest]\nfrmTest.Caption=old\n");
    // The existing file is made read-only, so writing over it must fail.
    QFile::setPermissions(folder.file("Custom.ini"), QFileDevice::ReadOwner);
    EXPECT_FALSE(WriteLanguageTemplate({w.window.get()}, folder.file("Custom.ini")));
    QFile::setPermissions(folder.file("Custom.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The old content must be intact byte for byte: the failed write left no partial file in its
    // place.
    EXPECT_EQ(folder.read("Custom.ini"), QByteArray("[frmTest]\nfrmTest.Caption=old\n"));
}

// With no file open, LangText returns its default. Once a file is open, keys match in any case, an
// empty value wins over the default, "*|*" becomes CR LF, and keys outside Misc are not seen.
TEST_F(LangFixture, LangTextFallsBackToTheBuiltInDefault)
{
    EXPECT_EQ(LangText("Brak zdjęcia", "sNoPhoto"), QString("Brak zdjęcia"));
    ASSERT_TRUE(open("[Misc]\nsNoPhoto=No photo\nsEmpty=\nsTwo=one*|*two\n[Other]\nsPixels=x\n"));
    struct Case {
        const char* key;
        QString expected;
    } cases[] = {
        {"sNoPhoto", "No photo"},
        {"SNOPHOTO", "No photo"},
        {"sEmpty", ""},
        {"sTwo", "one\r\ntwo"},
        {"sPixels", "pikseli"},  // only section Misc counts
        {"sMissing", "pikseli"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LangText("pikseli", c.key), c.expected) << c.key;
        // MiscText must give the same result as LangText in every case.
        EXPECT_EQ(MiscText("pikseli", c.key), c.expected) << c.key;
    }
    // As in every ini file: the first section of a name and its first key count.
    ASSERT_TRUE(open("[Misc]\nk=first\nk=second\n[MISC]\nk=third\nj=later\n"));
    EXPECT_EQ(LangText("d", "k"), QString("first"));
    EXPECT_EQ(LangText("d", "j"), QString("d"));
    // A name that is not there clears the current file.
    EXPECT_FALSE(OpenLanguageFile("Klingon.ini"));
    EXPECT_FALSE(CurrentLanguageFile());
    EXPECT_EQ(CurrentLanguageFileName(), QString());
    EXPECT_EQ(LangText("Brak zdjęcia", "sNoPhoto"), QString("Brak zdjęcia"));
}

// A refused settings entry says why in the operator's language: the shipped files' texts, the
// Polish default with none open.
TEST_F(LangFixture, RefusedSettingsEntriesSayWhyInTheLanguage)
{
    // Settings file in the program folder; every write below must be refused, so it is never
    // created.
    const QString settings = folder.file("vimago.ini");
    // Tries to write the entry, expects the write to be refused and returns the error text.
    const auto refused = [&](const char* section, const char* key, const char* value) {
        QString error;
        EXPECT_FALSE(writeProfileString(section, key, value, settings, &error));
        return error;
    };
    // No language file is open yet, so the message comes from the Polish default.
    EXPECT_EQ(refused("Misc", "K", "a\nb"),
              QString("Wartość K w sekcji [Misc] zawiera koniec wiersza"));
    struct Case { const char* file; const char* lineBreak; const char* badKey; };
    const Case cases[] = {
        {"Polish.ini", "Wartość K w sekcji [Misc] zawiera koniec wiersza",
         "Niepoprawna nazwa klucza \"K=1\" w sekcji [Misc]"},
        {"English.ini", "The value of K in section [Misc] contains a line break",
         "Invalid key name \"K=1\" in section [Misc]"},
        {"French.ini", "La valeur de K dans la section [Misc] contient un saut de ligne",
         "Nom de clé \"K=1\" non valide dans la section [Misc]"},
        {"Dutch.ini", "De waarde van K in sectie [Misc] bevat een regeleinde",
         "Ongeldige sleutelnaam \"K=1\" in sectie [Misc]"},
    };
    for (const Case& c : cases) {
        // Each shipped file is written into the program folder under its own name and opened,
        // which makes its texts the current ones.
        ASSERT_TRUE(open(test::readFile(test::sourceDataFile(c.file)), c.file)) << c.file;
        // A lone CR counts as a line break just as LF does.
        EXPECT_EQ(refused("Misc", "K", "a\rb"), QString(c.lineBreak)) << c.file;
        EXPECT_EQ(refused("Misc", "K=1", "v"), QString(c.badKey)) << c.file;
        // A section name containing "]" is also refused. Only its quoted name is checked, since
        // the words around it vary by language.
        EXPECT_TRUE(refused("Mi]sc", "K", "v").contains("\"Mi]sc\"")) << c.file;
    }
    EXPECT_FALSE(QFile::exists(settings));
}

// Names with a folder part in either slash style, parent references and the empty name are all
// refused, even though the file exists in the subfolder.
TEST_F(LangFixture, OnlyBareFileNamesInTheProgramFolderOpen)
{
    QDir(folder.path()).mkdir("sub");
    folder.write("sub/English.ini", "[Misc]\nk=v\n");
    for (const char* name : {"sub/English.ini", "../English.ini", "sub\\English.ini", "", ".."})
        EXPECT_FALSE(OpenLanguageFile(name)) << name;
    folder.write("English.ini", "[Misc]\nk=v\n");
    const LanguageFilePtr file = OpenLanguageFile("English.ini");
    ASSERT_TRUE(file);
    // path() gives the full path inside the program folder, while CurrentLanguageFileName() gives
    // the bare name.
    EXPECT_EQ(file->path(), folder.file("English.ini"));
    EXPECT_EQ(CurrentLanguageFileName(), QString("English.ini"));
}

// A file whose bytes are not valid UTF-8 is decoded as Windows-1250, for Misc texts and window
// texts alike.
TEST_F(LangFixture, Windows1250FileIsReadCorrectly)
{
    const QString polish = QStringLiteral("Zażółć gęślą jaźń – próba");
    QByteArray bytes = "[Misc]\r\nsNoPhoto=" + toCp1250(polish) + "\r\n[frmTest]\r\nfrmTest.Caption=" +
                       toCp1250(QStringLiteral("Okno główne")) + "\r\n";
    // Guards the premise: if these bytes were valid UTF-8, the code-page path would not be
    // reached.
    ASSERT_FALSE(QString::fromUtf8(bytes).toUtf8() == bytes);  // really not UTF-8
    ASSERT_TRUE(open(bytes, "Polish.ini"));
    EXPECT_EQ(LangText("x", "sNoPhoto"), polish);
    test::LangWindow w = test::makeLangWindow();
    TranslateForms({w.window.get()}, CurrentLanguageFile());
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Okno główne"));
}

// The file is read once when opened, so an edit on disk shows only after it is opened again.
TEST_F(LangFixture, EditsTakeEffectAtTheNextOpening)
{
    ASSERT_TRUE(open("[Misc]\nk=first\n"));
    folder.write("English.ini", "[Misc]\nk=second\n");
    EXPECT_EQ(LangText("d", "k"), QString("first"));  // held in memory
    ASSERT_TRUE(OpenLanguageFile("English.ini"));
    EXPECT_EQ(LangText("d", "k"), QString("second"));
}

// Control properties are reached by their ini names. A property exists only for a named control of
// a kind that has it, and DataField only where the control carries it as a Qt dynamic property.
TEST(TextProperties, ByNameThroughTheControlTable)
{
    test::LangWindow w = test::makeLangWindow();
    EXPECT_TRUE(HasNamedProperty(w.lblName, "Caption"));
    EXPECT_TRUE(HasNamedProperty(w.eName, "Hint"));
    EXPECT_FALSE(HasNamedProperty(w.eName, "Caption"));
    EXPECT_FALSE(HasNamedProperty(w.cbPaper, "Caption"));
    EXPECT_TRUE(HasNamedProperty(w.mBound, "DataField"));
    EXPECT_FALSE(HasNamedProperty(w.mInfo, "DataField"));
    QLabel unnamed("x");
    // A label with no object name has no named properties.
    EXPECT_FALSE(HasNamedProperty(&unnamed, "Caption"));

    // The getter returns the tooltip with its LF written as "*|*".
    EXPECT_EQ(GetTextProperty(w.btnSave, "Hint"), QString("Zapisuje*|*plik"));
    // A line edit has no Caption, so the getter gives an empty string.
    EXPECT_EQ(GetTextProperty(w.eName, "Caption"), QString());
    SetTextProperty(w.gbOptions, "Caption", "Two*|*lines");
    EXPECT_EQ(w.gbOptions->title(), QString("Two\nlines"));
    // An empty value is ignored, as in TranslateForms, so the title keeps both lines.
    SetTextProperty(w.gbOptions, "Caption", "");
    EXPECT_EQ(w.gbOptions->title(), QString("Two\nlines"));
    SetTextProperty(w.mBound, "DataField", "Inne");
    EXPECT_EQ(w.mBound->property("DataField").toString(), QString("Inne"));
}
