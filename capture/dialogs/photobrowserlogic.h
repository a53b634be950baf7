#pragma once
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

namespace vimago {

class TPhotoCanvas;

// The picture files the browser previews, by the upper-cased extension.
enum class PictureKind { None, Bmp, Tiff, Jpeg };
PictureKind PictureKindOf(const QString& path);

// A picture file read whole into a 24-bit picture. A file that cannot be read or decoded
// gives a null picture and the reason.
struct LoadedPicture {
    QImage image;
    QString error;
};
LoadedPicture LoadPictureFile(const QString& path, PictureKind kind);

// The picture averaged down to at most `size` (the preview's 200 x 200 place) from a few
// pixels of each part, without a copy of the picture in any format.
QImage PreviewOf(const QImage& picture, QSize size);

// A copy turned counter-clockwise by the angle in degrees, any number of turns; uncovered
// pixels are black. Quarter turns are exact and swap the sides.
QImage RotatedCopy(const QImage& picture, int degrees);

// What the browser's preview side and status bar show; the window mirrors it.
struct ReadImageControls {
    QString statusCount;    // panel 0
    QString statusPath;     // panel 1
    QString statusWarning;  // panel 2
    QString lblImageName;
    QString lblImageSize;
    QRect imgPreview;       // place of the image control in the preview panel
    QStringList tbExifInfo;
    bool chkDoDruku = false;
    bool doDrukuEnabled = false;  // the check box and its label
    bool rotateEnabled = false;
    bool btnReadFileEnabled = false;
    QString btnReadFileCaption = QStringLiteral("  Wczytaj");
    bool outputMenu = false;  // the load button carries the main window's output menu
};

// The photo browser without its window: the selected item's preview, its size and EXIF, the
// resolution and proportion checks, the quarter turns and the load button's state.
class TReadImageLogic {
public:
    static constexpr int kPreviewSide = 200;
    static constexpr int kMinPixels = 400;           // this or less is too little
    static constexpr int kProportionTolerance = 66;
    static constexpr int kPreviewPanelWidth = 232;

    // The canvas gives the printout's photo size and is the EXIF source; it may be null.
    explicit TReadImageLogic(TPhotoCanvas* canvas = nullptr);

    void SetCanvas(TPhotoCanvas* canvas) { m_canvas = canvas; }
    ReadImageControls& Controls() { return m_c; }
    const ReadImageControls& Controls() const { return m_c; }
    // The one picture kept, and its preview at the image control's size.
    const QImage& Picture() const { return m_picture; }
    const QImage& Preview() const { return m_preview; }
    int TotalRotation() const { return m_totalRotation; }
    // The file of the picture shown (the EXIF source it set), empty without one.
    QString PictureFile() const { return m_pictureFile; }

    // The image control's place: the longer side 200 px, centred across the panel and down a
    // square of the panel's width at its top.
    static QRect PreviewRect(QSize picture, int panelWidth = kPreviewPanelWidth);
    static bool ProportionFits(double photoWidthMm, double photoHeightMm, int width, int height);
    // Status panel 0 for a filled list.
    static QString ListCountText(int items, int hiddenItems, bool showsHidden,
                                 bool fileSystemFolder);

    void ListFilled(int items, int hiddenItems, bool showsHidden, bool fileSystemFolder);
    // An item of the list was selected; folders and virtual items have isFile false.
    void ItemSelected(const QString& path, const QString& displayName, bool isFile);
    void RotatePreview(int angle, bool refresh = true);
    // The operator ticked or cleared the ready-to-print box (or clicked one of its labels).
    void SetReadyToPrint(bool on);
    void ToggleReadyToPrint();
    void chkDoDrukuClick();

    // Showing again: the item still shown is selected anew, so it comes back unturned. The
    // canvas's EXIF source is remembered for a cancel.
    void FormShow();
    // The restore of a browser picture: that file (by default the item selected last) loaded
    // anew, unturned.
    void Reselect(const QString& file = QString());
    // Closing with Cancel gives the EXIF source back to the photo it had before.
    void FormClosed(bool accepted);

    enum class LoadAction { None, Accept, Burn };
    // The load button: burning when a language file made its caption the burn caption.
    LoadAction btnReadFileClick() const;

private:
    void showPicture();
    void disableLoading();
    void setExifSource(const QString& path, bool readExif);

    TPhotoCanvas* m_canvas;
    ReadImageControls m_c;
    QImage m_picture;
    QImage m_preview;
    int m_totalRotation = 0;
    QString m_pictureFile;
    QString m_selectedPath, m_selectedName;
    bool m_selectedIsFile = false;
    QString m_exifSourceAtShow;
};

}  // namespace vimago
