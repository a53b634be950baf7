/*
 * Tests the JPEG codec by encoding synthetic gradients, decoding them back and checking sizes,
 * pixel formats, colour error, the order of segments after SOI and the defaults written to files.
 * Some checks compare against ImageMagick's identify and convert tools and are skipped when those
 * tools are absent. The helpers in the anonymous namespace build inputs: a gradient image, a mean
 * per-channel error, the marker list, and encoder options. Damaged streams are made by patching
 * bytes of a good encoding at offsets found from its SOF0 and SOS markers.
 */
#include "picture/jpegcodec.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace vimago;
namespace t = vimago::test;

namespace {

// Smooth colours (JPEG keeps them well) with an odd width, so rows carry padding.
QImage gradient(int w = 97, int h = 61)
{
    // BGR888 uses 3 bytes a pixel, so a width of 97 gives 291 bytes of pixels, which QImage pads
    // to a 4-byte-aligned 292-byte row.
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return img;
}

double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    // Divides by three channels per pixel, so the result is an average error in 0–255 channel
    // units.
    return sum / (3.0 * a.width() * a.height());
}

std::vector<int> markers(const QByteArray& jpeg)
{
    std::vector<int> out;
    for (const JpegSegment& s : readJpegSegments(jpeg))
        out.push_back(s.marker);
    return out;
}

QString identify(const QString& path, const QString& format)
{
    QByteArray out;
    if (t::runTool("identify", {"-format", format, path}, &out) != 0)
        return QStringLiteral("identify failed");
    return QString::fromUtf8(out).trimmed();
}

JpegEncodeOptions quality(int q)
{
    JpegEncodeOptions o;
    o.quality = q;
    return o;
}

JpegEncodeOptions unoptimized()
{
    JpegEncodeOptions o;
    o.optimizeCoding = false;
    return o;
}

}  // namespace

TEST(JpegCodec, RoundTripKeepsSizeAndColours)
{
    const QImage src = gradient();
    const QImage back = decodeJpeg(encodeJpeg(src, quality(95)));
    ASSERT_EQ(back.size(), src.size());
    EXPECT_EQ(back.format(), QImage::Format_BGR888);
    EXPECT_LT(meanDifference(src, back), 2.0);

    // Any source format is converted before encoding.
    const QImage argb = src.convertToFormat(QImage::Format_ARGB32);
    EXPECT_LT(meanDifference(src, decodeJpeg(encodeJpeg(argb, quality(95)))), 2.0);
}

TEST(JpegCodec, FileHasDefaultsThatOtherReadersSee)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sheet.jpg");
    encodeJpegFile(gradient(), path);
    const QByteArray bytes = t::readFile(path);

    // Default JFIF header right after SOI, baseline frame, no progressive frame.
    ASSERT_TRUE(looksLikeJpeg(bytes));
    // Bytes 2–3 are the APP0 marker and 4–5 its length, so the JFIF identifier with its
    // terminating zero starts at offset 6.
    EXPECT_EQ(bytes.mid(2, 2), QByteArray("\xFF\xE0", 2));
    EXPECT_EQ(bytes.mid(6, 5), QByteArray("JFIF\0", 5));
    const auto m = markers(bytes);
    EXPECT_NE(std::find(m.begin(), m.end(), 0xC0), m.end());
    EXPECT_EQ(std::find(m.begin(), m.end(), 0xC2), m.end());

    if (!t::haveTool("identify"))
        GTEST_SKIP() << "ImageMagick identify missing";
    // Checks the default quality of 85 and 4:2:0 chroma subsampling as another reader sees them.
    EXPECT_EQ(identify(path, "%m %w %h %Q"), "JPEG 97 61 85");
    EXPECT_EQ(identify(path, "%[jpeg:sampling-factor]"), "2x2,1x1,1x1");
}

TEST(JpegCodec, OptimizedHuffmanTablesAreSmaller)
{
    const QImage src = gradient(400, 300);
    const QByteArray optimized = encodeJpeg(src);
    const QByteArray standard = encodeJpeg(src, unoptimized());
    EXPECT_LT(optimized.size(), standard.size());
    // Optimized Huffman tables change only the entropy coding, so both streams should decode to
    // practically the same pixels.
    EXPECT_LT(meanDifference(decodeJpeg(optimized), decodeJpeg(standard)), 0.01);
}

