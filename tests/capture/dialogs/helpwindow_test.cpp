/*
 * Tests the help dialog and its logic. THelpLogic maps a language file name to a help file,
 * formats a file version, and loads RTF help into a QTextDocument, returning a Load result.
 * TfrmHelp uses these when shown and takes its captions from the language file it is given. The
 * HelpWindow fixture resets the language file to an empty name after each test, so later tests
 * start from the built-in texts. Help files come from the source data folder, or are copied into a
 * temporary program folder.
 */
#include "capture/dialogs/helpwindow.h"
#include "common/langfile.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

using namespace vimago;
using Load = THelpLogic::Load;

namespace {

// The four help files copied into the program folder for the window tests.
const char* const kHelpFiles[] = {"pomocvm.rtf", "pomocvmEN.rtf", "pomocvmFR.rtf",
                                  "pomocvmNL.rtf"};

class HelpWindow : public ::testing::Test {
protected:
    void TearDown() override { OpenLanguageFile(QString()); }
};

}  // namespace

TEST(HelpLogic, HelpFileByLanguageFile)
{
    // Only the file name decides, case-insensitively, and a full path is reduced to that name.
    // Polish, English, French and Dutch map to their own files. An unknown name, an empty string
    // or a name without .ini falls back to pomocvm.rtf.
    const struct {
        const char* languageFile;
        const char* helpFile;
    } cases[] = {
        {"Polish.ini", "pomocvm.rtf"},   {"English.ini", "pomocvmEN.rtf"},
        {"French.ini", "pomocvmFR.rtf"}, {"Dutch.ini", "pomocvmNL.rtf"},
        {"dutch.INI", "pomocvmNL.rtf"},  {"Custom.ini", "pomocvm.rtf"},
        {"German.ini", "pomocvm.rtf"},   {"", "pomocvm.rtf"},
        {"English", "pomocvm.rtf"},      {"C:\\Vimago\\French.ini", "pomocvmFR.rtf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languageFile);
        EXPECT_EQ(THelpLogic::HelpFileName(QString::fromLatin1(c.languageFile)),
                  QLatin1String(c.helpFile));
    }
    test::ProgramFolder folder;
    // HelpFilePath places the chosen file name in the program folder.
    EXPECT_EQ(THelpLogic::HelpFilePath("English.ini"), folder.file("pomocvmEN.rtf"));
}

TEST(HelpLogic, VersionText)
{
    // Four numbers joined by dots after "v. "; with no version the text is empty.
    EXPECT_EQ(THelpLogic::VersionText(FileVersion{1, 60, 0, 0}), "v. 1.60.0.0");
    EXPECT_EQ(THelpLogic::VersionText(FileVersion{65535, 2, 3, 4711}), "v. 65535.2.3.4711");
    EXPECT_EQ(THelpLogic::VersionText(std::nullopt), QString());
}

// Each shipped help file reads whole, has several headed paragraphs and keeps its letters.
TEST(HelpLogic, ShippedHelpFilesRead)
{
    // words is a heading phrase each language's text must contain.
    const struct {
        const char* file;
        QString letters;   // characters the language's text must contain
        QString words;
    } cases[] = {
        {"pomocvm.rtf", QStringLiteral("ąćęłńóśźż"), QStringLiteral("Zdjęcie krok po kroku")},
        {"pomocvmEN.rtf", QStringLiteral("–"), QStringLiteral("A photo step by step")},
        {"pomocvmFR.rtf", QStringLiteral("éèàçù«»"), QStringLiteral("Une photo pas à pas")},
        {"pomocvmNL.rtf", QStringLiteral("éó"), QStringLiteral("Een foto stap voor stap")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QTextDocument doc;
        // Each file loads fully, giving more than 15 blocks and more than 2500 characters.
        EXPECT_EQ(THelpLogic::LoadHelp(test::sourceDataFile(c.file), doc), Load::Shown);
        const QString text = doc.toPlainText();
        EXPECT_GT(doc.blockCount(), 15);
        EXPECT_GT(text.size(), 2500);
        EXPECT_TRUE(text.contains(c.words));
        EXPECT_TRUE(text.contains("VimagoDruk"));
        for (QChar ch : c.letters)
            EXPECT_TRUE(text.contains(ch)) << QString(ch).toStdString();
        // No replacement characters, no backslashes and no font name show that control words and
        // the font table stayed out of the plain text.
        EXPECT_FALSE(text.contains(QChar(0xFFFD)));
        EXPECT_FALSE(text.contains('\\'));
        EXPECT_FALSE(text.contains("Arial"));   // the font table stays out of the text
        // Headings are bold, the body is not.
        int bold = 0, plain = 0;
        // Counts text fragments by weight, so both bold headings and plain body text must be
        // present.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                ++(it.fragment().charFormat().fontWeight() == QFont::Bold ? bold : plain);
        EXPECT_GT(bold, 10);
        EXPECT_GT(plain, 10);
    }
}

TEST(HelpLogic, MissingUnreadableAndDamagedFiles)
{
    test::ProgramFolder folder;
    folder.write("damaged.rtf", "{\\rtf1 Pomoc dla {\\b operat");
    folder.write("notrtf.rtf", "just text");
    const struct {
        const char* name;
        Load load;
        QString text;
    } cases[] = {
        {"absent.rtf", Load::Missing, "Nie znaleziono pliku pomocy: " + folder.file("absent.rtf")},
        {"notrtf.rtf", Load::Unreadable,
         QStringLiteral("Nie można odczytać pliku pomocy: ") + folder.file("notrtf.rtf")},
        {"damaged.rtf", Load::ShownDamaged, "Pomoc dla operat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        // Seeds old text, so each case proves the document is overwritten.
        doc.setPlainText("previous");
        EXPECT_EQ(THelpLogic::LoadHelp(folder.file(c.name), doc), c.load);
        EXPECT_EQ(doc.toPlainText(), c.text);
    }
}

TEST_F(HelpWindow, WindowDefinition)
{
    test::ProgramFolder folder;
    TfrmHelp form(QString(), nullptr, FileVersion{1, 60, 0, 0});
    EXPECT_EQ(form.objectName(), "frmHelp");
    EXPECT_EQ(form.windowTitle(), "Pomoc");
    EXPECT_EQ(form.size(), QSize(703, 479));
    // Equal minimum and maximum size mean the window cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.richHelp->objectName(), "richHelp");
    EXPECT_TRUE(form.richHelp->isReadOnly());
    // The browser is read-only and follows no links, internal or external.
    EXPECT_FALSE(form.richHelp->openLinks());
    EXPECT_FALSE(form.richHelp->openExternalLinks());
    EXPECT_EQ(form.lblVersion->objectName(), "lblVersion");
    // The label keeps its design text until the window is shown.
    EXPECT_EQ(form.lblVersion->text(), "Wersja: ");
    EXPECT_EQ(form.imgLogo->objectName(), "imgLogo");
    EXPECT_EQ(form.btnClose->objectName(), "btnClose");
    EXPECT_EQ(form.pnlBottom->height(), 41);
}

TEST_F(HelpWindow, ShowingLoadsTheLanguagesHelpAndVersion)
{
    const struct {
        const char* languageFile;
        const char* caption;
        const char* close;
        const char* words;
    } cases[] = {
        {"Polish.ini", "Pomoc", "Zamknij", "Zdjęcie krok po kroku"},
        {"English.ini", "Help", "Close", "A photo step by step"},
        {"French.ini", "Aide", "Fermer", "Une photo pas à pas"},
        {"Dutch.ini", "Help", "Sluiten", "Een foto stap voor stap"},
        {"Other.ini", "Pomoc", "Zamknij", "Zdjęcie krok po kroku"},
    };
    QStringList files = {"Polish.ini", "English.ini", "French.ini", "Dutch.ini"};
    for (const char* f : kHelpFiles)
        files << QString::fromLatin1(f);
    test::ProgramFolder folder(files);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languageFile);
        TfrmHelp form(QString::fromLatin1(c.languageFile), nullptr, FileVersion{2, 5, 1, 42});
        form.show();
        EXPECT_EQ(form.lastLoad(), Load::Shown);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form.btnClose->text(), QString::fromUtf8(c.close));
        EXPECT_TRUE(form.richHelp->toPlainText().contains(QString::fromUtf8(c.words)));
        // The file version, four numbers, replaces the translated design text.
        EXPECT_EQ(form.lblVersion->text(), "v. 2.5.1.42");
        // Close hides the window, so the next case starts with a new form.
        form.btnClose->click();
        EXPECT_FALSE(form.isVisible());
    }
}

// Without a version argument, the label shows the program's own file version.
TEST_F(HelpWindow, ProgramVersionByDefault)
{
    test::ProgramFolder folder({"pomocvm.rtf"});
    TfrmHelp form{QString()};
    form.FormShow();
    EXPECT_EQ(form.lblVersion->text(), THelpLogic::VersionText(programFileVersion()));
    EXPECT_TRUE(form.lblVersion->text().startsWith("v. "));
}

TEST_F(HelpWindow, MissingHelpFileIsReportedAndTheWindowCloses)
{
    // Only the language file is present, so pomocvmEN.rtf is missing.
    test::ProgramFolder folder({"English.ini"});
    RecordingMessages shown;
    ScopedMessageService scoped(&shown);
    TfrmHelp form("English.ini", nullptr, FileVersion{1, 0, 0, 0});
    form.show();
    EXPECT_EQ(form.lastLoad(), Load::Missing);
    // Visibility is checked only after processEvents, so the close may be queued. The dialog ends
    // rejected, and the error text comes from the English file.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(shown.shown[0].text, "Help file not found: " + folder.file("pomocvmEN.rtf"));
}
