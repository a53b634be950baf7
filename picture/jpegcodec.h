#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <stdexcept>
#include <vector>

namespace vimago {

// JPEG files and frames on libjpeg. Every failure of the library (and of the file it reads or
// writes) is a JpegError carrying the library's own text.
class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct JpegDecodeOptions {
    // Faster IDCT and plain upsampling: for live-view frames, where speed beats the last bit.
    bool fast = false;
    // 1, 2, 4 or 8: the library scales down while it decodes (previews, thumbnails).
    int scaleDenom = 1;
    // 32-bit pixels (QImage::Format_RGB32) instead of 24: the format a window paints without
    // converting it first (live-view frames).
    bool screenPixels = false;
};

// Decodes to a 24-bit picture (QImage::Format_BGR888, or Format_RGB32 with screenPixels); grey,
// CMYK and YCCK sources are converted. A truncated or corrupt stream is an error, not a grey-filled picture.
QImage decodeJpeg(const QByteArray& data, const JpegDecodeOptions& options = {});
QImage decodeJpeg(const unsigned char* data, size_t size, const JpegDecodeOptions& options = {});
QImage decodeJpegFile(const QString& path, const JpegDecodeOptions& options = {});
// Decodes into `target`, reusing its buffer when the size and format stay the same and no other
// picture shares it (live view).
void decodeJpegInto(const unsigned char* data, size_t size, QImage& target,
                    const JpegDecodeOptions& options = {});

struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;
};
// Reads the header only.
JpegInfo readJpegInfo(const QByteArray& data);

// One marker segment written after the start of image (and after the JFIF header when it is
// written): marker 0xE0..0xEF for APPn, 0xFE for a comment; payload without the length bytes.
struct JpegSegment {
    int marker = 0;
    QByteArray payload;
};

// Largest payload one marker segment can carry (the 16-bit length counts itself).
constexpr int kMaxSegmentPayload = 65533;

struct JpegEncodeOptions {
    int quality = 85;             // 1..100
    bool optimizeCoding = true;   // optimized Huffman tables
    bool writeJfif = true;        // the library's default JFIF (APP0) header
    std::vector<JpegSegment> segments;
};

// Encodes a picture (any format; converted to 24 bits) as a baseline JPEG.
QByteArray encodeJpeg(const QImage& picture, const JpegEncodeOptions& options = {});
// Writes through a temporary file and a rename: a failed write leaves any old file whole.
void encodeJpegFile(const QImage& picture, const QString& path,
                    const JpegEncodeOptions& options = {});

// The marker segments before the first scan of a JPEG stream, in file order. Stops at the start
// of scan; throws JpegError when the stream is not a JPEG or a segment runs past the end.
std::vector<JpegSegment> readJpegSegments(const QByteArray& data);
bool looksLikeJpeg(const QByteArray& data);

}  // namespace vimago
