/*
 * Reads the first directory of a little-endian TIFF file into plain fields, and builds the
 * directory that the writer puts before the picture data. All reads go through TTiffInput::readAt,
 * which refuses any range not wholly inside the file, so every offset taken from the file is
 * checked before it is used. TIFD::read copies the raw entries first and then decodes the known
 * tags; arrays too large for an entry's four value bytes are fetched by readValues. For writing,
 * forPicture derives the strip layout and the offsets, directoryBytes serialises header, entries
 * and a zero next-directory offset into DirectoryEnd bytes, and stripArrayBytes supplies the two
 * arrays that follow when there are several strips.
 */
#include "picture/tiffifd.h"

#include "picture/littleendian.h"

#include <QIODevice>
#include <algorithm>

namespace vimago {
namespace {

// Low byte first, so the 16 bits come out little-endian.
void put16(QByteArray& out, std::uint32_t v)
{
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>((v >> 8) & 0xff));
}

// Low half before high half: a little-endian 32-bit value.
void put32(QByteArray& out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Bytes per value of a TIFF field type; 0 for an unknown type.
int typeSize(std::uint16_t type)
{
    switch (type) {
    case TIFD::TypeByte: case TIFD::TypeAscii: case TIFD::TypeSByte: case TIFD::TypeUndefined:
        return 1;
    case TIFD::TypeShort: case TIFD::TypeSShort:
        return 2;
    case TIFD::TypeLong: case TIFD::TypeSLong: case TIFD::TypeFloat:
        return 4;
    case TIFD::TypeRational: case TIFD::TypeSRational: case TIFD::TypeDouble:
        return 8;
    default:
        return 0;
    }
}

// The value is stored little-endian in the four value bytes; a single SHORT is masked to 16 bits
// so its two upper value bytes stay zero.
TIFDEntry makeEntry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t v)
{
    TIFDEntry e;
    e.tag = tag;
    e.type = type;
    e.count = count;
    if (type == TIFD::TypeShort && count == 1)
        v &= 0xffff;
    for (int i = 0; i < 4; ++i)
        e.value[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return e;
}

}  // namespace

bool TTiffInput::readAt(quint64 offset, void* buffer, quint64 length)
{
    // Comparing length with the room left, rather than adding offset and length, cannot overflow.
    if (offset > m_size || length > m_size - offset)
        return false;
    // A zero-length read succeeds without seeking, even at offset == size.
    if (length == 0)
        return true;
    if (!m_device.seek(static_cast<qint64>(offset)))
        return false;
    return m_device.read(static_cast<char*>(buffer), static_cast<qint64>(length)) ==
           static_cast<qint64>(length);
}

quint64 TTiffInput::readUpTo(quint64 offset, void* buffer, quint64 length)
{
    length = available(offset, length);
    // A failed read reports 0 bytes, not a partial count.
    return readAt(offset, buffer, length) ? length : 0;
}

std::uint32_t TIFDEntry::valueOrOffset() const
{
    return le32(value);
}

TTiffStripLayout TTiffStripLayout::forPicture(std::uint32_t width, std::uint32_t height,
                                              int bitsPerPixel)
{
    TTiffStripLayout l;
    // Bytes per row, rounded up to whole bytes.
    const std::uint64_t r = (std::uint64_t(width) * bitsPerPixel + 7) / 8;
    if (r == 0 || height == 0)
        return l;
    const std::uint64_t total = r * height;
    // As many whole rows as fit in 32768 bytes, or one row when a row is longer. Width 1000 at 24
    // bits: r = 3000, s = 30000, 10 rows a strip.
    std::uint64_t s = r > 32768 ? r : r * (32768 / r);
    s = std::min(s, total);
    l.rowBytes = static_cast<std::uint32_t>(r);
    l.stripBytes = static_cast<std::uint32_t>(s);
    l.rowsPerStrip = static_cast<std::uint32_t>(std::min<std::uint64_t>(s / r, height));
    // Height 25 there gives total 75000 and (75000 + 29999) / 30000 = 3 strips.
    l.stripCount = static_cast<std::uint32_t>((total + s - 1) / s);
    return l;
}

bool TIFD::readValues(TTiffInput& input, const TIFDEntry& e, std::vector<std::uint32_t>& out)
{
    out.clear();
    const int size = typeSize(e.type);
    // Only BYTE, SHORT and LONG arrays are decoded; any other type yields an empty result.
    if (e.type != TypeByte && e.type != TypeShort && e.type != TypeLong)
        return false;
    // Computed in 64 bits, so a count near 2^32 cannot wrap.
    const std::uint64_t total = std::uint64_t(e.count) * size;
    std::vector<std::uint8_t> raw;
    const std::uint8_t* p = e.value;
    // Up to four bytes sit in the entry itself; more are read at the offset it holds.
    if (total > 4) {
        // Bounded by the file before anything is allocated.
        if (total > input.size())
            return false;
        raw.resize(total);
        if (!input.readAt(e.valueOrOffset(), raw.data(), total))
            return false;
        p = raw.data();
    }
    out.resize(e.count);
    for (std::uint32_t i = 0; i < e.count; ++i) {
        if (size == 1)
            out[i] = p[i];
        else if (size == 2)
            out[i] = le16(p + 2 * i);
        else
            out[i] = le32(p + 4 * i);
    }
    return true;
}

bool TIFD::read(TTiffInput& input)
{
    *this = TIFD();
    std::uint8_t header[8];
    if (!input.readAt(0, header, 8)) {
        m_problem = QStringLiteral("the file is shorter than a TIFF header");
        return false;
    }
    if (header[0] == 'M' && header[1] == 'M') {
        m_problem = QStringLiteral("big-endian TIFF files are not supported");
        return false;
    }
    if (header[0] != 'I' || header[1] != 'I' || le16(header + 2) != 42) {
        m_problem = QStringLiteral("not a TIFF file");
        return false;
    }
    const std::uint32_t dirOffset = le32(header + 4);
    std::uint8_t countBytes[2];
    if (!input.readAt(dirOffset, countBytes, 2)) {
        m_problem = QStringLiteral("the directory lies outside the file");
        return false;
    }
    const std::uint32_t count = le16(countBytes);
    // Each entry takes 12 bytes; a count of at most 65535 bounds this to 786420 bytes.
    std::vector<std::uint8_t> raw(std::size_t(count) * 12);
    if (!input.readAt(std::uint64_t(dirOffset) + 2, raw.data(), raw.size())) {
        m_problem = QStringLiteral("the directory entries lie outside the file");
        return false;
    }
    std::uint8_t next[4];
    // The next-directory offset is optional: when it lies outside the file nextDirectory stays 0.
    if (input.readAt(std::uint64_t(dirOffset) + 2 + raw.size(), next, 4))
        nextDirectory = le32(next);

    entries.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = raw.data() + 12 * i;
        TIFDEntry& e = entries[i];
        e.tag = le16(p);
        e.type = le16(p + 2);
        e.count = le32(p + 4);
        std::copy(p + 8, p + 12, e.value);
    }

