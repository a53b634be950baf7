// Feeds arbitrary bytes to the TIFF reader through a file, as the photo browser opens one; a
// picture that loads is written again, packed, to exercise the writer on whatever it holds.
// The LZW coder also gets the bytes alone: decoded as a strip of codes, whole and in pieces
// (which must agree), and encoded and decoded again, which must give them back.
#include "picture/tiffbitmap.h"
#include "picture/tifflzw.h"
#include "platform/messages.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void codeAlone(const uint8_t* data, size_t size)
{
    using vimago::TLZW;
    static const auto lzw = std::make_unique<TLZW>();
    std::vector<uint8_t> out(4 * size + 64);
    const TLZW::DecodeResult whole = lzw->decode(data, size, out.data(), out.size());
    // In pieces, as the reader decodes a strip, the same bytes and the same end.
    lzw->begin(data, size);
    const size_t piece = 1 + size % 61;
    std::vector<uint8_t> chunk(piece);
    size_t at = 0;
    TLZW::DecodeResult some;
    while (at < out.size()) {
        some = lzw->decodeSome(chunk.data(), piece);
        const size_t n = std::min(some.written, out.size() - at);
        if (n > 0 && std::memcmp(chunk.data(), out.data() + at, n) != 0)
            std::abort();
        at += n;
        if (some.written < piece)
            break;
    }
    if (at != whole.written || (at < out.size() && some.corrupt != whole.corrupt))
        std::abort();

    std::vector<uint8_t> packed(TLZW::maxEncodedSize(size));
    const size_t n = lzw->encode(data, size, packed.data());
    std::vector<uint8_t> back(size + 1);
    const TLZW::DecodeResult r = lzw->decode(packed.data(), n, back.data(), back.size());
    if (n > packed.size() || !r.complete || r.corrupt || r.written != size ||
        (size > 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vimago;
    codeAlone(data, size);
    static QTemporaryDir dir;
    // Reading failures are expected here; they are recorded, not printed.
    RecordingMessages rec;
    ScopedMessageService guard(&rec);

    const QString in = dir.filePath("in.tif");
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            return 0;
    }
    TTIFFBitMap bmp;
    if (bmp.LoadFromTiffFile(in) && qint64(bmp.width()) * bmp.height() <= 1 << 18)
        bmp.SaveToTiffFile(dir.filePath("out.tif"), true);
    return 0;
}
