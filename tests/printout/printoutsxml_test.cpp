// Reading, applying and upgrading printouts XML files.
#include "platform/messages.h"
#include "printout/photocanvas.h"
#include "printout/xmleventparser.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace vimago;

namespace {

QString fixture(const QString& name)
{
    // The path is joined at compile time from VIMAGO_SOURCE_DIR, so fixtures are read from the
    // source tree; the upgrade tests copy them into the test folder before changing anything.
    return QStringLiteral(VIMAGO_SOURCE_DIR "/tests/printout/fixtures/") + name;
}

// One printouts file from printouts given as inner XML, "Defa1.0.000" first.
QString file(const QString& printouts, const QString& version = QStringLiteral("01.60.000"))
{
    // %1 takes the version and %2 the printouts. The leading printout's Width of 1 never appears
    // in the page widths below, and ListPrintouts leaves its name out.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VimagoPrint version=\"%1\">"
                          "<Printout PrintoutName=\"Defa1.0.000\" PrintDefName=\"New\">"
                          "<Width Desc=\"w\" Value=\"1\"/><ObjectCanvas/></Printout>%2</VimagoPrint>")
        .arg(version, printouts);
}

QString printout(const QString& name, const QString& properties)
{
    // Each printout ends in an empty ObjectCanvas after its properties.
    return QStringLiteral("<Printout PrintoutName=\"%1\">%2<ObjectCanvas/></Printout>")
        .arg(name, properties);
}

QString prop(const QString& element, const QString& value)
{
    // Only Value carries data in these tests; Desc is the same filler everywhere.
    return QStringLiteral("<%1 Desc=\"d\" Value=\"%2\"/>").arg(element, value);
}

class Printouts : public ::testing::Test {
protected:
    // As in the layout tests, shown is built before guard, which takes its address.
    Printouts() : guard(&shown) {}
    RecordingMessages shown;
    ScopedMessageService guard;
    test::ProgramFolder folder;
    TPhotoCanvas canvas{Edition::Capture};
    TPhotoGroup& g = *canvas.Group;

    void apply(const QString& name, const QString& xml)
    {
        canvas.PrintoutName = name;
        // LoadPrintout applies the printout named by PrintoutName from the given text. An ASSERT
        // inside this void helper returns only from the helper, so the calling test goes on after
        // a recorded error.
        canvas.LoadPrintout(xml);
        ASSERT_TRUE(canvas.XmlError.isEmpty()) << canvas.XmlError.toStdString();
    }
};

TEST(EventParser, AttributesComeBeforeTheirStartAndTextIsTidied)
{
    TXmlEventParser p;
    QStringList events;
    p.OnAttribute = [&](const QString& n, const QString& v, bool) { events << "@" + n + "=" + v; };
    p.OnStartElement = [&](const QString& n) { events << "<" + n; };
    p.OnEndElement = [&](const QString& n) { events << ">" + n; };
    p.OnCharData = [&](const QString& t) { events << "'" + t + "'"; };
    // The attributes of a come before its start, in source order. Text inside pozycja is trimmed
    // and its inner run of spaces and a newline becomes one space, and whitespace between elements
    // gives no event.
    ASSERT_TRUE(p.ParseText("<a z=\"1\" b=\"2\">\n  <pozycja>  Plik \n  JPEG </pozycja>\n</a>"));
    EXPECT_EQ(events, (QStringList{"@z=1", "@b=2", "<a", "<pozycja", "'Plik JPEG'", ">pozycja",
                                   ">a"}));

    events.clear();
    // b closed by /a is an error: the parse returns false with one error, after reporting
    // everything up to the fault and no end element.
    EXPECT_FALSE(p.ParseText("<a x=\"1\"><b></a>"));
    EXPECT_EQ(p.Errors.size(), 1);
    EXPECT_EQ(events, (QStringList{"@x=1", "<a", "<b"}));
    EXPECT_FALSE(p.ParseFile(QStringLiteral("/nonexistent/printouts.xml")));
    EXPECT_FALSE(p.Errors.isEmpty());
}

