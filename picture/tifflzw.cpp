#include "picture/tifflzw.h"

#include <algorithm>
#include <cstring>

namespace vimago {
namespace {

// The last code assigned before the encoder starts a new table; a reader that grows its
// table one code behind the writer then never needs more than 12 bits.
constexpr int kLastCode = 4093;
// Strings up to this length are moved in one piece of this size.
constexpr std::size_t kShortString = 8;

class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : m_out(out) {}
    void put(int code, int width)
    {
        m_acc = (m_acc << width) | static_cast<std::uint32_t>(code);
        m_bits += width;
        while (m_bits >= 8) {
            m_bits -= 8;
            m_out[m_pos++] = static_cast<std::uint8_t>(m_acc >> m_bits);
        }
    }
    std::size_t finish()
    {
        if (m_bits > 0)
            m_out[m_pos++] = static_cast<std::uint8_t>(m_acc << (8 - m_bits));
        m_bits = 0;
        return m_pos;
    }

private:
    std::uint8_t* m_out;
    std::size_t m_pos = 0;
    std::uint32_t m_acc = 0;  // only the low m_bits bits are pending
    int m_bits = 0;
};

}  // namespace

std::size_t TLZW::maxEncodedSize(std::size_t inputSize)
{
    // At most one code an input byte, plus the Clear codes, the last string and the end code.
    const std::size_t codes = inputSize + inputSize / (kLastCode - FirstCode + 1) + 6;
    return (codes * 12 + 7) / 8 + 2;
}

std::size_t TLZW::encode(const std::uint8_t* input, std::size_t inputSize, std::uint8_t* output)
{
    BitWriter bits(output);
    auto resetTable = [this] {
        std::memset(m_hashKey, 0xff, sizeof m_hashKey);
        m_nextCode = FirstCode;
        m_width = 9;
    };
    resetTable();
    bits.put(ClearCode, m_width);
    if (inputSize == 0) {
        bits.put(EndCode, m_width);
        return bits.finish();
    }

    int omega = input[0];
    for (std::size_t i = 1; i < inputSize; ++i) {
        const int k = input[i];
        const std::int32_t key = (omega << 8) | k;
        int h = (k << 5) ^ omega;  // below HashSize: k < 256, omega < 4096
        bool found = false;
        if (m_hashKey[h] != -1) {
            const int step = h == 0 ? 1 : HashSize - h;
            while (m_hashKey[h] != -1) {
                if (m_hashKey[h] == key) {
                    found = true;
                    break;
                }
                h -= step;
                if (h < 0)
                    h += HashSize;
            }
        }
        if (found) {
            omega = m_hashCode[h];
            continue;
        }
        bits.put(omega, m_width);
        m_hashKey[h] = key;
        m_hashCode[h] = static_cast<std::uint16_t>(m_nextCode);
        ++m_nextCode;
        if (m_nextCode > kLastCode) {
            bits.put(ClearCode, m_width);
            resetTable();
        } else if (m_nextCode == (1 << m_width)) {
            ++m_width;
        }
        omega = k;
    }
    bits.put(omega, m_width);
    // A reader adds one more string on this last code; the end code follows at the width it
    // then expects.
    ++m_nextCode;
    if (m_nextCode > kLastCode) {
        bits.put(ClearCode, m_width);
        m_width = 9;
    } else if (m_nextCode == (1 << m_width)) {
        ++m_width;
    }
    bits.put(EndCode, m_width);
    return bits.finish();
}

