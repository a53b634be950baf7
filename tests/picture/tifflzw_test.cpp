#include "tests/picture/tifftest.h"

#include <QElapsedTimer>
#include <QFile>

#include <functional>
#include <vector>

namespace {

// ---------------------------------------------------------------- LZW coder

// Bytes whose neighbouring pairs never repeat: the encoder then finds no string longer than
// one byte and writes exactly one code a byte, which puts the end of the data at a chosen
// table size.
std::vector<std::uint8_t> distinctPairs(std::size_t length)
{
    // The Lyndon words of length 1 and 2 in order: 0, 0 1, 0 2, ..., 1, 1 2, ... (a de Bruijn
    // sequence of all 65536 pairs).
    std::vector<std::uint8_t> out;
    for (int i = 0; i < 256 && out.size() < length; ++i) {
        out.push_back(std::uint8_t(i));
        for (int j = i + 1; j < 256 && out.size() < length; ++j) {
            out.push_back(std::uint8_t(i));
            if (out.size() < length)
                out.push_back(std::uint8_t(j));
        }
    }
    return out;
}

TEST(TiffLzw, RoundTripsEveryKindOfData)
{
    std::mt19937 rng(7);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one byte", {42}});
    cases.push_back({"zeros (long strings, many Clears)", std::vector<std::uint8_t>(300000, 0)});
    std::vector<std::uint8_t> noise(100000);
    for (auto& b : noise)
        b = std::uint8_t(rng());
    cases.push_back({"noise (table refilled often)", noise});
    std::vector<std::uint8_t> ramp(70000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::uint8_t((i / 3) ^ (i >> 9));
    cases.push_back({"ramp", ramp});
    for (std::size_t n : {253u, 254u, 255u, 765u, 766u, 767u, 1789u, 1790u, 1791u, 3835u, 3836u,
                          3837u, 3838u, 7700u})
        cases.push_back({"distinct pairs " + std::to_string(n), distinctPairs(n)});

    auto lzw = std::make_unique<TLZW>();
    for (const auto& [name, data] : cases) {
        std::vector<std::uint8_t> packed(TLZW::maxEncodedSize(data.size()));
        const std::size_t size = lzw->encode(data.data(), data.size(), packed.data());
        ASSERT_LE(size, packed.size()) << name;
        std::vector<std::uint8_t> back(data.size() + 1, 0xee);
        const TLZW::DecodeResult r = lzw->decode(packed.data(), size, back.data(), data.size());
        EXPECT_TRUE(r.complete) << name;
        EXPECT_FALSE(r.corrupt) << name;
        EXPECT_EQ(r.written, data.size()) << name;
        back.pop_back();
        EXPECT_TRUE(back == data) << name;
        // Decoded into a larger buffer, the end code must stop it exactly at the data's end.
        std::vector<std::uint8_t> roomy(data.size() + 100);
        const TLZW::DecodeResult r2 = lzw->decode(packed.data(), size, roomy.data(), roomy.size());
        EXPECT_TRUE(r2.complete && !r2.corrupt) << name;
        EXPECT_EQ(r2.written, data.size()) << name;
    }
}

// The codes of an encoder that never starts a new table: after the Clear, at random a byte or
// a string the table holds, on past the table's last entry, then the end code.
std::vector<std::uint8_t> fullTableStream(std::size_t codes)
{
    std::mt19937 rng(5);
    std::vector<std::uint8_t> out;
    std::uint32_t acc = 0;
    int bits = 0, width = 9, next = TLZW::FirstCode;
    const auto put = [&](int code) {
        acc = (acc << width) | std::uint32_t(code);
        bits += width;
        while (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t(acc >> bits));
        }
    };
    put(TLZW::ClearCode);
    for (std::size_t i = 0; i < codes; ++i) {
        const bool string = i > 0 && next > TLZW::FirstCode && rng() % 2;
        put(string ? TLZW::FirstCode + int(rng() % unsigned(next - TLZW::FirstCode)) : int(rng() % 256));
        // The reader's table grows on every code after the first, its width one code early.
        if (i > 0 && next < TLZW::TableSize && ++next == (1 << width) - 1 && width < 12)
            ++width;
    }
    put(TLZW::EndCode);
    if (bits > 0)
        out.push_back(std::uint8_t(acc << (8 - bits)));
    return out;
}

// Pieces of any size give the strip the whole decoding gives, a string split across them too;
// a piece left short says the strip has ended.
TEST(TiffLzw, DecodesInPiecesOfAnySize)
{
    std::mt19937 rng(11);
    std::vector<std::uint8_t> noise(60000);
    for (auto& b : noise)
        b = std::uint8_t(rng());
    std::vector<std::uint8_t> ramp(70000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::uint8_t((i / 3) ^ (i >> 9));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        std::vector<std::uint8_t> packed;  // our encoder's stream of the data when empty
    };
    Case cases[] = {
        {"zeros (strings of thousands of bytes, many Clears)", std::vector<std::uint8_t>(3000000, 0), {}},
        {"noise", noise, {}},
        {"ramp", ramp, {}},
        {"a full table at the end", distinctPairs(3838), {}},
        {"another encoder's stream read on from a full table", {}, fullTableStream(6000)},
    };
    auto lzw = std::make_unique<TLZW>();
    for (auto& [name, data, packed] : cases) {
        if (packed.empty()) {
            packed.resize(TLZW::maxEncodedSize(data.size()));
            packed.resize(lzw->encode(data.data(), data.size(), packed.data()));
        } else {
            // What the whole decoding makes of it.
            data.resize(1 << 20);
            const TLZW::DecodeResult whole = lzw->decode(packed.data(), packed.size(), data.data(), data.size());
            ASSERT_TRUE(whole.complete && !whole.corrupt && whole.written < data.size());
            data.resize(whole.written);
        }
        for (const std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(4096), data.size() + 5}) {
            SCOPED_TRACE(std::string(name) + ", pieces of " + std::to_string(piece));
            lzw->begin(packed.data(), packed.size());
            std::vector<std::uint8_t> back;
            std::vector<std::uint8_t> chunk(piece);
            for (;;) {
                const TLZW::DecodeResult r = lzw->decodeSome(chunk.data(), piece);
                back.insert(back.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(r.written));
                EXPECT_FALSE(r.corrupt);
                if (r.written < piece) {
                    EXPECT_TRUE(r.complete);
                    break;
                }
                ASSERT_LE(back.size(), data.size());
            }
            EXPECT_TRUE(back == data);
        }
    }
    // Data that ends without an end code, and a code no table holds.
    const std::uint8_t corrupt[] = {0x80, 0x1f, 0xff, 0xff};  // Clear, a byte, then code 511
    lzw->begin(corrupt, sizeof corrupt);
    std::uint8_t out[16];
    const TLZW::DecodeResult r = lzw->decodeSome(out, sizeof out);
    EXPECT_TRUE(r.corrupt);
    EXPECT_EQ(r.written, 1u);
}

