/*
 * Tests reading the printouts list from the XML file that the canvas points at, and choosing one
 * printout from it. Each test checks the names read, the tooNew and upgraded flags, the file's
 * bytes afterwards and the messages collected by the fixture. The version in the file decides the
 * road: a newer file is refused with a message but still listed, and an older one is upgraded and
 * written back. The selection tests check the caption, photo-only flag, background requirement,
 * aspect and pattern file that each printout gives the canvas.
 */
#include "tests/capture/mainwindow/printoutoutput_test.h"

using namespace vimago;
using namespace vimago::test;

namespace {

using PrintoutList_ = OutputFixture;

TEST_F(PrintoutList_, NamesOfTheFileWithoutTheDefault)
{
    // The fixture's file holds five printouts, listed in file order.
    const PrintoutList list = LoadPrintoutList(canvas);
    EXPECT_EQ(list.names, (QStringList{"Sheet printer", "Sheet BMP", "Sheet JPEG", "Sheet TIFF",
                                       "Photo EXIF"}));
    EXPECT_FALSE(list.tooNew);
    EXPECT_FALSE(list.upgraded);
    EXPECT_TRUE(messages.shown.empty());

    canvas.XmlFileName.clear();  // no language, so no printouts file
    EXPECT_TRUE(LoadPrintoutList(canvas).names.isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PrintoutList_, FileOfANewerProgramAsksToEnd)
{
    // 01.70.000 is newer than the program handles. The bytes are read first to prove that the
    // refused file is not rewritten.
    writePrintouts(everyKind(), QStringLiteral("01.70.000"));
    const QByteArray before = home.read(QStringLiteral("VimagoPrintouts.xml"));
    const PrintoutList list = LoadPrintoutList(canvas);
    EXPECT_TRUE(list.tooNew);
    EXPECT_EQ(list.names.size(), 5);  // the list is still filled before the program ends
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "BŁĄD!! Wersja pliku XML ustawień wydruków jest przygotowana dla nowszej wersji "
              "programu. Program wymaga pliku XML zgodnego z programem lub aktualizacji do "
              "nowszej wersji.");
    EXPECT_EQ(home.read(QStringLiteral("VimagoPrintouts.xml")), before);
}

TEST_F(PrintoutList_, OlderFileIsUpgradedAndSavedFirst)
{
    // An older file comes back upgraded, and the file on disk now carries version 01.60.000.
    writePrintouts(everyKind(), QStringLiteral("01.50.000"));
    const PrintoutList list = LoadPrintoutList(canvas);
    EXPECT_TRUE(list.upgraded);
    EXPECT_FALSE(list.tooNew);
    EXPECT_EQ(list.names.size(), 5);
    EXPECT_TRUE(home.read(QStringLiteral("VimagoPrintouts.xml")).contains("version=\"01.60.000\""));
}

// The studio's notes in the file (comments, a processing instruction, a document type) stay
// through the upgrade that rewrites it.
TEST_F(PrintoutList_, UpgradeKeepsTheStudiosNotes)
{
    QByteArray xml = printoutsFile(everyKind(), QStringLiteral("01.50.000"));
    // A document type, a comment and a processing instruction go before the root element.
    xml.insert(xml.indexOf("<VimagoPrint"),
               "<!DOCTYPE VimagoPrint>\n<!-- studio: sheets for the Kraków lab -->\n"
               "<?studio-note checked=\"2026\"?>\n");
    // The search starting one past the first "<Printout" finds the second one, so this comment
    // sits between two printouts.
    xml.insert(xml.indexOf("<Printout", xml.indexOf("<Printout") + 1), "<!-- for passports -->\n");
    home.write(QStringLiteral("VimagoPrintouts.xml"), xml);
    const PrintoutList list = LoadPrintoutList(canvas);
    EXPECT_TRUE(list.upgraded);
    EXPECT_EQ(list.names.size(), 5);
    const QByteArray saved = home.read(QStringLiteral("VimagoPrintouts.xml"));
    EXPECT_TRUE(saved.contains("version=\"01.60.000\"")) << saved.constData();
    for (const char* note : {"<!DOCTYPE VimagoPrint>", "<!-- studio: sheets for the Kraków lab -->",
                             "<?studio-note checked=\"2026\"?>", "<!-- for passports -->"})
        EXPECT_TRUE(saved.contains(note)) << note;
}

TEST_F(PrintoutList_, UnreadableFileIsReportedAndLeftAlone)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool write;
    };
    // Three ways of being unreadable; the missing case writes nothing.
    const Case cases[] = {
        {"missing", QByteArray(), false},
        {"cut off", printoutsFile(everyKind()).left(900), true},
        {"not XML", QByteArray("PK\x03\x04 zip"), true},
    };
    for (const Case& c : cases) {
        // Removed before each case so the missing case really has no file and the others start
        // fresh.
        QFile::remove(canvas.XmlFileName);
        if (c.write)
            home.write(QStringLiteral("VimagoPrintouts.xml"), c.bytes);
        // Each case must raise exactly one error message, so the ones from earlier cases are
        // dropped.
        messages.shown.clear();
        const PrintoutList list = LoadPrintoutList(canvas);
        EXPECT_FALSE(list.upgraded) << c.what;
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(messages.shown[0].kind, MsgKind::Error) << c.what;
        EXPECT_TRUE(messages.shown[0].text.startsWith(
            "BŁĄD!! Nie można odczytać pliku XML ustawień wydruków: "))
            << c.what;
        if (c.write) {
            // A file that cannot be read is never rewritten, byte for byte.
            EXPECT_EQ(home.read(QStringLiteral("VimagoPrintouts.xml")), c.bytes) << c.what;
        }
    }
}

