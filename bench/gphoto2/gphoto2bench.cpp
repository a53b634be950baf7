// The camera benchmark's working folder, its times and its pictures.
#include "bench/gphoto2/gphoto2bench.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace gphoto2bench {

// workFile joins names onto this folder, so it must hold the working folder before libraryTurn
// downloads anything into it.
QString g_work;
QString g_preview;
QByteArray g_previewJpeg;
Times g_libraryTimes, g_bareTimes;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes v by value so the sort leaves the caller's times in their order; an empty list gives 0,
// and an even count averages the two middle values: {4,1,3,2} sorts to {1,2,3,4}, giving (2+3)/2 =
// 2.5.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QByteArray workFile(const char* name)
{
    // Encoded with Qt's file-name encoding because the library's file-stream call takes a char
    // path.
    return QFile::encodeName(QDir(g_work).filePath(QString::fromLatin1(name)));
}

QImage noisePicture(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    // A fixed seed makes every call give the same pixels, so runs compare alike; the OR below sets
    // each pixel's alpha byte to opaque.
    QRandomGenerator random(15);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    return img;
}

QImage previewFrame()
{
    QImage img(previewWidth, previewHeight, QImage::Format_RGB32);
    img.fill(QColor(90, 110, 130));
    QPainter p(&img);
    p.setBrush(QColor(220, 180, 150));
    p.drawEllipse(QPoint(480, 300), 150, 200);
    return img;
}

}  // namespace gphoto2bench
