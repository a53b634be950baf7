/*
 * Loads a chosen BMP, TIFF or JPEG file into pixels, builds a small averaged preview of it, and
 * keeps the read-image window's state in the m_c fields of TReadImageLogic, which the window then
 * renders. ItemSelected is the main path: it classifies the file by extension, loads it, points
 * the canvas's EXIF reader at it, checks the minimum resolution, and hands over to showPicture.
 * showPicture sizes the preview and ticks the print box when the picture's proportions match the
 * canvas photo size. chkDoDrukuClick then derives the rotate buttons, output menu and load caption
 * from that box. FormShow records the EXIF file name so that FormClosed can put it back when the
 * window is cancelled.
 */
#include "capture/dialogs/photobrowserlogic.h"

#include "picture/tiffbitmap.h"
#include "common/langfile.h"
#include "picture/bitmaprotate.h"
#include "picture/bmpread.h"
#include "picture/exifphoto.h"
#include "picture/jpegcodec.h"
#include "printout/photocanvas.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace vimago {
namespace {

QString noExifText()
{
    return LangText(QStringLiteral("Brak wpisu EXIF"), QStringLiteral("sNoExif"));
}

LoadedPicture failed(const QString& reason)
{
    return {QImage(), reason};
}

}  // namespace

// Only the file name is looked at, so a dot in a folder name does not count, and the extension is
// upper-cased first: "photo.JpEg" gives ".JPEG" and so Jpeg, while a name without a dot gives
// None.
PictureKind PictureKindOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return PictureKind::None;
    const QString ext = name.mid(dot).toUpper();
    if (ext == QLatin1String(".BMP"))
        return PictureKind::Bmp;
    if (ext == QLatin1String(".TIF") || ext == QLatin1String(".TIFF"))
        return PictureKind::Tiff;
    if (ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG"))
        return PictureKind::Jpeg;
    return PictureKind::None;
}

// Success is a non-null image with an empty error; every failure returns a null image with its
// reason, and callers test only image.isNull().
LoadedPicture LoadPictureFile(const QString& path, PictureKind kind)
{
    switch (kind) {
    case PictureKind::None:
        return failed(LangText(QStringLiteral("to nie jest plik zdjęcia"), "sNotAPictureFile"));
    case PictureKind::Bmp: {
        bool truncated = false;
        // A truncated file is reported at once and never handed to the library reader.
        QImage image = readBmpAs24(path, truncated);
        if (truncated)
            return failed(LangText(QStringLiteral("plik kończy się przed pikselami"),
                                   "sPictureFileTruncated"));
        if (image.isNull()) {
            // The kinds the reader leaves to the library (bit fields, old headers): small
            // pictures in practice.
            QImageReader reader(path, "bmp");
            image = reader.read();
            if (image.isNull())
                return failed(reader.errorString());
            // Brings the library's result to the same 3-byte layout the other branches produce.
            image.convertTo(QImage::Format_BGR888);
        }
        return {std::move(image), QString()};
    }
    case PictureKind::Tiff: {
        TTIFFBitMap tiff;
        QString error;
        if (!tiff.LoadFromTiffFile(path, &error, true) || tiff.image().isNull()) {
            // An empty error means the reader gave no reason of its own, so a generic text is
            // used.
            if (error.isEmpty()) {
                // A file that does not open at all beeps besides the report.
                if (qobject_cast<QApplication*>(QCoreApplication::instance()))
                    QApplication::beep();
                error = TTIFFBitMap::ReadingFailedText();
            }
            return failed(error);
        }
        return {tiff.image(), QString()};  // read as 24-bit pixels: no conversion
    }
    case PictureKind::Jpeg:
        try {
            // The JPEG decoder reports failure by throwing, and its message is converted from the
            // local 8-bit encoding.
            return {decodeJpegFile(path), QString()};
        } catch (const std::exception& e) {
            return failed(QString::fromLocal8Bit(e.what()));
        }
    }
    // Reached only for a kind value outside the enum's named cases, with an empty reason.
    return failed(QString());
}

