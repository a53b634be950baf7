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
#include <vector>

namespace vimago {

namespace {

constexpr int kFileHeader = 14;
constexpr int kV5Header = 124;
constexpr qint64 kChunkBytes = 256 * 1024;

// Well inside the picture library's own allocation limit (it holds the picture in 32 bits), so
// that a picture it would refuse is never read here.
bool withinLibraryLimit(qint64 w, qint64 h)
{
    if (w * h > 16384LL * 16384)
        return false;
    const qint64 limitMb = QImageReader::allocationLimit();
    return limitMb <= 0 || 4 * w * h <= (limitMb << 20) / 2;
}

void putLe32(uchar* p, quint32 v)
{
    qToLittleEndian<quint32>(v, p);
}

void putLe16(uchar* p, quint16 v)
{
    qToLittleEndian<quint16>(v, p);
}

}  // namespace

QImage readPlainBmp24(const QString& path, bool& truncated)
{
    truncated = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.isSequential())
        return {};
    uchar h[kFileHeader + kV5Header] = {};
    const qint64 got = file.read(reinterpret_cast<char*>(h), sizeof h);
    if (got < kFileHeader + 40 || h[0] != 'B' || h[1] != 'M')
        return {};
    const quint32 offBits = le32(h + 10);
    const quint32 infoSize = le32(h + 14);
    const uchar* info = h + kFileHeader;
    // Version 3, 4 and 5 headers; the reserved field of version 5 must be 0.
    if (infoSize != 40 && infoSize != 108 && infoSize != 124)
        return {};
    if (got < kFileHeader + qint64(infoSize) || (infoSize == 124 && le32(info + 120) != 0))
        return {};
    const qint32 width = qint32(le32(info + 4));
    const qint32 height = qint32(le32(info + 8));
    if (le16(info + 12) != 1 || le16(info + 14) != 24 || le32(info + 16) != 0)
        return {};  // planes, bits per pixel, compression
    if (width <= 0 || height == 0 || height == INT_MIN)
        return {};
    const qint64 w = width;
    const qint64 rows = height < 0 ? -qint64(height) : height;
    if (!withinLibraryLimit(w, rows))
        return {};
    if (offBits < kFileHeader + infoSize)
        return {};  // pixels said to start inside the headers
    const qint64 stride = (3 * w + 3) & ~qint64(3);
    if (qint64(offBits) + stride * rows > file.size()) {
        truncated = true;
        return {};
    }

    QImage image(int(w), int(rows), QImage::Format_BGR888);
    if (image.isNull() || image.bytesPerLine() != stride || !file.seek(offBits))
        return {};
    // The rows come in chunks that stay in the cache and go each to its place: a file stores
    // the bottom row first unless its height is negative.
    const qint64 chunkRows = std::clamp<qint64>(kChunkBytes / stride, 1, rows);
    std::vector<char> chunk(size_t(chunkRows * stride));
    uchar* const bits = image.bits();
    for (qint64 done = 0; done < rows;) {
        const qint64 n = std::min(chunkRows, rows - done);
        if (file.read(chunk.data(), n * stride) != n * stride) {
            truncated = true;
            return {};
        }
        for (qint64 i = 0; i < n; ++i) {
            const qint64 y = height > 0 ? rows - 1 - (done + i) : done + i;
            std::memcpy(bits + y * stride, chunk.data() + i * stride, size_t(stride));
        }
        done += n;
    }
    image.setDotsPerMeterX(qint32(le32(info + 24)));
    image.setDotsPerMeterY(qint32(le32(info + 28)));
    return image;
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