TEST_F(Printouts, ListsNamesWithoutTheDefaultInFileOrder)
{
    // Names come in file order with duplicates kept and the default printout left out; the second
    // listing replaces the first list rather than adding to it.
    canvas.ListPrintouts(file(printout("B", "") + printout("A", "") + printout("B", "")));
    EXPECT_EQ(canvas.PrintoutNames, (QStringList{"B", "A", "B"}));
    EXPECT_EQ(canvas.XmlVersion, "01.60.000");
    canvas.ListPrintouts(file(printout("C", "")));
    EXPECT_EQ(canvas.PrintoutNames, QStringList{"C"});
}

TEST_F(Printouts, AppliesOnlyTheNamedPrintoutOverEarlierValues)
{
    // Margin is set to 7 first so the test can show that a property the printout does not name is
    // left alone.
    canvas.Margin = 7;
    const QString xml = file(printout("A", prop("Width", "111") + prop("PhotoCols", "3")) +
                             printout("B", prop("Width", "120") + prop("PhotoRows", "4")));
    apply("B", xml);
    EXPECT_EQ(canvas.PageWidth, 120);
    EXPECT_EQ(g.Rows, 4);
    EXPECT_EQ(g.Cols, 2);         // A's value not taken
    EXPECT_EQ(canvas.Margin, 7);  // not named: kept
    apply("b", xml);              // names are case-sensitive: nothing applied
    EXPECT_EQ(canvas.PageWidth, 120);
    // A sets Width but not PhotoRows, so Rows keeps B's 4: applying a printout overwrites only
    // what it names.
    apply("A", xml);
    EXPECT_EQ(canvas.PageWidth, 111);
    EXPECT_EQ(g.Rows, 4);
}

TEST_F(Printouts, PropertyValues)
{
    // Numbers take a decimal comma as well as a point: "210,5" reads as 210.5 and "61,5" as 61.5.
    const QString xml = file(printout(
        "P", prop("PrintDest", "TIFF image") + prop("PrintDPI", "600") + prop("Width", "210,5") +
                 prop("Height", "297.25") + prop("Margin", "3") + prop("PhotoBackgrFrom", "250") +
                 prop("PhotoBackgrTo", "300") + prop("PhotoWidth", "50") + prop("PhotoHeight", "61,5") +
                 prop("PhotoXGap", "2.5") + prop("PhotoYGap", "0") + prop("PhotoCols", "-1") +
                 prop("PhotoRows", "6") + prop("PhotoMarkers", "Don't show") +
                 prop("PhotoFrames", "Show") + prop("PhotoRotation", "Rotate right") +
                 prop("PhotoPattern", "Owal.wmf") + prop("PhotoWidthPix", "999")));
    apply("P", xml);
    EXPECT_EQ(canvas.PrintDest, 3);
    EXPECT_EQ(canvas.PrintDestText, "TIFF image");
    EXPECT_EQ(canvas.PrintDPI, 600);
    EXPECT_DOUBLE_EQ(canvas.PageWidth, 210.5);
    EXPECT_DOUBLE_EQ(canvas.PageHeight, 297.25);
    EXPECT_DOUBLE_EQ(canvas.Margin, 3);
    // A background level is repeated in all three bytes, 250 giving 0xFAFAFA; 300 is first cut to
    // 300 & 0xFF = 44 = 0x2C.
    EXPECT_EQ(g.BackgroundFrom, 0xFAFAFAu);
    EXPECT_EQ(g.BackgroundTo, 0x2C2C2Cu);  // 300 keeps its low 8 bits
    EXPECT_DOUBLE_EQ(g.PhotoWidth, 50);
    EXPECT_DOUBLE_EQ(g.PhotoHeight, 61.5);
    EXPECT_DOUBLE_EQ(g.XGap, 2.5);
    EXPECT_DOUBLE_EQ(g.YGap, 0);
    EXPECT_EQ(g.Cols, -1);  // the layout makes it 2
    EXPECT_EQ(g.Rows, 6);
    EXPECT_FALSE(g.Markers);
    EXPECT_TRUE(g.Frames);
    EXPECT_EQ(g.Rotation, 2);
    EXPECT_EQ(canvas.PatternFile, "Owal.wmf");
    EXPECT_EQ(canvas.PhotoWidthPix, 0);  // only read for kind 4
}

