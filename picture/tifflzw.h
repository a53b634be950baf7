#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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

    // Decoding of one strip in pieces of any size, so that a strip of a whole picture needs no
    // buffer of its size: begin() takes the strip's data (which must stay in place), each
    // decodeSome() fills `output` with the next bytes. `written` below `outputSize` means the
    // strip has ended (its end code, its data or a corrupt code); the rest is not cleared. The
    // decoder keeps the strings of its table apart, at most a few MB.
    void begin(const std::uint8_t* input, std::size_t inputSize);
    DecodeResult decodeSome(std::uint8_t* output, std::size_t outputSize);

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

    // Piecewise decoder: the window holds what the table's strings point into, the 256 bytes
    // and after them the strip's bytes since the last Clear as long as the table still grows
    // (decoded there, handed out in one move); its size is its capacity, m_used the bytes in
    // it. Then the part of the window not handed out yet, and where in the data it stands.
    std::vector<std::uint8_t> m_window;
    std::size_t m_used = 0;
    std::size_t m_pendingFrom = 0, m_pendingLeft = 0;
    const std::uint8_t* m_input = nullptr;
    std::size_t m_inputSize = 0, m_ip = 0;
    std::uint32_t m_acc = 0;
    int m_accBits = 0;
    int m_prev = -1;
    std::size_t m_prevStart = 0;
    bool m_ended = true, m_corrupt = false;
};

}  // namespace vimago
