#pragma once
#include "picture/bitmaps.h"
#include "common/edition.h"
#include "picture/exifphoto.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace vimago {

class TReport;
class TXmlEventParser;
class TPhotoCanvas;

// A printout that cannot be rendered or read (sizes out of range, a photo that does not
// load, a number that does not convert). Nothing already stored is changed.
class PrintoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Grid geometry of one layout, in millimetres.
struct TLayout {
    double CellW = 0;  // cell size; the photo size swapped when the photo is turned
    double CellH = 0;
    double OffX = 0;  // left and top of the grid on the page
    double OffY = 0;
};

struct TCellRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A cut-marker segment in millimetres, before clipping.
struct TSegment {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The grid of identical photos on a page. Made by its canvas only.
//
// A page is laid out in this order, for the bitmap page here and for the report page:
//   TLayout l = ComputeLayout();                  // may fix Rows/Cols, may warn
//   QImage photo = LoadPhoto();                   // cut and turned
//   for c in 0..Cols-1, for r in 0..Rows-1:
//     place the photo in CellRect(l, c, r) (frame round it when Frames is set);
//     for each segment s of CellMarkers(l, c, r): ClipLineToPage(s...) == 0 -> draw it.
class TPhotoGroup {
public:
    double PhotoHeight = 45.0;
    double PhotoWidth = 35.0;
    std::int32_t Cols = 2;
    std::int32_t Rows = 2;
    double XGap = 5.0;
    double YGap = 5.0;
    TPhotoCanvas* Canvas = nullptr;  // owner, not owned
    QString PhotoFile;               // a BMP picture
    QString FooterText;
    std::uint8_t Rotation = 0;  // 0 none, 1 quarter turn left, 2 quarter turn right
    bool Markers = true;
    bool Frames = true;
    TColor BackgroundFrom = 0;  // grey level v stored as v * 0x010101
    TColor BackgroundTo = 0;

    double GetPhotoHeight() const { return PhotoHeight; }
    void SetPhotoHeight(double v) { PhotoHeight = v; }
    double GetPhotoWidth() const { return PhotoWidth; }
    void SetPhotoWidth(double v) { PhotoWidth = v; }
    std::int32_t GetCols() const { return Cols; }
    void SetCols(std::int32_t v) { Cols = v; }
    std::int32_t GetRows() const { return Rows; }
    void SetRows(std::int32_t v) { Rows = v; }
    double GetXGap() const { return XGap; }
    void SetXGap(double v) { XGap = v; }
    double GetYGap() const { return YGap; }
    void SetYGap(double v) { YGap = v; }

    // Grid, gaps, photo size, rotation, markers and frames back to the defaults.
    int SetDefaults();

    // The grid on the page. Rows/Cols of 0 or less become 2; sets the canvas's OutOfMargins
    // and may show the out-of-margins message (see the rule in the .cpp).
    TLayout ComputeLayout();
    void ComputeLayout(double& cellW, double& cellH, double& offX, double& offY);

    // Cell of column c and row r, both from 0.
    TCellRect CellRect(const TLayout& layout, int c, int r) const;
    // The cut markers beside that cell, in drawing order, not yet clipped; empty when
    // Markers is off.
    std::vector<TSegment> CellMarkers(const TLayout& layout, int c, int r) const;

    // The photo file as a new 24-bit picture, cut to the photo proportion when the canvas
    // asks for it, then turned by Rotation. Throws PrintoutError when it cannot be loaded.
    QImage LoadPhoto() const;
    // A new 24-bit picture cut from the source's middle to PhotoWidth : PhotoHeight; where
    // the cut reaches past a narrow or flat source the result is white.
    QImage CropToAspect(const QImage& source) const;

    // Orders the ends and clips the segment to the page: 0, or -1 when it lies wholly
    // outside (values left ordered).
    int ClipLineToPage(double& x1, double& y1, double& x2, double& y2) const;

    // Draws the sheet into a white 24-bit page already sized to the page at PrintDPI.
    // Throws PrintoutError for sizes out of range or a photo that does not load.
    int DrawToBitmap(QImage& bitmap);
    // One clipped segment in millimetres, end point excluded; -1 when wholly off the page.
    int DrawLine(TColor colour, QImage& bitmap, double x1, double y1, double x2,
                 double y2) const;

private:
    friend class TPhotoCanvas;
    explicit TPhotoGroup(TPhotoCanvas* canvas);
    // DrawToBitmap; with whiteFirst the page may hold anything and is whited where no cell
    // goes.
    int drawSheet(QImage& bitmap, bool whiteFirst);
};

// One printout: the page, the output kind, the photo grid and the printouts XML file.
// One instance per program run, owned by the main window.
class TPhotoCanvas {
public:
    // The designer passes its own document; the capture program none.
    explicit TPhotoCanvas(Edition edition, pugi::xml_document* model = nullptr);
    virtual ~TPhotoCanvas();
    TPhotoCanvas(const TPhotoCanvas&) = delete;
    TPhotoCanvas& operator=(const TPhotoCanvas&) = delete;