    std::vector<std::uint32_t> values;
    // Tags appear once each in a valid file; a repeated tag overwrites the earlier value.
    for (int i = 0; i < entryCount(); ++i) {
        const TIFDEntry& e = entries[i];
        const std::uint32_t v = value(i);
        switch (e.tag) {
        case 256: width = v; break;
        case 257: height = v; break;
        case 258:
            if (e.count >= 2)
                bitsPerSample = readValues(input, e, values) ? int(values[0] & 0xffff) : 0;
            else
                bitsPerSample = int(std::min<std::uint32_t>(v, 0xffff));
            break;
        case 259: compression = int(v); break;
        case 262: photometric = int(v); break;
        // A zero FillOrder or Orientation is taken as the default 1.
        case 266: fillOrder = v == 0 ? 1 : int(v); break;
        case 273:
            if (!readValues(input, e, stripOffsets))
                stripOffsets.clear();
            break;
        case 274: orientation = v == 0 ? 1 : int(v); break;
        case 277: samplesPerPixel = int(std::min<std::uint32_t>(v, 0xffff)); break;
        case 278: rowsPerStrip = v; break;
        case 279:
            if (!readValues(input, e, stripByteCounts))
                stripByteCounts.clear();
            break;
        case 284: planarConfiguration = int(v); break;
        case 317: predictor2 = v == 2; break;
        case 320:
            colorMapOffset = e.valueOrOffset();
            colorMapCount = e.count;
            // Only a SHORT colour map is kept; colorMapLevel reads it as three planes of 256
            // levels.
            hasColorMap = e.type == TypeShort && readValues(input, e, values);
            if (hasColorMap)
                colorMap.assign(values.begin(), values.end());
            break;
        default:
            break;
        }
    }
    // Each is at most 65535; their product is capped far below any overflow.
    bitsPerPixel = int(std::min<std::int64_t>(std::int64_t(samplesPerPixel) * bitsPerSample,
                                              1 << 20));
    return true;
}

std::uint32_t TIFD::value(int index) const
{
    // An index outside the entries gives 0.
    if (index < 0 || index >= entryCount())
        return 0;
    const TIFDEntry& e = entries[index];
    if (e.type == TypeByte)
        return e.value[0];
    if (e.type == TypeShort)
        return le16(e.value);
    return e.valueOrOffset();
}

int TIFD::indexOf(std::uint16_t tag) const
{
    for (int i = 0; i < entryCount(); ++i)
        if (entries[i].tag == tag)
            return i;
    // The first entry with the tag wins.
    return entryCount();
}

std::uint32_t TIFD::stripCount() const
{
    const int i = indexOf(273);
    // The entry's own count, which stays even when its array could not be read.
    return i < entryCount() ? entries[i].count : 0;
}

