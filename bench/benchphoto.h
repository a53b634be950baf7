#pragma once
// A photo-like 24-bit picture for the benchmarks: smooth content with some noise, made once
// per size and seed, outside the timings.
#include <QImage>

#include <random>

namespace vimago {

inline QImage makeBenchPhoto(int width, int height, unsigned seed)
{
    QImage img(width, height, QImage::Format_BGR888);
    std::mt19937 rng(seed);
    for (int y = 0; y < img.height(); ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < img.width() * 3; ++x)
            row[x] = static_cast<uchar>((x / 3 + y) / 40 + (rng() & 15));
    }
    return img;
}

}  // namespace vimago