TEST(JpegCodec, ExtraSegmentsFollowStartOfImageInOrder)
{
    JpegEncodeOptions opts;
    // With JFIF off, the caller's segments come first after SOI.
    opts.writeJfif = false;
    // The Exif payload holds zero bytes, so it needs an explicit length of 8.
    opts.segments = {{0xE1, QByteArray("Exif\0\0MM", 8)}, {0xED, "Photoshop 3.0"}, {0xFE, "hi"}};
    const QByteArray jpeg = encodeJpeg(gradient(), opts);
    const auto segs = readJpegSegments(jpeg);
    ASSERT_GE(segs.size(), 4u);
    EXPECT_EQ(segs[0].marker, 0xE1);
    EXPECT_EQ(segs[0].payload, QByteArray("Exif\0\0MM", 8));
    EXPECT_EQ(segs[1].marker, 0xED);
    EXPECT_EQ(segs[2].marker, 0xFE);
    EXPECT_EQ(segs[2].payload, "hi");
    EXPECT_EQ(segs[3].marker, 0xDB);  // the encoder's own tables follow

    opts.writeJfif = true;
    EXPECT_EQ(markers(encodeJpeg(gradient(), opts))[0], 0xE0);

    // A payload one byte over kMaxSegmentPayload is rejected, while exactly kMaxSegmentPayload is
    // accepted further down.
    opts.segments = {{0xE1, QByteArray(kMaxSegmentPayload + 1, 'x')}};
    EXPECT_THROW(encodeJpeg(gradient(), opts), JpegError);
    // 0xDB is the quantization-table marker that the encoder writes itself, so a caller may not
    // supply it.
    opts.segments = {{0xDB, "x"}};
    EXPECT_THROW(encodeJpeg(gradient(), opts), JpegError);
    opts.segments = {{0xE1, QByteArray(kMaxSegmentPayload, 'x')}};
    EXPECT_NO_THROW(encodeJpeg(gradient(), opts));
}