TEST(TiffLzw, DamagedStreamsStopInsideTheBuffer)
{
    // Codes written by hand, 9 bits each, most significant bit first.
    auto codes = [](std::initializer_list<int> list) {
        std::vector<std::uint8_t> out;
        std::uint32_t acc = 0;
        int bits = 0;
        for (int c : list) {
            acc = (acc << 9) | std::uint32_t(c);
            bits += 9;
            while (bits >= 8) {
                bits -= 8;
                out.push_back(std::uint8_t(acc >> bits));
            }
        }
        if (bits)
            out.push_back(std::uint8_t(acc << (8 - bits)));
        return out;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> input;
        std::size_t outSize;
        std::size_t written;
        bool complete;
        bool corrupt;
    };
    std::vector<std::uint8_t> noise(5000);
    std::mt19937 rng(3);
    for (auto& b : noise)
        b = std::uint8_t(rng());
    const std::vector<Case> cases = {
        {"code beyond the next free one", codes({256, 65, 66, 400, 67, 257}), 10, 2, false, true},
        {"string code before any string", codes({256, 258, 257}), 10, 0, false, true},
        {"code being defined (KwKwK)", codes({256, 65, 258, 257}), 10, 3, true, false},
        {"codes being defined in a row", codes({256, 65, 258, 259, 257}), 10, 6, true, false},
        {"code being defined, cut by the buffer's end", codes({256, 65, 66, 259, 257}), 3, 3, true, false},
        {"no end code", codes({256, 65, 66}), 10, 2, false, false},
        {"only Clear codes", codes({256, 256, 256, 256}), 10, 0, false, false},
        {"more data than the buffer", codes({256, 65, 66, 67, 68, 258, 257}), 3, 3, true, false},
        {"string cut by the buffer's end", codes({256, 65, 66, 258, 257}), 3, 3, true, false},
        {"empty input", {}, 10, 0, false, false},
        {"short string, then a bad code",
         codes({256, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 258, 500}), 30, 12, false, true},
        {"short string, then no end code",
         codes({256, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 258}), 30, 12, false, false},
        {"noise", noise, 100000, 0, false, true},
    };
    auto lzw = std::make_unique<TLZW>();
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out(c.outSize + 8, 0xaa);
        const TLZW::DecodeResult r = lzw->decode(c.input.data(), c.input.size(), out.data(),
                                                 c.outSize);
        if (std::string(c.name) != "noise") {
            EXPECT_EQ(r.written, c.written) << c.name;
        }
        EXPECT_LE(r.written, c.outSize) << c.name;
        EXPECT_EQ(r.complete, c.complete) << c.name;
        EXPECT_EQ(r.corrupt, c.corrupt) << c.name;
        for (std::size_t i = c.outSize; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xaa) << c.name << ": wrote past the buffer";
        for (std::size_t i = r.written; i < c.outSize; ++i)
            ASSERT_EQ(out[i], 0) << c.name << ": the unreached rest must stay zero";
    }
    // The cut string keeps its beginning: A, B, then the first byte of "AB".
    std::vector<std::uint8_t> out(3);
    const auto in = codes({256, 65, 66, 258, 257});
    lzw->decode(in.data(), in.size(), out.data(), 3);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{65, 66, 65}));
    // Strings that end with their own first byte: A, AA, AAA; and B, B of "BB" cut.
    std::vector<std::uint8_t> run(6);
    const auto self = codes({256, 65, 258, 259, 257});
    lzw->decode(self.data(), self.size(), run.data(), run.size());
    EXPECT_EQ(run, std::vector<std::uint8_t>(6, 65));
    const auto cut = codes({256, 65, 66, 259, 257});
    lzw->decode(cut.data(), cut.size(), out.data(), 3);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{65, 66, 66}));
}

