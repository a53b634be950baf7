/*
 * Tests the property panel as filled from one inline printout template through the event parser. A
 * shared helper fills a fresh panel, and each test then reads its controls, labels and stored
 * texts, edits them through the panel's setters, or calls the static band lookup. Nothing here
 * touches a window: the panel is checked as plain data.
 */
#include "designer/propertypanel.h"
#include "printout/xmleventparser.h"

#include <gtest/gtest.h>

using namespace vimago;

namespace {

// The template covers the awkward cases: a comma decimal, a "----" DPI value, a list with a
// duplicate and a padded entry, a value outside its choices (12 against 1 and 2), an element with
// no control, and an empty ObjectCanvas.
const char* const kTemplate = R"(<Printout PrintoutName="Test">
  <PrintName Desc="Printout name" Value="Test"/>
  <PrintDest Desc="Destination" Value="BMP image" Style="List">
    <pozycja>Printer</pozycja>
    <pozycja>BMP image</pozycja>
    <pozycja>JPEG image</pozycja>
  </PrintDest>
  <PrintDPI Desc="Resolution [dpi]" Value="----" Type="Int" Style="List">
    <pozycja>150</pozycja>
    <pozycja>300</pozycja>
  </PrintDPI>
  <PhotoBackgrFrom Desc="Background" Value="240" Type="Int"/>
  <Width Desc="Page width [mm]" Value="101,5"/>
  <Height Desc="Page height [mm]" Value="152.4"/>
  <PhotoCols Desc="Columns" Value="2" Style="List">
    <pozycja>2</pozycja>
    <pozycja>  two  words </pozycja>
    <pozycja>2</pozycja>
  </PhotoCols>
  <PhotoRows Desc="Rows" Value="12" Style="List">
    <pozycja>1</pozycja>
    <pozycja>2</pozycja>
  </PhotoRows>
  <PhotoPattern Desc="Contour" Value="Podstawowy.wmf" Type="EMFFile"/>
  <Unknown Desc="Not on the panel" Value="x"/>
  <ObjectCanvas/>
</Printout>)";

// Returns the panel by value; a failed Fill marks the test failed but still hands back the panel.
// Pass a list to collect the names Fill reports as changed.
TPropertyPanel filled(QStringList* changed = nullptr)
{
    TPropertyPanel panel;
    TXmlEventParser parser;
    EXPECT_TRUE(panel.Fill(parser, QString::fromUtf8(kTemplate), changed));
    return panel;
}

}  // namespace

TEST(PropertyPanel, FillsControlsAndLabels)
{
    QStringList changed;
    TPropertyPanel panel = filled(&changed);
    // Properties keeps the template's order and includes Unknown, yet leaves out ObjectCanvas.
    EXPECT_EQ(panel.Properties(),
              (QStringList{"PrintName", "PrintDest", "PrintDPI", "PhotoBackgrFrom", "Width",
                           "Height", "PhotoCols", "PhotoRows", "PhotoPattern", "Unknown"}));
    EXPECT_EQ(panel.label("lblWidth"), "Page width [mm]");
    EXPECT_EQ(panel.control("ePrintName")->text, "Test");
    EXPECT_EQ(panel.control("ePrintDest")->entries,
              (QStringList{"Printer", "BMP image", "JPEG image"}));
    EXPECT_EQ(panel.control("ePrintDest")->selected, 1);
    // The DPI choices go to the preset list; "----" shows 300.
    EXPECT_EQ(panel.control("elPrintDPI")->entries, (QStringList{"150", "300"}));
    EXPECT_EQ(panel.control("ePrintDPI")->value, 300);
    EXPECT_EQ(panel.control("ePhotoBackgrFrom")->value, 240);
    // Character data is trimmed and inner white space made one blank.
    EXPECT_EQ(panel.control("ePhotoCols")->entries[1], "two words");
    EXPECT_TRUE(changed.contains("ePhotoPattern"));
    EXPECT_TRUE(changed.contains("lblPrintDPI"));
    // Unknown is listed as a property but gets no control, so the lookup returns null.
    EXPECT_FALSE(panel.control("eUnknown"));
}

// Values are stored back as the template holds them until the operator edits them: no
// integer box rounds millimetres, "----" stays, a list value outside its choices stays.
TEST(PropertyPanel, StoredTextKeepsTheFilesText)
{
    TPropertyPanel panel = filled();
    struct Case {
        const char* control;
        const char* stored;
    };
    const Case cases[] = {
        {"eWidth", "101,5"},    {"eHeight", "152.4"}, {"ePrintDPI", "----"},
        {"ePhotoRows", "12"},   {"ePhotoCols", "2"},  {"ePrintDest", "BMP image"},
        {"ePhotoBackgrFrom", "240"}, {"ePhotoPattern", "Podstawowy.wmf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panel.control(c.control)->storedText(), QLatin1String(c.stored)) << c.control;
    // Two choices equal to the value: the later one is selected.
    EXPECT_EQ(panel.control("ePhotoCols")->selected, 2);
    // Rows holds 12, which is not among its entries 1 and 2, so nothing is selected while the
    // stored text keeps "12".
    EXPECT_EQ(panel.control("ePhotoRows")->selected, -1);

    panel.setSpinValue("ePrintDPI", 600);
    // Index 1 of the entries 1 and 2 stores "2".
    panel.select("ePhotoRows", 1);
    panel.setText("eWidth", "99.9");
    panel.setSpinValue("ePhotoBackgrFrom", 300);  // at most 255
    EXPECT_EQ(panel.control("ePrintDPI")->storedText(), "600");
    EXPECT_EQ(panel.control("ePhotoRows")->storedText(), "2");
    EXPECT_EQ(panel.control("eWidth")->storedText(), "99.9");
    // The spin box tops out at 255, so setting 300 stores "255".
    EXPECT_EQ(panel.control("ePhotoBackgrFrom")->storedText(), "255");
}

TEST(PropertyPanel, MalformedTemplateReportsTheParseError)
{
    TPropertyPanel panel;
    TXmlEventParser parser;
    QString error;
    // PrintName is never closed before Printout ends, so Fill returns false and fills the error
    // text.
    EXPECT_FALSE(panel.Fill(parser, "<Printout><PrintName Desc=\"a\" Value=\"b\"></Printout>",
                            nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PropertyPanel, BandsByOutputKind)
{
    struct Case {
        int index;
        QStringList bands;
    };
    const QStringList withDpi{"smbHeader", "smbPrintDPI", "smbPrintout", "smbCommon", "JvScrollMaxBand1"};
    // Only index 0 (Printer) and index 4 get arrangements of their own; every other index,
    // including -1 and 7, gets the DPI arrangement.
    const Case cases[] = {
        {0, {"smbHeader", "smbPrintout", "smbCommon", "JvScrollMaxBand1"}},
        {4, {"smbHeader", "smbJpegPhoto", "smbCommon", "JvScrollMaxBand1"}},
        {1, withDpi}, {2, withDpi}, {3, withDpi}, {-1, withDpi}, {7, withDpi},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPropertyPanel::BandsForDestination(c.index), c.bands) << c.index;
}