TEST_F(Printouts, ListValuesOfEveryEditionAreUnderstood)
{
    struct Case {
        const char* dest;
        int kind;
        const char* rotation;
        int rot;
        const char* markers;
        bool shown;
    };
    // Each edition's list texts are read by every edition's canvas, but only as written: lowercase
    // "jpeg image" and an unknown destination give kind 0. An empty rotation gives 0, and for
    // markers and frames "x" or an empty value counts as shown.
    const Case cases[] = {
        {"JPEG image", 2, "Rotate left", 1, "Don't show", false},
        {"Fichier JPEG", 2, "Pivoter a gauche", 1, "Ne pas montrer", false},
        {"Plik JPEG", 2, "Obrót w lewo", 1, "Nie pokazuj", false},
        {"Plik TIFF", 3, "Obrót w prawo", 2, "Pokazuj", true},
        {"Fichier BMP", 1, "Pivoter a droite", 2, "x", true},
        {"Zdjęcie JPEG z Exif", 4, "Bez obrotu", 0, "", true},
        {"Photo JPEG avec Exif", 4, "rotate left", 0, "don't show", true},
        {"Drukarka", 0, "", 0, "", true},
        {"jpeg image", 0, "", 0, "", true},
    };
    for (const Edition e : {Edition::Capture, Edition::French, Edition::Polish}) {
        for (const Case& c : cases) {
            TPhotoCanvas cv(e);
            cv.PrintoutName = "P";
            cv.LoadPrintout(file(printout(
                "P", prop("PrintDest", QString::fromUtf8(c.dest)) +
                         prop("PhotoRotation", QString::fromUtf8(c.rotation)) +
                         prop("PhotoMarkers", QString::fromUtf8(c.markers)) +
                         prop("PhotoFrames", QString::fromUtf8(c.markers)))));
            EXPECT_EQ(cv.PrintDest, c.kind) << c.dest;
            EXPECT_EQ(cv.PrintDestText, QString::fromUtf8(c.dest));
            // Kind 4 sets markers and frames its own way, as the kind-four test below shows, so
            // its rows check only the destination.
            if (c.kind != 4) {
                EXPECT_EQ(cv.Group->Rotation, c.rot) << c.rotation;
                EXPECT_EQ(cv.Group->Markers, c.shown) << c.markers;
                EXPECT_EQ(cv.Group->Frames, c.shown) << c.markers;
            }
        }
    }
}

TEST_F(Printouts, ResolutionRules)
{
    struct Case {
        const char* dest;
        const char* dpi;
        int expected;
    };
    const Case cases[] = {
        {"JPEG image", "----", 300}, {"Printer", "600", 300}, {"JPEG image", "600", 600},
        {"BMP image", "abc", 300},   {"TIFF image", "150", 150},
    };
    for (const Case& c : cases) {
        // PrintDPI is reset to 72 before each case, so a 300 shows that the loader set the default
        // rather than keeping the old value. A non-number gives 300, and "Printer" gives 300
        // whatever resolution it names.
        canvas.PrintDPI = 72;
        apply("P", file(printout("P", prop("PrintDest", c.dest) + prop("PrintDPI", c.dpi))));
        EXPECT_EQ(canvas.PrintDPI, c.expected) << c.dest << " " << c.dpi;
    }
}

