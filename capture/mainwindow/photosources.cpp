/*
 * Loads pictures for the main window from sources other than the camera: the two sample photos and
 * the calibration photo kept in the program folder, and a picture chosen in the photo browser. It
 * drives the window only through TPhotoSourceWindow. Each loading command clears the photo area,
 * hands the picture over with TakePhoto and stops the live view, then sets the accept controls,
 * the panel and the status text. Status texts come from one static table of key and Polish pairs,
 * which LangTextOf renders in the language in force. The indices 0 to 2 used here must therefore
 * follow that table's order. The calibration print also fills the report from a template, with the
 * window's ReportGetValue answering its variables.
 */
#include "capture/mainwindow/photosources.h"

#include "capture/mainwindow/languageswitch.h"
#include "capture/dialogs/reporttemplate.h"
#include "common/langfile.h"
#include "platform/programfolder.h"
#include "picture/exifphoto.h"
#include "printout/photocanvas.h"
#include "printout/reportpage.h"

#include <QDir>

namespace vimago {

const char* const kPassportSampleFile = "P_paszport.bmp";
const char* const kDrivingLicenceSampleFile = "P_PJ.bmp";
const char* const kCalibrationPhotoFile = "PhotoKal.bmp";
const char* const kCalibrationTemplateFile = "VimagoKal.frf";
const char* const kBrowserPhotoMarker = "Plik";

namespace {

// Joins the bare file name to the program folder. The name is read as Latin-1.
QString inProgramFolder(const char* fileName)
{
    return QDir(programFolder()).filePath(QString::fromLatin1(fileName));
}

struct Sample {
    const char* file;
    TSourceStatusText status;
};

// Every value other than Passport, including any added later, gives the driving-licence sample.
// The status index follows the order of SourceStatusTexts.
Sample sampleOf(TSamplePhoto sample)
{
    const auto& texts = SourceStatusTexts();
    if (sample == TSamplePhoto::Passport)
        return {kPassportSampleFile, texts[0]};
    return {kDrivingLicenceSampleFile, texts[1]};
}

}  // namespace

const std::array<TSourceStatusText, 3>& SourceStatusTexts()
{
    // Built once, on the first call, and returned by reference. The order is relied on: 0 is the
    // passport sample, 1 the driving-licence sample, 2 the calibration photo.
    static const std::array<TSourceStatusText, 3> texts{{
        {"sPassPhotoExample", "Przykład zdjęcia paszportowego. Wymagania 35x45mm jednolite tło."},
        {"sDriverLicPhoto", "Przykład zdjęcia do prawa jazdy. Wymagania 35x45mm jednolite tło."},
        {"sCalibrationPhoto", "Zdjęcie przeznaczone do kalibracji drukarki"},
    }};
    return texts;
}

QString LangTextOf(const TSourceStatusText& text)
{
    // Passes the UTF-8 Polish text and the Latin-1 key to LangText.
    return LangText(QString::fromUtf8(text.polish), QString::fromLatin1(text.key));
}

QImage LoadProgramFolderPicture(const QString& fileName)
{
    // Converted to 24-bit BGR, so every program-folder picture reaches TakePhoto in the same pixel
    // format.
    return LoadPictureFile(resolveInProgramFolder(fileName)).convertToFormat(QImage::Format_BGR888);
}

void ReportValue(const QString& name, QString& value, const QString& selectionFile)
{
    if (name == QLatin1String("foto1"))
        value = selectionFile;
    else if (name == QLatin1String("fotoKal"))
        value = inProgramFolder(kCalibrationPhotoFile);
}

void TPhotoSources::TakeProgramFolderPicture(const char* fileName)
{
    m_window.ClearPhotoArea();
    // The EXIF source of these pictures is the program folder's sample EXIF file, not the picture
    // itself.
    m_window.TakePhoto(LoadProgramFolderPicture(QString::fromLatin1(fileName)),
                       QString::fromLatin1(fileName), inProgramFolder(kSampleExifFile));
    m_window.StopLiveView();
}

void TPhotoSources::LoadSample(TSamplePhoto sample)
{
    const Sample s = sampleOf(sample);
    TakeProgramFolderPicture(s.file);
    // The accept button is enabled. The output-menu arrow stays off while the selected printout's
    // kind is the EXIF photo output.
    m_window.SetAcceptEnabled(true, m_window.OutputKind() != TPhotoCanvas::kExifOutputKind);
    m_window.UpdateEyeControls(true);
    m_window.ShowPanel(1);
    m_window.ReselectPrintout();
    m_window.SetStatusText(LangTextOf(s.status));
}

void TPhotoSources::PrintCalibration()
{
    TakeProgramFolderPicture(kCalibrationPhotoFile);

    TReport& report = m_window.Report();
    report.Title = LangText(QStringLiteral("Kalibracja drukarki"), QStringLiteral("PrinterCalibration"));
    const TReportTemplate sheet = TReportTemplate::Load(inProgramFolder(kCalibrationTemplateFile));
    // Each template variable is answered by the window, e.g. "fotoKal" with the calibration
    // photo's path.
    sheet.Prepare(report, [this](const QString& name, QString& value) {
        m_window.ReportGetValue(name, value);
    });
    report.ShowReport();

    m_window.ShowPanel(1);
    m_window.SetStatusText(LangTextOf(SourceStatusTexts()[2]));
}

void TPhotoSources::ReadFile()
{
    m_window.SetRestoreEnabled(false);
    QImage picture;
    int rotation = 0;
    // A cancelled browser returns here with nothing else changed, though the restore button is
    // already off.
    if (!m_window.RunPhotoBrowser(picture, rotation))
        return;

    m_window.ClearPhotoArea();
    // copy() gives the window pixels of its own instead of sharing the browser's preview buffer.
    m_window.TakePhoto(picture.copy(), QString::fromLatin1(kBrowserPhotoMarker), std::nullopt);
    m_window.SetBrowserRotation(rotation);
    m_window.StopLiveView();
    m_window.SetAcceptEnabled(true, m_window.OutputKind() != TPhotoCanvas::kExifOutputKind);
    m_window.UpdateEyeControls(true);
    m_window.FormResize();
    m_window.ShowPanel(1);
    // After the live view's stop, whose status knows camera photos only.
    m_window.SetStatusText(PhotoSizeText(picture.size()));
}

void TPhotoSources::CorrectColours()
{
    // The working bitmap is restored first, so the correction sees the unmarked picture. Restore
    // is offered only when the correction ends with OK.
    m_window.RestoreWorkingBitmap();
    if (m_window.RunColorCorrection())
        m_window.SetRestoreEnabled(true);
}

}  // namespace vimago
