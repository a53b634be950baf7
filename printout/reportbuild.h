#pragma once
#include "printout/photocanvas.h"
#include "printout/reportpage.h"

#include <QString>

namespace vimago {

// The printer road of the printout engine: the sheet as one report page, and its printing.
// They act on the engine's current fields; errors (a photo that does not load, sizes out of
// range, no report) are thrown as PrintoutError.

// Fills the page: the footer line, then per column and row the photo copy and its cut-marker
// lines. A photo finer than 30 pixels per millimetre is first reduced to 600 dpi. Returns 0.
int BuildReportPage(TPhotoGroup& group, TReportPage& page);
// One cut-marker segment in millimetres; -1 (nothing added) when wholly outside the page.
int AddReportLine(TPhotoGroup& group, TReportPage& page, double x1, double y1, double x2,
                  double y2);
// Picks the printer (an installed one matching `printerName`, else the current one) and the
// paper (-1: not set), builds the page in the canvas's Report and shows the report. Returns 0.
int PrintPage(TPhotoCanvas& canvas, int paperCode, const QString& printerName, int orientation);

// The footer is left out when its text is only blanks and control characters.
bool IsBlankFooter(const QString& text);

}  // namespace vimago