TEST_F(PrintoutList_, SelectedPrintoutDecidesCaptionAndBackground)
{
    struct Case {
        const char* name;
        const char* caption;
        bool photoOnly;
        const char* requirement;
        int aspectW, aspectH;
    };
    // The last case returns to a sheet printout after the photo-only kind, to show that the
    // photo-only flag and the aspect are set again and not left over.
    const Case cases[] = {
        {"Sheet printer", "Drukuj", false, "Jednolite", 3500, 4500},
        {"Sheet BMP", "BMP 150dpi", false, "Jednolite", 3500, 4500},
        {"Sheet JPEG", "JPEG 300dpi", false, "Jednolite", 3500, 4500},
        {"Sheet TIFF", "TIFF 150dpi", false, "Jednolite", 3500, 4500},
        {"Photo EXIF", "Zapisz", true, "250 - 255", 240, 300},
        {"Sheet JPEG", "JPEG 300dpi", false, "Jednolite", 3500, 4500},  // back from kind 4
    };
    // The list is loaded once; all selections run one after another on the same canvas.
    LoadPrintoutList(canvas);
    for (const Case& c : cases) {
        const PrintoutLook look = SelectPrintout(canvas, QString::fromUtf8(c.name));
        EXPECT_TRUE(look.captionKnown) << c.name;
        EXPECT_EQ(look.acceptCaption, c.caption) << c.name;
        EXPECT_EQ(look.photoOnly, c.photoOnly) << c.name;
        EXPECT_EQ(look.requirement, c.requirement) << c.name;
        EXPECT_EQ(look.destText, canvas.PrintDestText) << c.name;
        EXPECT_EQ(look.aspectWidth, c.aspectW) << c.name;
        EXPECT_EQ(look.aspectHeight, c.aspectH) << c.name;
        EXPECT_EQ(look.patternFile, home.file("Podstawowy.wmf")) << c.name;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PrintoutList_, OlderPrintoutIsReportedAndUsed)
{
    // The printouts of a file that could not be upgraded still carry the old version.
    writePrintouts(everyKind(), QStringLiteral("01.50.000"));
    // The list is not loaded first, so the old-version printout is used as read. One message is
    // shown and the caption is still set.
    const PrintoutLook look = SelectPrintout(canvas, QStringLiteral("Sheet JPEG"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Wymagana nowsza wersja pliku XML");
    EXPECT_EQ(look.acceptCaption, "JPEG 300dpi");
}

TEST(AcceptCaptionTest, UnknownKindKeepsTheCaption)
{
    TPhotoCanvas canvas(Edition::Capture);
    // 7 is outside the output kinds the captions cover, so AcceptCaption returns false and leaves
    // the caption as passed in.
    canvas.SetPrintDest(7);
    QString caption = QStringLiteral("old");
    EXPECT_FALSE(AcceptCaption(canvas, &caption));
    EXPECT_EQ(caption, "old");
}

TEST(FooterRule, SingleNoBreakSpaceMeansNoFooter)
{
    // Only a setting of exactly one no-break space means no footer; two of them, a plain space or
    // any text pass through as they are.
    const QString nbsp(QChar(0xA0));
    EXPECT_EQ(FooterFromSetting(nbsp), "");
    EXPECT_EQ(FooterFromSetting(nbsp + nbsp), nbsp + nbsp);
    EXPECT_EQ(FooterFromSetting(" "), " ");
    EXPECT_EQ(FooterFromSetting("Studio Foto"), "Studio Foto");
}

}  // namespace
