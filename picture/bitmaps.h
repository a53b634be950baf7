#pragma once
#include "common/rounding.h"
#include "platform/color.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace vimago {

// Geometry and colour routines over 24-bit pictures (QImage::Format_BGR888: blue, green, red
// in memory, rows 4-byte aligned).

struct TRealPoint {
    double X = 0;
    double Y = 0;
};

// Refused input (a limit of the routines): the picture is left as it was.
class BitmapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void RotateByPoints(QImage& picture, TRealPoint T1, TRealPoint T2, TRealPoint S1, TRealPoint S2,
                    int width = 0, int height = 0);
double PointDirection(TRealPoint A, TRealPoint B);
double PointDistance(TRealPoint A, TRealPoint B);

void ColorToBytes(TColor color, std::uint8_t bytes[3]);
TColor MaskColor24(TColor color);
void BuildGammaTable(std::uint8_t table[256], double gamma);
int ClampByte(int v);

void ApplyGamma(QImage& picture, double gammaR, double gammaG, double gammaB);
void ApplyColorBalance(QImage& picture, int amountR, int amountG, int amountB);
void ApplyContrast(QImage& picture, int amountR, int amountG, int amountB);
void ApplyBrightness(QImage& picture, int amountR, int amountG, int amountB);
void ApplySaturation(QImage& picture, int amount);
void ResampleBilinear(const QImage& source, QImage& destination);

int MmToReportUnits(std::uint8_t unitKind, double length);
int MmToTenths(std::uint8_t unitKind, double length);
int MmToPixels(std::uint8_t unitKind, int dpi, double length);

}  // namespace vimago
