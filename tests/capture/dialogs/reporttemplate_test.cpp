/*
 * Report templates are loaded from INI-like files with one [Page] section and numbered [ObjectN]
 * sections, then prepared into a TReport. Preparation expands [name] variables through a handler
 * callback and builds memo, picture and line objects with bounds in millimetres. Load and Prepare
 * report bad files or pictures by throwing EFOpenError. A fixture writes a small template and a
 * test picture into a program folder, and a separate test loads the shipped calibration template.
 */
#include "capture/dialogs/reporttemplate.h"
#include "printout/reportpage.h"
#include "tests/support/testsupport.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace vimago;
using test::ProgramFolder;

namespace {

// Kinds are matched without regard to case, "2,5" reads as 2.5, "*|*" splits a memo into lines and
// frame letters name the sides in either case. Object4 is absent, so reading stops before Object5.
const char* const kSheet =
    "[Page]\nPaperSize=256\nWidth=1000\nHeight=1500\nOrientation=1\n"
    "[Object1]\nKind=Memo\nLeft=5\nTop=2,5\nWidth=90\nHeight=5\n"
    "Text=[Title]*|*[foto1] - [nothing]\nFontSize=9\nFontColor=808080\nFrame=lt\n"
    "[Object2]\nKind=picture\nLeft=10\nTop=10\nWidth=35\nHeight=45\nPicture=[fotoKal]\n"
    "KeepRatio=0\nFrame=LTRB\nFrameWidth=0.5\nFrameColor=E8E8E8\n"
    "[Object3]\nKind=Line\nLeft=10\nTop=60\nWidth=50\nHeight=0\n"
    "[Object5]\nKind=Memo\nText=after a gap: not read\n";

class ReportTemplate : public ::testing::Test {
protected:
    ReportTemplate()
    {
        // A 40 x 60 image whose size the picture object must report after loading.
        QImage red(40, 60, QImage::Format_BGR888);
        red.fill(Qt::red);
        red.save(folder.file("red.bmp"));
        folder.write("sheet.frf", kSheet);
    }
    ProgramFolder folder;
    // fotoKal becomes a relative name of a real image; foto1 becomes a path used only as text. Any
    // other name, such as "nothing", is left unset and expands to an empty string.
    ReportValueHandler values = [](const QString& name, QString& value) {
        if (name == "fotoKal")
            value = "red.bmp";
        else if (name == "foto1")
            value = "/photos/x.bmp";
    };
};

}  // namespace

TEST(ReportVariables, Expansion)
{
    // An empty name maps to "?", so the "[]" case shows that an empty variable still reaches the
    // callback.
    const auto value = [](const QString& name) { return name.isEmpty() ? "?" : "<" + name + ">"; };
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"plain", "plain"},
        {"[a]", "<a>"},
        {"x[a]y[b]z", "x<a>y<b>z"},
        {"[]", "?"},
        {"open [a", "open [a"},
        {"close a]", "close a]"},
        {"[[a]]", "<[a>]"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandReportVariables(c.text, value), c.expanded) << c.text;
}

TEST_F(ReportTemplate, PageAndObjects)
{
    TReport report;
    report.Title = "Kalibracja";
    // Two pages added beforehand are dropped: Prepare leaves exactly the template's one page.
    report.AddPage();
    report.AddPage();
    TReportTemplate::Load(folder.file("sheet.frf")).Prepare(report, values);
    ASSERT_EQ(report.Pages.size(), 1u);
    const TReportPage& page = *report.Pages[0];
    EXPECT_EQ(page.PaperSize, 256);
    EXPECT_EQ(page.Width, 1000);
    EXPECT_EQ(page.Height, 1500);
    EXPECT_EQ(page.Orientation, 1);
    ASSERT_EQ(page.Objects.size(), 3u);  // Object5 lies beyond the gap

    const auto& memo = dynamic_cast<const TReportMemo&>(*page.Objects[0]);
    EXPECT_EQ(memo.Lines, (QStringList{"Kalibracja", "/photos/x.bmp - "}));
    EXPECT_EQ(memo.BoundsMm(), QRectF(5, 2.5, 90, 5));
    EXPECT_EQ(memo.FontSize, 9);
    // FontColor is read as hexadecimal, so "808080" gives 0x808080.
    EXPECT_EQ(memo.FontColor, 0x808080u);
    EXPECT_TRUE(memo.Frame.Left && memo.Frame.Top);
    EXPECT_FALSE(memo.Frame.Right || memo.Frame.Bottom);

    const auto& picture = dynamic_cast<const TReportPicture&>(*page.Objects[1]);
    EXPECT_EQ(picture.Picture.size(), QSize(40, 60));
    // Stretched is not in the template, so true is its default; KeepRatio=0 turns ratio keeping
    // off.
    EXPECT_TRUE(picture.Stretched);
    EXPECT_FALSE(picture.KeepRatio);
    EXPECT_EQ(picture.BoundsMm(), QRectF(10, 10, 35, 45));
    EXPECT_TRUE(picture.Frame.Left && picture.Frame.Top && picture.Frame.Right && picture.Frame.Bottom);
    EXPECT_EQ(picture.Frame.Color, 0xE8E8E8u);
    // FrameWidth is given in millimetres and stored in report units, so 0.5 mm becomes 0.5 *
    // kReportUnitsPerMm.
    EXPECT_NEAR(picture.Frame.Width, 0.5 * kReportUnitsPerMm, 1e-9);

    EXPECT_EQ(page.Objects[2]->Kind(), TReportObjectKind::Line);
    EXPECT_EQ(page.Objects[2]->BoundsMm(), QRectF(10, 60, 50, 0));
}

