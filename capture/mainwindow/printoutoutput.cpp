/*
 * Turns the main window's face selection into output. It lists and selects printouts from the
 * canvas's XML file, saves the framed part of the photo as a BMP, and renders the sheet to the
 * printer, to BMP, JPEG or TIFF, or to a JPEG carrying EXIF, by the printout's output kind. Accept
 * runs the road. savedSelection restores the working bitmap, shows the busy state and writes the
 * selection, or the browser's preview. Its name goes into the selection-file string shared with
 * the window, and Output then puts that name into the photo group. RoadEnd, Restore and ExifBitmap
 * are scope guards that undo state on every exit, thrown exceptions included.
 */
#include "capture/mainwindow/printoutoutput.h"

#include "platform/atomicfile.h"
#include "capture/datamodule/settingsfile.h"
#include "capture/mainwindow/photoarea.h"
#include "capture/mainwindow/photosources.h"
#include "picture/tiffbitmap.h"
#include "common/langfile.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "picture/bmpread.h"
#include "picture/jpegcodec.h"
#include "printout/photocanvas.h"
#include "printout/reportbuild.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace vimago {
namespace {

// One fixed name in the photo folder, used for sample photos, the EXIF output and the browser
// preview. Each such save overwrites the previous one.
const QString kFixedSelection = QStringLiteral("VimagoTemp.bmp");
// The staging BMP for TIFF output, written in the program folder.
const QString kTiffStage = QStringLiteral("temp.bmp");
// A footer setting made of only this character means no footer.
const QChar kNoBreakSpace(0xA0);

QString waitText() { return LangText(QStringLiteral("Czekaj - obliczenia!"), "sWaitCalculation"); }

QString savedAsText(const QString& name)
{
    return LangText(QStringLiteral("Zestaw zdjęć zapisany pod nazwą:"), "sPhotosSavedAs") +
           QLatin1Char(' ') + name;
}

// Holds a value for one stretch of work and puts the old one back, also when it throws.
template <class T>
class Restore {
public:
    // Copies the current value on construction, so T must be copyable.
    explicit Restore(T& field) : m_field(field), m_old(field) {}
    ~Restore() { m_field = m_old; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& m_field;
    T m_old;
};

// The end of every accept road: status and cursor back, whatever happened on the way.
class RoadEnd {
public:
    explicit RoadEnd(OutputHost& host) : m_host(host) {}
    // Clears panel 0, where the wait text stands. It copies panel 1 to the browser's status while
    // the browser is shown, then drops the busy state.
    ~RoadEnd()
    {
        m_host.SetStatusText(0, QString());
        if (m_host.BrowserShown())
            m_host.SetBrowserStatus(m_host.StatusText(1));
        m_host.SetBusy(false);
    }
    RoadEnd(const RoadEnd&) = delete;
    RoadEnd& operator=(const RoadEnd&) = delete;

private:
    OutputHost& m_host;
};

// The EXIF writer points at the canvas's render only while it writes.
class ExifBitmap {
public:
    // Keeps the address of `bitmap`, so the guard must not outlive that image. The destructor
    // nulls the pointer again.
    ExifBitmap(TExifPhoto& exif, const QImage& bitmap) : m_exif(exif) { m_exif.Bitmap = &bitmap; }
    ~ExifBitmap() { m_exif.Bitmap = nullptr; }
    ExifBitmap(const ExifBitmap&) = delete;
    ExifBitmap& operator=(const ExifBitmap&) = delete;

private:
    TExifPhoto& m_exif;
};

}  // namespace

// ---------------------------------------------------------------- the printout list

PrintoutList LoadPrintoutList(TPhotoCanvas& canvas)
{
    PrintoutList list;
    canvas.XmlVersion.clear();  // the version of this file, not of the one read before
    canvas.PrintoutNames.clear();
    if (canvas.XmlFileName.isEmpty())
        return list;  // no language, no printouts file chosen yet
    // The names are copied before the error check, so an unreadable file still returns whatever
    // ListPrintouts left in PrintoutNames.
    canvas.ListPrintouts();
    list.names = canvas.PrintoutNames;
    if (!canvas.XmlError.isEmpty()) {
        // Neither compared nor upgraded: only a file that reads is ever written back.
        messages().show(MsgKind::Error, QString(),
                        LangText(QStringLiteral("BŁĄD!! Nie można odczytać pliku XML ustawień "
                                                "wydruków:"),
                                 "sErrorPrintoutsFile") +
                            QLatin1Char(' ') + canvas.XmlError,
                        MsgButtons::Ok);
        return list;
    }
    // A newer file only sets tooNew; ending the program is the caller's part. An older file counts
    // as upgraded only if UpgradeXml leaves XmlError empty. A failed upgrade returns upgraded
    // false with no message from here.
    if (canvas.XmlVersion > canvas.ProgramXmlVersion) {
        messages().show(
            MsgKind::Plain, QString(),
            LangText(QStringLiteral("BŁĄD!! Wersja pliku XML ustawień wydruków jest "
                                    "przygotowana dla nowszej wersji programu."),
                     "sXmlTooNew1") +
                QLatin1Char(' ') +
                LangText(QStringLiteral("Program wymaga pliku XML zgodnego z programem lub "
                                        "aktualizacji do nowszej wersji."),
                         "sXmlTooNew2"),
            MsgButtons::Ok);
        list.tooNew = true;
    } else if (canvas.XmlVersion < canvas.ProgramXmlVersion) {
        canvas.UpgradeXml();
        list.upgraded = canvas.XmlError.isEmpty();
    }
    return list;
}

bool AcceptCaption(const TPhotoCanvas& canvas, QString* caption)
{
    // E.g. a resolution of 300 with kind 2 gives "JPEG 300dpi". Kinds outside 0 to 4 return false
    // and leave *caption as it was.
    const QString dpi = QString::number(canvas.GetPrintDPI()) + QStringLiteral("dpi");
    switch (canvas.GetPrintDest()) {
    case 0: *caption = LangText(QStringLiteral("Drukuj"), "sDoPrint"); return true;
    case 1: *caption = QStringLiteral("BMP ") + dpi; return true;
    case 2: *caption = QStringLiteral("JPEG ") + dpi; return true;
    case 3: *caption = QStringLiteral("TIFF ") + dpi; return true;
    case 4: *caption = LangText(QStringLiteral("Zapisz"), "sDoSaveJpgExif"); return true;
    default: return false;
    }
}

PrintoutLook SelectPrintout(TPhotoCanvas& canvas, const QString& name)
{
    canvas.PrintoutName = name;
    canvas.LoadPrintout();
    // An unreadable file was reported with the list; its version tells nothing.
    if (canvas.XmlError.isEmpty() && canvas.XmlVersion < canvas.ProgramXmlVersion)
        messages().show(MsgKind::Plain, QString(),
                        LangText(QStringLiteral("Wymagana nowsza wersja pliku XML"),
                                 "sNewerXmlNeded"),
                        MsgButtons::Ok);
    PrintoutLook look;
    look.captionKnown = AcceptCaption(canvas, &look.acceptCaption);
    look.photoOnly = canvas.GetPrintDest() == 4;
    // LoadPrintout must leave canvas.Group non-null here.
    const TPhotoGroup& group = *canvas.Group;
    // Only the low byte of each background bound is shown. E.g. BackgroundFrom 0x00FAFAFA and
    // BackgroundTo 0x00FFFFFF give "250 - 255".
    look.requirement = look.photoOnly
                           ? QString::number(group.BackgroundFrom & 0xFF) + QStringLiteral(" - ") +
                                 QString::number(group.BackgroundTo & 0xFF)
                           : LangText(QStringLiteral("Jednolite"), "sUniform");
    look.destText = canvas.PrintDestText;
    look.patternFile = canvas.GetPatternFile();
    look.aspectWidth = canvas.GetAspectWidth();
    look.aspectHeight = canvas.GetAspectHeight();
    return look;
}

QString FooterFromSetting(const QString& setting)
{
    // Only a string that is exactly one U+00A0 becomes empty. Any other text, spaces included,
    // stays as it is.
    return setting == QString(kNoBreakSpace) ? QString() : setting;
}

// ---------------------------------------------------------------- file writers

void SaveBitmapFile(const QString& fileName, const QImage& bitmap, int dpi, BitmapFileUse use)
{
    if (bitmap.isNull())
        throw OutputError((LangText(QStringLiteral("Brak obrazu do zapisania w pliku: "),
                                    "sNoPictureToWrite") +
                           fileName)
                              .toStdString());
    // A working copy, so setting the resolution leaves the caller's image untouched.
    QImage picture = bitmap;
    if (dpi > 0) {
        // A viewer then shows the sheet at its printed size.
        const int dotsPerMeter = int(std::lround(dpi / 0.0254));
        picture.setDotsPerMeterX(dotsPerMeter);
        picture.setDotsPerMeterY(dotsPerMeter);
    }
    auto failed = [&](const auto& file) {
        return OutputError((LangText(QStringLiteral("Nie można zapisać pliku: "), "sCannotWriteFile") +
                            fileName + QStringLiteral(" (") + file.errorString() + QLatin1Char(')'))
                               .toStdString());
    };
    // Scratch: written straight and unbuffered. The close is checked as well, because a failed
    // final write shows only there. The error text is built before close, so it names the failure
    // while it is current, and then the partial file is removed.
    if (use == BitmapFileUse::Scratch) {
        QFile file(fileName);
        bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
                       writePlainBmp24(file, picture);
        if (written) {
            file.close();
            written = file.error() == QFileDevice::NoError;
        }
        if (!written) {
            const OutputError error = failed(file);
            file.close();
            file.remove();  // half a picture must not be taken for the whole
            throw error;
        }
        return;
    }
    // Saved: AtomicFile writes elsewhere and commit replaces the target. A failure at any step
    // throws, with the old file left in place.
    AtomicFile file(fileName);
    if (!file.open() || !writePlainBmp24(file.device(), picture) || !file.commit())
        throw failed(file);
}

QImage ReadBmp24(const QString& path)
{
    QImage picture;
    // A failed read returns a null image, whatever was left in the scratch picture.
    return ReadBmp24Into(path, picture) ? picture : QImage();
}

bool ReadBmp24Into(const QString& path, QImage& picture)
{
    bool truncated = false;
    // The program's own reader comes first. A file it found truncated is given up on, never handed
    // to Qt. Any other failure, such as a BMP kind this reader does not take, falls back to Qt's
    // BMP loader, converted to BGR888.
    if (readBmpAs24Into(path, picture, truncated))
        return true;
    if (truncated)
        return false;
    QImage other;  // a kind only the picture library reads
    if (!other.load(path, "BMP"))
        return false;
    other.convertTo(QImage::Format_BGR888);
    picture = std::move(other);
    return !picture.isNull();
}

int SaveAsJpeg(const QString& fileName, const QImage& bitmap, int quality)
{
    JpegEncodeOptions options;
    options.quality = quality;
    options.optimizeCoding = true;
    encodeJpegFile(bitmap, fileName, options);
    // Always 0. Failures reach the caller only as exceptions from encodeJpegFile.
    return 0;
}

int SaveAsTiff(const QString& fileName, QImage& bitmap, QString* error)
{
    // The picture goes through a BMP file and back, so the TIFF writer gets the 24-bit form
    // ReadBmp24 returns. A failed stage write throws from SaveBitmapFile; a failed read-back
    // throws here.
    const QString stage = folderWithSlash(programFolder()) + kTiffStage;
    SaveBitmapFile(stage, bitmap);
    const QImage staged = ReadBmp24(stage);
    if (staged.isNull())
        throw OutputError((LangText(QStringLiteral("Nie można ponownie odczytać pliku: "),
                                    "sCannotReadBack") +
                           stage)
                              .toStdString());
    TTIFFBitMap tiff;
    tiff.setImage(staged);
    const bool written = tiff.SaveToTiffFile(fileName, false, error);
    // The canvas bitmap is emptied even when the TIFF write fails.
    bitmap = QImage();
    return written ? 0 : -1;
}

void ShowTiffWriteError(const QString& error)
{
    messages().show(MsgKind::Error, QStringLiteral("Error"), error, MsgButtons::Ok);
}

// ---------------------------------------------------------------- the accept road

bool PrintoutOutput::IsSampleMarker(const QString& photoFile)
{
    // Exact name comparison: a program-folder picture is taken over under its bare file name, not
    // a path.
    for (const char* marker : {kPassportSampleFile, kDrivingLicenceSampleFile, kCalibrationPhotoFile}) {
        if (photoFile == QLatin1String(marker))
            return true;
    }
    return false;
}

QString PrintoutOutput::SaveSelection(const QString& photoFile)
{
    const SelectionSource source = m_host.CurrentSelection();
    const QRect area = FrameToPhotoRect(source.frame, source.view, source.picture.size());
    // Zero or negative size means the frame covers no pixel of the picture. That is an error here,
    // not an empty file.
    if (area.width() <= 0 || area.height() <= 0)
        throw OutputError(LangText(QStringLiteral("Ramka twarzy nie obejmuje żadnej części "
                                                  "zdjęcia."),
                                   "sFrameOutsidePhoto")
                              .toStdString());
    // Parts of the frame beyond the photo come out black.
    const QImage selection = source.picture.convertToFormat(QImage::Format_BGR888).copy(area);
    if (selection.isNull())
        throw OutputError(LangText(QStringLiteral("Za mało pamięci na wybrany fragment zdjęcia."),
                                   "sSelectionNoMemory")
                              .toStdString());
    // Samples and the EXIF output reuse the fixed name. Every other photo gets a new time-stamped
    // name with prefix "F" and suffix "D".
    const QString name =
        IsSampleMarker(photoFile) || m_canvas.GetPrintDest() == TPhotoCanvas::kExifOutputKind
            ? m_host.PhotoFolder() + kFixedSelection
            : m_host.NewPhotoFile(QStringLiteral("F"), QStringLiteral("D"), QStringLiteral(".bmp"));
    SaveBitmapFile(name, selection);
    // Set only after the file is written, so a throw keeps the old name. Accept then stops before
    // any output.
    m_selectionFile = name;
    m_host.SetStatusText(1, LangText(QStringLiteral("Wybrany fragment został zapisany pod nazwą:"),
                                     "sWrittenNamed") +
                                QLatin1Char(' ') + name);
    return name;
}

// The save step: the selection, or the browser's preview while the browser is shown.
QString PrintoutOutput::savedSelection()
{
    const QString folder = m_host.PhotoFolder();
    // A folder that cannot be made shows up later as the save's OutputError.
    QDir().mkpath(folder);
    // No greying or marking may reach the saved selection.
    m_host.RestoreWorkingBitmap();
    m_host.SetBusy(true);
    m_host.SetStatusText(0, waitText());
    // Lets the wait text and the busy cursor show before the save blocks.
    m_host.ProcessEvents();
    if (m_host.BrowserShown()) {
        const QString name = folder + kFixedSelection;
        SaveBitmapFile(name, m_host.BrowserPreview());
        m_selectionFile = name;
        m_host.SetBrowserStatus(waitText());
        return name;
    }
    return SaveSelection(m_host.CurrentSelection().photoFile);
}

PrintoutOutput::Outcome PrintoutOutput::Accept(bool output)
{
    // Declared before the try, so its clean-up also runs after the catch and when Output throws.
    RoadEnd end(m_host);
    try {
        savedSelection();
    } catch (const std::exception& e) {
        // Printing the selection saved before would put another photo on this sheet.
        m_host.SetBusy(false);
        messages().show(MsgKind::Error, QString(),
                        LangText(QStringLiteral("BŁĄD!! Nie można zapisać wybranego fragmentu "
                                                "zdjęcia:"),
                                 "sErrorCantSaveSelection") +
                            QLatin1Char(' ') + QString::fromUtf8(e.what()),
                        MsgButtons::Ok);
        return Outcome::SelectionFailed;
    }
    // Output runs outside the try, so its BMP and JPEG write errors pass to the caller as
    // exceptions.
    return output ? Output() : Outcome::Nothing;
}

PrintoutOutput::Outcome PrintoutOutput::AcceptOnce(int kind, int dpi)
{
    // The guards put the raw fields back on return or throw, after Accept's RoadEnd has run. E.g.
    // AcceptOnce(2, 600) on a printer printout writes one JPEG at 600 dpi, then kind 0 and the old
    // resolution return.
    Restore<std::uint8_t> keepKind(m_canvas.PrintDest);
    Restore<std::int32_t> keepDpi(m_canvas.PrintDPI);
    m_canvas.SetPrintDest(std::uint8_t(kind));
    if (dpi > 0)
        m_canvas.SetPrintDPI(dpi);
    return Accept(true);
}

PrintoutOutput::Outcome PrintoutOutput::saved(const QString& name, QString* written)
{
    m_host.SetStatusText(1, savedAsText(name));
    if (written)
        *written = name;
    return Outcome::Saved;
}

PrintoutOutput::Outcome PrintoutOutput::Output(QString* written)
{
    TPhotoCanvas& canvas = m_canvas;
    TPhotoGroup& group = *canvas.Group;
    // The group always takes the current selection-file name. Output called alone uses whatever
    // name was saved last.
    group.PhotoFile = m_selectionFile;
    const int kind = canvas.GetPrintDest();
    if (kind == 0) {
        // Printing drops the busy state first. The footer is read without write-back. Paper size
        // (default -1), printer and orientation are read with write-back.
        m_host.SetBusy(false);
        const QString footer =
            m_host.ReadSettingText(QStringLiteral("PrintoutInfo"), DefaultFooterText(), false);
        group.FooterText = FooterFromSetting(footer);
        const int paper = m_host.ReadSettingInt(QStringLiteral("PrinterPaperSize"), -1, true);
        const QString printer = m_host.ReadSettingText(QStringLiteral("UsePrinter"), QString(), true);
        const int orientation = m_host.ReadSettingInt(QStringLiteral("PrinterOrientation"), 0, true);
        PrintPage(canvas, paper, printer, orientation);
        m_host.SetStatusText(1, QString());
        return Outcome::Printed;
    }
    if (kind >= 1 && kind <= 3) {
        canvas.RenderToBitmap();
        // Indexed by kind 1 to 3; entry 0 is unused.
        static const char* const kExtension[] = {"", ".bmp", ".jpg", ".tif"};
        const QString name = m_host.NewPhotoFile(QStringLiteral("FSET_"), QStringLiteral("B"),
                                                 QLatin1String(kExtension[kind]));
        if (kind == 1)
            SaveBitmapFile(name, canvas.Bitmap, canvas.GetPrintDPI());
        else if (kind == 2)
            SaveAsJpeg(name, canvas.Bitmap, m_host.JpegQuality());
        else if (QString error; SaveAsTiff(name, canvas.Bitmap, &error) != 0) {
            // The TIFF failure comes back as a result rather than an exception, so it is reported
            // here and the outcome is Failed.
            ShowTiffWriteError(error);
            return Outcome::Failed;
        }
        return saved(name, written);
    }
    if (kind == TPhotoCanvas::kExifOutputKind) {
        canvas.RenderToBitmap();
        const QString name = m_host.NewPhotoFile(QStringLiteral("Foto_"), QStringLiteral("E"),
                                                 QStringLiteral(".jpg"));
        TExifPhoto& exif = *canvas.ExifPhoto;
        // A non-zero result means the source has no usable EXIF block. Nothing is written then.
        if (exif.ReadExif(false, false) != 0) {
            messages().show(MsgKind::Error, QString(),
                            LangText(QStringLiteral("BŁĄD!! Nie można zapisać zdjęcia ponieważ plik "
                                                    "źródłowy nie ma wpisu EXIF!"),
                                     "sErrorCantWriteNoExif"),
                            MsgButtons::Ok);
            return Outcome::NoExif;
        }
        // The writer sees the rendered sheet only during SaveJpegWithExif. The guard clears the
        // pointer on return or throw.
        ExifBitmap bitmap(exif, canvas.Bitmap);
        exif.UserComment = m_host.StudioAddress();
        exif.SaveJpegWithExif(name);
        return saved(name, written);
    }
    // Any other output kind writes nothing.
    return Outcome::Nothing;
}

}  // namespace vimago
