// The printouts files shipped in the program folder list, apply and render every template.
#include "platform/messages.h"
#include "printout/photocanvas.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace vimago;

namespace {

const char* const kProperties[] = {
    "PrintName", "PrintDest", "PrintDPI", "PhotoHeightPix", "PhotoWidthPix", "Width", "Height",
    "Margin", "PhotoBackgrFrom", "PhotoBackgrTo", "PhotoWidth", "PhotoHeight", "PhotoRotation",
    "PhotoXGap", "PhotoYGap", "PhotoCols", "PhotoRows", "PhotoMarkers", "PhotoFrames",
    "PhotoPattern", "ObjectCanvas"};

struct Shipped {
    const char* file;
    Edition edition;  // the program that reads it in its own language
};

class ShippedFile : public ::testing::TestWithParam<Shipped> {
protected:
    // `shown` is declared before `guard`, so it exists when the guard takes its address and
    // outlives the guard. Every message raised during the test goes to it.
    ShippedFile() : guard(&shown) {}
    RecordingMessages shown;
    ScopedMessageService guard;
    test::ProgramFolder folder{{QString::fromLatin1(GetParam().file)}};
};

TEST_P(ShippedFile, IsCurrentAndHoldsTheDefaultAndEveryProperty)
{
    const QString path = folder.file(GetParam().file);
    ASSERT_TRUE(QFile::exists(path));
    pugi::xml_document doc;
    // pugixml takes a char path, so the QString is converted to the local 8-bit encoding.
    ASSERT_TRUE(doc.load_file(path.toLocal8Bit().constData()));
    pugi::xml_node root = doc.child("VimagoPrint");
    EXPECT_STREQ(root.attribute("version").value(), "01.60.000");
    int count = 0;
    for (pugi::xml_node p : root.children("Printout")) {
        SCOPED_TRACE(p.attribute("PrintoutName").value());
        // Only the first Printout must be the default and carry a non-empty PrintDefName.
        if (count++ == 0) {
            EXPECT_STREQ(p.attribute("PrintoutName").value(), "Defa1.0.000");
            EXPECT_STRNE(p.attribute("PrintDefName").value(), "");
        }
        std::vector<std::string> names;
        for (pugi::xml_node e : p.children())
            names.push_back(e.name());
        EXPECT_EQ(names, std::vector<std::string>(std::begin(kProperties), std::end(kProperties)));
        for (pugi::xml_node e : p.children()) {
            if (std::string(e.name()) != "ObjectCanvas") {
                EXPECT_STRNE(e.attribute("Desc").value(), "") << e.name();
                EXPECT_TRUE(e.attribute("Value")) << e.name();
            }
        }
    }
    // Nine elements are counted, the default among them; ListPrintouts leaves the default out, so
    // it lists eight.
    EXPECT_EQ(count, 9);

    TPhotoCanvas canvas(GetParam().edition);
    canvas.XmlFileName = path;
    canvas.ListPrintouts();
    EXPECT_TRUE(canvas.XmlError.isEmpty()) << canvas.XmlError.toStdString();
    EXPECT_EQ(canvas.PrintoutNames.size(), 8);
    // removeDuplicates returns how many entries it dropped, so 0 means every name is unique.
    EXPECT_EQ(canvas.PrintoutNames.removeDuplicates(), 0);
    EXPECT_FALSE(canvas.PrintoutNames.contains("Defa1.0.000"));
    EXPECT_EQ(canvas.GetXmlVersion(), canvas.ProgramXmlVersion);
    // On a file that is already current, UpgradeXml must return 0 and leave the file byte for byte
    // as it was.
    const QByteArray before = test::readFile(path);
    EXPECT_EQ(canvas.UpgradeXml(), 0);
    EXPECT_EQ(test::readFile(path), before);
}

TEST_P(ShippedFile, EveryTemplateAppliesAndRendersWithinItsMargins)
{
    const QString photo = folder.file("photo.bmp");
    QImage img(413, 531, QImage::Format_BGR888);
    img.fill(QColor(200, 180, 160));
    ASSERT_TRUE(img.save(photo, "BMP"));
    // The capture program reads every file; the designer edition its own.
    for (const Edition e : {Edition::Capture, GetParam().edition}) {
        TPhotoCanvas canvas(e);
        canvas.XmlFileName = folder.file(GetParam().file);
        canvas.ListPrintouts();
        const QStringList names = canvas.PrintoutNames;
        // The PrintDest expected for each listed template, by position: the first four 0, then 1
        // to 4.
        const int kinds[] = {0, 0, 0, 0, 1, 2, 3, 4};
        ASSERT_EQ(names.size(), 8);
        for (int i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            canvas.PrintoutName = names[i];
            canvas.LoadPrintout();
            ASSERT_TRUE(canvas.XmlError.isEmpty());
            EXPECT_EQ(canvas.PrintDest, kinds[i]);
            EXPECT_EQ(canvas.PrintDPI, 300);
            EXPECT_EQ(canvas.Group->BackgroundFrom, 0xF0F0F0u);
            canvas.Group->PhotoFile = photo;
            ASSERT_NO_THROW(canvas.RenderToBitmap());
            EXPECT_FALSE(canvas.OutOfMargins);
            // `shown` gathers messages across all the templates so far, so the first template that
            // raises one makes this check fail from then on.
            EXPECT_TRUE(shown.shown.empty()) << shown.texts().join("; ").toStdString();
            if (kinds[i] == 4) {
                const bool turned = canvas.Group->Rotation != 0;
                // This kind's bitmap has a fixed size, with the sides swapped when the photo is
                // turned.
                EXPECT_EQ(canvas.Bitmap.size(), turned ? QSize(633, 492) : QSize(492, 633));
            } else {
                EXPECT_EQ(canvas.Bitmap.width(), MmToPixels(1, 300, canvas.PageWidth));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Data, ShippedFile,
    ::testing::Values(Shipped{"VimagoPrintouts.xml", Edition::Polish},
                      Shipped{"VimagoPrintoutsPL.xml", Edition::Polish},
                      Shipped{"VimagoPrintoutsPoziomo.xml", Edition::Polish},
                      Shipped{"VimagoPrintoutsEN.xml", Edition::English},
                      Shipped{"VimagoPrintoutsFR.xml", Edition::French},
                      Shipped{"VimagoPrintoutsNL.xml", Edition::Capture}),
    [](const auto& info) {
        // The suffix is the name up to the first dot: "VimagoPrintoutsEN.xml" gives
        // "VimagoPrintoutsEN".
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

}  // namespace
