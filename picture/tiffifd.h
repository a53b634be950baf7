#pragma once
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

class QIODevice;

namespace vimago {

// Bounded random reads from an open file: nothing is read outside [0, size).
class TTiffInput {
public:
    TTiffInput(QIODevice& device, quint64 size) : m_device(device), m_size(size) {}
    quint64 size() const { return m_size; }
    // Reads exactly `length` bytes at `offset`; false when they are not all inside the file.
    bool readAt(quint64 offset, void* buffer, quint64 length);
    // Reads up to `length` bytes at `offset` into `buffer`, fewer where the file ends; returns
    // how many were read.
    quint64 readUpTo(quint64 offset, void* buffer, quint64 length);
    // How many of `length` bytes at `offset` lie inside the file.
    quint64 available(quint64 offset, quint64 length) const
    {
        return offset >= m_size ? 0 : std::min(length, m_size - offset);
    }

private:
    QIODevice& m_device;
    quint64 m_size;
};

struct TIFDEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint8_t value[4] = {0, 0, 0, 0};  // the value itself, or the offset of the values
    std::uint32_t valueOrOffset() const;
};

// Geometry of the strips that the writer lays out.
struct TTiffStripLayout {
    std::uint32_t rowBytes = 0;
    std::uint32_t stripBytes = 0;
    std::uint32_t rowsPerStrip = 0;
    std::uint32_t stripCount = 0;
    static TTiffStripLayout forPicture(std::uint32_t width, std::uint32_t height,
                                       int bitsPerPixel);
};

// The first image file directory of a little-endian TIFF file, or the directory that the
// writer builds for a picture.
class TIFD {
public:
    enum : std::uint16_t {
        TypeByte = 1, TypeAscii = 2, TypeShort = 3, TypeLong = 4, TypeRational = 5,
        TypeSByte = 6, TypeUndefined = 7, TypeSShort = 8, TypeSLong = 9, TypeSRational = 10,
        TypeFloat = 11, TypeDouble = 12
    };
    // Size of the directory written before the strip arrays and the data.
    enum : std::uint32_t { WrittenEntries = 14, DirectoryEnd = 182 };

    TIFD() = default;
    virtual ~TIFD() = default;

    // Reads the header and the first directory. False, with problem() saying why, when the
    // file is not a little-endian TIFF file or its directory is not wholly inside the file.
    bool read(TTiffInput& input);
    // The directory for writing a picture of `bitsPerPixel` 1, 4, 8 or 24.
    static TIFD forPicture(std::uint32_t width, std::uint32_t height, int bitsPerPixel,
                           bool compress);

    int entryCount() const { return static_cast<int>(entries.size()); }
    // The entry's value narrowed by its type: BYTE low 8 bits, SHORT low 16, else 32.
    std::uint32_t value(int index) const;
    // Index of the entry with `tag`; entryCount() when there is none.
    int indexOf(std::uint16_t tag) const;
    // The count of the StripOffsets entry, 0 when there is none.
    std::uint32_t stripCount() const;
    // Level 0..255 of channel (0 red, 1 green, 2 blue) at palette index v.
    int colorMapLevel(int channel, int v) const;

    // Writing: header, entries and the next-directory offset (DirectoryEnd bytes), and the
    // two strip arrays that follow them when there are two strips or more.
    QByteArray directoryBytes();
    QByteArray stripArrayBytes() const;

    const QString& problem() const { return m_problem; }

    std::vector<TIFDEntry> entries;
    std::uint32_t nextDirectory = 0;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitsPerSample = 1;
    int bitsPerPixel = 1;
    int compression = 1;
    int photometric = 0;
    int fillOrder = 1;
    int orientation = 1;
    int samplesPerPixel = 1;
    std::uint32_t rowsPerStrip = 0;
    int planarConfiguration = 1;
    bool predictor2 = false;
    std::vector<std::uint32_t> stripOffsets;
    std::vector<std::uint32_t> stripByteCounts;
    std::uint32_t colorMapOffset = 0;
    std::uint32_t colorMapCount = 0;
    std::vector<std::uint16_t> colorMap;
    bool hasColorMap = false;

private:
    bool readValues(TTiffInput& input, const TIFDEntry& e, std::vector<std::uint32_t>& out);
    void buildEntries();

    QString m_problem;
};

}  // namespace vimago