QImage PreviewOf(const QImage& picture, QSize size)
{
    // Returns a null image for a null picture or an empty target size.
    if (picture.isNull() || size.isEmpty())
        return {};
    if (picture.format() != QImage::Format_BGR888)
        return PreviewOf(picture.convertToFormat(QImage::Format_BGR888), size);
    const int W = picture.width(), H = picture.height();
    // The preview is never larger than the picture, so a small picture yields a smaller image than
    // requested.
    const int w = std::min(size.width(), W), h = std::min(size.height(), H);
    // Each preview pixel is the mean of up to 4 x 4 pixels spread evenly over the part of the
    // picture it stands for (all of them where that part is that small): the cost is the
    // preview's, whatever the picture's size, and nothing of its size is made.
    static constexpr int kSamples = 4;
    const auto samples = [](int from, int to, int* at) {
        // Takes the midpoints of n equal slices of [from, to): from 0 to 10 with n = 4 gives 1, 3,
        // 6, 8. The 64-bit product keeps large spans from overflowing.
        const int n = std::min(kSamples, to - from);
        for (int i = 0; i < n; ++i)
            at[i] = from + int((qint64(2 * i + 1) * (to - from)) / (2 * n));
        return n;
    };
    QImage preview(w, h, QImage::Format_BGR888);
    for (int py = 0; py < h; ++py) {
        int ys[kSamples];
        const int y0 = int(qint64(py) * H / h);
        // The preview row's source band: with H = 1000 and h = 300, row 0 spans rows 0 to 3, so
        // three rows at 0, 1 and 2 are sampled. The max keeps the band at least one row tall.
        const int ny = samples(y0, std::max(int(qint64(py + 1) * H / h), y0 + 1), ys);
        uchar* dst = preview.scanLine(py);
        for (int px = 0; px < w; ++px, dst += 3) {
            int xs[kSamples];
            const int x0 = int(qint64(px) * W / w);
            const int nx = samples(x0, std::max(int(qint64(px + 1) * W / w), x0 + 1), xs);
            unsigned sum[3] = {0, 0, 0};
            for (int j = 0; j < ny; ++j) {
                const uchar* row = picture.constScanLine(ys[j]);
                for (int i = 0; i < nx; ++i)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += row[3 * xs[i] + c];
            }
            // At most 16 samples of 255 each, so the unsigned sums cannot overflow. Adding n/2
            // rounds the mean to nearest: a sum of 10 over 4 samples gives 3.
            const unsigned n = unsigned(nx * ny);
            for (int c = 0; c < 3; ++c)
                dst[c] = uchar((sum[c] + n / 2) / n);
        }
    }
    // The window stretches it to the image control's size where the picture is smaller.
    return preview;
}

// Normalizes any count of degrees into 0 to 359: -90 becomes 270 and 450 becomes 90. A null
// picture is returned as it is.
QImage RotatedCopy(const QImage& picture, int degrees)
{
    if (picture.isNull())
        return picture;
    // The turns add up past a whole turn; only what is left of it turns the picture.
    return RotateBitmap(picture, ((degrees % 360) + 360) % 360, 0);
}

TReadImageLogic::TReadImageLogic(TPhotoCanvas* canvas) : m_canvas(canvas) {}

// Scales the longer side to kPreviewSide and the shorter in proportion, truncating; a square
// counts as wide. A 3000 x 4000 portrait is kPreviewSide*3/4 wide. Both offsets use panelWidth, so
// the rectangle is centred in a square panel of that side.
QRect TReadImageLogic::PreviewRect(QSize picture, int panelWidth)
{
    if (picture.isEmpty())
        return {};
    const bool wide = picture.width() >= picture.height();
    const int longer = wide ? picture.width() : picture.height();
    const int shorter = wide ? picture.height() : picture.width();
    const int other = shorter * kPreviewSide / longer;
    const QSize size = wide ? QSize(kPreviewSide, other) : QSize(other, kPreviewSide);
    return QRect(QPoint((panelWidth - size.width()) / 2, (panelWidth - size.height()) / 2),
                 size);
}

bool TReadImageLogic::ProportionFits(double photoWidthMm, double photoHeightMm, int width,
                                     int height)
{
    // Compares cross products instead of dividing: 35 x 45 mm against 700 x 900 pixels gives 31500
    // - 31500 = 0, which fits. The tolerance is a fixed number in mm times pixels, so in relative
    // terms it tightens as the pixel counts grow.
    return std::abs(photoWidthMm * height - photoHeightMm * width) < kProportionTolerance;
}