TLZW::DecodeResult TLZW::decode(const std::uint8_t* input, std::size_t inputSize,
                                std::uint8_t* output, std::size_t outputSize)
{
    DecodeResult result;
    if (outputSize > 0)
        std::memset(output, 0, outputSize);
    for (int i = 0; i < 256; ++i)
        m_length[i] = 1;
    m_nextCode = FirstCode;
    m_width = 9;

    std::size_t ip = 0;
    std::uint32_t acc = 0;
    int accBits = 0;
    std::size_t op = 0;
    int prev = -1;
    std::size_t prevStart = 0;  // where the previous code's string was written
    std::size_t dirtyEnd = 0;   // bytes up to here may hold surplus of a short string's move

    for (;;) {
        if (op >= outputSize) {
            result.complete = true;
            break;
        }
        while (accBits < m_width && ip < inputSize) {
            acc = (acc << 8) | input[ip++];
            accBits += 8;
        }
        if (accBits < m_width)
            break;  // the data ends without an end code
        accBits -= m_width;
        const int code = static_cast<int>((acc >> accBits) & ((1u << m_width) - 1));

        if (code == EndCode) {
            result.complete = true;
            break;
        }
        if (code == ClearCode) {
            m_nextCode = FirstCode;
            m_width = 9;
            prev = -1;
            continue;
        }
        if (prev < 0) {
            if (code > 255) {
                result.corrupt = true;
                break;
            }
            prevStart = op;
            output[op++] = static_cast<std::uint8_t>(code);
            prev = code;
            continue;
        }
        if (code > m_nextCode || code >= TableSize) {
            result.corrupt = true;
            break;
        }
        if (m_nextCode < TableSize) {
            // The new string is the previous one plus the next byte written: it already stands
            // in the output, from where the previous string begins.
            const int n = m_nextCode;
            m_start[n] = prevStart;
            m_length[n] = static_cast<std::uint16_t>(m_length[prev] + 1);
            ++m_nextCode;
            if (m_width < 12 && m_nextCode == (1 << m_width) - 1)
                ++m_width;
        }
        prev = code;
        prevStart = op;

        if (code < 256) {
            output[op++] = static_cast<std::uint8_t>(code);
            continue;
        }
        // Every string but the one just defined lies wholly before op; that one (the code
        // being defined) ends with its own first byte, not yet written.
        const std::size_t start = m_start[code];
        const std::size_t len = m_length[code];
        const std::size_t room = outputSize - op;
        if (len <= kShortString && room >= kShortString && start + kShortString <= op) {
            // Most strings are short: one fixed-size move, whose surplus the next strings
            // overwrite (or the end clears).
            std::memcpy(output + op, output + start, kShortString);
            dirtyEnd = std::max(dirtyEnd, op + kShortString);
            op += len;
            continue;
        }
        const bool selfReferring = start + len > op;
        const std::size_t copied = std::min(selfReferring ? len - 1 : len, room);
        std::memcpy(output + op, output + start, copied);
        if (selfReferring && len <= room)
            output[op + len - 1] = output[start];
        op += std::min(len, room);
    }
    if (dirtyEnd > op)
        std::memset(output + op, 0, dirtyEnd - op);
    result.written = op;
    return result;
}

void TLZW::begin(const std::uint8_t* input, std::size_t inputSize)
{
    // The window begins with every byte, the strings of codes 0 to 255.
    if (m_window.empty()) {
        m_window.resize(64 * 1024);
        for (int i = 0; i < 256; ++i)
            m_window[std::size_t(i)] = static_cast<std::uint8_t>(i);
    }
    for (int i = 0; i < 256; ++i) {
        m_start[i] = std::size_t(i);
        m_length[i] = 1;
    }
    m_nextCode = FirstCode;
    m_width = 9;
    m_used = 256;
    m_pendingFrom = m_pendingLeft = 0;
    m_input = input;
    m_inputSize = inputSize;
    m_ip = 0;
    m_acc = 0;
    m_accBits = 0;
    m_prev = -1;
    m_prevStart = 0;
    m_ended = false;
    m_corrupt = false;
}

