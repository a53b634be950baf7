// Our JPEG path beside the same libjpeg calls made directly, on a printed sheet (1181 x 1772)
// and a camera photo (6000 x 4000).
#include "picture/jpegcodec.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// A repeatable test picture: gradients across x, y and the diagonal plus noise 0..15 from the top
// four bits of a linear-congruential seed started at 1, so every run encodes the same pixels. At x
// = w/2 the first channel's base is 127; & 0xFF wraps a sum past 255, so 250 + 10 gives 4.
QImage photo(int w, int h)
{
    // BGR888 matches the JCS_EXT_BGR the bare calls use, so scanlines go to libjpeg as they are.
    QImage img(w, h, QImage::Format_BGR888);
    unsigned seed = 1;
    for (int y = 0; y < h; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int(seed >> 28);
            p[0] = uchar((x * 255 / w + noise) & 0xFF);
            p[1] = uchar((y * 255 / h + noise) & 0xFF);
            p[2] = uchar(((x + y) * 128 / (w + h) + noise) & 0xFF);
        }
    }
    return img;
}

const QImage& sheet()
{
    // Built once, on first use, so building the picture is never inside a timed loop.
    static const QImage img = photo(1181, 1772);
    return img;
}

const QImage& camera()
{
    static const QImage img = photo(6000, 4000);
    return img;
}

// The direct calls: the settings our encoder uses, libjpeg's own memory destination.
size_t bareEncode(const QImage& img)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows out; it is freed here because only the size is returned.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(img.width());
    cinfo.image_height = JDIMENSION(img.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantization tables to baseline values.
    jpeg_set_quality(&cinfo, 85, TRUE);
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // const_cast only because libjpeg's row type is non-const; compression reads the rows.
        JSAMPROW row = const_cast<JSAMPROW>(img.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return size;
}

// Like ours, it makes a new picture buffer for every decode.
unsigned char* bareDecode(const QByteArray& data)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    // Rows padded to a multiple of 4 bytes: 1181 wide is 3543 bytes, and (3543 + 3) & ~3 gives
    // 3544.
    const size_t stride = (size_t(cinfo.output_width) * 3 + 3) & ~size_t(3);
    // The caller frees the buffer with std::free.
    auto* pixels = static_cast<unsigned char*>(std::malloc(stride * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

void EncodeOurs(benchmark::State& state, const QImage& (*img)())
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vimago::encodeJpeg(img()));
}

void EncodeBare(benchmark::State& state, const QImage& (*img)())
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareEncode(img()));
}

void DecodeOurs(benchmark::State& state, const QImage& (*img)())
{
    // Encoded once before the loop, so only decoding is timed; both decode benchmarks use our
    // encoder's output.
    const QByteArray data = vimago::encodeJpeg(img());
    for (auto _ : state)
        benchmark::DoNotOptimize(vimago::decodeJpeg(data));
}

void DecodeBare(benchmark::State& state, const QImage& (*img)())
{
    const QByteArray data = vimago::encodeJpeg(img());
    for (auto _ : state) {
        unsigned char* pixels = bareDecode(data);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
}

// A live-view frame, decoded into the same picture again and again.
void DecodeLiveFrame(benchmark::State& state)
{
    // Encoded once before the loop, at the live-view frame's 960 x 640.
    const QByteArray data = vimago::encodeJpeg(photo(960, 640));
    QImage frame;
    const vimago::JpegDecodeOptions fast{true, 1};
    for (auto _ : state)
        vimago::decodeJpegInto(reinterpret_cast<const unsigned char*>(data.constData()),
                               size_t(data.size()), frame, fast);
}

}  // namespace

// BENCHMARK_CAPTURE passes the picture function as img, so each pair times both paths on the same
// pixels.
BENCHMARK_CAPTURE(EncodeOurs, sheet, sheet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeBare, sheet, sheet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeOurs, sheet, sheet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeBare, sheet, sheet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeOurs, photo6000x4000, camera)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeBare, photo6000x4000, camera)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeOurs, photo6000x4000, camera)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeBare, photo6000x4000, camera)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeLiveFrame)->Unit(benchmark::kMillisecond);

// Supplies main(), which runs every registered benchmark.
BENCHMARK_MAIN();
