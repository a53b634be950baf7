/*
 * Builds one report page of photo copies from a printout group and shows it through the canvas's
 * report. PrintPage clears the report and sets the paper from the template's page size. It then
 * calls BuildReportPage, which adds the footer memo and one stretched picture per cell, plus cut
 * markers through AddReportLine. Lengths are millimetres turned into report units by units(). A
 * build error is stored in the report's BuildError before it is rethrown, and cleared only once
 * the page is whole.
 */
#include "printout/reportbuild.h"

#include "platform/printers.h"
#include "picture/bitmaps.h"
#include "printout/reportpreview.h"

#include <QRegularExpression>

namespace vimago {

namespace {

constexpr std::uint8_t kMm = 1;
// Photos finer than this, per millimetre of photo width, are reduced before going onto the page.
constexpr double kMaxPixelsPerMm = 30.0;
constexpr int kReducedDpi = 600;
constexpr double kFrameWidth = 0.2;
constexpr TColor kFooterColor = 0x808080;
constexpr TColor kFooterFrameColor = 0xC0C0C0;
constexpr TColor kPhotoFrameColor = 0xE8E8E8;
// The footer box spans 2 to 6 mm from the top, so it is drawn only when the grid starts lower than
// this.
constexpr double kFooterMinOffY = 7.0;  // mm above the grid the footer needs

int units(double mm) { return MmToReportUnits(kMm, mm); }

}  // namespace

// Example: "  \t\n" counts as blank, and so does empty text.
bool IsBlankFooter(const QString& text)
{
    for (QChar ch : text) {
        if (ch.unicode() > 0x20) return false;
    }
    return true;
}

int BuildReportPage(TPhotoGroup& group, TReportPage& page)
{
    TPhotoCanvas& canvas = *group.Canvas;
    // Sizes are checked before layout, so a template out of range throws before the photo is
    // loaded.
    canvas.CheckSizes();
    const TLayout layout = group.ComputeLayout();
    QImage photo = group.LoadPhoto();

    // Photo and target measured unturned, as the printout gives them; the pictures stretch it
    // back into their cells.
    if (photo.width() / group.PhotoWidth > kMaxPixelsPerMm) {
        // Example: 3000 pixels across 50 mm is 60 per mm, over 30, so the photo is resampled at
        // 600 dpi, about 1181 pixels across. max(1, …) keeps tiny sizes from asking for an empty
        // image, and only the width decides.
        QImage reduced(std::max(1, MmToPixels(kMm, kReducedDpi, group.PhotoWidth)),
                       std::max(1, MmToPixels(kMm, kReducedDpi, group.PhotoHeight)),
                       QImage::Format_BGR888);
        // A null image here means the buffer could not be allocated.
        if (reduced.isNull()) throw PrintoutError("Not enough memory for the photo.");
        ResampleBilinear(photo, reduced);
        photo = std::move(reduced);
    }

    // The footer needs all three: visible text, room above the grid, and an output other than the
    // single photo.
    if (!IsBlankFooter(group.FooterText) && layout.OffY > kFooterMinOffY &&
        canvas.PrintDest != TPhotoCanvas::kExifOutputKind) {
        TReportMemo& footer = page.Add<TReportMemo>();
        footer.SetBounds(units(5), units(2), units(90), units(4));
        // Any of CRLF, CR or LF starts a new footer line.
        footer.Lines = group.FooterText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        footer.FontSize = 8;
        footer.FontColor = kFooterColor;
        footer.Frame.SetAll(false);
        footer.Frame.Width = kFrameWidth;
        footer.Frame.Color = kFooterFrameColor;
    }

    // Column by column, each cell gets its picture first, then its cut-marker lines.
    for (int c = 0; c < group.Cols; ++c) {
        for (int r = 0; r < group.Rows; ++r) {
            const TCellRect cell = group.CellRect(layout, c, r);
            TReportPicture& picture = page.Add<TReportPicture>();
            picture.SetBounds(units(cell.Left), units(cell.Top), units(layout.CellW),
                              units(layout.CellH));
            picture.Picture = photo;  // shared until written to, like a copy
            // The photo is stretched without keeping its ratio, so it fills its cell exactly.
            picture.KeepRatio = false;
            picture.Stretched = true;
            picture.Frame.SetAll(group.Frames);
            picture.Frame.Width = kFrameWidth;
            picture.Frame.Color = group.Frames ? kPhotoFrameColor : 0;
            for (const TSegment& s : group.CellMarkers(layout, c, r)) {
                AddReportLine(group, page, s.X1, s.Y1, s.X2, s.Y2);
            }
        }
    }
    return 0;
}

int AddReportLine(TPhotoGroup& group, TReportPage& page, double x1, double y1, double x2,
                  double y2)
{
    // When clipping returns -1, nothing is added and -1 is passed on.
    if (group.ClipLineToPage(x1, y1, x2, y2) == -1) return -1;
    TReportLine& line = page.Add<TReportLine>();
    line.SetBounds(units(x1), units(y1), units(x2 - x1), units(y2 - y1));
    line.Frame.Width = kFrameWidth;
    return 0;
}

int PrintPage(TPhotoCanvas& canvas, int paperCode, const QString& printerName, int orientation)
{
    TReport* report = canvas.Report;
    if (!report) throw PrintoutError("The printout has no report page to print on.");
    report->Clear();
    TReportPage& page = report->AddPage();
    // Until the page is whole it must not be printed; the empty page stays, as before.
    report->BuildError = QStringLiteral("The page has not been built.");

    // A name that is not installed leaves the current printer.
    if (!printerName.isEmpty()) setCurrentPrinter(printerName);
    // A negative code means custom paper; the template's page sizes are passed in whole tenths of
    // a millimetre.
    const int code = paperCodeForPrinter(paperCode, currentPrinter());

    try {
        // The template's sizes first: the paper takes the page's lengths in whole tenths.
        canvas.CheckSizes();
        page.ChangePaper(code < 0 ? paper::Custom : code, MmToTenths(kMm, canvas.PageWidth),
                         MmToTenths(kMm, canvas.PageHeight), orientation);
        BuildReportPage(*canvas.Group, page);
    } catch (const std::exception& e) {
        // The message is kept for the report, and then the same exception goes on to the caller.
        report->BuildError = QString::fromUtf8(e.what());
        throw;
    }
    // Reached only after a complete build; the error is cleared before the title is set and the
    // report is shown.
    report->BuildError.clear();
    report->Title = canvas.PrintoutName;
    report->ShowReport();
    if (report->Preview) {
        report->Preview->ZoomWholePage();
        report->Preview->Repaint();
    }
    return 0;
}

}  // namespace vimago
