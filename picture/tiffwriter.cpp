// Writing of a TTIFFBitMap as a TIFF file.
#include "picture/tiffbitmap.h"

#include "picture/tifflzw.h"
#include "platform/atomicfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace vimago {
namespace {

// Each pixel format maps to the bits one pixel takes in the file; every format other than 1, 4 and
// 8 bits is written as 24-bit red, green, blue.
int fileBitsPerPixel(TPixelFormat f)
{
    switch (f) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    default: return 24;
    }
}

// Grey index of a colour for a palette of 16 greys k * 16 or 256 greys k: the nearest one,
// the lower on a tie.
std::uint8_t nearestGrey(QRgb c, int bits)
{
    // The sum of the three channels runs from 0 to 765, so sum / 3 is the colour's mean level.
    const int sum = qRed(c) + qGreen(c) + qBlue(c);
    // The 16 greys are k * 16, so the index is the mean divided by 16, rounded: sum 24 (mean 8,
    // midway between 0 and 16) gives 47 / 48 = 0, sum 25 gives 1; white, sum 765, would give 16
    // and is held at 15.
    if (bits == 4)
        return std::uint8_t(std::min((sum + 23) / 48, 15));
    // Rounds sum / 3, whose fraction is only 0, 1/3 or 2/3, so no tie arises: sum 2 gives 7 / 6 =
    // 1, sum 1 gives 5 / 6 = 0.
    return std::uint8_t((2 * sum + 3) / 6);
}

// Fetches rows of the picture converted to the file's samples, packed to rowBytes.
class RowFetcher {
public:
    // m_direct tells whether fetch() can pack rows straight from the picture's own scan lines;
    // otherwise each band of rows is first converted.
    RowFetcher(const QImage& image, int bits, std::size_t rowBytes)
        : m_image(image), m_bits(bits), m_rowBytes(rowBytes)
    {
        const QImage::Format f = image.format();
        if (bits == 1) {
            // For a mono picture, m_monoBit records for each of the two colour indices whether it
            // is dark, which packRow uses to flip or keep the bits.
            m_direct = f == QImage::Format_Mono;
            if (m_direct)
                for (int i = 0; i < 2 && i < image.colorCount(); ++i)
                    m_monoBit[i] = qGray(image.color(i)) < 128 ? 1 : 0;  // black is 1
        } else if (bits == 4 || bits == 8) {
            m_direct = f == QImage::Format_Indexed8 || f == QImage::Format_Grayscale8;
            // m_grey turns any 8-bit source index into the file's grey level: a grayscale
            // picture's index is its grey, and an index past the colour table counts as black.
            for (int i = 0; i < 256; ++i) {
                const QRgb c = f == QImage::Format_Indexed8
                    ? (i < image.colorCount() ? image.color(i) : qRgb(0, 0, 0))
                    : qRgb(i, i, i);
                m_grey[i] = nearestGrey(c, bits);
            }
        } else {
            // Blue, green, red pictures too take the converted copy of each strip: Qt's
            // conversion is vectorised, a per-pixel swap is not.
            m_direct = f == QImage::Format_RGB888;
        }
    }

