#pragma once
#include "picture/tiffifd.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

namespace vimago {

enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit };

// A bitmap that loads and saves TIFF files (one little-endian image, strips, uncompressed
// or LZW). 1-bit pictures are QImage::Format_Mono, 4- and 8-bit ones Format_Indexed8 (a
// 4-bit picture uses the first 16 palette entries), 24-bit ones Format_BGR888.
class TTIFFBitMap {
public:
    TTIFFBitMap();

    const QImage& image() const { return m_image; }
    // The pixel format follows the image's format (Indexed8 counts as 8-bit).
    void setImage(const QImage& image);
    TPixelFormat pixelFormat() const { return m_format; }
    // Converts the picture to the format.
    void setPixelFormat(TPixelFormat format);
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    // Replaces the picture with the file's first image. False on failure, with the reason in
    // *error ("Picture reading failed!"; left empty for a file that cannot be opened at all);
    // the rows that could be read remain. Nothing is shown: the caller tells the operator.
    // The reader needs the picture and a chunk of rows, nothing of a strip's size. With
    // `trueColour` every picture comes as 24-bit pixels (Format_BGR888), read so directly.
    bool LoadFromTiffFile(const QString& fileName, QString* error = nullptr, bool trueColour = false);
    static QString ReadingFailedText() { return QStringLiteral("Picture reading failed!"); }
    // Writes the picture: 1-, 4- and 8-bit pictures as such (4 and 8 as grey levels), all
    // others as 24-bit RGB. The file is replaced only when the whole picture was written;
    // false otherwise, with the reason in *error.
    bool SaveToTiffFile(const QString& fileName, bool compress, QString* error = nullptr);

    // The directory of the last load or save.
    const TIFD& ifd() const { return m_ifd; }

private:
    bool loadTiff(const QString& fileName, QString& error, bool trueColour);
    bool saveTiff(const QString& fileName, bool compress, QString& error);

    QImage m_image;
    TPixelFormat m_format = TPixelFormat::pf24bit;
    TIFD m_ifd;
};

// Owns one TTIFFBitMap for its lifetime.
class TTiffBitmapCmponent : public QObject {
    Q_OBJECT
public:
    explicit TTiffBitmapCmponent(QObject* owner = nullptr);
    ~TTiffBitmapCmponent() override;
    TTIFFBitMap& bitmap() { return *m_bitmap; }

private:
    std::unique_ptr<TTIFFBitMap> m_bitmap;
};

}  // namespace vimago
