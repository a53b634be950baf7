// Pictures of the simulated camera: a studio scene with a face that drifts slowly from frame to
// frame, blurred while the lens is out of focus, encoded as real JPEG files with libjpeg.
#include "camera/simulator/simcore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>

namespace sim {

namespace {

// The lens position at which no blur is applied: renderLiveFrame blurs by min(6, |focus - 50| /
// 4), so focus 30 gives radius 5 and anything from 47 to 53 gives radius 0.
constexpr int kSharpFocus = 50;

// Tightly packed 8-bit RGB, three bytes per pixel, rows one after another with no padding, the
// layout encode hands to libjpeg one row at a time; at() does no bounds check.
struct Rgb {
    std::vector<uint8_t> px;
    int w = 0;
    int h = 0;
    uint8_t* at(int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 3]; }
};

// Face centre and radii in scene units (0..1 of the width and height) for a frame number.
void facePlacement(uint64_t frame, double* cx, double* cy, double* rx, double* ry)
{
    *cx = 0.5 + 0.08 * std::sin(double(frame) * 0.05);
    *cy = 0.42;
    *rx = 0.11;
    *ry = 0.22;
}

// Each pixel is painted in layers (backdrop, shoulders, face, eyes and mouth, marker), each later
// layer overwriting the earlier ones, so this order decides what lies on top.
void drawScene(Rgb& img, const SceneState& scene)
{
    double cx, cy, rx, ry;
    facePlacement(scene.frame, &cx, &cy, &rx, &ry);
    // The visible part of the scene: all of it, or the zoomed rectangle.
    double vx = 0, vy = 0, vw = 1, vh = 1;
    // Zoom needs a known coordinate system; zoom 5 shows a window 0.2 of the scene wide, its
    // corner taken from zoomPosition as a fraction and clamped so the window stays inside: x 2400
    // of width 6000 gives 0.4, within 0..0.8.
    if (scene.zoom > 1 && scene.coordinateSystem.width > 0 && scene.coordinateSystem.height > 0) {
        vw = vh = 1.0 / scene.zoom;
        vx = std::clamp(double(scene.zoomPosition.x) / scene.coordinateSystem.width, 0.0, 1 - vw);
        vy = std::clamp(double(scene.zoomPosition.y) / scene.coordinateSystem.height, 0.0, 1 - vh);
    }
    // The marker crosses the width once every 100 frames: frame 250 puts it at 0.5.
    const double bar = double(scene.frame % 100) / 100.0;
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            // Adding 0.5 samples the centre of the pixel rather than its corner.
            const double sx = vx + vw * (x + 0.5) / img.w;
            const double sy = vy + vh * (y + 0.5) / img.h;
            // Backdrop: a light blue-grey gradient.
            int r = 150 + int(40 * sy), g = 170 + int(35 * sy), b = 200 + int(30 * sy);
            // Shoulders.
            const double shoulder = (sx - cx) * (sx - cx) / 0.09 + (sy - 1.05) * (sy - 1.05) / 0.16;
            if (shoulder < 1.0) {
                r = 40;
                g = 45;
                b = 70;
            }
            // Face coordinates normalised by the radii, so a point is inside the face ellipse
            // exactly when fx² + fy² < 1.
            const double fx = (sx - cx) / rx, fy = (sy - cy) / ry;
            if (fx * fx + fy * fy < 1.0) {
                r = 224;
                g = 180;
                b = 150;
                // Eyes, on one level, and a mouth.
                const double ex = std::fabs(fx) - 0.38, ey = fy + 0.15;
                if (ex * ex + ey * ey < 0.012) {
                    r = 40;
                    g = 30;
                    b = 30;
                }
                // A thin band half a radius below the face centre.
                if (std::fabs(fx) < 0.3 && std::fabs(fy - 0.5) < 0.05) {
                    r = 160;
                    g = 70;
                    b = 70;
                }
            }
            // A moving marker along the bottom edge shows that frames change.
            if (sy > 0.97 && std::fabs(sx - bar) < 0.02) {
                r = 250;
                g = 250;
                b = 40;
            }
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(std::clamp(r, 0, 255));
            p[1] = uint8_t(std::clamp(g, 0, 255));
            p[2] = uint8_t(std::clamp(b, 0, 255));
        }
    }
}