TEST(JpegCodec, DecodesGreyCmykAndProgressiveSources)
{
    if (!t::haveTool("convert"))
        GTEST_SKIP() << "ImageMagick convert missing";
    QTemporaryDir dir;
    const QString src = dir.filePath("src.png");
    QImage solid(64, 48, QImage::Format_RGB32);
    solid.fill(qRgb(200, 60, 30));
    ASSERT_TRUE(solid.save(src));

    struct Case {
        const char* name;
        QStringList args;
        QRgb expected;
    };
    const Case cases[] = {
        {"grey", {"-colorspace", "Gray"}, 0},
        {"cmyk", {"-colorspace", "CMYK"}, qRgb(200, 60, 30)},
        {"progressive", {"-interlace", "Plane"}, qRgb(200, 60, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QString(c.name) + ".jpg");
        ASSERT_EQ(t::runTool("convert", QStringList{src} + c.args + QStringList{"-quality", "95", out}), 0);
        const QImage img = decodeJpegFile(out);
        ASSERT_EQ(img.size(), QSize(64, 48));
        EXPECT_EQ(img.format(), QImage::Format_BGR888);
        const QRgb p = img.pixel(32, 24);
        // qRgb always sets alpha to 0xFF, so the value 0 can never equal a real colour and serves
        // here as the grey case.
        if (c.expected == 0) {
            EXPECT_EQ(qRed(p), qGreen(p));
            EXPECT_EQ(qGreen(p), qBlue(p));
            // 0.299·200 + 0.587·60 + 0.114·30 ≈ 98.4, and the tolerance allows for conversion and
            // compression error.
            EXPECT_NEAR(qRed(p), 99, 12);  // luma of (200, 60, 30)
        } else {
            EXPECT_NEAR(qRed(p), qRed(c.expected), 8);
            EXPECT_NEAR(qGreen(p), qGreen(c.expected), 8);
            EXPECT_NEAR(qBlue(p), qBlue(c.expected), 8);
        }
    }
}

TEST(JpegCodec, HeaderScalingAndBufferReuse)
{
    const QByteArray jpeg = encodeJpeg(gradient(96, 64));
    const JpegInfo info = readJpegInfo(jpeg);
    EXPECT_EQ(info.width, 96);
    EXPECT_EQ(info.height, 64);
    EXPECT_EQ(info.components, 3);

    // A scale denominator of 2 halves 96×64 to 48×32; a denominator of 8 gives 12×8.
    EXPECT_EQ(decodeJpeg(jpeg, {.scaleDenom = 2}).size(), QSize(48, 32));
    EXPECT_EQ(decodeJpeg(jpeg, {.fast = true, .scaleDenom = 8}).size(), QSize(12, 8));

    QImage frame;
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    decodeJpegInto(data, size_t(jpeg.size()), frame);
    const uchar* buffer = frame.constBits();
    decodeJpegInto(data, size_t(jpeg.size()), frame, {.fast = true});
    // The frame already has the right size and format, so the second decode must write into the
    // same pixel buffer.
    EXPECT_EQ(frame.constBits(), buffer);
    EXPECT_LT(meanDifference(frame, gradient(96, 64)), 3.0);
}

TEST(JpegCodec, DamagedInputsAreErrors)
{
    const QByteArray good = encodeJpeg(gradient(200, 120));
    const auto segs = readJpegSegments(good);
    const qsizetype sof = good.indexOf(QByteArray("\xFF\xC0", 2));
    const qsizetype sos = good.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(sof, 0);
    ASSERT_GT(sos, sof);

    QByteArray huge = good;  // frame header claiming 65000 x 65000
    // After FF C0 come a 2-byte length and 1 precision byte, so the big-endian height sits at
    // sof+5 and the width at sof+7.
    huge[sof + 5] = char(0xFD), huge[sof + 6] = char(0xE8);
    huge[sof + 7] = char(0xFD), huge[sof + 8] = char(0xE8);
    QByteArray badLength = good;
    // Offsets 4–5 are the length of the first segment after SOI, and 0xFFFF points far past the
    // end of the data.
    badLength[4] = char(0xFF), badLength[5] = char(0xFF);
    QByteArray badSof = good;
    badSof[sof + 4] = 0;  // 0 bits per sample
    QByteArray zeroHeight = good;
    zeroHeight[sof + 5] = 0, zeroHeight[sof + 6] = 0;

    struct Case {
        const char* name;
        QByteArray data;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", "this is not a picture"},
        {"soi only", good.left(2)},
        {"headers only", good.left(sos)},
        {"cut in the scan", good.left(sos + (good.size() - sos) / 2)},
        {"missing end", good.left(good.size() - 200)},
        {"segment past end", badLength},
        {"bad precision", badSof},
        {"zero height", zeroHeight},
        {"huge size", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodeJpeg(c.data);
            ADD_FAILURE() << "decoded";
        } catch (const JpegError& e) {
            // Each failure must carry a non-empty message as well as the exception type.
            EXPECT_STRNE(e.what(), "");
        }
    }
    EXPECT_THROW(readJpegSegments("GIF89a"), JpegError);
    EXPECT_THROW(readJpegSegments(badLength), JpegError);
    // Cutting at sof+3 leaves the frame's length field incomplete.
    EXPECT_THROW(readJpegSegments(good.left(sof + 3)), JpegError);
}

TEST(JpegCodec, FileErrorsKeepOldFiles)
{
    QTemporaryDir dir;
    EXPECT_THROW(decodeJpegFile(dir.filePath("missing.jpg")), JpegError);
    EXPECT_THROW(encodeJpegFile(gradient(), dir.filePath("no/such/folder/x.jpg")), JpegError);

    const QString path = dir.filePath("old.jpg");
    t::writeFile(path, "old contents");
    // A null image fails before the existing file is touched.
    EXPECT_THROW(encodeJpegFile(QImage(), path), JpegError);
    EXPECT_EQ(t::readFile(path), "old contents");
    // Listing the directory confirms that the failed write left no extra file beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.jpg"});
}
