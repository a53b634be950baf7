#pragma once
// Little-endian fields of the picture file formats (BMP, TIFF), read from a byte buffer.
#include <QtEndian>

namespace vimago {

inline quint16 le16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}

inline quint32 le32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

}  // namespace vimago