    // Fills `out` with rows [y, y + rows); false when the rows could not be had.
    bool fetch(int y, int rows, std::uint8_t* out)
    {
        // The band is copied and converted to 1-bit or 24-bit; 4- and 8-bit files of other formats
        // go through 24-bit and get their grey from nearestGrey in packRow.
        QImage part;
        const QImage* src = &m_image;
        int y0 = y;
        if (!m_direct) {
            const QImage::Format target = m_bits == 1 ? QImage::Format_Mono
                                                      : QImage::Format_RGB888;
            part = m_image.copy(0, y, m_image.width(), rows)
                       .convertToFormat(target, Qt::ThresholdDither | Qt::AvoidDither);
            if (part.isNull())
                return false;
            // The converted band has a colour table of its own, so the dark index is found again
            // for each band, overwriting the constructor's values.
            if (m_bits == 1)
                for (int i = 0; i < 2 && i < part.colorCount(); ++i)
                    m_monoBit[i] = qGray(part.color(i)) < 128 ? 1 : 0;
            src = &part;
            // The copy starts at row y, so its rows are counted from 0.
            y0 = 0;
        }
        for (int k = 0; k < rows; ++k)
            packRow(*src, y0 + k, out + std::size_t(k) * m_rowBytes);
        return true;
    }

private:
    void packRow(const QImage& img, int y, std::uint8_t* out) const
    {
        const std::uint8_t* s = img.constScanLine(y);
        const int w = img.width();
        const QImage::Format f = img.format();
        switch (m_bits) {
        case 1: {
            // With the file's bit 1 for a dark index: when index 1 is dark the source bits pass
            // unchanged, when index 0 is dark every byte is inverted, and when both indices agree
            // every bit takes that one value.
            const std::uint8_t pattern = m_monoBit[0] == m_monoBit[1] ? 0 : 0xff;
            const std::uint8_t base = m_monoBit[0] ? 0xff : 0;
            for (std::size_t j = 0; j < m_rowBytes; ++j)
                out[j] = std::uint8_t(base ^ (s[j] & pattern));
            // Bits past the width in the last byte are cleared: with rowBytes 2 for a width of 10,
            // pad is 6 and the mask 0xc0 keeps only pixels 8 and 9.
            if (const int pad = int(m_rowBytes * 8 - std::size_t(w)))
                out[m_rowBytes - 1] &= std::uint8_t(0xff << pad);
            break;
        }
        case 4:
        case 8:
            if (f == QImage::Format_Indexed8 || f == QImage::Format_Grayscale8) {
                if (m_bits == 8) {
                    for (int x = 0; x < w; ++x)
                        out[x] = m_grey[s[x]];
                } else {
                    // The row is cleared first because each pixel is ORed into its nibble, the
                    // even pixel in the high one.
                    std::memset(out, 0, m_rowBytes);
                    for (int x = 0; x < w; ++x)
                        out[x >> 1] |= std::uint8_t(m_grey[s[x]] << ((x & 1) ? 0 : 4));
                }
            } else {  // RGB888
                // Only the 4-bit row needs clearing, for the same ORing into nibbles.
                if (m_bits == 4)
                    std::memset(out, 0, m_rowBytes);
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t g = nearestGrey(qRgb(s[3 * x], s[3 * x + 1], s[3 * x + 2]),
                                                       m_bits);
                    if (m_bits == 8)
                        out[x] = g;
                    else
                        out[x >> 1] |= std::uint8_t(g << ((x & 1) ? 0 : 4));
                }
            }
            break;
        default:  // red, green, blue (RGB888) in memory as in the file
            std::memcpy(out, s, m_rowBytes);
            break;
        }
    }

    // Only a reference is held, so the picture must outlive the fetcher.
    const QImage& m_image;
    int m_bits;
    std::size_t m_rowBytes;
    bool m_direct = false;
    int m_monoBit[2] = {0, 1};
    std::uint8_t m_grey[256] = {};
};


}  // namespace

// On success the error text is cleared; when memory runs out, the system's text for ENOMEM becomes
// the reason.
bool TTIFFBitMap::SaveToTiffFile(const QString& fileName, bool compress, QString* error)
{
    QString reason;
    bool saved = false;
    // A temporary file left by the exception is removed, so the target stays as it was.
    try {
        saved = saveTiff(fileName, compress, reason);
    } catch (const std::bad_alloc&) {
        reason = QString::fromLocal8Bit(std::strerror(ENOMEM));
    }
    if (error)
        *error = saved ? QString() : reason;
    return saved;
}

