#pragma once
#include <QImage>
#include <array>
#include <QString>
#include <optional>

namespace vimago {

class TReport;

// Program-folder files of the photo sources other than the camera.
extern const char* const kPassportSampleFile;        // "P_paszport.bmp"
extern const char* const kDrivingLicenceSampleFile;  // "P_PJ.bmp"
extern const char* const kCalibrationPhotoFile;      // "PhotoKal.bmp"
extern const char* const kCalibrationTemplateFile;   // "VimagoKal.frf"
// The photo file marker of a picture taken over from the photo browser.
extern const char* const kBrowserPhotoMarker;        // "Plik"

enum class TSamplePhoto { Passport, DrivingLicence };

// A status text of the photo sources, as the language files key it.
struct TSourceStatusText {
    const char* key;
    const char* polish;
};
// The two samples' and the calibration photo's status texts: a language switch shows the
// one on the status bar in the new language.
const std::array<TSourceStatusText, 3>& SourceStatusTexts();
// The text in the language in force.
QString LangTextOf(const TSourceStatusText& text);

// Loads a picture of the program folder; raises EFOpenError naming the file when it is
// missing or no picture.
QImage LoadProgramFolderPicture(const QString& fileName);

// The report variables every report template of the main window asks for: "foto1" the
// selection file, "fotoKal" the calibration photo. Other names leave the value untouched.
void ReportValue(const QString& name, QString& value, const QString& selectionFile);

// What the photo sources need of the main window.
class TPhotoSourceWindow {
public:
    virtual ~TPhotoSourceWindow() = default;
    virtual void ClearPhotoArea() = 0;
    // The picture becomes the current photo under its file or marker; without an EXIF
    // source the one the photo browser left stays.
    virtual void TakePhoto(const QImage& picture, const QString& fileOrMarker,
                           const std::optional<QString>& exifSource) = 0;
    // The live-view button is released and its handler runs.
    virtual void StopLiveView() = 0;
    virtual int OutputKind() const = 0;  // of the selected printout
    virtual void SetAcceptEnabled(bool button, bool arrow) = 0;
    virtual void UpdateEyeControls(bool enable) = 0;
    virtual void ShowPanel(int which) = 0;
    virtual void ReselectPrintout() = 0;
    virtual void FormResize() = 0;
    virtual void SetStatusText(const QString& text) = 0;  // second panel of the status bar
    virtual void SetRestoreEnabled(bool enabled) = 0;
    virtual void SetBrowserRotation(int degrees) = 0;
    virtual TReport& Report() = 0;
    // The report's variable event (ReportValue with the window's selection file).
    virtual void ReportGetValue(const QString& name, QString& value) = 0;
    // The photo browser, modally: true on OK, with its preview picture and its rotation.
    virtual bool RunPhotoBrowser(QImage& picture, int& rotation) = 0;
    virtual void RestoreWorkingBitmap() = 0;
    // The colour correction of the photo view's picture, modally: true on OK.
    virtual bool RunColorCorrection() = 0;
};

// The photo commands of the main window besides the camera: the two sample photos, the
// printer calibration print, a picture of the photo browser and the colour correction.
class TPhotoSources {
public:
    explicit TPhotoSources(TPhotoSourceWindow& window) : m_window(window) {}

    void LoadSample(TSamplePhoto sample);
    // Loads the calibration photo, then the calibration template into the report and shows
    // its preview, from which the operator prints.
    void PrintCalibration();
    void ReadFile();
    void CorrectColours();

private:
    // Clears the photo area and shows the picture under its marker, the live view stopped.
    void TakeProgramFolderPicture(const char* fileName);

    TPhotoSourceWindow& m_window;
};

}  // namespace vimago