QString TReadImageLogic::ListCountText(int items, int hiddenItems, bool showsHidden,
                                       bool fileSystemFolder)
{
    QString text = QString::number(items) +
                   LangText(QStringLiteral(" elementów"), QStringLiteral("Elements"));
    // The hidden count is added only when hidden items are not listed, the folder is on the file
    // system and there is at least one hidden item.
    if (!showsHidden && fileSystemFolder && hiddenItems > 0)
        text += QStringLiteral(" (plus ") + QString::number(hiddenItems) +
                LangText(QStringLiteral(" ukrytych)"), QStringLiteral("Hidden"));
    return text;
}

void TReadImageLogic::ListFilled(int items, int hiddenItems, bool showsHidden,
                                 bool fileSystemFolder)
{
    m_c.statusCount = ListCountText(items, hiddenItems, showsHidden, fileSystemFolder);
}

void TReadImageLogic::setExifSource(const QString& path, bool readExif)
{
    // Starts from the single no-EXIF line, which remains whenever there is no canvas or reader,
    // reading is skipped, or the read fails or yields nothing.
    m_c.tbExifInfo = QStringList{noExifText()};
    if (!m_canvas || !m_canvas->ExifPhoto)
        return;
    TExifPhoto& exif = *m_canvas->ExifPhoto;
    // The file name is set even when reading is skipped (BMP), so the canvas's EXIF reader always
    // follows the loaded picture.
    exif.FileName = path;
    if (readExif && exif.ReadExif(true, false) == 0 && !exif.Info.isEmpty())
        m_c.tbExifInfo = exif.Info;
}

void TReadImageLogic::ItemSelected(const QString& path, const QString& displayName, bool isFile)
{
    // Selecting the same path again does nothing; Reselect clears statusPath to force a reload.
    if (m_c.statusPath == path)
        return;
    m_c.statusPath = path;
    m_c.tbExifInfo.clear();
    m_selectedPath = path;
    m_selectedName = displayName;
    m_selectedIsFile = isFile;

    // Folders are treated like files that are not pictures.
    const PictureKind kind = isFile ? PictureKindOf(path) : PictureKind::None;
    // Everything from the previous picture is dropped first, so a failed load leaves nothing
    // loaded.
    m_picture = QImage();
    m_preview = QImage();
    m_pictureFile.clear();
    m_c.imgPreview = QRect();
    if (kind == PictureKind::None) {
        m_c.lblImageName.clear();
        m_c.lblImageSize.clear();
        m_c.statusWarning.clear();
        disableLoading();
        return;
    }
    LoadedPicture loaded = LoadPictureFile(path, kind);
    if (loaded.image.isNull()) {
        // The window stays open; the reason stands where the resolution warning would.
        m_c.lblImageName = displayName;
        m_c.lblImageSize.clear();
        m_c.statusWarning = LangText(QStringLiteral("Nie można odczytać zdjęcia: "),
                                     QStringLiteral("PictureUnreadable")) +
                            loaded.error;
        disableLoading();
        return;
    }
    m_picture = std::move(loaded.image);
    m_pictureFile = path;
    setExifSource(path, kind != PictureKind::Bmp);

    // The rotation total counts only turns made to this picture.
    m_totalRotation = 0;
    m_c.lblImageName = displayName;
    // A side at or below kMinPixels still gets a preview and its size, but printing and loading
    // stay disabled and the warning is shown.
    if (m_picture.width() <= kMinPixels || m_picture.height() <= kMinPixels) {
        m_c.lblImageSize = QStringLiteral("%1 x %2").arg(m_picture.width()).arg(m_picture.height());
        m_c.imgPreview = PreviewRect(m_picture.size());
        m_preview = PreviewOf(m_picture, m_c.imgPreview.size());
        m_c.statusWarning = LangText(QStringLiteral("UWAGA! Zdjęcie ma zbyt małą rozdzielczość!"),
                                     QStringLiteral("TooLowResolution"));
        disableLoading();
        return;
    }
    m_c.statusWarning.clear();
    // Enabled before showPicture, because chkDoDrukuClick ignores the box while it is disabled.
    m_c.doDrukuEnabled = true;
    m_c.btnReadFileEnabled = true;
    showPicture();
}