TEST_F(Printouts, KindFourLaysOutOnePhotoOnAPageTwiceItsSize)
{
    // Kind 4 turns the pixel sizes into the photo size, 480 into 48 mm and 615 into 61.5 mm, and
    // makes the page twice that, 96 by 123, with a 1 mm margin. The given page size, grid, markers
    // and frames are all replaced.
    apply("E", file(printout("E", prop("PrintDest", "JPEG photo with Exif") +
                                      prop("PhotoHeightPix", "615") + prop("PhotoWidthPix", "480") +
                                      prop("Width", "210") + prop("Height", "297") +
                                      prop("PhotoCols", "5") + prop("PhotoMarkers", "Show") +
                                      prop("PhotoFrames", "Don't show"))));
    EXPECT_DOUBLE_EQ(canvas.PageWidth, 96);
    EXPECT_DOUBLE_EQ(canvas.PageHeight, 123);
    EXPECT_DOUBLE_EQ(canvas.Margin, 1);
    EXPECT_DOUBLE_EQ(g.PhotoWidth, 48);
    EXPECT_DOUBLE_EQ(g.PhotoHeight, 61.5);
    EXPECT_EQ(g.Cols, 1);
    EXPECT_EQ(g.Rows, 1);
    EXPECT_FALSE(g.Markers);
    EXPECT_TRUE(g.Frames);
    // One cell centred: (96 − 48) / 2 = 24 and (123 − 61.5) / 2 = 30.75.
    const TLayout l = g.ComputeLayout();
    EXPECT_DOUBLE_EQ(l.OffX, 24);
    EXPECT_DOUBLE_EQ(l.OffY, 30.75);
    EXPECT_EQ(canvas.GetAspectWidth(), 480);
    EXPECT_EQ(canvas.GetAspectHeight(), 615);

    // Turned: the page is turned, the photo size is not.
    apply("E", file(printout("E", prop("PrintDest", "JPEG photo with Exif") +
                                      prop("PhotoRotation", "Rotate left"))));
    // The second apply names no pixel sizes, so the 480 and 615 kept from the first still size the
    // photo, and the left turn swaps only the page.
    EXPECT_DOUBLE_EQ(canvas.PageWidth, 123);
    EXPECT_DOUBLE_EQ(canvas.PageHeight, 96);
    EXPECT_DOUBLE_EQ(g.PhotoWidth, 48);
}

TEST_F(Printouts, KindFourWithoutPixelSizesKeepsTheLayoutAndRefusesToRender)
{
    apply("E", file(printout("E", prop("PrintDest", "JPEG photo with Exif") +
                                      prop("PhotoHeightPix", "0") + prop("Width", "100"))));
    // A pixel size of 0 keeps the normal layout: Width 100 applies, Height keeps 150, and the
    // aspect terms come from the 35 by 45 mm photo.
    EXPECT_EQ(canvas.PrintDest, 4);
    EXPECT_DOUBLE_EQ(canvas.PageWidth, 100);
    EXPECT_DOUBLE_EQ(canvas.PageHeight, 150);
    EXPECT_EQ(canvas.GetAspectWidth(), 3500);
    EXPECT_EQ(canvas.GetAspectHeight(), 4500);
    EXPECT_THROW(canvas.RenderToBitmap(), PrintoutError);
}

TEST_F(Printouts, EmptyValueChangesNothing)
{
    canvas.PrintDest = 4;
    canvas.PhotoWidthPix = 480;
    canvas.PhotoHeightPix = 615;
    apply("P", file(printout("P", prop("Width", ""))));
    // The canvas is already kind 4 with 480 by 615 pixels, which would give a 96 mm wide page, yet
    // an empty Width leaves 100.
    EXPECT_DOUBLE_EQ(canvas.PageWidth, 100);  // no kind-4 adjustment either
}