TLZW::DecodeResult TLZW::decodeSome(std::uint8_t* output, std::size_t outputSize)
{
    std::size_t op = std::min(m_pendingLeft, outputSize);
    if (op > 0)
        std::memcpy(output, m_window.data() + m_pendingFrom, op);
    m_pendingFrom += op;
    m_pendingLeft -= op;

    if (m_pendingLeft == 0 && !m_ended) {
        // The state in locals: a store through a byte pointer may alias any member, which
        // would make the compiler read them all again after every byte.
        const std::uint8_t* const input = m_input;
        const std::size_t inputSize = m_inputSize;
        std::size_t ip = m_ip;
        std::uint32_t acc = m_acc;
        int accBits = m_accBits;
        int width = m_width;
        int nextCode = m_nextCode;
        int prev = m_prev;
        std::size_t prevStart = m_prevStart;
        std::size_t used = m_used;
        std::uint8_t* window = m_window.data();
        std::size_t capacity = m_window.size();
        bool ended = false, corrupt = false;
        // The window's bytes from `mark` on are decoded but not yet in the output; the loop
        // stops at `limit`, where they would fill it.
        std::size_t mark = used;
        std::size_t limit = mark + (outputSize - op);
        while (used < limit) {
            while (accBits < width && ip < inputSize) {
                acc = (acc << 8) | input[ip++];
                accBits += 8;
            }
            if (accBits < width) {
                ended = true;  // the data ends without an end code
                break;
            }
            accBits -= width;
            const int code = static_cast<int>((acc >> accBits) & ((1u << width) - 1));
            if (code == EndCode) {
                ended = true;
                break;
            }
            if (code == ClearCode) {
                std::memcpy(output + op, window + mark, used - mark);
                op += used - mark;
                used = mark = 256;
                limit = used + (outputSize - op);
                nextCode = FirstCode;
                width = 9;
                prev = -1;
                continue;
            }
            if (code >= nextCode + (prev >= 0) || code >= TableSize) {
                // A code no table holds yet (only the one being defined may come).
                ended = corrupt = true;
                break;
            }
            // Whether this string is kept: while the table grows (the string it defines needs
            // its last byte from this one), and the first after a Clear.
            bool keep = true;
            if (prev >= 0) {
                if (nextCode < TableSize) {
                    // The previous string plus the first byte of this one, which follows it
                    // in the window.
                    m_start[nextCode] = prevStart;
                    m_length[nextCode] = static_cast<std::uint16_t>(m_length[prev] + 1);
                    ++nextCode;
                    if (width < 12 && nextCode == (1 << width) - 1)
                        ++width;
                } else {
                    keep = false;
                }
            }
            const std::size_t from = m_start[code];
            const std::size_t len = m_length[code];
            if (!keep) {
                // A full table only reads the window: the string goes straight to the output.
                std::memcpy(output + op, window + mark, used - mark);
                op += used - mark;
                mark = used;
                const std::size_t n = std::min(len, outputSize - op);
                std::memcpy(output + op, window + from, n);
                op += n;
                limit = mark + (outputSize - op);
                m_pendingFrom = from + n;
                m_pendingLeft = len - n;
                prev = code;
                continue;
            }
            prev = code;
            // Room for a short string's whole move.
            if (used + len + kShortString > capacity) {
                m_window.resize(std::max(2 * capacity, used + len + kShortString));
                window = m_window.data();
                capacity = m_window.size();
            }
            if (len <= kShortString && from + kShortString <= used) {
                // Most strings are short: one fixed-size move, whose surplus the next string
                // overwrites.
                std::memcpy(window + used, window + from, kShortString);
            } else {
                // Only the string just defined reaches past the window's end: it ends with its
                // own first byte.
                const bool selfReferring = from + len > used;
                std::memcpy(window + used, window + from, selfReferring ? len - 1 : len);
                if (selfReferring)
                    window[used + len - 1] = window[from];
            }
            prevStart = used;
            used += len;
        }
        // What is left of the window's new bytes waits for the next piece.
        if (used > mark) {
            const std::size_t n = std::min(used - mark, outputSize - op);
            std::memcpy(output + op, window + mark, n);
            op += n;
            m_pendingFrom = mark + n;
            m_pendingLeft = used - mark - n;
        }
        m_ip = ip;
        m_acc = acc;
        m_accBits = accBits;
        m_width = width;
        m_nextCode = nextCode;
        m_prev = prev;
        m_prevStart = prevStart;
        m_used = used;
        m_ended = ended;
        m_corrupt = corrupt;
    }
    DecodeResult result;
    result.written = op;
    result.complete = m_ended && !m_corrupt;
    result.corrupt = m_corrupt;
    return result;
}

}  // namespace vimago