void TReadImageLogic::showPicture()
{
    m_c.lblImageSize = QStringLiteral("%1 x %2").arg(m_picture.width()).arg(m_picture.height());
    m_c.imgPreview = PreviewRect(m_picture.size());
    m_preview = PreviewOf(m_picture, m_c.imgPreview.size());
    // Falls back to 35 x 45 mm when there is no canvas or photo group.
    double width = 35.0, height = 45.0;
    if (m_canvas && m_canvas->Group) {
        width = m_canvas->Group->PhotoWidth;
        height = m_canvas->Group->PhotoHeight;
    }
    m_c.chkDoDruku = ProportionFits(width, height, m_picture.width(), m_picture.height());
    chkDoDrukuClick();
}

void TReadImageLogic::disableLoading()
{
    m_c.doDrukuEnabled = false;
    m_c.rotateEnabled = false;
    m_c.btnReadFileEnabled = false;
}

// With refresh false, several turns can be applied and the preview rebuilt once at the end. The
// total keeps the raw sum, for example -90 then -90 gives -180.
void TReadImageLogic::RotatePreview(int angle, bool refresh)
{
    if (m_picture.isNull())
        return;
    m_picture = RotatedCopy(m_picture, angle);
    m_totalRotation += angle;
    if (refresh)
        showPicture();
}

void TReadImageLogic::SetReadyToPrint(bool on)
{
    // Ignored while the print box is disabled, for example for a picture whose resolution is too
    // low.
    if (!m_c.doDrukuEnabled)
        return;
    m_c.chkDoDruku = on;
    chkDoDrukuClick();
}

void TReadImageLogic::ToggleReadyToPrint()
{
    SetReadyToPrint(!m_c.chkDoDruku);
}

void TReadImageLogic::chkDoDrukuClick()
{
    if (!m_c.doDrukuEnabled)
        return;
    // A ticked box means the picture is ready to print: rotating is blocked and the output menu is
    // offered. Unticking does not change whether the load button is enabled.
    if (m_c.chkDoDruku) {
        m_c.rotateEnabled = false;
        m_c.btnReadFileCaption = LangText(QStringLiteral(" Drukuj"), QStringLiteral("SpacePrint"));
        m_c.outputMenu = true;
        m_c.btnReadFileEnabled = true;
    } else {
        m_c.rotateEnabled = true;
        m_c.outputMenu = false;
        m_c.btnReadFileCaption = LangText(QStringLiteral("  Wczytaj"), QStringLiteral("SpaceLoad"));
    }
}

void TReadImageLogic::FormShow()
{
    // Saved so that a cancelled window can restore the canvas's EXIF source, which browsing
    // rewrites.
    m_exifSourceAtShow = m_canvas && m_canvas->ExifPhoto ? m_canvas->ExifPhoto->FileName
                                                          : QString();
    m_c.tbExifInfo.clear();
    // Reloads the selection when the status still shows it, so the picture reflects the file as it
    // is now.
    if (m_c.statusPath == m_selectedPath)
        Reselect();
}

void TReadImageLogic::Reselect(const QString& file)
{
    // An explicit file is loaded under its bare file name as the display name.
    if (!file.isEmpty()) {
        m_c.statusPath.clear();
        ItemSelected(file, QFileInfo(file).fileName(), true);
        return;
    }
    if (m_selectedPath.isEmpty())
        return;
    m_c.statusPath.clear();
    ItemSelected(m_selectedPath, m_selectedName, m_selectedIsFile);
}

void TReadImageLogic::FormClosed(bool accepted)
{
    // Only a cancelled window restores the name; after OK the newly selected file stays the EXIF
    // source.
    if (!accepted && m_canvas && m_canvas->ExifPhoto)
        m_canvas->ExifPhoto->FileName = m_exifSourceAtShow;
}

TReadImageLogic::LoadAction TReadImageLogic::btnReadFileClick() const
{
    if (!m_c.btnReadFileEnabled)
        return LoadAction::None;
    // The caption is compared with the burn text in the current language, prefixed by two spaces,
    // so it must be built the same way to trigger Burn. Any other enabled caption means Accept.
    if (m_c.btnReadFileCaption ==
        QStringLiteral("  ") + LangText(QStringLiteral("Nagraj"), QStringLiteral("sBurn")))
        return LoadAction::Burn;
    return LoadAction::Accept;
}

}  // namespace vimago