TEST_F(Printouts, BadNumberEndsTheParseKeepingWhatCameBefore)
{
    canvas.PrintoutName = "P";
    const QString xml =
        file(printout("P", prop("Width", "120") + prop("Height", "abc") + prop("Margin", "9")));
    // Properties apply in file order as they are read: Width is set, Height's "abc" throws, and
    // Margin after it is never reached and stays at 5.
    EXPECT_THROW(canvas.LoadPrintout(xml), PrintoutError);
    EXPECT_DOUBLE_EQ(canvas.PageWidth, 120);
    EXPECT_DOUBLE_EQ(canvas.PageHeight, 150);
    EXPECT_DOUBLE_EQ(canvas.Margin, 5);
    // An overflowing value, a not-a-number and a value with two separators all throw, and so does
    // a fraction for the whole-number PhotoCols.
    for (const char* bad : {"1e999", "nan", "12,5,1"}) {
        EXPECT_THROW(canvas.LoadPrintout(file(printout("P", prop("PhotoWidth", bad)))),
                     PrintoutError)
            << bad;
    }
    EXPECT_THROW(canvas.LoadPrintout(file(printout("P", prop("PhotoCols", "2.5")))),
                 PrintoutError);
}

TEST_F(Printouts, MalformedOrMissingFileIsRecordedNotThrown)
{
    // The second printout's Width element is never closed.
    folder.write("broken.xml", file(printout("A", "") + printout("B", "<Width")).toUtf8());
    canvas.XmlFileName = folder.file("broken.xml");
    canvas.ListPrintouts();
    // ListPrintouts with no text reads XmlFileName; the parse fault goes into XmlError instead of
    // being thrown, and names read before it stay listed.
    EXPECT_EQ(canvas.PrintoutNames, (QStringList{"A", "B"}));  // what came before the fault
    EXPECT_FALSE(canvas.XmlError.isEmpty());

    canvas.XmlVersion = "01.50.000";
    canvas.XmlFileName = folder.file("missing.xml");
    canvas.ListPrintouts();
    EXPECT_TRUE(canvas.PrintoutNames.isEmpty());
    // A missing file empties the names but leaves XmlVersion at its earlier 01.50.000.
    EXPECT_EQ(canvas.XmlVersion, "01.50.000");
    EXPECT_FALSE(canvas.XmlError.isEmpty());
}

TEST_F(Printouts, VersionRules)
{
    // Known versions come back as they are, a newer version or one of another shape gives "-", and
    // an empty version stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"01.60.000", "01.60.000"}, {"01.50.000", "01.50.000"}, {"01.70.000", "-"},
        {"01.60.0001", "-"},        {"", ""},
    };
    for (const auto& [version, result] : cases) {
        canvas.XmlVersion = version;
        EXPECT_EQ(canvas.GetXmlVersion(), result) << version;
    }

    // With a document (the designer's), the last root's version wins, read once while empty.
    pugi::xml_document doc;
    // Two VimagoPrint roots sit under x, and the second one's version is the one read.
    doc.load_string("<x><VimagoPrint version=\"01.00.000\"/><VimagoPrint version=\"01.50.000\"/></x>");
    TPhotoCanvas designer(Edition::Polish, &doc);
    EXPECT_EQ(designer.ReadXmlVersion(nullptr), "01.50.000");
    EXPECT_EQ(designer.GetXmlVersion(), "01.50.000");
    pugi::xml_document none;
    EXPECT_EQ(designer.ReadXmlVersion(&none), "");
}

// Upgrades of fixture files compared with golden files byte for byte.
class Upgrade : public Printouts {
protected:
    QByteArray upgradeCopy(const QString& name, int expectedResult)
    {
        // QFile::copy does not overwrite, so each fixture name can be copied only once per test.
        // ListPrintouts reads the file's version first, and UpgradeXml with no arguments then
        // works on XmlFileName; the file's bytes after the upgrade are returned.
        const QString path = folder.file(name);
        EXPECT_TRUE(QFile::copy(fixture(name), path));
        canvas.XmlFileName = path;
        canvas.ListPrintouts();
        EXPECT_EQ(canvas.UpgradeXml(), expectedResult);
        return test::readFile(path);
    }
    void expectGolden(const QByteArray& actual, const QString& golden)
    {
        const QByteArray expected = test::readFile(fixture(golden));
        // The comparison is byte for byte, so whitespace, attribute order and line ends all count.
        EXPECT_EQ(actual, expected) << "actual:\n" << actual.toStdString();
    }
};

