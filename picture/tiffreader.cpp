// Reading of TIFF files into a TTIFFBitMap.
#include "picture/tiffbitmap.h"
#include "picture/tifflzw.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace vimago {
namespace {

// What one sample group of the file means; anything else is refused.
enum class Layout { Mono1, Grey4, Grey8, Palette8, Rgb24, Rgba32, Unsupported };

// The most a picture may take in memory, whatever its header claims.
constexpr quint64 kMaxImageBytes = quint64(1) << 30;
// No LZW code yields more than the table's longest string (4096 bytes) for 9 bits of data,
// so no strip data can stand for more than this many times its size.
constexpr quint64 kMaxExpansion = 4096;

Layout layoutOf(const TIFD& d)
{
    const bool grey = d.photometric == 0 || d.photometric == 1;
    if (d.samplesPerPixel == 1) {
        if (d.bitsPerSample == 1 && grey)
            return Layout::Mono1;
        if (d.bitsPerSample == 4 && grey)
            return Layout::Grey4;
        if (d.bitsPerSample == 8 && grey)
            return Layout::Grey8;
        if (d.bitsPerSample == 8 && d.photometric == 3 && d.hasColorMap &&
            d.colorMap.size() == 768)
            return Layout::Palette8;
    }
    if (d.bitsPerSample == 8 && d.photometric == 2 && d.samplesPerPixel == 3)
        return Layout::Rgb24;
    if (d.bitsPerSample == 8 && d.photometric == 2 && d.samplesPerPixel == 4)
        return Layout::Rgba32;
    return Layout::Unsupported;
}

quint64 imageBytes(Layout layout, quint64 w, quint64 h)
{
    switch (layout) {
    case Layout::Mono1: return (w + 31) / 32 * 4 * h;
    case Layout::Grey4:
    case Layout::Grey8: return (w + 3) / 4 * 4 * h;
    default: return (3 * w + 3) / 4 * 4 * h;
    }
}

QImage makeImage(Layout layout, const TIFD& d)
{
    const int w = int(d.width);
    const int h = int(d.height);
    const bool whiteIsZero = d.photometric == 0;
    QImage img;
    QList<QRgb> table;
    switch (layout) {
    case Layout::Mono1:
        img = QImage(w, h, QImage::Format_Mono);
        table = whiteIsZero ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                            : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)};
        break;
    case Layout::Grey4:
        img = QImage(w, h, QImage::Format_Indexed8);
        for (int v = 0; v < 16; ++v) {
            const int g = (whiteIsZero ? 15 - v : v) * 16 + 15;
            table.append(qRgb(g, g, g));
        }
        break;
    case Layout::Grey8:
        img = QImage(w, h, QImage::Format_Indexed8);
        for (int v = 0; v < 256; ++v) {
            const int g = whiteIsZero ? 255 - v : v;
            table.append(qRgb(g, g, g));
        }
        break;
    default:
        img = QImage(w, h, QImage::Format_BGR888);
        break;
    }
    if (img.isNull())
        return img;
    if (!table.isEmpty())
        img.setColorTable(table);
    img.fill(0);
    return img;
}

void undoPredictor(std::uint8_t* row, std::size_t rowBytes, std::size_t stride)
{
    for (std::size_t j = stride; j < rowBytes; ++j)
        row[j] = static_cast<std::uint8_t>(row[j] + row[j - stride]);
}

class RowPlacer {
public:
    RowPlacer(Layout layout, const TIFD& d, QImage& img) : m_layout(layout), m_img(img)
    {
        if (layout == Layout::Rgb24)
            m_img.reinterpretAsFormat(QImage::Format_RGB888);  // all black so far
        if (layout == Layout::Palette8)
            for (int v = 0; v < 256; ++v) {
                m_lut[3 * v + 0] = std::uint8_t(d.colorMapLevel(2, v));
                m_lut[3 * v + 1] = std::uint8_t(d.colorMapLevel(1, v));
                m_lut[3 * v + 2] = std::uint8_t(d.colorMapLevel(0, v));
            }
    }

