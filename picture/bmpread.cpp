#include "picture/bmpread.h"

#include "picture/littleendian.h"

#include <QFile>
#include <QIODevice>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vimago {

namespace {

constexpr int kFileHeader = 14;
constexpr int kV5Header = 124;
constexpr qint64 kChunkBytes = 256 * 1024;

enum Compression : quint32 { kRgb = 0, kRle8 = 1, kRle4 = 2 };

// The picture library's own allocation limit, applied to the 24-bit picture read here.
bool withinLibraryLimit(qint64 w, qint64 h)
{
    if (w * h > 16384LL * 16384)
        return false;
    const qint64 limitMb = QImageReader::allocationLimit();
    return limitMb <= 0 || 3 * w * h <= (limitMb << 20);
}

void putLe32(uchar* p, quint32 v)
{
    qToLittleEndian<quint32>(v, p);
}

void putLe16(uchar* p, quint16 v)
{
    qToLittleEndian<quint16>(v, p);
}

// What the headers say, once they are known to be of a kind read here.
struct BmpLayout {
    qint64 width = 0;
    qint64 rows = 0;
    bool bottomUp = true;
    int bits = 24;
    quint32 compression = kRgb;
    quint32 offBits = 0;
    qint32 dpmX = 0, dpmY = 0;
    // Blue, green, red of each palette entry; entries the file lacks are black.
    uchar palette[256][3] = {};
    qint64 stride() const { return ((width * bits + 31) / 32) * 4; }
};

enum class Headers { Ours, Library, Truncated };

Headers readHeaders(QFile& file, BmpLayout& l)
{
    uchar h[kFileHeader + kV5Header] = {};
    const qint64 got = file.read(reinterpret_cast<char*>(h), sizeof h);
    if (got < kFileHeader + 40 || h[0] != 'B' || h[1] != 'M')
        return Headers::Library;
    l.offBits = le32(h + 10);
    const quint32 infoSize = le32(h + 14);
    const uchar* info = h + kFileHeader;
    // Version 3, 4 and 5 headers; the reserved field of version 5 must be 0.
    if (infoSize != 40 && infoSize != 108 && infoSize != 124)
        return Headers::Library;
    if (got < kFileHeader + qint64(infoSize) || (infoSize == 124 && le32(info + 120) != 0))
        return Headers::Library;
    const qint32 width = qint32(le32(info + 4));
    const qint32 height = qint32(le32(info + 8));
    l.bits = le16(info + 14);
    l.compression = le32(info + 16);
    const quint32 colours = le32(info + 32);
    if (le16(info + 12) != 1)
        return Headers::Library;  // planes
    const bool known =
        (l.compression == kRgb &&
         (l.bits == 1 || l.bits == 4 || l.bits == 8 || l.bits == 24 ||
          // 16 and 32 bits in a later header may carry masks of their own
          ((l.bits == 16 || l.bits == 32) && infoSize == 40))) ||
        (l.compression == kRle8 && l.bits == 8) || (l.compression == kRle4 && l.bits == 4);
    if (!known)
        return Headers::Library;
    if (width <= 0 || height == 0 || height == INT_MIN)
        return Headers::Library;
    l.width = width;
    l.bottomUp = height > 0;
    l.rows = height < 0 ? -qint64(height) : height;
    qint64 paletteEnd = kFileHeader + infoSize;
    if (l.bits <= 8) {
        const quint32 most = 1u << l.bits;
        if (colours > most)
            return Headers::Library;
        const quint32 n = colours == 0 ? most : colours;
        uchar entries[256 * 4];
        paletteEnd += 4 * qint64(n);
        if (!file.seek(kFileHeader + infoSize) || file.read(reinterpret_cast<char*>(entries), 4 * n) != 4 * n)
            return Headers::Truncated;
        for (quint32 i = 0; i < n; ++i)
            std::memcpy(l.palette[i], entries + 4 * i, 3);
    }
    if (l.offBits < paletteEnd)
        return Headers::Library;  // pixels said to start inside the headers
    l.dpmX = qint32(le32(info + 24));
    l.dpmY = qint32(le32(info + 28));
    return Headers::Ours;
}

// One stored row of an uncompressed file to blue, green, red.
void convertRow(const BmpLayout& l, const uchar* src, uchar* dst)
{
    const qint64 w = l.width;
    switch (l.bits) {
    case 24:
        std::memcpy(dst, src, size_t(3 * w));
        break;
    case 32:
        for (qint64 x = 0; x < w; ++x, src += 4, dst += 3)
            std::memcpy(dst, src, 3);
        break;
    case 16:
        for (qint64 x = 0; x < w; ++x, src += 2, dst += 3) {
            const quint16 v = le16(src);
            const int b = v & 0x1f, g = (v >> 5) & 0x1f, r = (v >> 10) & 0x1f;
            // Scaled as the picture library scales them: the photos stay what they were.
            dst[0] = uchar(b << 3);
            dst[1] = uchar(g << 3);
            dst[2] = uchar(r << 3);
        }
        break;
    case 8:
        for (qint64 x = 0; x < w; ++x, dst += 3)
            std::memcpy(dst, l.palette[src[x]], 3);
        break;
    case 4:
        for (qint64 x = 0; x < w; ++x, dst += 3)
            std::memcpy(dst, l.palette[(x & 1) ? src[x >> 1] & 0x0f : src[x >> 1] >> 4], 3);
        break;
    case 1:
        for (qint64 x = 0; x < w; ++x, dst += 3)
            std::memcpy(dst, l.palette[(src[x >> 3] >> (7 - (x & 7))) & 1], 3);
        break;
    }
}

// The rows come in chunks that stay in the cache and go each to its place: a file stores the
// bottom row first unless its height is negative.
bool readUncompressed(QFile& file, const BmpLayout& l, QImage& image)
{
    const qint64 stride = l.stride();
    const qint64 chunkRows = std::clamp<qint64>(kChunkBytes / stride, 1, l.rows);
    std::vector<char> chunk(size_t(chunkRows * stride));
    const qsizetype bpl = image.bytesPerLine();
    uchar* const bits = image.bits();
    for (qint64 done = 0; done < l.rows;) {
        const qint64 n = std::min(chunkRows, l.rows - done);
        if (file.read(chunk.data(), n * stride) != n * stride)
            return false;
        for (qint64 i = 0; i < n; ++i) {
            const qint64 y = l.bottomUp ? l.rows - 1 - (done + i) : done + i;
            convertRow(l, reinterpret_cast<const uchar*>(chunk.data()) + i * stride, bits + y * bpl);
        }
        done += n;
    }
    return true;
}

// Buffered bytes of the coded data: the file is read in chunks, whatever its length.
class ByteSource {
public:
    explicit ByteSource(QFile& file) : m_file(file), m_buffer(size_t(kChunkBytes)) {}
    // -1 at the end of the data.
    int next()
    {
        if (m_at == m_end) {
            const qint64 got = m_file.read(m_buffer.data(), qint64(m_buffer.size()));
            if (got <= 0)
                return -1;
            m_at = 0;
            m_end = size_t(got);
        }
        return uchar(m_buffer[m_at++]);
    }

private:
    QFile& m_file;
    std::vector<char> m_buffer;
    size_t m_at = 0, m_end = 0;
};

// RLE8 and RLE4: runs of one index (RLE4: two alternating), escapes for the end of a row, the
// end of the picture, a jump ahead and a literal stretch. What no code paints keeps palette
// entry 0; pixels past a row's end are dropped; the data may end anywhere.
void readCoded(QFile& file, const BmpLayout& l, QImage& image)
{
    const qint64 w = l.width;
    const qsizetype bpl = image.bytesPerLine();
    uchar* const bits = image.bits();
    for (qint64 y = 0; y < l.rows; ++y) {
        uchar* row = bits + y * bpl;
        if (l.palette[0][0] == l.palette[0][1] && l.palette[0][1] == l.palette[0][2])
            std::memset(row, l.palette[0][0], size_t(3 * w));
        else
            for (qint64 x = 0; x < w; ++x)
                std::memcpy(row + 3 * x, l.palette[0], 3);
    }
    const bool four = l.compression == kRle4;
    ByteSource in(file);
    qint64 x = 0, line = 0;  // line 0 is the bottom row, or the top one for a negative height
    const auto put = [&](int index) {
        if (x < w && line < l.rows)
            std::memcpy(bits + (l.bottomUp ? l.rows - 1 - line : line) * bpl + 3 * x,
                        l.palette[index], 3);
        ++x;
    };
    while (line < l.rows) {
        const int count = in.next();
        const int value = in.next();
        if (value < 0)
            return;
        if (count > 0) {
            if (x >= w) {
                x += count;  // wholly past the row's end
                continue;
            }
            for (int i = 0; i < count; ++i)
                put(four ? ((i & 1) ? value & 0x0f : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++line;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            const int dx = in.next();
            const int dy = in.next();
            if (dy < 0)
                return;
            x += dx;
            line += dy;
        } else {
            const int bytes = four ? (value + 1) / 2 : value;
            int b = 0;
            for (int i = 0; i < bytes; ++i) {
                if ((b = in.next()) < 0)
                    return;
                if (!four) {
                    put(b);
                } else {
                    put(b >> 4);
                    if (2 * i + 1 < value)
                        put(b & 0x0f);
                }
            }
            if (bytes & 1)
                in.next();  // literals end on a 16-bit boundary
        }
    }
}

bool readInto(const QString& path, QImage& target, bool& truncated)
{
    truncated = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.isSequential())
        return false;
    auto l = std::make_unique<BmpLayout>();
    switch (readHeaders(file, *l)) {
    case Headers::Library:
        return false;
    case Headers::Truncated:
        truncated = true;
        return false;
    case Headers::Ours:
        break;
    }
    if (l->compression == kRgb && qint64(l->offBits) + l->stride() * l->rows > file.size()) {
        truncated = true;
        return false;
    }
    if (l->compression != kRgb && l->offBits >= file.size()) {
        truncated = true;
        return false;
    }
    // Only a file that holds its pixels is weighed against the limit: one that lacks them is
    // refused whatever its size.
    if (!withinLibraryLimit(l->width, l->rows))
        return false;
    const QSize size(int(l->width), int(l->rows));
    if (target.size() != size || target.format() != QImage::Format_BGR888 || !target.isDetached())
        target = QImage(size, QImage::Format_BGR888);
    if (target.isNull() || !file.seek(l->offBits))
        return false;
    if (l->compression == kRgb) {
        if (!readUncompressed(file, *l, target)) {
            truncated = true;
            return false;
        }
    } else {
        readCoded(file, *l, target);
    }
    target.setDotsPerMeterX(l->dpmX);
    target.setDotsPerMeterY(l->dpmY);
    return true;
}

}  // namespace

QImage readBmpAs24(const QString& path, bool& truncated)
{
    QImage image;
    return readInto(path, image, truncated) ? image : QImage();
}

bool readBmpAs24Into(const QString& path, QImage& target, bool& truncated)
{
    // Headers first: a file that is not ours leaves the target as it was.
    return readInto(path, target, truncated);
}

bool writePlainBmp24(QIODevice& device, const QImage& picture)
{
    const QImage image = picture.format() == QImage::Format_BGR888
                             ? picture
                             : picture.convertToFormat(QImage::Format_BGR888);
    if (image.isNull())
        return false;
    const qint64 w = image.width(), rows = image.height();
    const qint64 stride = (3 * w + 3) & ~qint64(3);
    const qint64 pixelBytes = stride * rows;
    if (kFileHeader + 40 + pixelBytes > qint64(UINT32_MAX))
        return false;
    uchar h[kFileHeader + 40] = {};
    h[0] = 'B';
    h[1] = 'M';
    putLe32(h + 2, quint32(sizeof h + pixelBytes));
    putLe32(h + 10, sizeof h);
    uchar* const info = h + kFileHeader;
    putLe32(info, 40);
    putLe32(info + 4, quint32(w));
    putLe32(info + 8, quint32(rows));
    putLe16(info + 12, 1);   // planes
    putLe16(info + 14, 24);  // bits per pixel
    putLe32(info + 20, quint32(pixelBytes));
    putLe32(info + 24, quint32(std::max(0, image.dotsPerMeterX())));
    putLe32(info + 28, quint32(std::max(0, image.dotsPerMeterY())));
    if (device.write(reinterpret_cast<const char*>(h), sizeof h) != qint64(sizeof h))
        return false;
    // Rows gathered bottom first into chunks that stay in the cache, each written at once.
    const qint64 chunkRows = std::clamp<qint64>(kChunkBytes / stride, 1, std::max<qint64>(rows, 1));
    std::vector<char> chunk(size_t(chunkRows * stride), 0);
    const size_t used = size_t(3 * w);
    for (qint64 done = 0; done < rows;) {
        const qint64 n = std::min(chunkRows, rows - done);
        for (qint64 i = 0; i < n; ++i)
            std::memcpy(chunk.data() + i * stride, image.constScanLine(int(rows - 1 - (done + i))),
                        used);  // the padding stays zero
        if (device.write(chunk.data(), n * stride) != n * stride)
            return false;
        done += n;
    }
    return true;
}

}  // namespace vimago
