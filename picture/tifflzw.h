#pragma once
#include <cstddef>
#include <cstdint>

namespace vimago {

// The LZW coder of TIFF files: codes 0..255 are bytes, 256 Clear, 257 end of information,
// new codes from 258; 9 to 12 bits a code, most significant bit first, the width growing one
// code early as TIFF readers expect. One object codes one strip at a time.
class TLZW {
public:
    enum : int { ClearCode = 256, EndCode = 257, FirstCode = 258, TableSize = 4096 };

    struct DecodeResult {
        std::size_t written = 0;  // bytes placed in the output buffer
        bool complete = false;    // the buffer was filled or the end code was met
        bool corrupt = false;     // a code that no table could hold stopped the decoding
    };

    // Capacity that encode() needs for `inputSize` bytes in the worst case.
    static std::size_t maxEncodedSize(std::size_t inputSize);

    // Encodes one strip; `output` must hold maxEncodedSize(inputSize) bytes. Returns the
    // number of bytes that hold code bits.
    std::size_t encode(const std::uint8_t* input, std::size_t inputSize, std::uint8_t* output);

    // Decodes one strip into `output`, which is first cleared, so whatever the data does not
    // reach stays zero. Never writes past `outputSize` nor reads past `inputSize`.
    DecodeResult decode(const std::uint8_t* input, std::size_t inputSize, std::uint8_t* output,
                        std::size_t outputSize);

private:
    // Encoder: open-addressed table of (prefix, byte) -> code, emptied at every Clear.
    enum : int { HashSize = 9001 };
    std::int32_t m_hashKey[HashSize];
    std::uint16_t m_hashCode[HashSize];

    // Decoder: every string of the table is a run of the output already written, so a code
    // is kept as where its string starts there and its length.
    std::size_t m_start[TableSize];
    std::uint16_t m_length[TableSize];

    int m_width = 9;
    int m_nextCode = FirstCode;
};

}  // namespace vimago