    void place(int y, const std::uint8_t* src, std::size_t rowBytes)
    {
        std::uint8_t* dst = m_img.scanLine(y);
        const int w = m_img.width();
        switch (m_layout) {
        case Layout::Mono1:
        case Layout::Grey8:
        case Layout::Rgb24:  // red and blue change places when all rows are in
            std::memcpy(dst, src, rowBytes);
            break;
        case Layout::Grey4:
            for (int x = 0; x < w; ++x)
                dst[x] = (x & 1) ? (src[x >> 1] & 0x0f) : (src[x >> 1] >> 4);
            break;
        case Layout::Palette8:
            for (int x = 0; x < w; ++x)
                std::memcpy(dst + 3 * x, m_lut + 3 * src[x], 3);
            break;
        case Layout::Rgba32:
            for (int x = 0; x < w; ++x, dst += 3, src += 4) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
            break;
        case Layout::Unsupported:
            break;
        }
    }

    // Once the rows are placed (also when an allocation failed midway): the RGB rows become
    // blue, green, red in one pass over the picture, in place (Qt's conversion is vectorised,
    // a per-pixel loop is not).
    ~RowPlacer()
    {
        if (m_layout == Layout::Rgb24)
            m_img.convertTo(QImage::Format_BGR888);
    }
    RowPlacer(const RowPlacer&) = delete;
    RowPlacer& operator=(const RowPlacer&) = delete;

private:
    Layout m_layout;
    QImage& m_img;
    std::uint8_t m_lut[3 * 256] = {};
};

TPixelFormat pixelFormatOf(Layout layout)
{
    switch (layout) {
    case Layout::Mono1: return TPixelFormat::pf1bit;
    case Layout::Grey4: return TPixelFormat::pf4bit;
    case Layout::Grey8: return TPixelFormat::pf8bit;
    default: return TPixelFormat::pf24bit;
    }
}

bool readingFailed(QString& error)
{
    error = TTIFFBitMap::ReadingFailedText();
    return false;
}

}  // namespace

bool TTIFFBitMap::LoadFromTiffFile(const QString& fileName, QString* error)
{
    QString reason;
    bool loaded = false;
    try {
        loaded = loadTiff(fileName, reason);
    } catch (const std::bad_alloc&) {
        loaded = readingFailed(reason);
    }
    if (error)
        *error = reason;
    return loaded;
}

