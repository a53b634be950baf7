#pragma once
#include <QByteArray>
#include <QtEndian>

#include <cstdint>

namespace vimago::bmptest {

// An 8-bit RLE BMP 63908 x 440 in about 2.8 KB: each row one run of 255 pixels of palette entry
// 1, then the row's end; every palette entry is grey `grey`. Decoded it is an 84 MB picture.
inline QByteArray wideRle8Bmp(std::uint8_t grey)
{
    QByteArray b(54 + 1024, '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(54 + 1024, b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(63908, b.data() + 18);
    qToLittleEndian<qint32>(440, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(8, b.data() + 28);
    qToLittleEndian<quint32>(1, b.data() + 30);
    for (int i = 0; i < 256; ++i)
        b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = char(grey);
    for (int y = 0; y < 440; ++y)
        b.append(QByteArray("\xff\x01\x00\x00", 4));
    b.append(QByteArray("\x00\x01", 2));
    qToLittleEndian<quint32>(quint32(b.size()), b.data() + 2);
    return b;
}

}  // namespace vimago::bmptest
