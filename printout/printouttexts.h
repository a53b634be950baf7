#pragma once
#include "common/edition.h"
#include <QString>

namespace vimago {

// The texts the printout engine shows, writes or compares, in one edition's language.
struct PrintoutTexts {
    // list values of a printout
    QString printer;        // what the designer offers for output kind 0
    QString bmpImage;       // kind 1
    QString jpegImage;      // kind 2
    QString tiffImage;      // kind 3
    QString jpegExif;       // kind 4
    QString rotateLeft;
    QString rotateRight;
    QString dontShow;
    // labels and messages
    QString photoHeightPixLabel;
    QString photoWidthPixLabel;
    QString backgroundLabel;
    QString upgradedMessage;  // followed by the version
    QString outOfMargins;
    QString footer;  // whole in the sheet's footer box
};

const PrintoutTexts& printoutTexts(Edition edition);

// Our own reasons why a template cannot be printed, in the words of the current language file
// (section "Misc"), Polish while none is open; numbers follow with arg().
enum class PrintoutCheck {
    PhotoWidth,         // length %1 in mm
    PhotoHeight,
    PageWidth,
    PageHeight,
    Margin,
    HorizontalGap,
    VerticalGap,
    Grid,               // %1 columns x %2 rows
    Resolution,         // %1 dpi
    NotADecimal,        // the text '%1'
    NoPixelSize,        // %1 x %2
    PhotoPixels,        // %1 x %2 pixels
    PagePixels,
    CellPixels,
    CutPhotoPixels,
    TurnedPhotoPixels,
    NoMemory,           // %1 x %2 pixels
};
QString printoutCheckText(PrintoutCheck check);

// List values are understood in the texts of every edition, whichever program reads them,
// so a printout written by one designer edition means the same to all programs.
int printDestFromText(const QString& value);  // 0 printer .. 4 JPEG photo with EXIF
int rotationFromText(const QString& value);   // 0 none, 1 left, 2 right
bool isDontShowText(const QString& value);

}  // namespace vimago