TEST_F(TiffTest, LzwCodeWidthEdgesDecodeInLibtiff)
{
    if (!haveTiffTools())
        GTEST_SKIP() << "libtiff tools or ImageMagick missing";
    // One grey row of bytes whose pairs never repeat ends the code stream at a chosen table
    // size: just before, at and after each change of code width and the table's reset.
    QList<QRgb> table;
    for (int k = 0; k < 256; ++k)
        table.append(qRgb(k, k, k));
    for (int length : {253, 254, 255, 765, 766, 1789, 1790, 3835, 3836, 3837}) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> bytes = distinctPairs(std::size_t(length));
        ASSERT_EQ(bytes.size(), std::size_t(length));
        QImage img(length, 1, QImage::Format_Indexed8);
        img.setColorTable(table);
        std::copy(bytes.begin(), bytes.end(), img.scanLine(0));
        TTIFFBitMap bmp;
        bmp.setImage(img);
        const QString file = path(QString("edge%1.tif").arg(length));
        ASSERT_TRUE(bmp.SaveToTiffFile(file, true));
        QByteArray grey, err;
        ASSERT_EQ(runTool("convert", {file, "-depth", "8", "gray:-"}, &grey, &err), 0);
        EXPECT_TRUE(err.isEmpty()) << err.data();
        EXPECT_EQ(grey, QByteArray(reinterpret_cast<const char*>(bytes.data()), length));
    }
}

}  // namespace