// A box blur in both directions; the radius grows with the distance from sharp focus.
void blur(Rgb& img, int radius)
{
    // Radius 0 or less leaves the image untouched.
    if (radius <= 0)
        return;
    std::vector<uint8_t> tmp(img.px.size());
    // A running-sum box filter: rows true blurs along x inside each row, false along y inside each
    // column; indices past an edge are clamped, so border pixels are repeated.
    const auto pass = [&](const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, bool rows) {
        const int outer = rows ? img.h : img.w, inner = rows ? img.w : img.h;
        for (int o = 0; o < outer; ++o) {
            for (int c = 0; c < 3; ++c) {
                const auto idx = [&](int i) {
                    const int x = rows ? i : o, y = rows ? o : i;
                    return (size_t(y) * size_t(img.w) + size_t(x)) * 3 + size_t(c);
                };
                // Seeds the window centred on index 0; with radius 2 it sums pixels 0, 0, 0, 1, 2
                // because of the clamping.
                int sum = 0;
                for (int i = -radius; i <= radius; ++i)
                    sum += src[idx(std::clamp(i, 0, inner - 1))];
                for (int i = 0; i < inner; ++i) {
                    dst[idx(i)] = uint8_t(sum / (2 * radius + 1));
                    // Slides the window one step: add the pixel entering on the right, drop the
                    // one leaving on the left, so each output costs constant time.
                    sum += src[idx(std::min(i + radius + 1, inner - 1))];
                    sum -= src[idx(std::max(i - radius, 0))];
                }
            }
        }
    };
    // Horizontal pass into tmp, then vertical pass back into px.
    pass(img.px, tmp, true);
    pass(tmp, img.px, false);
}

struct JpegError {
    jpeg_error_mgr mgr;
};

// Installed as error_exit, which libjpeg calls on a fatal error and expects not to return;
// throwing unwinds into encode's try block.
[[noreturn]] void throwJpegError(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    throw std::runtime_error(text);
}

Bytes encode(const Rgb& img, int quality)
{
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    // Set after jpeg_std_error fills the defaults and before jpeg_create_compress, so failures
    // during creation also throw.
    err.mgr.error_exit = throwJpegError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    Bytes out;
    try {
        jpeg_create_compress(&cinfo);
        // libjpeg allocates and grows buffer itself and reports its length in size.
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = JDIMENSION(img.w);
        cinfo.image_height = JDIMENSION(img.h);
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        // Follows in_color_space, which jpeg_set_defaults reads to choose its settings.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            // JSAMPROW is not const; libjpeg only reads the row.
            JSAMPROW row = const_cast<JSAMPROW>(&img.px[size_t(cinfo.next_scanline) * size_t(img.w) * 3]);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        out.assign(buffer, buffer + size);
    } catch (const std::exception&) {
        out.clear();
    }
    // Runs on success and on failure alike; on failure encode returns empty Bytes.
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

}  // namespace

// The face's bounding box in the coordinate system, from the same placement drawScene uses,
// ignoring zoom: frame 0 with width 6000 gives x near 2340 and width near 1320.
EdsRect faceRect(const SceneState& scene)
{
    double cx, cy, rx, ry;
    facePlacement(scene.frame, &cx, &cy, &rx, &ry);
    const double w = scene.coordinateSystem.width, h = scene.coordinateSystem.height;
    return {int32_t((cx - rx) * w), int32_t((cy - ry) * h), int32_t(2 * rx * w), int32_t(2 * ry * h)};
}

Bytes renderLiveFrame(int width, int height, const SceneState& scene, Bytes* histogram)
{
    Rgb img;
    img.w = width;
    img.h = height;
    img.px.assign(size_t(width) * size_t(height) * 3, 0);
    drawScene(img, scene);
    blur(img, std::min(6, std::abs(scene.focus - kSharpFocus) / 4));
    if (histogram) {
        // Four channels (luminance, red, green, blue) of 256 32-bit counts.
        std::vector<uint32_t> bins(4 * 256, 0);
        // Luminance weights 299, 587 and 114 per thousand sum to 1000, so the index stays within
        // 0..255: white gives 255.
        for (size_t i = 0; i + 2 < img.px.size(); i += 3) {
            const int r = img.px[i], g = img.px[i + 1], b = img.px[i + 2];
            ++bins[size_t((r * 299 + g * 587 + b * 114) / 1000)];
            ++bins[256 + size_t(r)];
            ++bins[512 + size_t(g)];
            ++bins[768 + size_t(b)];
        }
        // Output sized to kEdsEvfHistogramSize and filled from the start of the bins in machine
        // byte order.
        histogram->assign(kEdsEvfHistogramSize, 0);
        std::memcpy(histogram->data(), bins.data(), kEdsEvfHistogramSize);
    }
    return encode(img, 80);
}

// A default scene (frame 0, zoom 1) with no blur step, encoded at quality 90.
Bytes renderStill(int width, int height)
{
    SceneState scene;
    scene.coordinateSystem = {width, height};
    Rgb img;
    img.w = width;
    img.h = height;
    img.px.assign(size_t(width) * size_t(height) * 3, 0);
    drawScene(img, scene);
    return encode(img, 90);
}

}  // namespace sim
