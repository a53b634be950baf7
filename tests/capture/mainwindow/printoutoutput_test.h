/*
 * Builds what the printout output tests run on: an XML printouts document assembled from
 * PrintoutSpec values, a photo with position-coded pixels, an in-memory main-window host and a
 * fixture that wires them to a canvas, a report and a PrintoutOutput. printoutsFile always puts a
 * default printer printout first, then one element per spec through printoutElement.
 * FakeOutputHost answers settings from a hash, records status texts and hands out photo names from
 * a running counter. Before each test, OutputFixture::SetUp fills the host's folder and selection,
 * points the canvas at its report and XML file, and writes one printout per shipped kind.
 */
#pragma once
// The printouts file, the main window's side of the output road and the photo they work on,
// for the output tests.
#include "capture/mainwindow/printoutoutput.h"
#include "platform/messages.h"
#include "printout/photocanvas.h"
#include "printout/reportpage.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QImage>

namespace vimago::test {

// One printout element of the printouts file; empty values are left out.
struct PrintoutSpec {
    QString name;
    QString dest;  // "Printer", "BMP image", ...
    int dpi = 300;
    double pageW = 100, pageH = 150;
    double photoW = 35, photoH = 45;
    int cols = 2, rows = 2;
    // The pixel size is written only when widthPix is above zero; heightPix is then written as it
    // stands.
    int widthPix = 0, heightPix = 0;  // kind 4
    int backFrom = 250, backTo = 255;
};

inline QString printoutElement(const PrintoutSpec& p)
{
    // Each property repeats its name as Desc, e.g. prop("PrintDPI", "300") gives <PrintDPI
    // Desc="PrintDPI" Value="300"/> on its own indented line.
    auto prop = [](const char* name, const QString& value) {
        return QStringLiteral("    <%1 Desc=\"%1\" Value=\"%2\"/>\n").arg(QLatin1String(name), value);
    };
    QString s = QStringLiteral("  <Printout PrintoutName=\"%1\">\n").arg(p.name);
    s += prop("PrintName", p.name) + prop("PrintDest", p.dest) +
         prop("PrintDPI", QString::number(p.dpi));
    // The pixel size, when present, comes before the page size.
    if (p.widthPix > 0) {
        s += prop("PhotoHeightPix", QString::number(p.heightPix)) +
             prop("PhotoWidthPix", QString::number(p.widthPix));
    }
    // QString::number prints doubles in %g form, so 100 becomes "100" and 35.5 becomes "35.5";
    // margin, gaps, rotation, markers, frames and pattern are the same in every element.
    s += prop("Width", QString::number(p.pageW)) + prop("Height", QString::number(p.pageH)) +
         prop("Margin", "5") + prop("PhotoBackgrFrom", QString::number(p.backFrom)) +
         prop("PhotoBackgrTo", QString::number(p.backTo)) +
         prop("PhotoWidth", QString::number(p.photoW)) +
         prop("PhotoHeight", QString::number(p.photoH)) + prop("PhotoRotation", "None") +
         prop("PhotoXGap", "5") + prop("PhotoYGap", "5") + prop("PhotoCols", QString::number(p.cols)) +
         prop("PhotoRows", QString::number(p.rows)) + prop("PhotoMarkers", "Show") +
         prop("PhotoFrames", "Show") + prop("PhotoPattern", "Podstawowy.wmf");
    return s + QStringLiteral("    <ObjectCanvas/>\n  </Printout>\n");
}

inline QByteArray printoutsFile(const QList<PrintoutSpec>& printouts,
                                const QString& version = QStringLiteral("01.60.000"))
{
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VimagoPrint version=\"%1\">\n")
                    .arg(version);
    // Built from the name and destination alone, so every other field keeps its default (300 dpi,
    // 2 by 2 photos, no pixel size).
    s += printoutElement({QStringLiteral("Defa1.0.000"), QStringLiteral("Printer")});
    for (const PrintoutSpec& p : printouts)
        s += printoutElement(p);
    return (s + QStringLiteral("</VimagoPrint>\n")).toUtf8();
}

// The shipped kinds, one printout each.
inline QList<PrintoutSpec> everyKind()
{
    // The values follow the field order; only the Exif entry sets widthPix and heightPix (240 and
    // 300), so it alone gets the pixel-size properties.
    return {
        {QStringLiteral("Sheet printer"), QStringLiteral("Printer")},
        {QStringLiteral("Sheet BMP"), QStringLiteral("BMP image"), 150},
        {QStringLiteral("Sheet JPEG"), QStringLiteral("JPEG image"), 300},
        {QStringLiteral("Sheet TIFF"), QStringLiteral("TIFF image"), 150},
        {QStringLiteral("Photo EXIF"), QStringLiteral("JPEG photo with Exif"), 300, 100, 150, 35,
         45, 2, 2, 240, 300, 250, 255},
    };
}