// A handler's own value for "Title" wins over the report's title.
TEST_F(ReportTemplate, TitleVariable)
{
    TReport report;
    report.Title = "Report title";
    const auto tmpl = TReportTemplate::Load(folder.file("sheet.frf"));
    // The fixture handler runs first and this one then overrides Title, so the memo's first line
    // takes the handler's text and not report.Title.
    tmpl.Prepare(report, [&](const QString& name, QString& value) {
        values(name, value);
        if (name == "Title")
            value = "Handler title";
    });
    EXPECT_EQ(dynamic_cast<const TReportMemo&>(*report.Pages[0]->Objects[0]).Lines[0],
              "Handler title");
}

// Missing and malformed templates and pictures are file errors naming the file; a failed
// preparation leaves no page behind.
TEST_F(ReportTemplate, Errors)
{
    const struct {
        const char* what;
        const char* content;  // null: no file
        const char* inMessage;
    } loadCases[] = {
        {"no file", nullptr, "No such file"},
        {"no page", "[Object1]\nKind=Memo\n", "[Page]"},
        {"bad width", "[Page]\nWidth=wide\n", "Width=wide"},
        {"negative height", "[Page]\nHeight=-5\n", "Height=-5"},
        {"fractional paper", "[Page]\nPaperSize=9.5\n", "PaperSize"},
        {"bad orientation", "[Page]\nOrientation=2\n", "Orientation"},
        {"unknown kind", "[Page]\n[Object1]\nKind=Shape\n", "Kind=Shape"},
        {"bad colour", "[Page]\n[Object1]\nKind=Memo\nFontColor=red\n", "FontColor"},
        {"bad flag", "[Page]\n[Object1]\nKind=Picture\nStretched=yes\n", "Stretched"},
        {"negative memo", "[Page]\n[Object1]\nKind=Memo\nWidth=-1\n", "Width"},
        {"huge number", "[Page]\nWidth=1e300\n", "Width"},
    };
    for (const auto& c : loadCases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.file("bad.frf");
        // The file is removed first, so the "no file" case really finds none.
        QFile::remove(path);
        if (c.content)
            folder.write("bad.frf", c.content);
        try {
            TReportTemplate::Load(path);
            // Reached only if Load returns, which none of these contents may allow.
            ADD_FAILURE() << "loaded";
        } catch (const EFOpenError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.inMessage)) << e.message().toStdString();
        }
    }

    const auto tmpl = TReportTemplate::Load(folder.file("sheet.frf"));
    // An empty name, a missing file and a file that is no image all count as picture errors.
    for (const char* picture : {"", "missing.bmp", "sheet.frf"}) {
        SCOPED_TRACE(picture);
        TReport report;
        // The page added before the call must be gone even though Prepare throws.
        report.AddPage();
        EXPECT_THROW(tmpl.Prepare(report,
                                  [&](const QString& name, QString& value) {
                                      if (name == "fotoKal")
                                          value = picture;
                                  }),
                     EFOpenError);
        EXPECT_TRUE(report.Pages.empty());
    }
}

// The shipped calibration template: a 100 x 150 mm page with the title and the calibration
// photo, a 50 mm scale line.
TEST(ShippedReportTemplate, Calibration)
{
    ProgramFolder folder({"VimagoKal.frf", "PhotoKal.bmp"});
    TReport report;
    report.Title = "Kalibracja drukarki";
    QStringList asked;
    TReportTemplate::Load(folder.file("VimagoKal.frf"))
        .Prepare(report, [&](const QString& name, QString& value) {
            asked << name;
            if (name == "fotoKal")
                value = folder.file("PhotoKal.bmp");
        });
    // The handler is asked once for Title and once for fotoKal, in that order.
    EXPECT_EQ(asked, (QStringList{"Title", "fotoKal"}));
    ASSERT_EQ(report.Pages.size(), 1u);
    const TReportPage& page = *report.Pages[0];
    EXPECT_EQ(page.SizeMm(), QSizeF(100, 150));
    int pictures = 0;
    double longestLine = 0;
    for (const auto& object : page.Objects) {
        if (const auto* p = dynamic_cast<const TReportPicture*>(object.get())) {
            ++pictures;
            EXPECT_EQ(p->Picture.size(), QSize(600, 800));
            EXPECT_TRUE(QRectF(0, 0, 100, 150).contains(p->BoundsMm()));
        }
        if (object->Kind() == TReportObjectKind::Line)
            longestLine = std::max(longestLine, object->BoundsMm().width());
    }
    EXPECT_EQ(pictures, 1);
    // The longest line object stands for the 50 mm scale, within 0.3 mm.
    EXPECT_NEAR(longestLine, 50, 0.3);
    EXPECT_EQ(dynamic_cast<const TReportMemo&>(*page.Objects[0]).Lines,
              QStringList{"Kalibracja drukarki"});
}