    // The output kind of a printout that writes the one photo as a JPEG with EXIF: its page
    // and grid come from the photo's pixels.
    static constexpr std::uint8_t kExifOutputKind = 4;

    double Margin = 5.0;
    QImage Bitmap;                 // last render; null before the first
    std::uint8_t PrintDest = 0;    // 0 printer, 1 BMP, 2 JPEG, 3 TIFF, kExifOutputKind
    TReport* Report = nullptr;     // set by the owner window, not owned
    double PageHeight = 150.0;
    double PageWidth = 100.0;
    std::int32_t PrintDPI = 300;
    QString PatternFile;
    bool ShowWarnings = true;
    QString XmlVersion;
    std::unique_ptr<TPhotoGroup> Group;
    bool OutOfMargins = false;
    bool InSelectedPrintout = false;
    QString CurrentValue;
    QString PrintoutName;
    TXmlEventParser* Parser = nullptr;  // the canvas's own parser unless the owner sets one
    QString XmlFileName;
    QStringList PrintoutNames;
    std::uint8_t ParseMode = 0;  // 1 apply the selected printout, 0 list names
    bool CropToAspect = false;
    pugi::xml_document* Model = nullptr;  // not owned
    QString ProgramXmlVersion = QStringLiteral("01.60.000");
    std::int32_t PhotoHeightPix = 0;
    std::int32_t PhotoWidthPix = 0;
    std::unique_ptr<TExifPhoto> ExifPhoto;  // EXIF reader and JPEG-with-EXIF writer
    QString PrintDestText;
    // Why the last read or upgrade of the printouts file failed; empty when it did not.
    QString XmlError;

    Edition edition() const { return m_edition; }

    int SetDefaults();

    double GetMargin() const { return Margin; }
    void SetMargin(double v) { Margin = v; }
    double GetPageWidth() const { return PageWidth; }
    void SetPageWidth(double v) { PageWidth = v; }
    double GetPageHeight() const { return PageHeight; }
    void SetPageHeight(double v) { PageHeight = v; }
    TReport* GetReport() const { return Report; }
    void SetReport(TReport* v) { Report = v; }
    std::uint8_t GetPrintDest() const { return PrintDest; }
    void SetPrintDest(std::uint8_t v) { PrintDest = v; }
    const QImage& GetBitmap() const { return Bitmap; }
    void SetBitmap(const QImage& v) { Bitmap = v; }
    std::int32_t GetPrintDPI() const { return PrintDPI; }
    void SetPrintDPI(std::int32_t v) { PrintDPI = v; }
    void SetPatternFile(const QString& v) { PatternFile = v; }

    // Renders the current printout into a new 24-bit picture kept in Bitmap: the sheet at
    // PrintDPI, or for kind 4 the single photo at its pixel size. On failure (PrintoutError)
    // Bitmap keeps the previous render.
    int RenderToBitmap();
    // The photo, cut and turned, resampled into the given, already sized 24-bit picture.
    int RenderSinglePhoto(QImage& bitmap);
    // Throws PrintoutError when the page, photo, grid or resolution is out of a sane range.
    void CheckSizes() const;

    QString GetPatternFile() const;
    int GetAspectWidth() const;
    int GetAspectHeight() const;

    // Printouts XML file.
    int ListPrintouts(const QString& xmlText = QString());
    int LoadPrintout(const QString& xmlText = QString());
    void ParserAttribute(const QString& name, const QString& value, bool specified);
    void ParserStartElement(const QString& name);
    void ParserEndElement(const QString& name);
    QString GetXmlVersion();
    QString ReadXmlVersion(pugi::xml_document* document) const;
    int UpgradeXml(pugi::xml_document* document = nullptr, QString version = QString());
    int AddTextElement(pugi::xml_node element, const QString& childName, const QString& text);

private:
    friend class TPhotoGroup;
    void showOutOfMargins() const;
    void applyValue(const QString& element, const QString& value);
    void applyPhotoOnlyLayout();
    bool parse(const QString& xmlText);
    // The document to upgrade: the one given, else Model, else the file loaded into `own`
    // (nullptr when it does not load).
    pugi::xml_document* EnsureXmlModel(pugi::xml_document* document,
                                       std::unique_ptr<pugi::xml_document>& own);
    void saveDocument(pugi::xml_document& document) const;

    Edition m_edition;
    std::unique_ptr<TXmlEventParser> m_ownParser;
    QImage m_spare;  // the page buffer released by the last render
};

}  // namespace vimago