TEST_F(Upgrade, NoVersionGoesThroughBothSteps)
{
    const QByteArray out = upgradeCopy("upgrade-noversion.xml", 1);
    expectGolden(out, "upgrade-noversion.golden.xml");
    EXPECT_EQ(shown.texts(), QStringList{"XML File was upgraded to version 01.60.000"});
    // Read back: the file is current and its printouts carry the inserted values.
    canvas.XmlVersion.clear();
    canvas.ListPrintouts();
    EXPECT_EQ(canvas.XmlVersion, "01.60.000");
    canvas.PrintoutName = "Passport JPEG";
    // LoadPrintout with no text reads XmlFileName. The 250 and 255 background levels come from the
    // upgrade, each repeated in three bytes.
    canvas.LoadPrintout();
    EXPECT_EQ(g.BackgroundFrom, 0xFAFAFAu);
    EXPECT_EQ(g.BackgroundTo, 0xFFFFFFu);
}

TEST_F(Upgrade, FromOneFiftyOnlyTheSecondStep)
{
    expectGolden(upgradeCopy("upgrade-0150.xml", 1), "upgrade-0150.golden.xml");
    // A single step still shows exactly one upgrade message.
    EXPECT_EQ(shown.shown.size(), 1u);
}

TEST_F(Upgrade, CurrentAndNewerFilesAreLeftAlone)
{
    for (const char* name : {"upgrade-0160.xml", "upgrade-0170.xml"}) {
        shown.shown.clear();
        // The version is cleared before each file so ListPrintouts reads it afresh. The file read
        // last is 01.70.000, newer than the program knows, hence "-" after the loop.
        canvas.XmlVersion.clear();
        EXPECT_EQ(upgradeCopy(name, 0), test::readFile(fixture(name))) << name;
        EXPECT_TRUE(shown.shown.empty());
    }
    EXPECT_EQ(canvas.GetXmlVersion(), "-");
}

TEST_F(Upgrade, MessageAndLabelsInTheEditionsTexts)
{
    TPhotoCanvas polish(Edition::Polish);
    const QString path = folder.file("pl.xml");
    ASSERT_TRUE(QFile::copy(fixture("upgrade-noversion.xml"), path));
    polish.XmlFileName = path;
    // An empty version is taken like a file with none: the result is 1, and the Polish message and
    // labels are used.
    EXPECT_EQ(polish.UpgradeXml(nullptr, QString()), 1);
    EXPECT_EQ(shown.texts(), QStringList{"Plik XML został aktualizowany do wersji 01.60.000"});
    const QString text = QString::fromUtf8(test::readFile(path));
    EXPECT_TRUE(text.contains("<pozycja>Zdjęcie JPEG z Exif</pozycja>"));
    EXPECT_TRUE(text.contains(
        "<PhotoHeightPix Desc=\"Wysokość zdjęcia [piksele]\" Value=\"615\" Type=\"Int\" />"));
    EXPECT_TRUE(text.contains("<PhotoBackgrTo Desc=\"Wymagane tło\" Value=\"255\" Type=\"Int\" />"));
}