bool TTIFFBitMap::saveTiff(const QString& fileName, bool compress, QString& error)
{
    const auto writeFailed = [&error](const QString& text) { error = text; };
    const QString failedText = QStringLiteral("Picture Write Failed");
    const int bits = fileBitsPerPixel(m_format);
    const int w = m_image.width();
    const int h = m_image.height();
    // The directory holds the size in 16-bit fields.
    if (m_image.isNull() || w <= 0 || h <= 0 || w > 65535 || h > 65535) {
        writeFailed(failedText);
        return false;
    }
    TIFD d = TIFD::forPicture(std::uint32_t(w), std::uint32_t(h), bits, compress);
    const TTiffStripLayout layout = TTiffStripLayout::forPicture(std::uint32_t(w),
                                                                 std::uint32_t(h), bits);
    const std::uint32_t n = layout.stripCount;
    const std::size_t packedCapacity = compress ? TLZW::maxEncodedSize(layout.stripBytes) : 0;
    // Every offset must fit the file's 32-bit fields.
    const quint64 worst = TIFD::DirectoryEnd + 8ull * n +
        (compress ? quint64(packedCapacity + 1) * n : quint64(layout.rowBytes) * quint64(h));
    if (worst > 0xffffffffull) {
        writeFailed(failedText);
        return false;
    }

    // Written beside the target and renamed over it only when complete.
    AtomicFile file(fileName);
    if (!file.open()) {
        writeFailed(file.errorString());
        return false;
    }
    // True only when the device took every byte.
    auto put = [&file](const void* data, qint64 size) {
        return file.device().write(static_cast<const char*>(data), size) == size;
    };
    auto abandon = [&file, &writeFailed](const QString& text) {
        // The reason is read before cancel() closes the device and removes the temporary file.
        const QString why = text.isEmpty() ? file.errorString() : text;
        file.cancel();
        writeFailed(why);
        return false;
    };

    QByteArray head = d.directoryBytes();
    // With one strip no arrays are written; the rewrite after the loop puts that strip's offset
    // and count into the directory instead.
    if (n >= 2)
        head += d.stripArrayBytes();
    if (!put(head.constData(), head.size()))
        return abandon({});

    std::vector<std::uint8_t> strip(layout.stripBytes);
    std::vector<std::uint8_t> packed(packedCapacity);
    std::unique_ptr<TLZW> lzw;
    if (compress)
        lzw = std::make_unique<TLZW>();
    RowFetcher fetcher(m_image, bits, layout.rowBytes);
    // Strip data starts right after what head held.
    quint64 offset = n == 1 ? quint64(TIFD::DirectoryEnd) : TIFD::DirectoryEnd + 8ull * n;
    quint64 rowsFetched = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const quint64 firstRow = quint64(i) * layout.rowsPerStrip;
        // The last strip may be shorter: 100 rows at 32 per strip give 32, 32, 32 and 4.
        const int rows = int(std::min<quint64>(layout.rowsPerStrip, quint64(h) - firstRow));
        const std::size_t bytes = std::size_t(rows) * layout.rowBytes;
        if (!fetcher.fetch(int(firstRow), rows, strip.data()))
            return abandon(failedText);
        rowsFetched += quint64(rows);
        // The loop leaves the arrays of uncompressed strips as they were, so the head written
        // before it stands.
        if (!compress) {
            if (!put(strip.data(), qint64(bytes)))
                return abandon({});
            continue;
        }
        // packed holds maxEncodedSize(stripBytes), which covers any strip, the last one included.
        const std::size_t size = lzw->encode(strip.data(), bytes, packed.data());
        d.stripOffsets[i] = std::uint32_t(offset);
        d.stripByteCounts[i] = std::uint32_t(size);
        if (!put(packed.data(), qint64(size)))
            return abandon({});
        offset += size;
        if ((size & 1) && i + 1 < n) {  // the next strip starts at an even offset
            const char zero = 0;
            if (!put(&zero, 1))
                return abandon({});
            ++offset;
        }
    }
    if (compress) {
        // Back at the end afterwards: the file's length on disk is checked against it.
        const qint64 end = file.device().pos();
        // Only now are the strips' offsets and counts known, so the directory or the arrays are
        // written again over the placeholders sent first.
        const bool rewritten = n == 1
            ? file.device().seek(0) && put(d.directoryBytes().constData(), TIFD::DirectoryEnd)
            : file.device().seek(TIFD::DirectoryEnd) &&
                  put(d.stripArrayBytes().constData(), qint64(8ull * n));
        if (!rewritten || !file.device().seek(end))
            return abandon({});
    }
    // Every row must have gone into a strip before the file replaces the target.
    if (rowsFetched < quint64(h))
        return abandon(failedText);
    if (!file.commit()) {
        writeFailed(file.errorString());
        return false;
    }
    d.directoryBytes();
    // Once the rename is done, the directory just written, with its strip offsets and counts,
    // becomes the bitmap's own.
    m_ifd = d;
    return true;
}

}  // namespace vimago