int TIFD::colorMapLevel(int channel, int v) const
{
    // Channel 1, v 3 gives index 259.
    const std::size_t index = std::size_t(channel) * 256 + std::size_t(v);
    if (!hasColorMap || channel < 0 || v < 0 || index >= colorMap.size())
        return 0;
    // Linear: 65535 is 255, 0 is 0.
    return (colorMap[index] + 128) / 257;
}

TIFD TIFD::forPicture(std::uint32_t width, std::uint32_t height, int bitsPerPixel, bool compress)
{
    TIFD d;
    const TTiffStripLayout l = TTiffStripLayout::forPicture(width, height, bitsPerPixel);
    d.width = width;
    d.height = height;
    d.bitsPerPixel = bitsPerPixel;
    d.bitsPerSample = bitsPerPixel == 24 ? 8 : bitsPerPixel;
    d.samplesPerPixel = bitsPerPixel == 24 ? 3 : 1;
    // TIFF compression 5 is LZW, 1 none.
    d.compression = compress ? 5 : 1;
    // Photometric 0 (white is zero) for 1-bit, 2 (RGB) for 24-bit, 1 (black is zero) otherwise.
    d.photometric = bitsPerPixel == 1 ? 0 : bitsPerPixel == 24 ? 2 : 1;
    d.rowsPerStrip = l.rowsPerStrip;
    const std::uint32_t n = l.stripCount;
    const std::uint64_t total = std::uint64_t(l.rowBytes) * height;
    // One strip starts right after the directory; with n strips the two arrays of n LONGs (8n
    // bytes) come first, so 3 strips start at 182 + 24 = 206.
    const std::uint32_t first = n == 1 ? std::uint32_t(DirectoryEnd) : DirectoryEnd + 8 * n;
    d.stripOffsets.resize(n);
    d.stripByteCounts.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        d.stripOffsets[i] = static_cast<std::uint32_t>(first + std::uint64_t(i) * l.stripBytes);
        // The last strip takes the remainder: 75000 - 2 * 30000 = 15000 in the example above.
        d.stripByteCounts[i] = i + 1 < n
            ? l.stripBytes
            : static_cast<std::uint32_t>(total - std::uint64_t(l.stripBytes) * (n - 1));
    }
    d.buildEntries();
    return d;
}

void TIFD::buildEntries()
{
    const std::uint32_t n = static_cast<std::uint32_t>(stripOffsets.size());
    // One strip fits its offset and byte count in the value fields; several point to the offsets
    // array at DirectoryEnd and the counts array 4n bytes later, the order stripArrayBytes writes.
    const std::uint32_t offsets = n == 1 ? stripOffsets[0] : std::uint32_t(DirectoryEnd);
    const std::uint32_t counts = n == 1 ? stripByteCounts[0] : DirectoryEnd + 4 * n;
    // Ascending tag order, as TIFF requires; WrittenEntries counts these 14.
    entries = {
        makeEntry(254, TypeLong, 1, 0),
        makeEntry(256, TypeShort, 1, width),
        makeEntry(257, TypeShort, 1, height),
        makeEntry(258, TypeShort, 1, std::uint32_t(bitsPerSample)),
        makeEntry(259, TypeShort, 1, std::uint32_t(compression)),
        makeEntry(262, TypeShort, 1, std::uint32_t(photometric)),
        makeEntry(266, TypeShort, 1, 1),
        makeEntry(273, TypeLong, n, offsets),
        makeEntry(274, TypeShort, 1, 1),
        makeEntry(277, TypeShort, 1, std::uint32_t(samplesPerPixel)),
        makeEntry(278, TypeShort, 1, rowsPerStrip),
        makeEntry(279, TypeLong, n, counts),
        makeEntry(284, TypeShort, 1, 1),
        makeEntry(317, TypeShort, 1, 1),
    };
}

QByteArray TIFD::directoryBytes()
{
    // Rebuilt here so the bytes follow the fields as they are now.
    buildEntries();
    QByteArray out;
    out.reserve(DirectoryEnd);
    out.append("II", 2);
    put16(out, 42);
    // The directory follows the 8-byte header directly.
    put32(out, 8);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    for (const TIFDEntry& e : entries) {
        put16(out, e.tag);
        put16(out, e.type);
        put32(out, e.count);
        out.append(reinterpret_cast<const char*>(e.value), 4);
    }
    // Zero next-directory offset: the file holds only this image.
    put32(out, 0);
    return out;
}

QByteArray TIFD::stripArrayBytes() const
{
    QByteArray out;
    // A single strip lives in the entries, so there is no array to write.
    if (stripOffsets.size() < 2)
        return out;
    out.reserve(static_cast<qsizetype>(8 * stripOffsets.size()));
    for (std::uint32_t v : stripOffsets)
        put32(out, v);
    for (std::uint32_t v : stripByteCounts)
        put32(out, v);
    return out;
}

}  // namespace vimago
