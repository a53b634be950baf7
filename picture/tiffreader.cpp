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
// Rows are read and decoded in chunks of about this size.
constexpr quint64 kChunkBytes = 256 * 1024;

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

// The grey levels of a 1-, 4- or 8-bit sample.
QList<QRgb> greyTable(Layout layout, bool whiteIsZero)
{
    QList<QRgb> table;
    switch (layout) {
    case Layout::Mono1:
        table = whiteIsZero ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                            : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)};
        break;
    case Layout::Grey4:
        for (int v = 0; v < 16; ++v) {
            const int g = (whiteIsZero ? 15 - v : v) * 16 + 15;
            table.append(qRgb(g, g, g));
        }
        break;
    case Layout::Grey8:
        for (int v = 0; v < 256; ++v) {
            const int g = whiteIsZero ? 255 - v : v;
            table.append(qRgb(g, g, g));
        }
        break;
    default:
        break;
    }
    return table;
}

// The picture, not cleared: every row is placed or the picture dropped.
QImage makeImage(Layout layout, const TIFD& d, bool trueColour)
{
    const int w = int(d.width);
    const int h = int(d.height);
    if (trueColour)
        return QImage(w, h, QImage::Format_BGR888);
    QImage img;
    switch (layout) {
    case Layout::Mono1:
        img = QImage(w, h, QImage::Format_Mono);
        break;
    case Layout::Grey4:
    case Layout::Grey8:
        img = QImage(w, h, QImage::Format_Indexed8);
        break;
    default:
        img = QImage(w, h, QImage::Format_BGR888);
        break;
    }
    const QList<QRgb> table = greyTable(layout, d.photometric == 0);
    if (!img.isNull() && !table.isEmpty())
        img.setColorTable(table);
    return img;
}

void undoPredictor(std::uint8_t* row, std::size_t rowBytes, std::size_t stride)
{
    for (std::size_t j = stride; j < rowBytes; ++j)
        row[j] = static_cast<std::uint8_t>(row[j] + row[j - stride]);
}

class RowPlacer {
public:
    // `trueColour`: grey and black-and-white samples become 24-bit pixels too.
    RowPlacer(Layout layout, const TIFD& d, QImage& img, bool trueColour)
        : m_layout(layout), m_img(img), m_trueColour(trueColour)
    {
        if (layout == Layout::Rgb24)
            m_img.reinterpretAsFormat(QImage::Format_RGB888);  // nothing placed yet
        if (layout == Layout::Palette8)
            for (int v = 0; v < 256; ++v) {
                m_lut[3 * v + 0] = std::uint8_t(d.colorMapLevel(2, v));
                m_lut[3 * v + 1] = std::uint8_t(d.colorMapLevel(1, v));
                m_lut[3 * v + 2] = std::uint8_t(d.colorMapLevel(0, v));
            }
        if (trueColour) {
            const QList<QRgb> table = greyTable(layout, d.photometric == 0);
            for (int v = 0; v < int(table.size()); ++v)
                std::memset(m_lut + 3 * v, qRed(table[v]), 3);
        }
    }

