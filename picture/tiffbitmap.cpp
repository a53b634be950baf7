/*
 * Holds a QImage together with a pixel-depth tag. setImage derives the tag from the picture's Qt
 * format, and setPixelFormat first converts the picture to a Qt format of the requested depth,
 * then records the tag. The component object owns one such bitmap.
 */
#include "picture/tiffbitmap.h"

#include <QColor>
#include <QList>

namespace vimago {
namespace {

TPixelFormat formatOf(QImage::Format f)
{
    switch (f) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return TPixelFormat::pf1bit;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return TPixelFormat::pf8bit;
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
    case QImage::Format_ARGB4444_Premultiplied:
        return TPixelFormat::pf16bit;
    case QImage::Format_BGR888:
    case QImage::Format_RGB888:
        return TPixelFormat::pf24bit;
    // Any format not listed, ARGB32 among them, counts as 32-bit.
    default:
        return TPixelFormat::pf32bit;
    }
}

QList<QRgb> greyTable(int count, int step)
{
    // Builds count grey entries, step apart: greyTable(16, 16) gives 0, 16, ..., 240.
    QList<QRgb> t;
    for (int k = 0; k < count; ++k)
        t.append(qRgb(k * step, k * step, k * step));
    return t;
}

}  // namespace

TTIFFBitMap::TTIFFBitMap() = default;

void TTIFFBitMap::setImage(const QImage& image)
{
    m_image = image;
    m_format = formatOf(image.format());
}

void TTIFFBitMap::setPixelFormat(TPixelFormat format)
{
    // Threshold without dither maps each colour to the nearest table entry instead of spreading
    // the error as noise.
    const Qt::ImageConversionFlags flags = Qt::ThresholdDither | Qt::AvoidDither;
    if (!m_image.isNull()) {
        switch (format) {
        case TPixelFormat::pf1bit:
            if (formatOf(m_image.format()) != TPixelFormat::pf1bit)
                m_image = m_image.convertToFormat(QImage::Format_Mono, flags);
            break;
        // 4-bit is kept as Indexed8 with at most 16 colours; any other picture is converted onto
        // the 16-grey table.
        case TPixelFormat::pf4bit:
            if (m_image.format() != QImage::Format_Indexed8 || m_image.colorCount() > 16)
                m_image = m_image.convertToFormat(QImage::Format_Indexed8, greyTable(16, 16),
                                                  flags);
            break;
        case TPixelFormat::pf8bit:
            if (m_image.format() != QImage::Format_Indexed8 &&
                m_image.format() != QImage::Format_Grayscale8)
                m_image = m_image.convertToFormat(QImage::Format_Indexed8, flags);
            break;
        case TPixelFormat::pf16bit:
            m_image = m_image.convertToFormat(QImage::Format_RGB555);
            break;
        case TPixelFormat::pf24bit:
            m_image = m_image.convertToFormat(QImage::Format_BGR888);
            break;
        case TPixelFormat::pf32bit:
            m_image = m_image.convertToFormat(QImage::Format_RGB32);
            break;
        }
    }
    // The tag is recorded even when there is no picture; a later setImage replaces it with the
    // picture's own.
    m_format = format;
}

TTiffBitmapCmponent::TTiffBitmapCmponent(QObject* owner)
    : QObject(owner), m_bitmap(std::make_unique<TTIFFBitMap>())
{
}

TTiffBitmapCmponent::~TTiffBitmapCmponent() = default;

}  // namespace vimago
