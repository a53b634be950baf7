#pragma once
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace vimago {

class TPhotoCanvas;

// A sheet, selection or photo file that could not be written.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- the printout list

struct PrintoutList {
    QStringList names;     // the printouts of the file, the built-in default left out
    bool tooNew = false;   // the file is for a newer program: the program has to end
    bool upgraded = false;  // an older file was upgraded and saved
};

// Lists the printouts of the canvas's XML file: a file newer than the program is reported
// (and the caller ends the program), an older one is upgraded. A file that cannot be read is
// reported with the reason; with no file chosen the list is empty.
PrintoutList LoadPrintoutList(TPhotoCanvas& canvas);

// What the main window shows for the selected printout.
struct PrintoutLook {
    bool captionKnown = false;  // an unknown output kind leaves the accept caption
    QString acceptCaption;      // "Drukuj", "JPEG 300dpi", ...
    bool photoOnly = false;     // kind 4: background check shown, output menu arrow off
    QString requirement;        // "250 - 255", or "Jednolite"
    QString destText;
    QString patternFile;
    int aspectWidth = 350;
    int aspectHeight = 450;
};

// Reads the named printout from the file into the canvas (an older printout is reported and
// used all the same) and returns its look.
PrintoutLook SelectPrintout(TPhotoCanvas& canvas, const QString& name);
// The accept caption for the canvas's output kind and resolution.
bool AcceptCaption(const TPhotoCanvas& canvas, QString* caption);

// The footer printed on a sheet: the setting's text, none for a single no-break space.
QString FooterFromSetting(const QString& setting);

// ---------------------------------------------------------------- file writers

// How a BMP file is kept: a saved photo or sheet goes through a temporary file and reaches
// the disk before it replaces the old one; a scratch file of the running program (the photo
// view's working copy) is written straight and dropped when it cannot be written whole.
enum class BitmapFileUse { Saved, Scratch };
// 24-bit BMP carrying its resolution. Throws OutputError.
void SaveBitmapFile(const QString& fileName, const QImage& bitmap, int dpi = 0,
                    BitmapFileUse use = BitmapFileUse::Saved);
// A BMP file as a 24-bit picture; null when it does not read whole.
QImage ReadBmp24(const QString& path);
// The same into `picture`, into its own pixels when it has the file's size and format and no
// other picture shares them. False when the file does not read whole.
bool ReadBmp24Into(const QString& path, QImage& picture);
// Baseline JPEG at the quality, optimised Huffman tables. Throws on failure. Returns 0.
int SaveAsJpeg(const QString& fileName, const QImage& bitmap, int quality);
// Uncompressed TIFF by way of "temp.bmp" in the program folder (which stays). The bitmap is
// emptied. 0, or -1 when the TIFF could not be written, with the reason in *error; the
// caller tells the operator (ShowTiffWriteError).
int SaveAsTiff(const QString& fileName, QImage& bitmap, QString* error = nullptr);
// The operator's box for a TIFF file that could not be written.
void ShowTiffWriteError(const QString& error);

// ---------------------------------------------------------------- the accept road

// The face frame over the photo view, as the selection is cut from it.
struct SelectionSource {
    QImage picture;     // the photo view's picture
    QRect view;         // the view's bounds in the photo panel
    QRect frame;        // the frame's bounds in the photo panel
    QString photoFile;  // the current photo (a path or a sample marker)
};

// What the accept road needs of the main window.
class OutputHost {
public:
    virtual ~OutputHost() = default;
    virtual QString PhotoFolder() const = 0;  // ends with a separator
    // Photo folder + time-stamp name (folders created) + extension.
    virtual QString NewPhotoFile(const QString& prefix, const QString& suffix,
                                 const QString& extension) = 0;
    virtual QString ReadSettingText(const QString& key, const QString& defaultText,
                                    bool writeBack) = 0;
    virtual int ReadSettingInt(const QString& key, int defaultValue, bool writeBack) = 0;
    virtual int JpegQuality() const = 0;
    virtual QString StudioAddress() const = 0;
    virtual void SetStatusText(int panel, const QString& text) = 0;
    virtual QString StatusText(int panel) const = 0;
    virtual SelectionSource CurrentSelection() = 0;
    // Ends the selection view and the background marking.
    virtual void RestoreWorkingBitmap() = 0;
    // The photo browser: its preview is the selection while it is shown.
    virtual bool BrowserShown() const { return false; }
    virtual QImage BrowserPreview() const { return QImage(); }
    virtual void SetBrowserStatus(const QString&) {}
    virtual void SetBusy(bool) {}
    virtual void ProcessEvents() {}
};

// The accept button, its output menu and the selection saving of the main window.
class PrintoutOutput {
public:
    // Failed: a file could not be written and the user was told.
    enum class Outcome { Nothing, SelectionFailed, Printed, Saved, NoExif, Failed };

    PrintoutOutput(TPhotoCanvas& canvas, OutputHost& host, QString& selectionFile)
        : m_canvas(canvas), m_host(host), m_selectionFile(selectionFile)
    {
    }

    // The save step, then with `output` the output step by the printout's kind. A selection
    // that cannot be saved is reported and nothing is output from an older one.
    Outcome Accept(bool output);
    // One output of another kind (0 printer, 1 BMP, 2 JPEG, 3 TIFF) at a resolution (0 keeps
    // the printout's); the printout's kind and resolution come back afterwards.
    Outcome AcceptOnce(int kind, int dpi = 0);

    // Saves the face-frame area as a 24-bit BMP and makes it the selection file; returns its
    // name. Throws OutputError (or a file error) when it cannot.
    QString SaveSelection(const QString& photoFile);
    // The output step alone, on the current selection file. The name written, if any.
    Outcome Output(QString* written = nullptr);

    static bool IsSampleMarker(const QString& photoFile);

private:
    QString savedSelection();
    Outcome saved(const QString& name, QString* written);

    TPhotoCanvas& m_canvas;
    OutputHost& m_host;
    QString& m_selectionFile;
};

}  // namespace vimago