    void place(int y, const std::uint8_t* src, std::size_t rowBytes)
    {
        std::uint8_t* dst = m_img.scanLine(y);
        const int w = m_img.width();
        if (m_trueColour && m_layout != Layout::Rgb24 && m_layout != Layout::Rgba32 &&
            m_layout != Layout::Palette8) {
            for (int x = 0; x < w; ++x, dst += 3) {
                const int v = m_layout == Layout::Mono1 ? (src[x >> 3] >> (7 - (x & 7))) & 1
                              : m_layout == Layout::Grey4 ? ((x & 1) ? src[x >> 1] & 0x0f : src[x >> 1] >> 4)
                                                          : src[x];
                std::memcpy(dst, m_lut + 3 * v, 3);
            }
            return;
        }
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
    bool m_trueColour;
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

bool TTIFFBitMap::LoadFromTiffFile(const QString& fileName, QString* error, bool trueColour)
{
    QString reason;
    bool loaded = false;
    try {
        loaded = loadTiff(fileName, reason, trueColour);
    } catch (const std::bad_alloc&) {
        loaded = readingFailed(reason);
    }
    if (error)
        *error = reason;
    return loaded;
}

bool TTIFFBitMap::loadTiff(const QString& fileName, QString& error, bool trueColour)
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
    const quint64 pictureBytes = imageBytes(trueColour ? Layout::Rgb24 : layout, w, h);
    if (pictureBytes > kMaxImageBytes)
        return readingFailed(error);
    const quint64 rowsPerStrip = d.rowsPerStrip == 0 || d.rowsPerStrip > h ? h : d.rowsPerStrip;
    // A picture the file cannot fill is still made, with the rows it holds, when it is of the
    // file's order of size. One that claims far more is refused before any allocation when its
    // strips cannot reach every row, else as soon as a strip comes up short: only the rows the
    // data really held have cost memory by then (the picture is not cleared first).
    const bool small = pictureBytes <= 4 * input.size() + (quint64(1) << 20);
    const quint64 covered = std::min<quint64>(h, quint64(d.stripOffsets.size()) * rowsPerStrip);
    if (!small && (refused || covered < h))
        return readingFailed(error);
    QImage img = makeImage(layout, d, trueColour);
    if (img.isNull())
        return readingFailed(error);
    m_image = std::move(img);  // a second reference would make scanLine() copy the picture
    m_format = trueColour ? TPixelFormat::pf24bit : pixelFormatOf(layout);
    if (refused || covered < h) {
        m_image.fill(0);
        if (refused)
            return readingFailed(error);
    }

    const std::size_t stride = d.bitsPerPixel == 24 ? 3 : d.bitsPerPixel == 32 ? 4 : 1;
    RowPlacer placer(layout, d, m_image, trueColour);
    // Rows come a chunk at a time, whatever a strip holds: a strip may be the whole picture.
    const std::size_t chunkRows = std::size_t(std::clamp<quint64>(kChunkBytes / rowBytes, 1, rowsPerStrip));
    std::vector<std::uint8_t> rows(std::size_t(chunkRows * rowBytes));
    std::vector<std::uint8_t> packed;
    std::unique_ptr<TLZW> lzw;
    if (d.compression == 5)
        lzw = std::make_unique<TLZW>();
    quint64 rowsRead = 0;
    for (std::size_t i = 0; i < d.stripOffsets.size(); ++i) {
        const quint64 firstRow = quint64(i) * rowsPerStrip;
        if (firstRow >= h)
            break;
        const quint64 stripRows = std::min(rowsPerStrip, h - firstRow);
        const quint64 count = i < d.stripByteCounts.size() ? d.stripByteCounts[i] : 0;
        if (lzw) {
            packed.resize(std::size_t(input.available(d.stripOffsets[i], count)));
            packed.resize(std::size_t(input.readUpTo(d.stripOffsets[i], packed.data(), packed.size())));
            lzw->begin(packed.data(), packed.size());
        }
        bool ended = false;
        for (quint64 k = 0; k < stripRows;) {
            const quint64 n = std::min<quint64>(chunkRows, stripRows - k);
            const std::size_t bytes = std::size_t(n * rowBytes);
            std::size_t got = 0;
            if (!ended) {
                got = lzw ? lzw->decodeSome(rows.data(), bytes).written
                          : std::size_t(input.readUpTo(d.stripOffsets[i] + k * rowBytes, rows.data(), bytes));
                ended = got < bytes;
            }
            if (ended && !small) {
                m_image = QImage(1, 1, QImage::Format_BGR888);
                m_image.fill(0);
                m_format = TPixelFormat::pf24bit;
                return readingFailed(error);
            }
            // What the data does not reach stays black.
            std::memset(rows.data() + got, 0, bytes - got);
            for (quint64 j = 0; j < n; ++j) {
                std::uint8_t* row = rows.data() + j * rowBytes;
                if (lzw && d.predictor2)
                    undoPredictor(row, std::size_t(rowBytes), stride);
                placer.place(int(firstRow + k + j), row, std::size_t(rowBytes));
            }
            rowsRead += got / rowBytes;
            k += n;
        }
    }
    if (rowsRead < h)
        return readingFailed(error);
    return true;
}

}  // namespace vimago
