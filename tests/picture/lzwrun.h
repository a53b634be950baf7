#pragma once
// TIFF files of one colour that stand for huge pictures in little data, made without the
// picture: the LZW stream of a run of one byte follows from the run's length alone.
#include <QByteArray>
#include <QtEndian>

#include <cstdint>

namespace vimago::tifftest {

// The codes our encoder writes for `length` bytes of `value`: after each Clear the strings of
// one, two, three... bytes, a Clear when the table is full, the rest and the end code.
inline QByteArray lzwRun(std::uint8_t value, std::uint64_t length)
{
    QByteArray out;
    std::uint32_t acc = 0;
    int bits = 0, width = 9, next = 258;
    std::uint64_t longest = 1;  // the longest string of the table
    const auto put = [&](int code) {
        acc = (acc << width) | std::uint32_t(code);
        bits += width;
        while (bits >= 8) {
            bits -= 8;
            out.append(char(std::uint8_t(acc >> bits)));
        }
    };
    const auto codeOf = [&](std::uint64_t n) { return n == 1 ? int(value) : int(256 + n); };
    put(256);
    for (std::uint64_t left = length; left > 0;) {
        const bool last = left <= longest;
        const std::uint64_t n = last ? left : longest;
        put(codeOf(n));
        left -= n;
        ++next;
        if (next > 4093) {
            put(256);
            width = 9;
            next = 258;
            longest = 1;
        } else {
            if (next == (1 << width))
                ++width;
            longest = n + 1;
        }
    }
    put(257);
    if (bits > 0)
        out.append(char(std::uint8_t(acc << (8 - bits))));
    return out;
}

// A little-endian TIFF of width x height pixels of grey `level` in one LZW strip: RGB, or with
// one sample a pixel a grey picture.
inline QByteArray greyLzwTiff(std::uint16_t width, std::uint16_t height, std::uint8_t level,
                              std::uint16_t samples = 3)
{
    const QByteArray strip = lzwRun(level, std::uint64_t(width) * height * samples);
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    const std::uint32_t dataAt = 8 + 2 + 9 * 12 + 4;
    const Entry entries[] = {{256, 3, width}, {257, 3, height},   {258, 3, 8},
                             {259, 3, 5},     {262, 3, samples == 3 ? 2u : 1u}, {273, 4, dataAt},
                             {277, 3, samples},     {278, 3, height},   {279, 4, std::uint32_t(strip.size())}};
    QByteArray b("II*\0", 4);
    b.append(QByteArray(4 + 2 + 9 * 12 + 4, '\0'));
    qToLittleEndian<std::uint32_t>(8, b.data() + 4);
    qToLittleEndian<std::uint16_t>(9, b.data() + 8);
    for (int i = 0; i < 9; ++i) {
        char* e = b.data() + 10 + 12 * i;
        qToLittleEndian<std::uint16_t>(entries[i].tag, e);
        qToLittleEndian<std::uint16_t>(entries[i].type, e + 2);
        qToLittleEndian<std::uint32_t>(1, e + 4);
        if (entries[i].type == 3)
            qToLittleEndian<std::uint16_t>(std::uint16_t(entries[i].value), e + 8);
        else
            qToLittleEndian<std::uint32_t>(entries[i].value, e + 8);
    }
    return b + strip;
}

}  // namespace vimago::tifftest