// A photo whose every pixel is told apart by its position.
inline QImage patternPhoto(int w, int h)
{
    // Red is x % 256, green y % 256 and blue (x + y) % 256; e.g. pixel (300, 10) is (44, 10, 54).
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256));
    return img;
}

// The main window as the output road sees it: settings in memory, status texts kept, the
// photo shown at half size with the face frame over it, names counted up.
class FakeOutputHost : public OutputHost {
public:
    QString folder;
    QHash<QString, QString> settings;
    QStringList settingsWritten;
    int quality = 78;
    QString address = QStringLiteral("Foto Studio, ul. Łódzka 5, Kraków");
    QString status[2];
    SelectionSource selection;
    int restored = 0;
    int names = 0;
    QString namePrefix;  // put before every time-stamp name (a missing folder, for failures)
    bool browser = false;
    QImage browserPreview;
    QString browserStatus;
    bool busy = false;

    QString PhotoFolder() const override { return folder; }
    QString NewPhotoFile(const QString& prefix, const QString& suffix,
                         const QString& extension) override
    {
        // A fixed time-stamp text is followed by the pre-incremented counter padded to two digits,
        // so the first call ends in 01 and the tenth in 10.
        return folder + namePrefix + prefix +
               QStringLiteral("2026_12_15_22_%1").arg(++names, 2, 10, QLatin1Char('0')) + suffix +
               extension;
    }
    // An empty stored value counts as missing. Only with writeBack is the default stored and its
    // key recorded in settingsWritten, so tests can see which defaults were written.
    QString ReadSettingText(const QString& key, const QString& def, bool writeBack) override
    {
        const QString v = settings.value(key);
        if (!v.isEmpty())
            return v;
        if (writeBack) {
            settings[key] = def;
            settingsWritten << key;
        }
        return def;
    }
    int ReadSettingInt(const QString& key, int def, bool writeBack) override
    {
        const QString v = settings.value(key);
        if (!v.isEmpty())
            return v.toInt();
        if (writeBack) {
            settings[key] = QString::number(def);
            settingsWritten << key;
        }
        return def;
    }
    int JpegQuality() const override { return quality; }
    QString StudioAddress() const override { return address; }
    // panel indexes a two-element array, so only 0 and 1 are valid.
    void SetStatusText(int panel, const QString& text) override { status[panel] = text; }
    QString StatusText(int panel) const override { return status[panel]; }
    SelectionSource CurrentSelection() override { return selection; }
    void RestoreWorkingBitmap() override { ++restored; }
    bool BrowserShown() const override { return browser; }
    QImage BrowserPreview() const override { return browserPreview; }
    void SetBrowserStatus(const QString& text) override { browserStatus = text; }
    void SetBusy(bool on) override { busy = on; }
};

// A program folder with the printouts file, a photo folder, the canvas with its report (the
// report's preview replaced by a counter) and the output road.
class OutputFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash is needed because NewPhotoFile joins the folder and the name with no
        // separator.
        host.folder = home.file(QStringLiteral("photos")) + QLatin1Char('/');
        // A 600 by 800 pattern photo, two rectangles inside it and a file name in the photo
        // folder.
        host.selection = {patternPhoto(600, 800), QRect(10, 20, 300, 400), QRect(60, 70, 100, 120),
                          home.file(QStringLiteral("photos/F2026_12_15_22_00_00.jpg"))};
        canvas.Report = &report;
        canvas.XmlFileName = home.file(QStringLiteral("VimagoPrintouts.xml"));
        // Tests read previews to learn how often the report asked for its preview.
        report.OnShowOwnPreview = [this](TReport&) { ++previews; };
        // Tests that need other printouts call writePrintouts again, which overwrites this file.
        writePrintouts(everyKind());
    }

    void writePrintouts(const QList<PrintoutSpec>& printouts,
                        const QString& version = QStringLiteral("01.60.000"))
    {
        home.write(QStringLiteral("VimagoPrintouts.xml"), printoutsFile(printouts, version));
    }

    QStringList photoFiles() const
    {
        return QDir(host.folder).entryList(QDir::Files, QDir::Name);
    }

    ProgramFolder home{{QStringLiteral("FExifTest.jpg"), QStringLiteral("Podstawowy.wmf")}};
    RecordingMessages messages;
    // Declared after messages, so it is built after messages and torn down before it.
    ScopedMessageService scopedMessages{&messages};
    TPhotoCanvas canvas{Edition::Capture};
    TReport report;
    int previews = 0;
    FakeOutputHost host;
    QString selectionFile;
    // Members are built in declaration order, so output must stay after canvas, host and
    // selectionFile, which it is given as references.
    PrintoutOutput output{canvas, host, selectionFile};
};

}  // namespace vimago::test