bool TTIFFBitMap::loadTiff(const QString& fileName, QString& error)
{
    m_image = QImage(1, 1, QImage::Format_BGR888);
    m_image.fill(0);
    m_format = TPixelFormat::pf24bit;
    m_ifd = TIFD();

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TTiffInput input(file, quint64(file.size()));
    if (!m_ifd.read(input))
        return readingFailed(error);
    const TIFD& d = m_ifd;
    if (d.width == 0 || d.height == 0 || d.width > 65535 || d.height > 65535 ||
        d.bitsPerSample <= 0 || d.samplesPerPixel <= 0 || d.bitsPerPixel > 64)
        return readingFailed(error);
    const Layout layout = layoutOf(d);
    const bool planar = d.planarConfiguration == 2 && d.samplesPerPixel > 1;
    const bool refused = layout == Layout::Unsupported || planar ||
                         (d.compression != 1 && d.compression != 5);
    const quint64 w = d.width;
    const quint64 h = d.height;
    const quint64 rowBytes = (w * quint64(d.bitsPerPixel) + 7) / 8;
    if (imageBytes(layout, w, h) > kMaxImageBytes)
        return readingFailed(error);
    const quint64 rowsPerStrip = d.rowsPerStrip == 0 || d.rowsPerStrip > h ? h : d.rowsPerStrip;
    const auto stripRows = [&](std::size_t i) {
        const quint64 firstRow = quint64(i) * rowsPerStrip;
        return firstRow >= h ? quint64(0) : std::min(rowsPerStrip, h - firstRow);
    };
    const auto packedBytes = [&](std::size_t i) {
        const quint64 count = i < d.stripByteCounts.size() ? d.stripByteCounts[i] : 0;
        return input.available(d.stripOffsets[i], count);
    };
    std::vector<std::uint8_t> packed;
    std::unique_ptr<TLZW> lzw;
    if (d.compression == 5)
        lzw = std::make_unique<TLZW>();
    // Whether the strips can fill every row, known before the picture is made: an
    // uncompressed strip holds what the file holds from its offset, an LZW strip at most its
    // data expanded as far as LZW goes, and then what its data decodes to, into a buffer that
    // grows with what comes out.
    const auto canFill = [&] {
        if (refused)
            return false;
        quint64 reachable = 0;
        for (std::size_t i = 0; i < d.stripOffsets.size(); ++i) {
            const quint64 bytes = stripRows(i) * rowBytes;
            const quint64 most = d.compression == 1 ? input.available(d.stripOffsets[i], bytes)
                                                    : packedBytes(i) * kMaxExpansion;
            reachable += std::min(bytes, most) / rowBytes;
        }
        if (reachable < h || !lzw)
            return reachable >= h;
        std::vector<std::uint8_t> out;
        quint64 decoded = 0;
        for (std::size_t i = 0; i < d.stripOffsets.size() && decoded < h; ++i) {
            const quint64 bytes = stripRows(i) * rowBytes;
            packed.resize(std::size_t(packedBytes(i)));
            const quint64 got = input.readUpTo(d.stripOffsets[i], packed.data(), packed.size());
            std::size_t room = std::size_t(std::min<quint64>(bytes, 4 * got + 65536));
            for (;;) {
                out.resize(room);
                const std::size_t written =
                    lzw->decode(packed.data(), std::size_t(got), out.data(), room).written;
                if (written < room || room == bytes) {
                    decoded += quint64(written) / rowBytes;
                    break;
                }
                room = std::size_t(std::min<quint64>(bytes, 2 * quint64(room)));
            }
        }
        return decoded >= h;
    };
    // A picture the file cannot fill is still made, with the rows it holds, when it is of the
    // file's order of size; a header that claims far more is refused before any allocation.
    const bool small = imageBytes(layout, w, h) <= 4 * input.size() + (quint64(1) << 20);
    if (!small && !canFill())
        return readingFailed(error);
    QImage img = makeImage(layout, d);
    if (img.isNull())
        return readingFailed(error);
    m_image = std::move(img);  // a second reference would make scanLine() copy the picture
    m_format = pixelFormatOf(layout);
    if (refused)
        return readingFailed(error);

    const std::size_t stride = d.bitsPerPixel == 24 ? 3 : d.bitsPerPixel == 32 ? 4 : 1;
    RowPlacer placer(layout, d, m_image);
    std::vector<std::uint8_t> strip;
    quint64 rowsRead = 0;
    for (std::size_t i = 0; i < d.stripOffsets.size(); ++i) {
        const quint64 firstRow = quint64(i) * rowsPerStrip;
        if (firstRow >= h)
            break;
        const quint64 rows = std::min(rowsPerStrip, h - firstRow);
        const quint64 bytes = rows * rowBytes;
        strip.resize(std::size_t(bytes));  // the first strip is the largest: allocated once
        quint64 complete = 0;
        if (d.compression == 1) {
            const quint64 got = input.readUpTo(d.stripOffsets[i], strip.data(), bytes);
            // What the file does not hold stays zero.
            std::memset(strip.data() + got, 0, std::size_t(bytes - got));
            complete = got / rowBytes;
        } else {
            packed.resize(std::size_t(packedBytes(i)));
            const quint64 got = input.readUpTo(d.stripOffsets[i], packed.data(), packed.size());
            const TLZW::DecodeResult r =
                lzw->decode(packed.data(), std::size_t(got), strip.data(), std::size_t(bytes));
            complete = quint64(r.written) / rowBytes;
        }
        for (quint64 k = 0; k < rows; ++k) {
            std::uint8_t* row = strip.data() + k * rowBytes;
            if (lzw && d.predictor2)
                undoPredictor(row, std::size_t(rowBytes), stride);
            placer.place(int(firstRow + k), row, std::size_t(rowBytes));
        }
        rowsRead += complete;
    }
    if (rowsRead < h)
        return readingFailed(error);
    return true;
}

}  // namespace vimago
