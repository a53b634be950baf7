#pragma once
#include "printout/reportpage.h"

#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace vimago {

// Sets the printer to the page's paper with no margins, so the painter's origin is the
// paper's corner. False when the printer refuses the paper.
bool ApplyPageToPrinter(const TReportPage& page, QPrinter& printer);
// Paints one page on a painter of a printer set up by ApplyPageToPrinter.
void PaintReportPage(const TReportPage& page, QPainter& painter, int resolution);

// Prints every page on the printer as it is set up (queue, copies, output file): each page on
// its own paper, at its true size. False with *error when nothing could be printed.
bool PrintReport(const TReport& report, QPrinter& printer, QString* error = nullptr);
// On the installed printer matching the name (queue name or description, any case); an empty
// name means the current printer.
bool PrintReportToPrinter(const TReport& report, const QString& printerName,
                          QString* error = nullptr);
// Into a PDF file, written beside the target and renamed over it when complete.
bool PrintReportToPdf(const TReport& report, const QString& path, QString* error = nullptr);
// The print dialog (printer, copies, page range) on the current printer, then the print.
// False when the operator cancels or the print fails (the failure is shown).
bool PrintReportWithDialog(const TReport& report, QWidget* parent = nullptr);

}  // namespace vimago