TEST_F(Upgrade, IsIdempotent)
{
    // An old version number over content that already has what the steps insert.
    const QString path = folder.file("again.xml");
    QByteArray current = test::readFile(fixture("upgrade-0160.xml"));
    // Replacing the version makes the steps run over content that already holds their additions.
    test::writeFile(path, QByteArray(current).replace("01.60.000", "01.00.000"));
    canvas.XmlFileName = path;
    EXPECT_EQ(canvas.UpgradeXml(nullptr, QStringLiteral("01.00.000")), 1);
    const QByteArray once = test::readFile(path);
    // Each inserted element must appear exactly twice and both 633 values must remain, so nothing
    // is added a second time or overwritten.
    EXPECT_EQ(once.count("<PhotoHeightPix"), 2);
    EXPECT_EQ(once.count("<PhotoBackgrFrom"), 2);
    EXPECT_EQ(once.count("JPEG photo with Exif"), 2);
    EXPECT_EQ(once.count("Value=\"633\""), 2);  // the operator's values stay
    EXPECT_TRUE(once.contains("version=\"01.60.000\""));
    // And the golden output of a full upgrade, upgraded again, does not change.
    test::writeFile(path, QByteArray(test::readFile(fixture("upgrade-noversion.golden.xml")))
                              .replace("01.60.000", "01.00.000"));
    // Only the content is compared here, not the result.
    canvas.UpgradeXml(nullptr, QStringLiteral("01.00.000"));
    expectGolden(test::readFile(path), "upgrade-noversion.golden.xml");
}

TEST_F(Upgrade, DocumentGivenIsUpgradedInMemoryOnly)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(fixture("upgrade-0150.xml").toLocal8Bit().constData()));
    TPhotoCanvas designer(Edition::French, &doc);
    designer.XmlFileName = folder.file("never-written.xml");
    // Given a document, UpgradeXml changes only that document: no message is shown and XmlFileName
    // is never written.
    EXPECT_EQ(designer.UpgradeXml(&doc, designer.ReadXmlVersion(&doc)), 1);
    EXPECT_TRUE(shown.shown.empty());
    EXPECT_FALSE(QFile::exists(designer.XmlFileName));
    EXPECT_EQ(designer.ReadXmlVersion(&doc), "01.60.000");
    // The inserted label is the French edition's.
    EXPECT_STREQ(doc.child("VimagoPrint").child("Printout").child("PhotoBackgrFrom").attribute("Desc").value(),
                 "Fond requis");
}

TEST_F(Upgrade, FileThatDoesNotLoadOrCannotBeWrittenIsLeftWhole)
{
    const QString path = folder.file("broken.xml");
    const QByteArray broken = "<VimagoPrint><Printout PrintoutName=\"A\"><ObjectCanvas></VimagoPrint>";
    test::writeFile(path, broken);
    canvas.XmlFileName = path;
    // The file does not parse, so UpgradeXml records the fault in XmlError without throwing,
    // leaves the bytes as they were and shows nothing.
    canvas.UpgradeXml(nullptr, QString());
    EXPECT_EQ(test::readFile(path), broken);
    EXPECT_FALSE(canvas.XmlError.isEmpty());
    EXPECT_TRUE(shown.shown.empty());

    const QString ro = folder.file("readonly.xml");
    ASSERT_TRUE(QFile::copy(fixture("upgrade-0150.xml"), ro));
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    canvas.XmlFileName = ro;
    // Without write permission the upgrade throws PrintoutError before showing any message, and
    // the file keeps its fixture bytes.
    EXPECT_THROW(canvas.UpgradeXml(nullptr, QStringLiteral("01.50.000")), PrintoutError);
    EXPECT_EQ(test::readFile(ro), test::readFile(fixture("upgrade-0150.xml")));
    EXPECT_TRUE(shown.shown.empty());
}

TEST_F(Upgrade, AddTextElementAppendsOneTextChild)
{
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("PrintDest");
    // The text goes in as one new last child named pozycja, and pugixml returns it as the same
    // UTF-8 bytes the literal holds.
    EXPECT_EQ(canvas.AddTextElement(e, "pozycja", QString::fromUtf8("Zdjęcie")), 0);
    EXPECT_STREQ(e.last_child().name(), "pozycja");
    EXPECT_STREQ(e.last_child().child_value(), "Zdjęcie");
}

}  // namespace
